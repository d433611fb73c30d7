#pragma once
// The rules behind the "Tekst" window that need no toolkit: the scale text, the effect layer list,
// the profile list, the swatches of the pattern choices, the icon places and the profile file's
// save preview.
#include "model/BrushDefinition.h"
#include "model/Geometry.h"
#include "texttool/TextPlacementOptions.h"
#include "texttool/TextToolProfile.h"
#include "texttool/TextToolWindowApi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// ---- scale ----
// "2,5x", "2.5" and "2.5X" give 2500 whatever the locale; clamped to 100..4000; a text that is no
// number gives ADefault.
std::int32_t ReadTextScale(std::string_view AText, std::int32_t ADefault);
// "2.5x" when both axes agree, else "2.0x / 3.0x".
std::string FormatTextScale(std::int32_t AScaleXPermille, std::int32_t AScaleYPermille);
// The up-down's position in tenths, 1..40.
int TextScaleUpDownPosition(std::int32_t AScalePermille);
// The combo's text for an up-down position.
std::string TextScaleUpDownText(int APosition);

// ---- effect layers ----
// "Cien 1", "Kontur 1", "Cien 2": each kind numbered on its own.
std::vector<std::string> EffectLayerCaptions(const std::vector<TTextEffectLayer>& ALayers);

struct TEffectLayerButtonStates {
    bool Add = false;
    bool Delete = false;
    bool Up = false;
    bool Down = false;
};
TEffectLayerButtonStates EffectLayerButtons(int ACount, int ASelected);

// Each returns the selection afterwards; -1 and no change when refused (a full list, no selection).
int AddEffectLayer(std::vector<TTextEffectLayer>& ALayers, int ASelected, TTextEffectLayerKind AKind);
int DeleteEffectLayer(std::vector<TTextEffectLayer>& ALayers, int ASelected);
// ADelta -1 moves up, +1 down; the selection when the move is refused.
int MoveEffectLayer(std::vector<TTextEffectLayer>& ALayers, int ASelected, int ADelta);

// ---- colour and pattern choices ----
// "#0" .. "#AMaximum" (clamped to 0..15).
std::vector<std::string> EffectColorItems(int AMaximum);

enum class TPatternSwatchCellKind : std::uint8_t { pscSet, pscClear, pscColorIndex };
struct TPatternSwatchCell {
    TPatternSwatchCellKind Kind = TPatternSwatchCellKind::pscClear;
    int ColorIndex = 0; // for pscColorIndex
};
// Cell (AColumn, ARow) of a pattern's swatch; a custom pattern reads ABitmap (nullptr or invalid:
// every cell clear).
TPatternSwatchCell PatternSwatchCell(TBrushPatternKind AKind, const TBrushBitmap* ABitmap, int AColumn, int ARow);

struct TPatternChoice {
    TBrushPatternKind Kind = TBrushPatternKind::bpkSolid;
    std::int32_t CustomIndex = -1;
    std::string Caption;
};
// The six built-in patterns, then one per custom pattern of ADefinition (may be nullptr).
std::vector<TPatternChoice> PatternChoices(const TBrushDefinition* ADefinition);
// The choice matching the layer's pattern; -1 when none does.
int FindPatternChoice(const std::vector<TPatternChoice>& AChoices, TBrushPatternKind AKind, std::int32_t ACustomIndex);

// ---- profiles ----
// Item 0 is the standard profile; it cannot be deleted. Names compare trimmed and without case.
class TTextToolProfileList {
public:
    TTextToolProfileList(std::string_view AStandardName, const TTextPlacementOptions& AOptions);

    int Count() const { return static_cast<int>(FItems.size()); }
    TTextToolProfile& Item(int AIndex) { return *FItems.at(static_cast<std::size_t>(AIndex)); }
    const TTextToolProfile& Item(int AIndex) const { return *FItems.at(static_cast<std::size_t>(AIndex)); }
    TTextToolProfile& Standard() { return *FItems.front(); }
    std::vector<std::string> Names() const;
    int IndexOfName(std::string_view AName) const;
    bool CanDelete(int AIndex) const { return AIndex > 0 && AIndex < Count(); }
    // False for the standard profile or an index outside the list.
    bool Delete(int AIndex);
    // The new profile's index.
    int Add(std::unique_ptr<TTextToolProfile> AProfile);
    // Drops profiles that carry a character set (never the standard one); the rest forget their set.
    void ResetProjectContext();

private:
    std::vector<std::unique_ptr<TTextToolProfile>> FItems;
};

// The session's options after choosing a profile: the profile's, but the drawing colour stays the
// session's and the background is always transparent colour 0.
TTextPlacementOptions OptionsFromProfile(const TTextPlacementOptions& AProfileOptions,
                                         const TTextPlacementOptions& ASessionOptions);

// What the save dialog shows of the file: its text and five description lines.
TTextToolProfileSaveRequest BuildProfileSaveRequest(const std::string& AName, const TTextPlacementOptions& AOptions,
                                                    const TTextToolEmbeddedCharset& ACharset);

// ---- icon buttons ----
inline constexpr int TextToolIconSize = 36;
// A stored or default place kept inside the parent's client area.
TPoint ClampTextToolIconPlace(int ALeft, int ATop, int AParentWidth, int AParentHeight);
// One axis of a dragged button: toward zero to the 4-pixel grid, inside the parent.
int SnapTextToolIconCoordinate(int APosition, int AParentExtent);

} // namespace orvik
