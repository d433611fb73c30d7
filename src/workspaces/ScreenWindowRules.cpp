/*
 * Rules behind the screen and world-map dialogs and the screen preview: reading and checking
 * entries, proposing a size that fits the project, placing thumbnails and fingerprinting a
 * palette. The functions are independent of each other's results and keep no state between calls.
 * A check returns false with a message in AError at the first rule broken, so the order of its
 * tests decides which message is shown.
 */
#include "workspaces/ScreenWindowRules.h"

#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "model/DialogAcceptCheck.h"
#include "model/files/ProjectNames.h"
#include "platform/AppText.h"
#include "platform/Rounding.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <charconv>

namespace orvik {

// The whole trimmed text must be one number: " +12 " gives 12, while "12px", an empty text or a
// value too large for int gives AInvalid. Callers need an AInvalid outside their accepted range to
// tell the two apart.
int ReadDialogInteger(const std::string& AText, int AInvalid)
{
    const std::string_view text = TrimBlanks(AText);
    int value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars accepts a minus sign but no plus, so a leading plus is stepped over here.
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    if (text.empty() || error != std::errc() || end != last) return AInvalid;
    return value;
}

// Leaves the size as it is when it already fits or when no smaller proposal is found, so the
// result is not a guarantee and still has to be checked.
void FitNewScreenSize(const TProjectFileTotals& ANow, TAtariGraphicsMode AMode, int& AWidth, int& AHeight)
{
    // A project already over a limit counts as having no room, not negative room.
    const std::int64_t pixelRoom = std::max<std::int64_t>(ProjectMaxScreenPixels - ANow.ScreenPixels, 0);
    const std::int64_t layoutRoom = std::max<std::int64_t>(ProjectMaxLayoutCells - ANow.LayoutCells, 0);
    const auto fits = [&](int AFitWidth, int AFitHeight) {
        return std::int64_t{AFitWidth} * AFitHeight <= pixelRoom &&
               CharacterModeLayoutCells(AFitWidth, AFitHeight, AMode) <= layoutRoom;
    };
    if (fits(AWidth, AHeight)) return;
    if (const std::optional<TUnitSize> size = ProposePictureSize(AMode, AWidth, AHeight, fits)) {
        AWidth = size->Columns;
        AHeight = size->Rows;
    }
}

// Blanks at the ends are not measured.
bool ProjectNameEntryFits(const std::string& AEntry, std::string& AError)
{
    return ProjectNameFits(TrimBlanks(AEntry), AError);
}

// AOptions is written only after every check has passed, so refused entries leave it untouched.
bool ScreenOptionsFromEntries(const TScreenDialogEntries& AEntries, TNewScreenOptions& AOptions, std::string& AError)
{
    const std::string name(TrimBlanks(AEntries.Name));
    const auto inSize = [](int AValue) { return AValue >= 1 && AValue <= ScreenDialogMaxSize; };
    if (name.empty() || !inSize(AEntries.Width) || !inSize(AEntries.Height)) {
        AError = AppMessageText("Podaj nazwe oraz rozmiar ekranu z zakresu 1..2048 pikseli.");
        return false;
    }
    if (!ProjectNameFits(name, AError)) return false;
    const int margins[] = {AEntries.OverscanLeft, AEntries.OverscanTop, AEntries.OverscanRight,
                           AEntries.OverscanBottom};
    for (int margin : margins) {
        if (margin < 0 || margin > ScreenDialogMaxOverscan) {
            AError = AppMessageText("Marginesy overscanu musza miescic sie w zakresie 0..512 pikseli.");
            return false;
        }
    }
    // The index is translated back only when it differs from the given mode's own entry, so an
    // unchanged choice returns exactly the mode the dialog was given.
    TAtariGraphicsMode mode = AEntries.GivenMode;
    if (AEntries.ModeIndex != GraphicsModeListIndex(AEntries.GivenMode))
        GraphicsModeFromListIndex(AEntries.ModeIndex, mode);
    // Character modes need whole cells: with cells of 4x8 pixels, 160x192 passes and 162x192 is
    // refused, as 162 leaves a remainder of 2.
    if (GetAtariGraphicsModeInfo(mode).CharacterMode) {
        const int cellWidth = CharacterCellWidth(mode);
        const int cellHeight = CharacterCellHeight(mode);
        if (AEntries.Width % cellWidth != 0 || AEntries.Height % cellHeight != 0) {
            AError = AppMessageTextFmt("W tym trybie rozmiar musi byc podzielny przez %dx%d pikseli.",
                                       {cellWidth, cellHeight});
            return false;
        }
    }
    AOptions.Name = name;
    AOptions.Width = AEntries.Width;
    AOptions.Height = AEntries.Height;
    AOptions.GraphicsMode = mode;
    AOptions.ProportionalPixels = AEntries.ProportionalPixels;
    // An index of -1, as a list without a selection gives, becomes 0, and anything above 2 becomes
    // 2.
    AOptions.Geometry.WidthMode = static_cast<TPmgScreenWidthMode>(std::clamp(AEntries.WidthModeIndex, 0, 2));
    // The range check above lets these narrowing casts keep the margins' values.
    AOptions.Geometry.OverscanLeft = static_cast<std::uint16_t>(AEntries.OverscanLeft);
    AOptions.Geometry.OverscanTop = static_cast<std::uint16_t>(AEntries.OverscanTop);
    AOptions.Geometry.OverscanRight = static_cast<std::uint16_t>(AEntries.OverscanRight);
    AOptions.Geometry.OverscanBottom = static_cast<std::uint16_t>(AEntries.OverscanBottom);
    return true;
}

// Id 0 marks an empty cell. A screen placed in two cells counts twice.
int CountPlacedWorldMapCells(const TWorldMap& AMap)
{
    const auto ids = AMap.ScreenIds();
    return static_cast<int>(std::count_if(ids.begin(), ids.end(), [](std::uint32_t AId) { return AId != 0; }));
}

bool ValidateWorldMapDialogOptions(const TWorldMapDialogOptions& AOptions, bool ACheckName, std::string& AError)
{
    if (ACheckName && TrimBlanks(AOptions.Name).empty()) {
        AError = AppMessageText("Nazwa mapy nie moze byc pusta.");
        return false;
    }
    if (ACheckName && !ProjectNameFits(TrimBlanks(AOptions.Name), AError)) return false;
    const auto inSide = [](int AValue) { return AValue >= 1 && AValue <= WorldMapDialogMaxSide; };
    // Both sides can be in range while their product is too large, so the cell count is tested
    // too, in 64 bits to avoid overflow.
    if (!inSide(AOptions.Width) || !inSide(AOptions.Height) ||
        static_cast<std::int64_t>(AOptions.Width) * AOptions.Height > WorldMapDialogMaxCells) {
        AError = AppMessageText("Rozmiar mapy musi miescic sie w zakresie modelu projektu.");
        return false;
    }
    return true;
}

// Sizes here are in characters, not pixels.
bool ValidateScreenWorldMigrationEntries(int AWidthChars, int AHeightChars, const std::string& APrefix,
                                         const std::string& AWorldMapName, std::string& AError)
{
    const auto inRange = [](int AValue) { return AValue >= 1 && AValue <= ScreenWorldMigrationMaxChars; };
    if (!inRange(AWidthChars) || !inRange(AHeightChars)) {
        AError = AppMessageText("Rozmiar ekranu musi miescic sie w zakresie 1..512 znakow.");
        return false;
    }
    if (TrimBlanks(APrefix).empty() || TrimBlanks(AWorldMapName).empty()) {
        AError = AppMessageText("Nazwy ekranow i mapy swiata nie moga byc puste.");
        return false;
    }
    return true;
}

TScreenPreviewLayout BuildScreenPreviewLayout(int AClientWidth, int AScreenCount)
{
    TScreenPreviewLayout layout;
    layout.Compact = AClientWidth < ScreenPreviewCompactBelowWidth;
    if (layout.Compact) {
        layout.ThumbnailWidth = ScreenCompactThumbnailWidth;
        layout.ThumbnailHeight = ScreenCompactThumbnailHeight;
    }
    // A negative count yields just the thumbnail size and the compact flag; zero goes on and gets
    // columns and paint sizes without boxes.
    if (AScreenCount < 0) return layout;
    const int boxWidth = layout.ThumbnailWidth + 20;
    const int boxHeight = layout.ThumbnailHeight + 42;
    const int usable = std::max(AClientWidth - 10, 1);
    // The last box in a row needs no gap after it, hence the extra 10. With thumbnails 100 wide,
    // boxes are 120 wide and a client width of 400 gives (390 + 10) / 130 = 3 columns, at 10, 140
    // and 270. The minimum of 1 also keeps the divisions below valid.
    layout.Columns = std::max((usable + 10) / (boxWidth + 10), 1);
    layout.Boxes.reserve(static_cast<std::size_t>(AScreenCount));
    for (int i = 0; i < AScreenCount; ++i) {
        const int left = (i % layout.Columns) * (boxWidth + 10) + 10;
        const int top = (i / layout.Columns) * (boxHeight + 10) + 10;
        layout.Boxes.push_back({left, top, left + boxWidth, top + boxHeight});
    }
    // Boxes are filled row by row, so the last one always lies in the lowest row.
    layout.PaintHeight = layout.Boxes.empty() ? 1 : layout.Boxes.back().Bottom + 10;
    layout.PaintWidth = std::max(AClientWidth - 18, 1);
    return layout;
}

// Scales by the smaller ratio so the whole picture fits with its proportions kept, then centres
// it; small pictures are enlarged. In a 160x100 thumbnail, a 320x100 picture gets scale 0.5 and
// becomes 160x50 with 25 rows free above.
TRect FitScreenThumbnail(int APictureWidth, int APictureHeight)
{
    const double pictureWidth = std::max(APictureWidth, 1);
    const double pictureHeight = std::max(APictureHeight, 1);
    const double scale = std::min(ScreenThumbnailWidth / pictureWidth, ScreenThumbnailHeight / pictureHeight);
    // A very long, thin picture could round to zero on its short side; it keeps at least one
    // pixel.
    const int width = std::max(static_cast<int>(RoundHalfEven(pictureWidth * scale)), 1);
    const int height = std::max(static_cast<int>(RoundHalfEven(pictureHeight * scale)), 1);
    const int left = (ScreenThumbnailWidth - width) / 2;
    const int top = (ScreenThumbnailHeight - height) / 2;
    return {left, top, left + width, top + height};
}

// A 64-bit FNV-1a hash over the 256 colours in code order, so swapping two different colours
// changes the input too. No palette gives the bare starting value. Bits of a colour above the
// lowest 24 do not count.
std::uint64_t ComputeScreenPaletteSignature(const TAtariPalette* APalette)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    if (APalette == nullptr) return hash;
    for (int code = 0; code < 256; ++code) {
        const TColor colour = APalette->Color(static_cast<std::uint8_t>(code));
        // Red, green, blue in that order.
        const std::uint8_t channels[] = {static_cast<std::uint8_t>(colour & 0xFF),
                                         static_cast<std::uint8_t>((colour >> 8) & 0xFF),
                                         static_cast<std::uint8_t>((colour >> 16) & 0xFF)};
        // The multiplication is meant to wrap, which unsigned arithmetic defines.
        for (std::uint8_t channel : channels) hash = (hash ^ channel) * 0x100000001B3ull;
    }
    return hash;
}

} // namespace orvik
