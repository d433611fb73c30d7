// The tile and map windows: the creation dialogs, the tile preview floating and docked with its two
// tile-set popups, and the map list, over a small project of patterned tiles.
#include "Gallery.h"

#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "model/TileGraphics.h"
#include "shell/ui/FormLocalizer.h"
#include "support/Palettes.h"
#include "workspaces/ui/MapListWindow.h"
#include "workspaces/ui/TileMapCreateDialog.h"
#include "workspaces/ui/TilePreviewWindow.h"

#include <QColor>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvik::gallery {
namespace {

// The project, its characters and palette; the windows go before them.
class TTileMapData : public QWidget {
public:
    TTileMapData()
    {
        ExcludeFromLocalization(this);
        // The upper four bits of a code give the hue and the lower four the brightness. Code 0x3A
        // has hue 3 * 22 = 66, saturation 160 and value 24 + 10 * 14 = 164. The largest results,
        // hue 330 and value 234, stay within what fromHsv accepts. Codes below 16 get saturation 0
        // and are greys.
        Palette = test::PaletteOf([](int ACode) {
            const QColor c = QColor::fromHsv((ACode >> 4) * 22, (ACode >> 4) == 0 ? 0 : 160, 24 + (ACode & 15) * 14);
            return RGBToColor(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                              static_cast<std::uint8_t>(c.blue()));
        });
        TCharacterSet& set = Document.AddCharacterSet();
        set.SetUsedCount(16);
        const std::uint8_t rows[][8] = {
            {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}, {0xFF, 0xC3, 0xA5, 0x99, 0x99, 0xA5, 0xC3, 0xFF},
            {0x00, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x00}, {0xE4, 0xE4, 0x1B, 0x1B, 0xE4, 0xE4, 0x1B, 0x1B},
        };
        // Eight bytes make one character. The rows go to characters 1 to 4, bytes 8 to 39, and
        // character 0 is left as it was; rows[2], for example, fills character 3 from byte 24. The
        // cells of the tiles below use these same numbers.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 8; ++r) set.SetByte((c + 1) * 8 + r, rows[c][r]);
        TTileSet& forest = Project.AddTileSet("Las");
        const auto cell = [](int AChar, bool AInverse = false) {
            return TCharacterCellRef::Create(0, static_cast<std::uint8_t>(AChar), AInverse);
        };
        // The references to the tree and the wall are used up before the next AddTile, and the one
        // to the forest before the next AddTileSet, so nothing here relies on them staying valid
        // while the project grows.
        TMapTileDefinition& tree = forest.AddTile("Drzewo", 2, 2, cell(3));
        tree.SetCell(1, 1, cell(1, true));
        TMapTileDefinition& wall = forest.AddTile("Mur", 4, 1, cell(2));
        wall.SetCell(3, 0, cell(4));
        forest.AddTile("Woda", 3, 3, cell(4, true));
        forest.AddTile("Krzak", 1, 1, cell(1));
        forest.AddTile("Brama", 2, 3, cell(2, true));
        Project.AddTileSet("Miasto").AddTile("Dom", 2, 2, cell(2));
        Project.AddMap("Ekran 1", TCharacterMapKind::cmkAtariScreen, 40, 24);
        Project.AddMap("Swiat", TCharacterMapKind::cmkMap, 256, 128);
    }
    ~TTileMapData() override
    {
        Preview.reset();
        Maps.reset();
    }

    // Gives the preview the addresses of this object's members, so the data has to outlive it. The
    // project is handed over before a tile is selected in it. A second call would replace the
    // window and leave the reference returned earlier dangling.
    TTilePreviewWindow& OpenPreview()
    {
        Preview = std::make_unique<TTilePreviewWindow>(nullptr, TTilePreviewWindowEvents{});
        Preview->UpdateProject(&Project, &Document, &Palette, true);
        Preview->SelectTile(0, 1);
        return *Preview;
    }

    TAtariPalette Palette;
    TCharacterDocument Document;
    TTileProject Project;
    // The two windows are declared after the data they point to, so plain member destruction would
    // take them first as well. Keep that order when adding fields.
    std::unique_ptr<TTilePreviewWindow> Preview;
    std::unique_ptr<TMapListWindow> Maps;
};

// A form of a window shown inside the data host, which owns it for the picture.
std::unique_ptr<QWidget> HostForm(std::unique_ptr<TTileMapData> AHost, QWidget* AForm, QSize ASize)
{
    AHost->setWindowTitle(AForm->windowTitle());
    // Only a holder: the form inside brings its own title strip.
    AHost->setWindowFlag(Qt::FramelessWindowHint);
    AHost->resize(ASize);
    // As a plain child the form is no longer a window of its own. Changing the parent also hides
    // it, hence the show() below.
    AForm->setParent(AHost.get(), Qt::Widget);
    AForm->move(0, 0);
    AForm->resize(ASize);
    AForm->show();
    return AHost;
}

// A popup needs its window for as long as it lives.
std::unique_ptr<QWidget> KeepWithPopup(std::unique_ptr<TTileMapData> AData, std::unique_ptr<QWidget> APopup)
{
    // The popup belongs to the window's form; here the window belongs to the popup instead.
    APopup->setParent(nullptr, APopup->windowFlags());
    TTileMapData* data = AData.release();
    // The signal comes from the popup's QObject destructor, when its widget part is already gone.
    // Only then are the window and its project deleted. The popup has no parent by now, so
    // deleting the window does not delete it a second time.
    QObject::connect(APopup.get(), &QObject::destroyed, [data] { delete data; });
    return APopup;
}

} // namespace

// The creation and resize dialogs take plain values, so they need no project behind them. Without
// a parent, the returned pointer is their owner.
std::unique_ptr<QWidget> BuildNewTileDialog() { return CreateNewTileDialog(nullptr, {"Tile 3", 2, 2}); }

std::unique_ptr<QWidget> BuildTileFromSelectionDialog()
{
    return CreateTileFromSelectionDialog(nullptr, {"Las", "Miasto"}, {"Tile 6", 0});
}

std::unique_ptr<QWidget> BuildNewMapDialog()
{
    return CreateNewMapDialog(nullptr, {"Mapa 3", 40, 24, TCharacterMapKind::cmkAtariScreen});
}

std::unique_ptr<QWidget> BuildResizeTileDialog()
{
    return CreateResizeTileDialog(nullptr, {2, 2, TTileResizeAnchor::traTopLeft});
}

std::unique_ptr<QWidget> BuildResizeMapDialog()
{
    return CreateResizeMapDialog(nullptr, {40, 24, TTileResizeAnchor::traCenter});
}

std::unique_ptr<QWidget> BuildTilePreviewFloating()
{
    auto data = std::make_unique<TTileMapData>();
    // The form is fetched in a statement of its own: within the call below, the order of the
    // arguments is not fixed, and data may already be moved from when the second one is worked
    // out.
    QWidget* form = data->OpenPreview().Form();
    return HostForm(std::move(data), form, QSize(520, 360));
}

std::unique_ptr<QWidget> BuildTilePreviewDocked()
{
    auto data = std::make_unique<TTileMapData>();
    TTilePreviewWindow& preview = data->OpenPreview();
    preview.SetCompactView(true);
    auto* layout = new QVBoxLayout(data.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // Only the content moves into the host, which becomes its parent through the layout. The form
    // stays with the preview, is not shown here and just lends its title.
    layout->addWidget(preview.ContentControl());
    data->setWindowTitle(preview.Form()->windowTitle());
    // A short pane: the action buttons stand in two columns.
    data->resize(300, 250);
    return data;
}

std::unique_ptr<QWidget> BuildTileSetListPopup()
{
    auto data = std::make_unique<TTileMapData>();
    TTilePreviewWindow& preview = data->OpenPreview();
    // The popup functions want a button to belong to. This one is never placed or shown, and the
    // form deletes it as its child.
    auto* anchor = new QPushButton(preview.Form());
    std::unique_ptr<QWidget> popup = preview.CreateTileSetListPopup(anchor);
    return KeepWithPopup(std::move(data), std::move(popup));
}

std::unique_ptr<QWidget> BuildTileSetOptionsPopup()
{
    auto data = std::make_unique<TTileMapData>();
    TTilePreviewWindow& preview = data->OpenPreview();
    auto* anchor = new QPushButton(preview.Form());
    std::unique_ptr<QWidget> popup = preview.CreateTileSetOptionsPopup(anchor);
    return KeepWithPopup(std::move(data), std::move(popup));
}

std::unique_ptr<QWidget> BuildMapListWindow()
{
    auto data = std::make_unique<TTileMapData>();
    data->Maps = std::make_unique<TMapListWindow>(nullptr, TMapListWindowEvents{});
    data->Maps->UpdateProject(&data->Project);
    // Comes after UpdateProject, which brings the maps to select from.
    data->Maps->SelectMap(1);
    QWidget* form = data->Maps->Form();
    return HostForm(std::move(data), form, QSize(560, 300));
}

} // namespace orvik::gallery
