/*
 * Turns the text tool's data into what its window displays and user input back into data, mostly
 * through free functions that keep no state between calls. Scales travel as permille integers and
 * become text or slider positions here. The layer functions edit the caller's vector in place and
 * return the index to select next, so the old selection must be replaced by the result.
 * TTextToolProfileList is the one type with lasting state: it owns its profiles and keeps the
 * standard one at index 0 through deletions and project changes.
 */
#include "texttool/TextToolWindowRules.h"

#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/Format.h"
#include "platform/Rounding.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace orvik {

namespace text_tool_window_rules_cpp {

// Permille of the normal size: 100 is 0.1x and 4000 is 4.0x, the same range as up-down positions
// 1..40.
constexpr std::int32_t MinScalePermille = 100;
constexpr std::int32_t MaxScalePermille = 4000;

// Tenths of the scale, rounded as a "0.0" format rounds.
std::string ScaleTenthsText(std::int32_t APermille)
{
    const std::int64_t tenths = RoundHalfAway(APermille / 100.0);
    const std::int64_t whole = tenths / 10;
    // The remainder takes the sign of the dividend, so it is negated to keep a second minus out of
    // the text.
    const std::int64_t fraction = tenths % 10 < 0 ? -(tenths % 10) : tenths % 10;
    // A whole part of 0 has no sign of its own: -50 rounds to -1 tenth and needs the explicit
    // minus to read "-0.1".
    return (tenths < 0 && whole == 0 ? "-" : "") + std::to_string(whole) + "." + std::to_string(fraction);
}

std::int64_t CodePointCount(std::string_view AText)
{
    // UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts one per code point,
    // not per byte.
    return std::count_if(AText.begin(), AText.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

} // namespace text_tool_window_rules_cpp

using namespace text_tool_window_rules_cpp;

std::int32_t ReadTextScale(std::string_view AText, std::int32_t ADefault)
{
    std::string text;
    for (char c : TrimBlanks(AText)) {
        if (c == 'x' || c == 'X') continue;
        // Either separator is the decimal point, so the reading does not depend on the locale.
        text.push_back(c == ',' ? '.' : c);
    }
    // Trimmed a second time because dropping the x can expose a blank: "2.5 x" has become "2.5 "
    // by now.
    text = std::string(TrimBlanks(text));
    if (text.empty()) return ADefault;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars accepts a minus but no leading plus. A lone "+" leaves an empty range, which
    // fails to parse and gives ADefault.
    if (*first == '+') ++first;
    // Only plain decimal numbers: no hexadecimal, infinity or not-a-number spellings.
    if (!std::all_of(first, last, [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E'; }))
        return ADefault;
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // The whole text must be consumed, so "1.2.3" is refused instead of being read as 1.2. The
    // two-axis text of FormatTextScale has already failed on its slash.
    if (error != std::errc{} || end != last || !std::isfinite(value)) return ADefault;
    // Clamping while still a double keeps the cast in range for input such as 1e300; zero and
    // negative numbers end up at 100.
    const double permille = std::clamp(value * 1000.0, static_cast<double>(MinScalePermille),
                                       static_cast<double>(MaxScalePermille));
    return static_cast<std::int32_t>(RoundHalfEven(permille));
}

std::string FormatTextScale(std::int32_t AScaleXPermille, std::int32_t AScaleYPermille)
{
    if (AScaleXPermille == AScaleYPermille) return ScaleTenthsText(AScaleXPermille) + "x";
    return ScaleTenthsText(AScaleXPermille) + "x / " + ScaleTenthsText(AScaleYPermille) + "x";
}

int TextScaleUpDownPosition(std::int32_t AScalePermille)
{
    // Ties go to the even tenth: 2450 is 24.5 tenths and gives position 24.
    return static_cast<int>(std::clamp<std::int64_t>(RoundHalfEven(AScalePermille / 100.0), 1, 40));
}

std::string TextScaleUpDownText(int APosition) { return ScaleTenthsText(APosition * 100) + "x"; }

std::vector<std::string> EffectLayerCaptions(const std::vector<TTextEffectLayer>& ALayers)
{
    std::vector<std::string> captions;
    int shadows = 0;
    int outlines = 0;
    for (const TTextEffectLayer& layer : ALayers) {
        // The numbers follow list order and are not stored, so moving or deleting a layer can
        // renumber others of its kind.
        if (layer.Kind == TTextEffectLayerKind::telkOutline)
            captions.push_back(Format("%s %d", {AppText("text_tool.effect.layer.outline", "Kontur"), ++outlines}));
        else
            captions.push_back(Format("%s %d", {AppText("text_tool.effect.layer.shadow", "Cien"), ++shadows}));
    }
    return captions;
}

TEffectLayerButtonStates EffectLayerButtons(int ACount, int ASelected)
{
    const bool selected = ASelected >= 0 && ASelected < ACount;
    // In the order Add, Delete, Up, Down. With three layers and the first selected, Delete and
    // Down are on and Up is off.
    return {ACount < MaxTextEffectDefinitions, selected, selected && ASelected > 0, selected && ASelected < ACount - 1};
}

int AddEffectLayer(std::vector<TTextEffectLayer>& ALayers, int ASelected, TTextEffectLayerKind AKind)
{
    if (ALayers.size() >= static_cast<std::size_t>(MaxTextEffectDefinitions)) return -1;
    TTextEffectLayer layer = TTextEffectLayer::DefaultForKind(AKind);
    layer.Enabled = true;
    const int count = static_cast<int>(ALayers.size());
    // The new layer goes right after the selected one, or to the front without a valid selection:
    // selecting 1 of 3 inserts at 2.
    const int at = ASelected >= 0 && ASelected < count ? ASelected + 1 : 0;
    ALayers.insert(ALayers.begin() + at, layer);
    return at;
}

int DeleteEffectLayer(std::vector<TTextEffectLayer>& ALayers, int ASelected)
{
    const int count = static_cast<int>(ALayers.size());
    if (ASelected < 0 || ASelected >= count) return -1;
    ALayers.erase(ALayers.begin() + ASelected);
    // count is the size before the erase, so count - 2 is the new last index. Deleting the last of
    // three selects 1, and deleting a sole layer gives -1, no selection.
    return std::min(ASelected, count - 2);
}

int MoveEffectLayer(std::vector<TTextEffectLayer>& ALayers, int ASelected, int ADelta)
{
    const int count = static_cast<int>(ALayers.size());
    const int target = ASelected + ADelta;
    // A move past either end is refused, not wrapped, and an invalid selection is handed back
    // unchanged.
    if (ASelected < 0 || ASelected >= count || target < 0 || target >= count) return ASelected;
    std::swap(ALayers[static_cast<std::size_t>(ASelected)], ALayers[static_cast<std::size_t>(target)]);
    return target;
}

std::vector<std::string> EffectColorItems(int AMaximum)
{
    std::vector<std::string> items;
    for (int i = 0; i <= std::clamp(AMaximum, 0, 15); ++i) items.push_back("#" + std::to_string(i));
    return items;
}

TPatternSwatchCell PatternSwatchCell(TBrushPatternKind AKind, const TBrushBitmap* ABitmap, int AColumn, int ARow)
{
    using enum TBrushPatternKind;
    const auto cell = [](bool ASet) {
        return TPatternSwatchCell{ASet ? TPatternSwatchCellKind::pscSet : TPatternSwatchCellKind::pscClear, 0};
    };
    // The built-in patterns repeat every two cells, so parity decides them: bpkDither25 sets one
    // cell of each 2x2 block, bpkDither75 three.
    const bool evenColumn = AColumn % 2 == 0;
    const bool evenRow = ARow % 2 == 0;
    switch (AKind) {
    case bpkSolid: return cell(true);
    case bpkChecker50: return cell((AColumn + ARow) % 2 == 0);
    case bpkDither25: return cell(evenColumn && evenRow);
    case bpkDither75: return cell(evenColumn || evenRow);
    case bpkHorizontalStripes: return cell(evenRow);
    case bpkVerticalStripes: return cell(evenColumn);
    case bpkCustom: break;
    }
    if (ABitmap == nullptr || !ABitmap->IsValid()) return cell(false);
    // The bitmap repeats as a tile shifted by its anchor: with width 8 and anchor 3, column 6
    // reads x = 9 mod 8 = 1.
    const auto x = static_cast<std::int32_t>(PositiveModulo(AColumn + ABitmap->AnchorX(), ABitmap->Width()));
    const auto y = static_cast<std::int32_t>(PositiveModulo(ARow + ABitmap->AnchorY(), ABitmap->Height()));
    const std::uint8_t value = ABitmap->GetCell(x, y);
    // 254 shows as set, 0..15 keep their own colour index, and the remaining values count as
    // clear.
    if (value == 254) return cell(true);
    if (value <= 15) return {TPatternSwatchCellKind::pscColorIndex, value};
    return cell(false);
}

std::vector<TPatternChoice> PatternChoices(const TBrushDefinition* ADefinition)
{
    std::vector<TPatternChoice> choices;
    // Relies on the built-in kinds being numbered from 0 up to bpkVerticalStripes; a kind added
    // after that one would not be offered.
    for (int i = 0; i <= static_cast<int>(TBrushPatternKind::bpkVerticalStripes); ++i)
        choices.push_back({static_cast<TBrushPatternKind>(i), -1, BrushPatternKindName(static_cast<TBrushPatternKind>(i))});
    if (ADefinition != nullptr)
        for (std::int32_t i = 0; i < ADefinition->CustomPatternCount(); ++i)
            choices.push_back({TBrushPatternKind::bpkCustom, i, ADefinition->GetCustomPatternEntry(i)->Name()});
    return choices;
}

int FindPatternChoice(const std::vector<TPatternChoice>& AChoices, TBrushPatternKind AKind, std::int32_t ACustomIndex)
{
    // The custom index counts for bpkCustom alone, so a leftover index on a built-in kind does not
    // prevent a match.
    for (std::size_t i = 0; i < AChoices.size(); ++i)
        if (AChoices[i].Kind == AKind && (AKind != TBrushPatternKind::bpkCustom || AChoices[i].CustomIndex == ACustomIndex))
            return static_cast<int>(i);
    return -1;
}

TTextToolProfileList::TTextToolProfileList(std::string_view AStandardName, const TTextPlacementOptions& AOptions)
{
    FItems.push_back(std::make_unique<TTextToolProfile>(AStandardName, AOptions));
}

std::vector<std::string> TTextToolProfileList::Names() const
{
    std::vector<std::string> names;
    for (const auto& item : FItems) names.push_back(item->Name());
    return names;
}

int TTextToolProfileList::IndexOfName(std::string_view AName) const
{
    const std::string_view wanted = TrimBlanks(AName);
    // The first match wins, and the standard profile takes part in the search.
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (SameAsciiText(TrimBlanks(FItems[i]->Name()), wanted)) return static_cast<int>(i);
    return -1;
}

bool TTextToolProfileList::Delete(int AIndex)
{
    if (!CanDelete(AIndex)) return false;
    FItems.erase(FItems.begin() + AIndex);
    return true;
}

int TTextToolProfileList::Add(std::unique_ptr<TTextToolProfile> AProfile)
{
    // Takes ownership without looking for duplicate names. The pointer must not be null, since
    // Names and IndexOfName dereference each item.
    FItems.push_back(std::move(AProfile));
    return Count() - 1;
}

void TTextToolProfileList::ResetProjectContext()
{
    // Runs backwards so that an erase does not shift items still to be visited, and stops before 0
    // to keep the standard profile.
    for (int i = Count() - 1; i > 0; --i)
        if (FItems[static_cast<std::size_t>(i)]->HasEmbeddedCharset()) FItems.erase(FItems.begin() + i);
    for (auto& item : FItems) {
        // Options() returns a copy, so the cleared reference takes effect only through SetOptions.
        TTextPlacementOptions options = item->Options();
        options.CharsetScreenId = 0;
        options.CharsetIndex = -1;
        item->SetOptions(options);
    }
}

TTextPlacementOptions OptionsFromProfile(const TTextPlacementOptions& AProfileOptions,
                                         const TTextPlacementOptions& ASessionOptions)
{
    TTextPlacementOptions options = AProfileOptions;
    options.ForegroundColorIndex = ASessionOptions.ForegroundColorIndex;
    options.BackgroundColorIndex = 0;
    options.TransparentBackground = true;
    options.ZeroIsTransparent = true;
    return options;
}

TTextToolProfileSaveRequest BuildProfileSaveRequest(const std::string& AName, const TTextPlacementOptions& AOptions,
                                                    const TTextToolEmbeddedCharset& ACharset)
{
    TTextToolProfileSaveRequest request;
    request.SuggestedFileName = AName + ".orvtextprofile";
    // Raises for a name that is empty after trimming, in which case no request is returned.
    request.FileText = FormatTextToolProfile(AName, AOptions, ACharset);
    const std::string source = AOptions.GlyphSourceKind == TTextGlyphSourceKind::tgskWindowsFont
        ? AppText("ui.form_tekst.texttoolsourcecombo.item_1", "Czcionka Windows")
        : AppText("ui.form_tekst.texttoolsourcecombo.item_0", "Charset Atari");
    const std::string embedded = ACharset.HasData() ? AppText("file_dialog.preview.pending.boolean.true", "True")
                                                    : AppText("file_dialog.preview.pending.boolean.false", "False");
    request.MetadataLines = {
        Format("%s: %s", {AppText("file_dialog.preview.name", "Nazwa"), AName}),
        AppTextFmt("file_dialog.preview.pending.profile_source", "Zrodlo glifow: %s", {source}),
        AppTextFmt("file_dialog.preview.pending.profile_effects", "Efekty: %d",
                   {static_cast<std::int64_t>(AOptions.EffectDefinitions.size())}),
        AppTextFmt("file_dialog.preview.pending.profile_charset", "Osadzony charset: %s", {embedded}),
        AppTextFmt("file_dialog.preview.pending.serialized_size", "Rozmiar danych: %d znakow",
                   {CodePointCount(request.FileText)}),
    };
    return request;
}

TPoint ClampTextToolIconPlace(int ALeft, int ATop, int AParentWidth, int AParentHeight)
{
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow; a
    // parent smaller than the icon gives 0.
    return {std::clamp(ALeft, 0, std::max(0, AParentWidth - TextToolIconSize)),
            std::clamp(ATop, 0, std::max(0, AParentHeight - TextToolIconSize))};
}

int SnapTextToolIconCoordinate(int APosition, int AParentExtent)
{
    // Snapping comes before clamping, so the far edge may lie off the grid: with extent 201, 190
    // snaps to 188 and is then limited to 165.
    return std::clamp(APosition / 4 * 4, 0, std::max(0, AParentExtent - TextToolIconSize));
}

} // namespace orvik
