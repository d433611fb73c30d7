#pragma once
// The "Tekst" tool window: every option of the text being placed, written into the live session
// at once, named option profiles and the effect layers. It owns no text; the coordinator feeds it
// the host's state and hears back through the events.
#include "texttool/TextToolWindowApi.h"

#include <filesystem>
#include <memory>

class QAbstractButton;
class QWidget;

namespace orvik {

class TTextPlacementSession;

struct TTextToolWindowOptions {
    // The settings INI holding [TextToolIcons] and the icon layout file; empty for the program's own.
    std::filesystem::path SettingsFile;
    std::filesystem::path IconLayoutFile;
};

class TTextToolWindow final : public ITextToolWindow {
public:
    // The session is not owned; nullptr raises EArgumentNilException.
    TTextToolWindow(QWidget* AOwner, TTextPlacementSession* ASession, const TTextToolWindowServices& AServices = {},
                    const TTextToolWindowOptions& AOptions = {});
    ~TTextToolWindow() override;
    TTextToolWindow(const TTextToolWindow&) = delete;
    TTextToolWindow& operator=(const TTextToolWindow&) = delete;

    QWidget* Form() const;
    QAbstractButton* ApplyButton() const;

    void ShowNear() override;
    void Hide() override;
    bool Visible() const override;
    void SetEvents(const TTextToolWindowEvents& AEvents) override;
    void RefreshFromSession() override;
    void RefreshTransformFromSession() override;
    void RefreshTextFromSession() override;
    void RefreshPatternChoices() override;
    void SetPatternDefinition(const TBrushDefinition* ADefinition) override;
    void SetEffectColors(const std::vector<TColor>& AColors) override;
    void SetMaximumColorIndex(int AValue) override;
    void SetSourceAvailability(bool ACharsetSourceAllowed, bool ARasterPlacementAllowed) override;
    void SetCharsetChoices(const std::vector<std::string>& AItems, const std::vector<std::uint32_t>& AScreenIds,
                           const std::vector<std::int32_t>& ACharsetIndices, std::uint32_t ACurrentScreenId,
                           std::uint32_t ASelectedScreenId, std::int32_t ASelectedCharsetIndex) override;
    void SetRasterPreviewInfo(const std::string& AActualFontName, int AWidth, int AHeight) override;
    void ResetProjectContext() override;
    void ConfigureIcons(bool ADeveloperMode, TIconColorMode AIconColorMode, TColor AIconColor) override;

    class TImpl;

private:
    std::unique_ptr<TImpl> FImpl;
};

} // namespace orvik
