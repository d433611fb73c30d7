#include "model/files/ProjectScreensSection.h"

#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/FileTextFields.h"
#include "model/files/ProjectDocumentSections.h"
#include "model/files/ProjectFileFormat.h"
#include "model/files/ProjectFileVerdict.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace orvik {

namespace {

// The issue lines joined by line breaks, without blanks at either end.
std::string IssueText(const std::vector<std::string>& AIssues)
{
    std::string text;
    for (std::size_t i = 0; i < AIssues.size(); ++i) {
        if (i > 0) text += "\n";
        text += AIssues[i];
    }
    return std::string(TrimBlanks(text));
}

// ATotal is carried from screen to screen by ReadScreensSectionProject, so the limit is asked of
// the sum so far: two pictures of 320x200 make the second call ask about 128000 pixels. ReadScreen
// calls this before it adds the screen to the project.
void AddScreenPixels(std::int64_t& ATotal, std::int64_t APixels)
{
    ATotal += APixels;
    CheckProjectFileLimit(TProjectFileLimit::pflScreenPixels, ATotal);
}

// The sum runs over the world maps read so far, as with the pixels of the screens, and
// ReadWorldMap asks before it builds the map.
void AddWorldMapCells(std::int64_t& ATotal, std::int64_t ACells)
{
    ATotal += ACells;
    CheckProjectFileLimit(TProjectFileLimit::pflWorldMapCells, ATotal);
}

// What the reader refuses of a screen's picture, and the totals it adds.
void CheckScreen(TProjectFileChecks& AChecks, const TScreenFileSource& AScreen)
{
    // Image and Mask are followed without a test for null, so a source has to carry both before it
    // is checked or written.
    const TPixelImage& image = *AScreen.Image;
    const TMaskLayer& mask = *AScreen.Mask;
    const int w = image.Width();
    const int h = image.Height();
    const std::string name(AScreen.Name());
    // The longer side stands for both, since the reader holds width and height to the same
    // maximum: a 320x192 picture hands on 320.
    AChecks.Largest(TProjectFileLimit::pflPictureSide, std::max(w, h));
    AChecks.Add(TProjectFileLimit::pflScreenPixels, image.PixelCount());
    // The reader's limit on all layouts together; a file beyond it could not be opened again.
    if (AScreen.HasLayout)
        AChecks.Add(TProjectFileLimit::pflLayoutCells, std::int64_t{AScreen.LayoutWidth} * AScreen.LayoutHeight);
    // ReadScreen takes the number of mask bytes from the picture's width and height. A mask of
    // another size would shift every field behind it.
    AChecks.Rule(TProjectFileRule::pfrMaskSize, mask.Width() == w && mask.Height() == h,
                 [&] { return AppMessageTextFmt("Obraz i maska ekranu %s maja rozne rozmiary.", {name}); });
}

// Also run with no AChecks, when ScreenFileBytes only wants the length. The order of the fields is
// the format itself: ReadScreen has no tags or lengths to find its way by, so a field moved here
// has to move there too.
void WriteScreen(TBinaryWriter& AStream, const TScreenFileSource& AScreen, TProjectFileChecks* AChecks)
{
    const TScreenDocument& screen = *AScreen.Screen;
    const TPixelImage& image = *AScreen.Image;
    const TMaskLayer& mask = *AScreen.Mask;
    const int w = image.Width();
    const int h = image.Height();
    if (AChecks != nullptr) CheckScreen(*AChecks, AScreen);

    AStream.WriteU32(screen.Id());
    WriteProjectName(AStream, AScreen.Name(), AChecks);
    // A description given in the source goes before the one in the document, so a change of
    // description can be measured before it is made.
    WriteProjectName(AStream, AScreen.NewDescription ? *AScreen.NewDescription : std::string_view(screen.Description()),
                     AChecks);
    // The reader derives the lengths of the pixel block and of the mask from these two numbers, so
    // they have to describe the picture written below.
    AStream.WriteU16(static_cast<std::uint16_t>(w));
    AStream.WriteU16(static_cast<std::uint16_t>(h));
    AStream.WriteU16(AScreen.TileWidth);
    AStream.WriteU16(AScreen.TileHeight);
    AStream.WriteU8(static_cast<std::uint8_t>(AScreen.GraphicsMode));
    AStream.WriteBytes(AScreen.ColorRegisters.Values);
    AStream.WriteU8(AScreen.ProportionalPixels ? 1 : 0);
    AStream.WriteBytes(AScreen.PaletteSlots);
    AStream.WriteBytes(image.PixelData());
    WriteProjectMask(AStream, mask);
    WriteCharacterSection(AStream, AScreen.GraphicsMode, AScreen.CharacterDocument, AChecks);
    WriteDliProgramSection(AStream, AScreen.DliProgram, AChecks);
    // A source without a list of its own falls back to the document's automations; Of and Captured
    // set none, so their screens take this path.
    WriteDliAutomationSection(AStream, AScreen.DliAutomations != nullptr ? AScreen.DliAutomations : &screen.DliAutomations(),
                              AChecks);
    WritePmgSection(AStream, AScreen.PmgDocument);
    WriteScreenGeometry(AStream, AScreen.ScreenGeometry);
    AStream.WriteU8(AScreen.HasLayout ? 1 : 0);
    // With a flag of 0 the record ends here and the reader goes straight on to the next screen or
    // to the maps.
    if (!AScreen.HasLayout) return;
    const std::int64_t cells = std::int64_t{AScreen.LayoutWidth} * AScreen.LayoutHeight;
    AStream.WriteU32(AScreen.LayoutId);
    WriteProjectName(AStream, AScreen.LayoutName, AChecks);
    // A layout with its cells at hand is written from them. Captured may describe one by its size
    // alone, with LayoutCells null, and that one is counted below.
    if (AScreen.LayoutCells != nullptr) {
        WriteCellGrid(AStream, *AScreen.LayoutCells, AChecks);
        return;
    }
    // Two sides and then ProjectCellSize bytes a cell: a layout of 40x24 counts 960 cells. Sources
    // made by Of carry cells with every layout, so a stream that really writes does not come here.
    AStream.WriteU16(static_cast<std::uint16_t>(AScreen.LayoutWidth));
    AStream.WriteU16(static_cast<std::uint16_t>(AScreen.LayoutHeight));
    AStream.CountBytes(ProjectCellSize * static_cast<std::size_t>(cells));
}

// The guides of a screen within its canvas; those a save brings into the live picture's bounds
// are. (No screen has more than the reader's count: the model refuses them.)
void CheckGuides(TProjectFileChecks& AChecks, const TScreenFileSource& AScreen)
{
    const TScreenDocument& screen = *AScreen.Screen;
    std::optional<std::string> outside;
    // The address of the picture tells a screen written as it stands from one with another picture
    // in its place. Guides of the latter are not judged, because Captured has already counted them
    // as they will be after clamping.
    if (AScreen.Image == &screen.Image()) {
        const TCanvasGuideCollection& guides = screen.Guides();
        for (int i = 0; i < guides.Count() && !outside; ++i)
            outside = GuidePositionRefusal(screen, guides.Items(i).Orientation(), guides.Items(i).Position());
    }
    // The message reads outside, which holds a value exactly when the rule is broken.
    AChecks.Rule(TProjectFileRule::pfrGuidePosition, !outside, [&] { return *outside; });
}

// The guides block's entry of one screen.
void WriteGuidesOf(TBinaryWriter& AStream, const TScreenFileSource& AScreen, TProjectFileChecks* AChecks)
{
    if (AChecks != nullptr && AChecks->Judging()) CheckGuides(*AChecks, AScreen);
    AStream.WriteU32(AScreen.Screen->Id());
    // A counting stream takes GuideCount from the source instead of the screen's own guides,
    // because a capture can merge some. Three guides of which two meet count as two, 3 + 9 * 2 =
    // 21 bytes behind the screen's id.
    if (!AStream.Counting()) {
        WriteScreenGuides(AStream, *AScreen.Screen);
        return;
    }
    // Visible flag, count, and per guide its id, orientation and position.
    AStream.CountBytes(1 + 2 + 9 * static_cast<std::size_t>(AScreen.GuideCount));
}

// The guides left of AGuides once brought into the bounds of a picture of AWidth x AHeight with
// AGeometry: each is moved to the nearest bound, and guides that meet are one.
int GuidesWithinBounds(const TCanvasGuideCollection& AGuides, int AWidth, int AHeight,
                       const TAtariScreenGeometry& AGeometry)
{
    // The bounds are inclusive and the same as in GuidePositionRefusal, and the two have to stay
    // alike. A picture 320 wide with 16 of overscan on either side lets vertical guides stand from
    // -16 to 335.
    const std::int32_t minX = -static_cast<std::int32_t>(AGeometry.OverscanLeft);
    const std::int32_t maxX = AWidth + AGeometry.OverscanRight - 1;
    const std::int32_t minY = -static_cast<std::int32_t>(AGeometry.OverscanTop);
    const std::int32_t maxY = AHeight + AGeometry.OverscanBottom - 1;
    // Orientation is part of the key, so a vertical and a horizontal guide at position 10 remain
    // two.
    std::vector<std::pair<bool, std::int32_t>> places;
    places.reserve(static_cast<std::size_t>(AGuides.Count()));
    for (int i = 0; i < AGuides.Count(); ++i) {
        const TCanvasGuide& guide = AGuides.Items(i);
        const bool vertical = guide.Orientation() == TCanvasGuideOrientation::cgoVertical;
        places.emplace_back(vertical, std::clamp(guide.Position(), vertical ? minX : minY, vertical ? maxX : maxY));
    }
    // std::unique drops equal neighbours only, hence the sort before it. With an upper bound of
    // 335, vertical guides at 340 and 350 both land on 335 and count as one.
    std::sort(places.begin(), places.end());
    return static_cast<int>(std::unique(places.begin(), places.end()) - places.begin());
}

// Reads the fixed fields into locals and checks them first, and adds the screen to the project
// only once they hold. The blocks behind them are read straight into the new screen. An exception
// halfway leaves that screen in AProject, which the caller then discards as a whole.
void ReadScreen(TBinaryReader& AStream, TScreenWorldProject& AProject, int AVersion, std::int64_t& APixelTotal,
                std::int64_t& ALayoutCells)
{
    const std::uint32_t id = AStream.ReadU32(AppMessageDefault("Brakuje identyfikatora ekranu."));
    const std::string name = ReadProjectName(AStream, AppMessageDefault("ekranu"));
    const std::string description = ReadProjectName(AStream, AppMessageDefault("opisu ekranu"));
    const int w = AStream.ReadU16(AppMessageDefault("Brakuje szerokosci ekranu."));
    const int h = AStream.ReadU16(AppMessageDefault("Brakuje wysokosci ekranu."));
    // Sides of zero and sides above the limit are refused here, so the products of w and h below
    // are positive and need no further test.
    if (w < 1 || h < 1 || w > ProjectMaxPictureSide || h > ProjectMaxPictureSide)
        throw Exception(AppMessageTextFmt("Niepoprawny rozmiar ekranu: %dx%d.", {w, h}));
    AddScreenPixels(APixelTotal, std::int64_t{w} * h);
    const std::uint16_t tileWidth = AStream.ReadU16(AppMessageDefault("Brakuje szerokosci kafelka ekranu."));
    const std::uint16_t tileHeight = AStream.ReadU16(AppMessageDefault("Brakuje wysokosci kafelka ekranu."));
    if (tileWidth == 0 || tileHeight == 0) throw Exception(AppMessageText("Niepoprawny rozmiar kafelka ekranu."));
    const std::uint8_t modeByte = AStream.ReadU8(AppMessageDefault("Brakuje trybu graficznego ekranu."));
    TAtariGraphicsMode mode;
    if (!GraphicsModeFromByte(modeByte, mode))
        throw Exception(AppMessageTextFmt("Niepoprawny tryb graficzny ekranu: %d.", {modeByte}));
    TAtariColorRegisters registers;
    const auto registerBytes =
        AStream.ReadSpan(AtariColorRegisterCount, AppMessageDefault("Brakuje rejestrow kolorow ekranu."));
    std::copy(registerBytes.begin(), registerBytes.end(), registers.Values.begin());
    const std::uint8_t proportional = AStream.ReadU8(AppMessageDefault("Brakuje flagi proporcji piksela ekranu."));
    // Flags are held to 0 and 1 rather than read as "not zero", so a stream that has slipped out
    // of step is more likely to be noticed near the place where it did.
    if (proportional > 1)
        throw Exception(AppMessageTextFmt("Niepoprawna flaga proporcji piksela: %d.", {proportional}));
    TFourColorSlots slots{};
    const auto slotBytes = AStream.ReadSpan(4, AppMessageDefault("Brakuje indeksow kolorow ekranu."));
    std::copy(slotBytes.begin(), slotBytes.end(), slots.begin());

    // The id comes from the file because world maps, the guides block and the active screen all
    // refer to screens by it.
    TScreenDocument& screen = AProject.AddScreenWithId(id, name, w, h);
    screen.SetDescription(description);
    screen.SetGraphicsMode(mode);
    screen.SetColorRegisters(registers);
    screen.SetProportionalPixels(proportional != 0);
    screen.SetPaletteSlots(slots);
    screen.SetTileWidth(tileWidth);
    screen.SetTileHeight(tileHeight);

    const std::int64_t pixels = std::int64_t{w} * h;
    PixelBytesToImage(
        AStream.ReadSpan(static_cast<std::size_t>(pixels), AppMessageDefault("Brakuje danych obrazu ekranu.")),
        screen.Image());
    // The length of the packed mask is worked out from the picture's size, as the file gives none
    // here.
    screen.Mask().UnpackBits(AStream.ReadSpan(static_cast<std::size_t>(PackedMaskSize(w, h)),
                                              AppMessageDefault("Brakuje danych maski ekranu.")));

    TCharacterDocument& characters = screen.CharacterDocument();
    ReadCharacterSection(AStream, &characters, AVersion);
    // The character document takes over the screen's mode and colours only if the section brought
    // at least one character set; one without sets is left as it was read.
    if (characters.CharacterSetCount() > 0) {
        characters.SetGraphicsMode(mode);
        characters.SetColorRegisters(registers);
    }
    ReadDliProgramSection(AStream, &screen.DliProgram(), AVersion);
    ReadDliAutomationSection(AStream, &screen.DliAutomations(), AVersion);
    ReadPmgSection(AStream, &screen.PmgDocument(), AVersion);
    // The geometry has to be set before the guides block is read, because CheckGuidePosition takes
    // the overscan from the screen.
    screen.SetScreenGeometry(ReadScreenGeometry(AStream));

    const std::uint8_t hasLayout = AStream.ReadU8(AppMessageDefault("Brakuje flagi ukladu znakowego ekranu."));
    if (hasLayout > 1) throw Exception(AppMessageTextFmt("Niepoprawna flaga ukladu znakowego: %d.", {hasLayout}));
    if (hasLayout == 1) {
        const std::uint32_t layoutId = AStream.ReadU32(AppMessageDefault("Brakuje identyfikatora ukladu znakowego."));
        const std::string layoutName = ReadProjectName(AStream, AppMessageDefault("ukladu znakowego"));
        int lw = 0, lh = 0;
        // Gives the layout's sides and is handed the running cell total of all screens, so it
        // comes before the map of lw x lh cells is built.
        ReadCellGridSize(AStream, lw, lh, AppMessageDefault("ukladu znakowego ekranu"), ALayoutCells);
        TCharacterMap layout(layoutId, layoutName, TCharacterMapKind::cmkAtariScreen, lw, lh,
                             TCharacterCellRef::Background());
        ReadCellGridCells(AStream, layout);
        screen.SetCharacterLayout(&layout);
        screen.ReconcileCharacterLayout();
    }
}

void ReadWorldMap(TBinaryReader& AStream, TScreenWorldProject& AProject, std::int64_t& ACellTotal)
{
    const std::uint32_t id = AStream.ReadU32(AppMessageDefault("Brakuje identyfikatora mapy swiata."));
    const std::string name = ReadProjectName(AStream, AppMessageDefault("mapy swiata"));
    const std::string description = ReadProjectName(AStream, AppMessageDefault("opisu mapy swiata"));
    const int w = AStream.ReadU16(AppMessageDefault("Brakuje szerokosci mapy swiata."));
    const int h = AStream.ReadU16(AppMessageDefault("Brakuje wysokosci mapy swiata."));
    if (w == 0 || h == 0) throw Exception(AppMessageTextFmt("Niepoprawny rozmiar mapy swiata: %dx%d.", {w, h}));
    // Kept in 64 bits: two sides of 65535 make 4294836225 cells, more than 32 bits hold. The file
    // has no limit for a single side; the total of cells over all maps is what bounds it.
    const std::int64_t cells = std::int64_t{w} * h;
    AddWorldMapCells(ACellTotal, cells);
    constexpr std::string_view missingCell = AppMessageDefault("Brakuje identyfikatora ekranu w komorce mapy swiata.");
    // Asked before the map is built, so a short file cannot make us allocate its claimed size.
    if (static_cast<std::int64_t>(AStream.Remaining()) < cells * 4) throw Exception(AppMessageText(missingCell));
    const std::span<const std::uint8_t> bytes = AStream.ReadSpan(static_cast<std::size_t>(cells) * 4, missingCell);
    TWorldMap& map = AProject.AddMapWithId(id, name, w, h);
    map.SetDescription(description);
    const std::uint8_t* cell = bytes.data();
    // Cells lie row by row, each a screen id with its lowest byte first: the bytes 1, 2, 0, 0 are
    // 1 + 2 * 256 = 513. The ids are taken as they stand, and the project is validated once the
    // whole section is in.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, cell += 4)
            map.SetScreenId(x, y, std::uint32_t{cell[0]} | std::uint32_t{cell[1]} << 8 | std::uint32_t{cell[2]} << 16 |
                                      std::uint32_t{cell[3]} << 24);
}

} // namespace

// --- guides -------------------------------------------------------------------------------------

std::optional<std::string> GuidePositionRefusal(const TScreenDocument& AScreen, TCanvasGuideOrientation AOrientation,
                                                std::int32_t APosition)
{
    // Guides may stand in the overscan as well as on the picture, so the range reaches beyond it
    // on both sides. With a height of 192, 8 lines above and 8 below, a horizontal guide may lie
    // from -8 to 199. Position -9 gets a refusal that names this range.
    const TAtariScreenGeometry& g = AScreen.ScreenGeometry();
    const bool vertical = AOrientation == TCanvasGuideOrientation::cgoVertical;
    const std::int64_t lower = vertical ? -std::int64_t{g.OverscanLeft} : -std::int64_t{g.OverscanTop};
    const std::int64_t upper = vertical ? std::int64_t{AScreen.Image().Width()} + g.OverscanRight - 1
                                        : std::int64_t{AScreen.Image().Height()} + g.OverscanBottom - 1;
    if (APosition >= lower && APosition <= upper) return std::nullopt;
    return AppMessageTextFmt("Linia pomocnicza ekranu %s ma pozycje %d poza zakresem %d..%d.",
                             {AScreen.Name(), APosition, lower, upper});
}

void CheckGuidePosition(const TScreenDocument& AScreen, TCanvasGuideOrientation AOrientation, std::int32_t APosition)
{
    // The reader's form of the same rule: what CheckGuides reports before a save is thrown here
    // with the same words.
    if (const std::optional<std::string> refusal = GuidePositionRefusal(AScreen, AOrientation, APosition))
        throw Exception(*refusal);
}

void WriteScreenGuides(TBinaryWriter& AStream, const TScreenDocument& AScreen)
{
    const TCanvasGuideCollection& guides = AScreen.Guides();
    // Only lengths matter to a counting stream, so the zeros stand for the flag and the count.
    // Nine bytes a guide are four for the id, one for the orientation and four for the position,
    // and must follow any change to the loop below.
    if (AStream.Counting()) {
        AStream.WriteU8(0);
        AStream.WriteU16(0);
        AStream.CountBytes(9 * static_cast<std::size_t>(guides.Count()));
        return;
    }
    AStream.WriteU8(guides.Visible() ? 1 : 0);
    AStream.WriteU16(static_cast<std::uint16_t>(guides.Count()));
    for (int i = 0; i < guides.Count(); ++i) {
        const TCanvasGuide& guide = guides.Items(i);
        AStream.WriteU32(guide.Id());
        // The enum's value is the file's value. ReadScreenGuides accepts 0 and 1 and casts them
        // back, so renumbering the orientations would turn the guides of existing files around.
        AStream.WriteU8(static_cast<std::uint8_t>(guide.Orientation()));
        AStream.WriteI32(guide.Position());
    }
}

// Expects the screen's picture and geometry to be set, as every position is checked against them.
// The guides gather in a local collection that is assigned at the end, so an exception on the way
// leaves the screen's own guides untouched.
void ReadScreenGuides(TBinaryReader& AStream, TScreenDocument& AScreen)
{
    const std::uint8_t visible = AStream.ReadU8(AppMessageDefault("Brakuje flagi widocznosci linii pomocniczych."));
    if (visible > 1)
        throw Exception(AppMessageTextFmt("Niepoprawna flaga widocznosci linii pomocniczych: %d.", {visible}));
    const int count = AStream.ReadU16(AppMessageDefault("Brakuje liczby linii pomocniczych ekranu."));
    if (count > MaxCanvasGuides)
        throw Exception(AppMessageTextFmt("Ekran zawiera zbyt wiele linii pomocniczych: %d.", {count}));
    TCanvasGuideCollection guides;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t id = AStream.ReadU32(AppMessageDefault("Brakuje identyfikatora linii pomocniczej."));
        const std::uint8_t kind = AStream.ReadU8(AppMessageDefault("Brakuje rodzaju linii pomocniczej."));
        if (kind > 1) throw Exception(AppMessageTextFmt("Niepoprawny rodzaj linii pomocniczej: %d.", {kind}));
        const std::int32_t position = AStream.ReadI32(AppMessageDefault("Brakuje pozycji linii pomocniczej."));
        const auto orientation = static_cast<TCanvasGuideOrientation>(kind);
        CheckGuidePosition(AScreen, orientation, position);
        // A second guide of the same orientation at the same position is refused; the same
        // position in the other orientation is accepted.
        if (guides.FindAt(orientation, position) != nullptr)
            throw Exception(
                AppMessageTextFmt("Powtorzona linia pomocnicza ekranu %s w pozycji %d.", {AScreen.Name(), position}));
        guides.AddWithId(id, orientation, position);
    }
    guides.SetVisible(visible != 0);
    AScreen.Guides().Assign(&guides);
}

// --- the section --------------------------------------------------------------------------------

namespace {

// ALayout, cells and all, as the screen's layout.
void SetLayout(TScreenFileSource& ASource, const TCharacterMap& ALayout)
{
    // The source keeps the address of ALayout, so the layout has to outlive the source.
    ASource.HasLayout = true;
    ASource.LayoutId = ALayout.Id();
    ASource.LayoutName = ALayout.Name();
    ASource.LayoutWidth = ALayout.WidthChars();
    ASource.LayoutHeight = ALayout.HeightChars();
    ASource.LayoutCells = &ALayout;
}

// How large a screen is shown, as a world map holds its screens to one size (the pixel sides of
// TScreenDocument::OutputSize, of the picture the screen is written with).
std::pair<std::int64_t, std::int64_t> OutputPixels(const TScreenFileSource& AScreen)
{
    // Uses the source's picture, mode and geometry, not the document's, so a live change of mode
    // shows in the result. Where PixelAspectX is 2, a total width of 160 comes out as 320, or as
    // 160 with proportional pixels. The height is multiplied by PixelAspectY in either case.
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(AScreen.GraphicsMode);
    return {std::int64_t{GeometryTotalWidth(AScreen.Image->Width(), AScreen.ScreenGeometry)} *
                (AScreen.ProportionalPixels ? 1 : info.PixelAspectX),
            std::int64_t{GeometryTotalHeight(AScreen.Image->Height(), AScreen.ScreenGeometry)} * info.PixelAspectY};
}

// What a project's world maps may hold: screens of the project, of one size a map. The issues
// of the maps, the first few.
std::vector<std::string> WorldMapIssues(TProjectFileChecks& AChecks, const TScreenWorldProject& AProject,
                                        const std::vector<TScreenFileSource>& AScreens)
{
    constexpr std::size_t KeptIssues = 8;
    // Built from the sources and not from the project, so added screens are found and a removed
    // one counts as missing. Of two screens with one id the first is kept; CheckProject looks for
    // repeated ids on its own.
    std::unordered_map<std::uint32_t, const TScreenFileSource*> screens;
    screens.reserve(AScreens.size());
    for (const TScreenFileSource& screen : AScreens) screens.emplace(screen.Screen->Id(), &screen);
    std::vector<std::string> issues;
    // Both loops stop at KeptIssues, which keeps the message short enough to show when a large map
    // is full of missing screens.
    for (int m = 0; m < AProject.MapCount() && issues.size() < KeptIssues; ++m) {
        const TWorldMap& map = AProject.GetMap(m);
        // Set anew for each map, so two maps may hold screens of different sizes. The first screen
        // found gives the size and the later ones are compared with it; a missing screen is
        // skipped and gives none.
        std::optional<std::pair<std::int64_t, std::int64_t>> reference;
        for (const TWorldMapScreen& named : AChecks.MapScreens(map)) {
            if (issues.size() >= KeptIssues) break;
            const auto found = screens.find(named.Id);
            if (found == screens.end()) {
                // The cell number counts row by row, so the remainder is the column and the
                // quotient the row: cell 13 of a map 5 wide is shown as 3,2.
                issues.push_back(AppMessageTextFmt("Mapa %s: brak ekranu %d w komorce %d,%d.",
                                                   {map.Name(), named.Id, named.Cell % map.WidthScreens(),
                                                    named.Cell / map.WidthScreens()}));
                continue;
            }
            const auto size = OutputPixels(*found->second);
            if (!reference) reference = size;
            else if (size != *reference)
                issues.push_back(AppMessageTextFmt("Mapa %s: ekran %s ma niezgodny rozmiar wynikowy.",
                                                   {map.Name(), found->second->Screen->Name()}));
        }
    }
    return issues;
}

// What the reader refuses of the section as a whole.
void CheckProject(TProjectFileChecks& AChecks, const TScreenWorldProject& AProject, std::uint32_t AActiveScreenId,
                  const std::vector<TScreenFileSource>& AScreens)
{
    AChecks.Rule(TProjectFileRule::pfrActiveScreen, AProject.FindScreenById(AActiveScreenId) != nullptr, [&] {
        return AppMessageTextFmt("Aktywny ekran %d nie istnieje w projekcie.", {AActiveScreenId});
    });
    const std::vector<std::string> issues = WorldMapIssues(AChecks, AProject, AScreens);
    AChecks.Rule(TProjectFileRule::pfrWorldMapScreens, issues.empty(), [&] {
        return AppMessageTextFmt("Nie mozna zapisac projektu ekranow i map: %s", {IssueText(issues)});
    });
    // The reader adds screens and world maps under their ids and refuses a repeated one.
    std::vector<std::uint32_t> ids;
    ids.reserve(AScreens.size());
    for (const TScreenFileSource& screen : AScreens) ids.push_back(screen.Screen->Id());
    AChecks.UniqueIds(ids, AppMessageDefault("Nieprawidlowy lub powtorzony Id ekranu: %d."));
    // Screens and maps are asked apart, with the vector emptied in between, so a map may have the
    // same id as a screen.
    ids.clear();
    for (int i = 0; i < AProject.MapCount(); ++i) ids.push_back(AProject.GetMap(i).Id());
    AChecks.UniqueIds(ids, AppMessageDefault("Nieprawidlowy lub powtorzony Id mapy: %d."));
}

} // namespace

// Describes a screen as it is stored. Picture, mask and the other documents are held by address,
// so the source is good only while AScreen lives; the small settings are copied.
TScreenFileSource TScreenFileSource::Of(const TScreenDocument& AScreen)
{
    TScreenFileSource source;
    source.Screen = &AScreen;
    source.Image = &AScreen.Image();
    source.Mask = &AScreen.Mask();
    source.CharacterDocument = &AScreen.CharacterDocument();
    source.DliProgram = &AScreen.DliProgram();
    source.PmgDocument = &AScreen.PmgDocument();
    source.PaletteSlots = AScreen.PaletteSlots();
    source.GraphicsMode = AScreen.GraphicsMode();
    source.ColorRegisters = AScreen.ColorRegisters();
    source.ProportionalPixels = AScreen.ProportionalPixels();
    source.ScreenGeometry = AScreen.ScreenGeometry();
    source.TileWidth = AScreen.TileWidth();
    source.TileHeight = AScreen.TileHeight();
    if (const TCharacterMap* layout = AScreen.CharacterLayout()) SetLayout(source, *layout);
    // The plain count, without clamping: the screen keeps its own picture here, and CheckGuides
    // judges the positions.
    source.GuideCount = AScreen.Guides().Count();
    return source;
}

std::string_view TScreenFileSource::Name() const
{
    // Needs NewName or Screen. LivePicture sets neither, so its result has no name until Captured
    // joins it to a screen.
    return NewName ? *NewName : std::string_view(Screen->Name());
}

void TScreenFileSource::Rename(std::string_view AName)
{
    NewName = AName;
    // A layout captured from the characters goes by the screen's name, so it follows a rename and
    // its length in the file changes too. A layout that came with its own name keeps it.
    if (LayoutTakesName) LayoutName = AName;
}

// Fills in just what the live context holds of a picture. Screen, tile size, layout and guides are
// left out, so the result is meant for Captured and not for writing.
TScreenFileSource TScreenFileSource::LivePicture(const TActiveScreenContext& AContext)
{
    TScreenFileSource picture;
    picture.Image = AContext.CurrentImage();
    picture.Mask = AContext.CurrentMask();
    picture.CharacterDocument = AContext.CurrentCharacterDocument();
    picture.DliProgram = AContext.CurrentDliProgram();
    picture.PmgDocument = AContext.CurrentPmgDocument();
    picture.PaletteSlots = AContext.CurrentPaletteSlots();
    picture.GraphicsMode = AContext.CurrentGraphicsMode();
    picture.ColorRegisters = AContext.CurrentColorRegisters();
    picture.ProportionalPixels = AContext.CurrentProportionalPixels();
    picture.ScreenGeometry = AContext.CurrentScreenGeometry();
    return picture;
}

// Describes the active screen as a capture would leave it, without making the capture.
// ACharacters, if given, takes the place of the live character document.
TScreenFileSource TScreenFileSource::LiveActiveScreen(const TActiveScreenContext& AContext,
                                                        const TCharacterDocument* ACharacters)
{
    const TScreenDocument* active = AContext.ActiveScreen();
    if (active == nullptr) throw EInvalidOperation(AppMessageText("Brak aktywnego ekranu do zmierzenia."));
    const TScreenDocument& screen = *active;
    // With no live document bound, the stored screen is the current one and is described as it is.
    if (!AContext.LiveDocumentBound()) return Of(screen);
    TScreenFileSource picture = LivePicture(AContext);
    if (ACharacters != nullptr) picture.CharacterDocument = ACharacters;
    // As a capture clamps them.
    picture.TileWidth = static_cast<std::uint16_t>(std::clamp(AContext.CurrentTileWidth(), 1, 0xFFFF));
    // The context's value has to fit two bytes and must not be zero, which ReadScreen refuses: 0
    // becomes 1 and 70000 becomes 65535.
    picture.TileHeight = static_cast<std::uint16_t>(std::clamp(AContext.CurrentTileHeight(), 1, 0xFFFF));
    return Captured(screen, picture, AContext.CurrentCharacterLayout());
}

TScreenFileSource TScreenFileSource::Captured(const TScreenDocument& AScreen, const TScreenFileSource& APicture,
                                              const TCharacterMap* ALiveLayout)
{
    // Starts from the stored screen, so its id, name, description and automations stay, and then
    // lays the live picture over it.
    TScreenFileSource source = Of(AScreen);
    source.Image = APicture.Image;
    source.Mask = APicture.Mask;
    source.CharacterDocument = APicture.CharacterDocument;
    source.DliProgram = APicture.DliProgram;
    source.PmgDocument = APicture.PmgDocument;
    source.PaletteSlots = APicture.PaletteSlots;
    source.GraphicsMode = APicture.GraphicsMode;
    source.ColorRegisters = APicture.ColorRegisters;
    source.ProportionalPixels = APicture.ProportionalPixels;
    source.ScreenGeometry = APicture.ScreenGeometry;
    source.TileWidth = APicture.TileWidth;
    source.TileHeight = APicture.TileHeight;

    // Taken from source after the replacement above, so these are the live characters and not the
    // stored ones.
    const TCharacterScreen& characters = source.CharacterDocument->Screen();
    // Three cases: another live layout takes over; otherwise a character mode with characters on
    // the screen gives a layout made from them; otherwise the one Of found stays, if there was
    // one. A live layout that is the screen's own object does not count as another.
    if (ALiveLayout != nullptr && ALiveLayout != AScreen.CharacterLayout()) {
        // A live layout replaces the screen's.
        SetLayout(source, *ALiveLayout);
    } else if (GetAtariGraphicsModeInfo(source.GraphicsMode).CharacterMode && characters.Width() > 0 &&
               characters.Height() > 0) {
        // Captured from the characters under the screen's name; a layout of another size is new,
        // under the screen's id.
        const TCharacterMap* own = AScreen.CharacterLayout();
        // An own layout of 40x24 keeps its id when the characters are 40x24 too; at 48x24 the
        // layout counts as new.
        const bool kept = own != nullptr && own->WidthChars() == characters.Width() &&
                          own->HeightChars() == characters.Height();
        source.HasLayout = true;
        source.LayoutId = kept ? own->Id() : AScreen.Id();
        source.LayoutName = AScreen.Name();
        source.LayoutTakesName = true;
        source.LayoutWidth = characters.Width();
        source.LayoutHeight = characters.Height();
        // The cells do not exist yet, so the null tells WriteScreen to count them by size. It also
        // clears the pointer Of may have set to the stored layout.
        source.LayoutCells = nullptr;
    }
    source.GuideCount =
        GuidesWithinBounds(AScreen.Guides(), source.Image->Width(), source.Image->Height(), source.ScreenGeometry);
    return source;
}

// Adds a screen's record and its entry in the guides block, the same two pieces that
// WriteScreensSection sums for each screen in its parts.
std::int64_t ScreenFileBytes(const TScreenFileSource& AScreen)
{
    TBinaryWriter counter;
    WriteScreen(counter, AScreen, nullptr);
    WriteGuidesOf(counter, AScreen, nullptr);
    return static_cast<std::int64_t>(counter.Size());
}

void WriteScreensSection(TBinaryWriter& AStream, const TScreenWorldProject* AProject, std::uint32_t AActiveScreenId)
{
    WriteScreensSection(AStream, AProject, AActiveScreenId, nullptr, nullptr, nullptr);
}

void WriteScreensSection(TBinaryWriter& AStream, const TScreenWorldProject* AProject, std::uint32_t AActiveScreenId,
                         const TScreenFileSource* AActive, TScreensSectionParts* AParts, TProjectFileChecks* AChecks)
{
    TScreensStandIns standIns;
    if (AActive != nullptr) standIns.InPlace.push_back(*AActive);
    WriteScreensSection(AStream, AProject, AActiveScreenId, standIns, AParts, AChecks);
}

void WriteScreensSection(TBinaryWriter& AStream, const TScreenWorldProject* AProject, std::uint32_t AActiveScreenId,
                         const TScreensStandIns& AStandIns, TScreensSectionParts* AParts, TProjectFileChecks* AChecks)
{
    // Emptied before anything can return or throw, so the caller does not find the parts of an
    // earlier count.
    if (AParts != nullptr) *AParts = {};
    const bool counting = AStream.Counting();
    if (!counting && !AStandIns.Empty())
        throw EInvalidOperation(AppMessageText("Ekran z dokumentow na zywo mozna tylko policzyc, nie zapisac."));
    // Each screen as it is written: a stand-in may take its place.
    std::vector<TScreenFileSource> sources;
    const int count = AProject != nullptr ? AProject->ScreenCount() : 0;
    sources.reserve(static_cast<std::size_t>(count) + AStandIns.Added.size());
    for (int i = 0; i < count; ++i) {
        const TScreenDocument& screen = AProject->GetScreen(i);
        // An id of 0 means that no screen is removed.
        if (AStandIns.RemovedScreenId != 0 && screen.Id() == AStandIns.RemovedScreenId) continue;
        const auto standIn = std::find_if(AStandIns.InPlace.begin(), AStandIns.InPlace.end(),
                                          [&screen](const TScreenFileSource& ASource) { return ASource.Screen == &screen; });
        sources.push_back(standIn != AStandIns.InPlace.end() ? *standIn : TScreenFileSource::Of(screen));
    }
    sources.insert(sources.end(), AStandIns.Added.begin(), AStandIns.Added.end());
    // Without screens the whole section is a single 0 byte, and the world maps are left out with
    // it. The reader in turn refuses a section that is present but has no screens.
    if (AProject == nullptr || sources.empty()) {
        AStream.WriteU8(0);
        return;
    }
    const TScreenWorldProject& project = *AProject;
    const std::vector<TWorldMapStandIn>& addedMaps = AStandIns.AddedMaps;
    const std::size_t mapCount = static_cast<std::size_t>(project.MapCount()) + addedMaps.size();
    if (AChecks != nullptr) {
        AChecks->Add(TProjectFileLimit::pflScreens, static_cast<std::int64_t>(sources.size()));
        AChecks->Add(TProjectFileLimit::pflWorldMaps, static_cast<std::int64_t>(mapCount));
        for (int i = 0; i < project.MapCount(); ++i)
            AChecks->Add(TProjectFileLimit::pflWorldMapCells, project.GetMap(i).CellCount());
        for (const TWorldMapStandIn& map : addedMaps)
            AChecks->Add(TProjectFileLimit::pflWorldMapCells, std::int64_t{map.Width} * map.Height);
        // The totals above are added for any AChecks. Going through the maps and ids is more work
        // and is done only while judging.
        if (AChecks->Judging()) CheckProject(*AChecks, project, AActiveScreenId, sources);
    }
    // Each entry is filled in two passes, because a screen's record and its guides lie apart with
    // the maps between them: 500 bytes and then 21 make 521.
    std::vector<std::int64_t> screenBytes(sources.size(), 0);

    AStream.WriteU8(1);
    AStream.WriteString(ProjectScreensSectionTag);
    AStream.WriteU16(ProjectScreensModelVersion);
    AStream.WriteU32(AActiveScreenId);
    AStream.WriteU16(static_cast<std::uint16_t>(sources.size()));
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::size_t before = AStream.Size();
        WriteScreen(AStream, sources[i], AChecks);
        screenBytes[i] += static_cast<std::int64_t>(AStream.Size() - before);
    }

    // Taken before the count of maps, so the two bytes of the count belong to the maps' share.
    const std::size_t mapsStart = AStream.Size();
    AStream.WriteU16(static_cast<std::uint16_t>(mapCount));
    // A map's record; a map not made (no AMap) is counted by its size.
    const auto writeMap = [&](std::uint32_t AId, std::string_view AName, std::string_view ADescription, int AWidth,
                              int AHeight, const TWorldMap* AMap) {
        AStream.WriteU32(AId);
        WriteProjectName(AStream, AName, AChecks);
        WriteProjectName(AStream, ADescription, AChecks);
        AStream.WriteU16(static_cast<std::uint16_t>(AWidth));
        AStream.WriteU16(static_cast<std::uint16_t>(AHeight));
        // Four bytes a cell, so a map of 5x4 counts 80. An added map has no object to take ids
        // from and can only be counted.
        if (counting || AMap == nullptr) AStream.CountBytes(4 * static_cast<std::size_t>(AWidth) * AHeight);
        else
            for (std::uint32_t screenId : AMap->ScreenIds()) AStream.WriteU32(screenId);
    };
    for (int i = 0; i < project.MapCount(); ++i) {
        const TWorldMap& map = project.GetMap(i);
        writeMap(map.Id(), map.Name(), map.Description(), map.WidthScreens(), map.HeightScreens(), &map);
    }
    // Under an id the project has not given yet: every id takes four bytes.
    for (const TWorldMapStandIn& map : addedMaps)
        writeMap(0, map.Name, map.Description, map.Width, map.Height, nullptr);
    const std::size_t mapsEnd = AStream.Size();

    // The guides block repeats the number of screens and the id of each, in the order of the
    // records above. The reader compares both, so sources must not change between the two loops.
    AStream.WriteU16(static_cast<std::uint16_t>(sources.size()));
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::size_t before = AStream.Size();
        WriteGuidesOf(AStream, sources[i], AChecks);
        screenBytes[i] += static_cast<std::int64_t>(AStream.Size() - before);
    }
    if (AParts != nullptr) {
        AParts->Screens = std::move(screenBytes);
        // Names and Screens run in step: entry i of both is the same screen. The section's header
        // and the count before the guides are in no part.
        for (const TScreenFileSource& source : sources) AParts->Names.push_back(source.Name());
        AParts->WorldMaps = static_cast<std::int64_t>(mapsEnd - mapsStart);
    }
}

std::unique_ptr<TScreenWorldProject> ReadScreensSectionProject(TBinaryReader& AStream, std::uint32_t& AActiveScreenId,
                                                               int AVersion)
{
    // The project belongs to this function until it returns, so any exception below drops the
    // half-read project.
    auto project = std::make_unique<TScreenWorldProject>();
    std::uint32_t activeId = 0;
    const std::uint8_t flag = AStream.ReadU8(AppMessageDefault("Brakuje flagi sekcji ekranow i map swiata."));
    if (flag > 1) throw Exception(AppMessageTextFmt("Niepoprawna flaga sekcji ekranow i map swiata: %d.", {flag}));
    // With a flag of 0 the result is an empty project and an active id of 0, without an error.
    if (flag == 1) {
        if (AStream.ReadString(4, AppMessageDefault("Brakuje znacznika sekcji ekranow i map swiata.")) !=
            ProjectScreensSectionTag)
            throw Exception(AppMessageText("Niepoprawny znacznik sekcji ekranow i map swiata."));
        const std::uint16_t model = AStream.ReadU16(AppMessageDefault("Brakuje wersji modelu ekranow i map swiata."));
        if (model < 1 || model > ProjectScreensModelVersion)
            throw Exception(AppMessageTextFmt("Nieobslugiwana wersja modelu ekranow i map swiata: %d.", {model}));
        activeId = AStream.ReadU32(AppMessageDefault("Brakuje identyfikatora aktywnego ekranu."));
        const int screenCount = AStream.ReadU16(AppMessageDefault("Brakuje liczby ekranow w projekcie."));
        if (screenCount == 0 || screenCount > ProjectMaxScreens)
            throw Exception(AppMessageTextFmt("Niepoprawna liczba ekranow w projekcie: %d.", {screenCount}));
        // One pair of totals serves all screens; started anew for each, they would limit a single
        // screen instead of the file.
        std::int64_t pixelTotal = 0;
        std::int64_t layoutCells = 0;
        for (int i = 0; i < screenCount; ++i) ReadScreen(AStream, *project, AVersion, pixelTotal, layoutCells);

        const int mapCount = AStream.ReadU16(AppMessageDefault("Brakuje liczby map swiata w projekcie."));
        CheckProjectFileLimit(TProjectFileLimit::pflWorldMaps, mapCount);
        std::int64_t cellTotal = 0;
        for (int i = 0; i < mapCount; ++i) ReadWorldMap(AStream, *project, cellTotal);

        // Model 1 ends after the maps, so for such a file nothing more is read here and the
        // screens keep the guides they were made with.
        if (model >= 2) {
            const int guideScreens =
                AStream.ReadU16(AppMessageDefault("Brakuje liczby ekranow w sekcji linii pomocniczych."));
            if (guideScreens != screenCount)
                throw Exception(
                    AppMessageTextFmt("Sekcja linii pomocniczych ma niepoprawna liczbe ekranow: %d.", {guideScreens}));
            for (int i = 0; i < screenCount; ++i) {
                // Relies on the project keeping the screens in the order they were read. The id in
                // the entry is checked against it, so guides cannot land on another screen.
                TScreenDocument& screen = project->GetScreen(i);
                const std::uint32_t id =
                    AStream.ReadU32(AppMessageDefault("Brakuje identyfikatora ekranu linii pomocniczych."));
                if (id != screen.Id())
                    throw Exception(
                        AppMessageTextFmt("Sekcja linii pomocniczych wskazuje niepoprawny ekran: %d.", {id}));
                ReadScreenGuides(AStream, screen);
            }
        }
        // Can be asked only now that every screen is in, since the active id stands ahead of them
        // in the file.
        if (project->FindScreenById(activeId) == nullptr)
            throw Exception(AppMessageTextFmt("Aktywny ekran %d nie istnieje w projekcie.", {activeId}));
        // Done before Validate, so the project is judged in the form in which it is handed back.
        project->NormalizeSharedCharacterSets();
        std::vector<std::string> issues;
        if (!project->Validate(&issues))
            throw Exception(AppMessageTextFmt("Niepoprawny projekt ekranow i map: %s", {IssueText(issues)}));
    }
    // Set last, so the caller's value is unchanged when the section is refused.
    AActiveScreenId = activeId;
    return project;
}

} // namespace orvik
