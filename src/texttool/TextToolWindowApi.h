#pragma once
// The "Tekst" window as the text tool's coordinator drives it, what the window reports back, and
// the services (file choices) it needs from the levels above this library.
#include "platform/Color.h"
#include "shell/IconSheet.h"
#include "texttool/TextPlacementOptions.h"
#include "texttool/TextToolProfile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvik {

class TBrushDefinition;

enum class TTextToolCharsetImportTarget : std::uint8_t { tcitCancel, tcitActiveScreen, tcitNewScreen };

// The window's events; an empty slot is skipped (an empty import refuses the profile).
struct TTextToolWindowEvents {
    std::function<void()> OnApply;
    // The window has already cancelled the session.
    std::function<void()> OnCancel;
    // The user closed the form; it only hides.
    std::function<void()> OnClose;
    std::function<void()> OnRequestInputFocus;
    // An option edit changed the session's preview revision.
    std::function<void()> OnPreviewChanged;
    // Fills ACharset with the set AOptions select; leaves it empty when there is none.
    std::function<void(const TTextPlacementOptions& AOptions, TTextToolEmbeddedCharset& ACharset)>
        OnProfileCharsetExport;
    // Puts the profile's set into the project and points the profile at it; true when the profile may now be added.
    std::function<bool(TTextToolProfile& AProfile, TTextToolCharsetImportTarget ATarget)>
        OnProfileCharsetImport;
};

// What the save dialog shows of the profile file about to be written.
struct TTextToolProfileSaveRequest {
    std::string SuggestedFileName;
    std::string FileText;
    std::vector<std::string> MetadataLines;
};

// Filled by the main form with the program's file dialog; an empty slot chooses no file.
struct TTextToolWindowServices {
    // True with a full path when the user chose a profile file to open.
    std::function<bool(std::string& AFileName)> ChooseProfileLoadFile;
    std::function<bool(const TTextToolProfileSaveRequest& ARequest, std::string& AFileName)> ChooseProfileSaveFile;
};

class ITextToolWindow {
public:
    virtual ~ITextToolWindow() = default;

    // Shows the form beside its owner, refreshed from the session and localised again.
    virtual void ShowNear() = 0;
    virtual void Hide() = 0;
    virtual bool Visible() const = 0;

    virtual void SetEvents(const TTextToolWindowEvents& AEvents) = 0;

    // Refills every control; never reported back as an edit.
    virtual void RefreshFromSession() = 0;
    // Only the scale and the flips, after the canvas changed the transform.
    virtual void RefreshTransformFromSession() = 0;
    // Only the Apply button's state.
    virtual void RefreshTextFromSession() = 0;

    virtual void RefreshPatternChoices() = 0;
    // Not owned; nullptr offers the built-in patterns only.
    virtual void SetPatternDefinition(const TBrushDefinition* ADefinition) = 0;
    // Up to 16 colours, one per colour index.
    virtual void SetEffectColors(const std::vector<TColor>& AColors) = 0;
    virtual void SetMaximumColorIndex(int AValue) = 0;

    virtual void SetSourceAvailability(bool ACharsetSourceAllowed, bool ARasterPlacementAllowed) = 0;
    // Item 0 is always the row's own set on ACurrentScreenId; AItems follow it.
    virtual void SetCharsetChoices(const std::vector<std::string>& AItems, const std::vector<std::uint32_t>& AScreenIds,
                                   const std::vector<std::int32_t>& ACharsetIndices, std::uint32_t ACurrentScreenId,
                                   std::uint32_t ASelectedScreenId, std::int32_t ASelectedCharsetIndex) = 0;
    // The font the rasteriser really used and the raster's size.
    virtual void SetRasterPreviewInfo(const std::string& AActualFontName, int AWidth, int AHeight) = 0;

    // The project changed: profiles with an embedded set go, the others forget their set.
    virtual void ResetProjectContext() = 0;
    virtual void ConfigureIcons(bool ADeveloperMode, TIconColorMode AIconColorMode, TColor AIconColor) = 0;
};

} // namespace orvik
