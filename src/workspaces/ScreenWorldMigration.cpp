#include "workspaces/ScreenWorldMigration.h"

#include "model/CharacterGraphics.h"
#include "model/EditorCommandRunner.h"
#include "model/EditorSession.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <memory>

namespace orvik {

namespace screen_world_migration_cpp {
namespace {

std::string Trimmed(const std::string& AText)
{
    return std::string(TrimBlanks(AText));
}

std::int64_t CeilDiv(std::int64_t A, std::int64_t B)
{
    return (A + B - 1) / B;
}

void Show(const std::function<void(const std::string&)>& ASlot, const std::string& AText)
{
    if (ASlot) ASlot(AText);
}


} // namespace
} // namespace screen_world_migration_cpp

TScreenWorldMigrationLayout ValidateScreenWorldMigration(const TScreenWorldMigrationSource& ASource,
                                                         const TScreenWorldMigrationOptions& AOptions,
                                                         const TScreenWorldProject* ATargetProject)
{
    using namespace screen_world_migration_cpp;
    if (ASource.Map == nullptr) throw EScreenWorldError(AppMessageText("Brak mapy znakowej do konwersji."));
    if (ASource.CharacterDocument == nullptr || ASource.CharacterDocument->CharacterSetCount() == 0)
        throw EScreenWorldError(AppMessageText("Brak charsetu potrzebnego do konwersji mapy."));
    if (ASource.TemplateScreen == nullptr)
        throw EScreenWorldError(AppMessageText("Brak ekranu wzorcowego dla konwersji."));
    if (ATargetProject == nullptr || ASource.SourceProject == nullptr)
        throw EScreenWorldError(AppMessageText("Brak projektu docelowego dla konwersji."));
    const TAtariGraphicsMode mode = ASource.TemplateScreen->GraphicsMode();
    if (!GetAtariGraphicsModeInfo(mode).CharacterMode)
        throw EScreenWorldError(AppMessageText("Ekran wzorcowy musi korzystac z trybu znakowego."));
    if (AOptions.ScreenWidthChars == 0 || AOptions.ScreenHeightChars == 0)
        throw EScreenWorldError(AppMessageText("Rozmiar fragmentu ekranowego musi byc dodatni."));
    if (Trimmed(AOptions.ScreenNamePrefix).empty())
        throw EScreenWorldError(AppMessageText("Nazwa ekranow nie moze byc pusta."));
    if (Trimmed(AOptions.WorldMapName).empty())
        throw EScreenWorldError(AppMessageText("Nazwa mapy swiata nie moze byc pusta."));
    TScreenWorldMigrationLayout layout;
    layout.CellWidth = CharacterCellWidth(mode);
    layout.CellHeight = CharacterCellHeight(mode);
    if (AOptions.ScreenWidthChars * layout.CellWidth > ScreenWorldMigrationMaxFragmentPixels)
        throw EScreenWorldError(AppMessageTextFmt("Szerokosc fragmentu przekracza limit %d pikseli.",
                                                  {ScreenWorldMigrationMaxFragmentPixels}));
    if (AOptions.ScreenHeightChars * layout.CellHeight > ScreenWorldMigrationMaxFragmentPixels)
        throw EScreenWorldError(AppMessageTextFmt("Wysokosc fragmentu przekracza limit %d pikseli.",
                                                  {ScreenWorldMigrationMaxFragmentPixels}));
    const std::int64_t across = screen_world_migration_cpp::CeilDiv(ASource.Map->WidthChars(), AOptions.ScreenWidthChars);
    const std::int64_t down = screen_world_migration_cpp::CeilDiv(ASource.Map->HeightChars(), AOptions.ScreenHeightChars);
    const std::int64_t screens = across * down;
    if (screens > ScreenWorldMigrationMaxScreens)
        throw EScreenWorldError(AppMessageTextFmt("Konwersja utworzylaby zbyt wiele ekranow: %d.", {screens}));
    // Each new screen holds a picture and a mask of a byte per pixel; keep the whole split
    // within what one picture may hold.
    const std::int64_t pixels = screens * AOptions.ScreenWidthChars * layout.CellWidth * AOptions.ScreenHeightChars *
                                layout.CellHeight;
    if (pixels > MaxImagePixelCount)
        throw EScreenWorldError(AppMessageTextFmt("Ekrany z konwersji bylyby za duze: %d pikseli.", {pixels}));
    layout.ScreensAcross = static_cast<int>(across);
    layout.ScreensDown = static_cast<int>(down);
    return layout;
}

bool IsDrawableMapCell(const TCharacterCellRef& ACell, const TCharacterDocument& ADocument)
{
    return ACell.Flags == 0 && ACell.CharacterSetIndex < ADocument.CharacterSetCount() &&
           ACell.CharacterIndex < ADocument.GetCharacterSet(ACell.CharacterSetIndex).Count();
}

void DrawMapCellIntoScreen(const TCharacterCellRef& ACell, const TCharacterDocument& ADocument,
                           TScreenDocument& AScreen, int AX, int AY, int ACellWidth, int ACellHeight)
{
    if (!IsDrawableMapCell(ACell, ADocument)) return;
    const TCharacterTile glyph = ADocument.GetCharacterSet(ACell.CharacterSetIndex).TileAt(ACell.CharacterIndex);
    const TAtariGraphicsMode mode = AScreen.GraphicsMode();
    TPixelImage& image = AScreen.Image();
    // The inverse bit lives only in the screen byte, not in the pixels.
    for (int gy = 0; gy < ACellHeight; ++gy)
        for (int gx = 0; gx < ACellWidth; ++gx)
            image.SetPixel(AX * ACellWidth + gx, AY * ACellHeight + gy,
                           CharacterPixelFromByte(mode, glyph.Data[static_cast<std::size_t>(gy)], gx));
}

void FillScreenFromMapFragment(const TScreenWorldMigrationSource& ASource,
                               const TScreenWorldMigrationOptions& AOptions,
                               const TScreenWorldMigrationLayout& ALayout, TScreenDocument& AScreen, int AFirstRow,
                               int AFirstColumn, std::uint32_t& ABackgroundCellCount)
{
    const TCharacterMap& map = *ASource.Map;
    const int w = AOptions.ScreenWidthChars;
    const int h = AOptions.ScreenHeightChars;
    AScreen.Image().Resize(ALayout.CellWidth * w, ALayout.CellHeight * h, true);
    AScreen.Image().SetMaxPixelValue(MaxPixelValueForMode(AScreen.GraphicsMode()));
    AScreen.Image().Clear(0);
    AScreen.Mask().Resize(ALayout.CellWidth * w, ALayout.CellHeight * h, true);

    TCharacterDocument& document = AScreen.CharacterDocument();
    document.Assign(ASource.CharacterDocument);
    document.SetGraphicsMode(AScreen.GraphicsMode());
    document.SetColorRegisters(AScreen.ColorRegisters());
    document.Screen().Resize(w, h);

    TCharacterMap layout(AScreen.Id(), AScreen.Name(), TCharacterMapKind::cmkAtariScreen, w, h,
                         ASource.BackgroundCell);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int column = AFirstColumn + x;
            const int row = AFirstRow + y;
            TCharacterCellRef cell;
            if (column < map.WidthChars() && row < map.HeightChars())
                cell = map.GetCell(column, row);
            else {
                cell = ASource.BackgroundCell;
                ++ABackgroundCellCount;
            }
            layout.SetCell(x, y, cell);
            document.Screen().SetCell(x, y, cell.ScreenByte());
            // The first cell of a row decides the row's character set.
            if (x == 0) document.Screen().SetLineCharacterSet(y, cell.CharacterSetIndex);
            DrawMapCellIntoScreen(cell, *ASource.CharacterDocument, AScreen, x, y, ALayout.CellWidth,
                                  ALayout.CellHeight);
        }
    AScreen.SetCharacterLayout(&layout);
    AScreen.MarkChanged();
}

void SplitMapIntoScreens(const TScreenWorldMigrationSource& ASource, const TScreenWorldMigrationOptions& AOptions,
                         TScreenWorldMigrationReport& AReport, TScreenWorldProject* ATargetProject)
{
    using namespace screen_world_migration_cpp;
    AReport = {};
    const TScreenWorldMigrationLayout layout = ValidateScreenWorldMigration(ASource, AOptions, ATargetProject);
    const TCharacterMap& map = *ASource.Map;

    auto work = std::make_unique<TScreenWorldProject>();
    work->Assign(ASource.SourceProject);
    const TScreenDocument* templateScreen = work->FindScreenById(ASource.TemplateScreen->Id());
    if (templateScreen == nullptr)
        throw EScreenWorldError(AppMessageText("Ekran wzorcowy nie nalezy do projektu bazowego."));

    TScreenWorldMigrationReport report;
    const int across = layout.ScreensAcross;
    const int down = layout.ScreensDown;
    TWorldMap& worldMap = work->AddMap(Trimmed(AOptions.WorldMapName), across, down);
    worldMap.SetDescription(AppMessageTextFmt("Utworzona z mapy znakowej \"%s\".", {map.Name()}));
    const std::string prefix = Trimmed(AOptions.ScreenNamePrefix);
    for (int r = 0; r < down; ++r)
        for (int c = 0; c < across; ++c) {
            TScreenDocument& screen = work->DuplicateScreen(templateScreen, Format("%s %d,%d", {prefix, c + 1, r + 1}));
            screen.SetDescription(
                AppMessageTextFmt("Fragment %d,%d mapy znakowej \"%s\".", {c + 1, r + 1, map.Name()}));
            FillScreenFromMapFragment(ASource, AOptions, layout, screen, r * AOptions.ScreenHeightChars,
                                      c * AOptions.ScreenWidthChars, report.BackgroundCellCount);
            work->PlaceScreen(&worldMap, c, r, screen.Id());
            if (report.FirstScreenId == 0) report.FirstScreenId = screen.Id();
        }
    report.SourceWidthChars = map.WidthChars();
    report.SourceHeightChars = map.HeightChars();
    report.ScreenWidthChars = AOptions.ScreenWidthChars;
    report.ScreenHeightChars = AOptions.ScreenHeightChars;
    report.WorldWidthScreens = static_cast<std::uint32_t>(across);
    report.WorldHeightScreens = static_cast<std::uint32_t>(down);
    report.NewScreenCount = static_cast<std::uint32_t>(across * down);
    report.NewWorldMapId = worldMap.Id();
    ATargetProject->Assign(work.get());
    AReport = report;
}

std::string FormatScreenWorldMigrationSummary(const TScreenWorldMigrationReport& AReport)
{
    return AppMessageTextFmt("Mapa zrodlowa: %dx%d znakow\r\nRozmiar ekranu: %dx%d znakow\r\nUklad mapy swiata: %dx%d "
                             "ekranow\r\nNowe ekrany: %d\r\nKomorki uzupelnione tlem: %d",
                             {AReport.SourceWidthChars, AReport.SourceHeightChars, AReport.ScreenWidthChars,
                              AReport.ScreenHeightChars, AReport.WorldWidthScreens, AReport.WorldHeightScreens,
                              AReport.NewScreenCount, AReport.BackgroundCellCount});
}

std::string ScreenWorldMigrationQuestion(const TScreenWorldMigrationReport& AReport)
{
    return FormatScreenWorldMigrationSummary(AReport) + "\r\n\r\n" +
           AppMessageText("Dotychczasowa mapa znakowa i istniejace ekrany zostana zachowane.") + "\r\n" +
           AppMessageText("Dodac nowe ekrany i mape swiata do projektu?");
}

bool ExecuteScreenWorldMigration(TEditorSession& ASession, const TCharacterMap* AMap,
                                 const TScreenWorldMigrationPort& APort)
{
    using namespace screen_world_migration_cpp;
    if (AMap == nullptr || AMap->Kind() != TCharacterMapKind::cmkMap) return false;
    if (!GetAtariGraphicsModeInfo(ASession.GraphicsMode()).CharacterMode ||
        ASession.CharacterDocument().CharacterSetCount() == 0) {
        Show(APort.ShowInformation,
             AppMessageText("Konwersja mapy wymaga aktywnego znakowego trybu graficznego i charsetu."));
        return false;
    }

    TScreenWorldMigrationOptions defaults;
    defaults.ScreenWidthChars = std::min<std::uint16_t>(AMap->WidthChars(), 40);
    defaults.ScreenHeightChars = std::min<std::uint16_t>(AMap->HeightChars(), 24);
    defaults.ScreenNamePrefix = AppMessageTextFmt("%s ekran", {AMap->Name()});
    defaults.WorldMapName = AMap->Name();
    TScreenWorldMigrationOptions options = defaults;
    if (APort.ShowOptionsDialog && !APort.ShowOptionsDialog(defaults, options)) return false;

    TActiveScreenContext& context = ASession.ActiveScreenContext();
    TScreenWorldMigrationReport report;
    auto target = std::make_unique<TScreenWorldProject>();
    std::uint32_t activeScreenId = 0;
    try {
        if (APort.CaptureActiveScreen) APort.CaptureActiveScreen();
        activeScreenId = context.ActiveScreenId();
        SplitMapIntoScreens({AMap, &ASession.CharacterDocument(), context.ActiveScreen(), &context.Project(),
                             ASession.TileProject().BackgroundCell()},
                            options, report, target.get());
    } catch (const Exception& e) {
        Show(APort.ShowError, e.what());
        return false;
    }

    TEditorCommand command;
    command.Description = AppMessageText("Podzial mapy na ekrany");
    command.Question = ScreenWorldMigrationQuestion(report);
    command.Execute = [&]() -> TEditorSessionChange {
        context.Project().Assign(target.get());
        context.AdoptLoadedProject(activeScreenId, false);
        return TEditorSessionChange::Create({TEditorSessionChangePart::escScreenContext});
    };
    if (RunEditorCommand(ASession, command, APort.Confirm) != TEditorCommandResult::ecrDone) return false;

    if (APort.RefreshScreenList) APort.RefreshScreenList();
    if (APort.RefreshWorldMapList) APort.RefreshWorldMapList();
    if (APort.UpdateCaption) APort.UpdateCaption();
    if (APort.UpdateStatus) APort.UpdateStatus();
    if (APort.ShowInformation) {
        APort.ShowInformation(AppMessageTextFmt("Dodano %d ekranow oraz mape swiata %dx%d.",
                                                {report.NewScreenCount, report.WorldWidthScreens,
                                                 report.WorldHeightScreens}));
    }
    return true;
}

} // namespace orvik
