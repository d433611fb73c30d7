// The exchange dialogs as the import and export commands open them, over small sample data.
#include "Gallery.h"

#include "exchange/ui/PcImageImportDialog.h"
#include "exchange/ui/SprDialogs.h"
#include "exchange/ui/TileExportDialogs.h"
#include "exchange/ui/XexExportDialog.h"
#include "model/DliColorProgram.h"
#include "model/PixelImage.h"
#include "support/DenseDliProgram.h"
#include "support/Palettes.h"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <fstream>

namespace orvik::gallery {

namespace {

std::filesystem::path SampleFile(const char* AName)
{
    return std::filesystem::path(QDir::tempPath().toStdString()) / AName;
}

} // namespace

namespace {

// The dialog reads the picture and the program while it lives.
std::unique_ptr<QWidget> XexExportDialogOver(const TPixelImage& AImage, const TDliColorProgram& AProgram,
                                             const TXexMemoryLayout& ALayout = DefaultXexMemoryLayout())
{
    TXexProgramInputs inputs;
    inputs.Image = &AImage;
    inputs.GraphicsMode = TAtariGraphicsMode::agmFourColorWide;
    inputs.ColorRegisters = DefaultColorRegisters();
    inputs.DliProgram = &AProgram;
    inputs.Layout = ALayout;
    return CreateXexExportDialog(nullptr, inputs, false);
}

// A background colour changed half-way down.
TDliColorProgram OneBackgroundChange()
{
    TDliColorProgram program;
    TDliColorEntry& entry = program.Add();
    entry.Line = 96;
    entry.RegisterMask.Include(TAtariColorRegister::acrCOLBK);
    entry.RegisterValues[TAtariColorRegister::acrCOLBK] = 0x86;
    return program;
}

} // namespace

std::unique_ptr<QWidget> BuildXexExportDialog()
{
    static TPixelImage image(160, 192);
    static const TDliColorProgram program = OneBackgroundChange();
    return XexExportDialogOver(image, program);
}

// A DLI program too large for the default place of its code: the status line names the segment
// to move and a free place for it.
std::unique_ptr<QWidget> BuildXexExportDialogOverlap()
{
    static TPixelImage image(160, 192);
    static TDliColorProgram program;
    if (program.Count() == 0) test::AddAllColoursOnEveryLine(program, 192);
    return XexExportDialogOver(image, program);
}

// Code, display list, screen and DLI code all at $2000: the status line names three segments to
// move, one after another.
std::unique_ptr<QWidget> BuildXexExportDialogOneAddress()
{
    static TPixelImage image(160, 192);
    static const TDliColorProgram program = OneBackgroundChange();
    TXexMemoryLayout layout = DefaultXexMemoryLayout();
    layout.CodeAddress = layout.DisplayListAddress = layout.ScreenAddress = layout.DliAddress = 0x2000;
    return XexExportDialogOver(image, program, layout);
}

std::unique_ptr<QWidget> BuildSprExportDialog()
{
    return CreateSprExportDialog(nullptr, TAtariGraphicsMode::agmFourColorWide);
}

std::unique_ptr<QWidget> BuildSprImportDialog()
{
    const std::filesystem::path file = SampleFile("orvik-gallery-tiles.spr");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(2048, '\x1b');
    return CreateSprImportDialog(nullptr, file, {8, 8, 8, 0, {}});
}

std::unique_ptr<QWidget> BuildPcImageImportDialog()
{
    // A sunset of bands and a round sun, so both previews show something to compare.
    const std::filesystem::path file = SampleFile("orvik-gallery-picture.png");
    QImage picture(120, 80, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(40 + y * 2, 30 + y, 120 - y + x / 4));
    {
        QPainter painter(&picture);
        painter.setBrush(QColor(250, 210, 60));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(80, 50), 18, 18);
        painter.fillRect(0, 62, 120, 18, QColor(20, 40, 90));
    }
    picture.save(QString::fromStdString(file.string()));
    // Hue in the high nibble, luminance in the low, as the Atari's colour codes go.
    static const TAtariPalette palette = test::PaletteOf([](int ACode) {
        const int hue = ACode >> 4, light = (ACode & 15) * 16 + 8;
        const QColor color = hue == 0 ? QColor(light, light, light)
                                      : QColor::fromHsv((hue - 1) * 24, 170, std::min(255, light + 30));
        return RGBToColor(std::uint8_t(color.red()), std::uint8_t(color.green()), std::uint8_t(color.blue()));
    });
    return CreatePcImageImportDialog(nullptr, file, TAtariGraphicsMode::agmFourColorWide, false, palette,
                                     DefaultColorRegisters());
}

std::unique_ptr<QWidget> BuildTileSetExportDialog() { return CreateTileSetExportDialog(nullptr); }

std::unique_ptr<QWidget> BuildTileMapExportDialog()
{
    return CreateTileMapExportDialog(nullptr, true, TRect{4, 2, 24, 14});
}

std::unique_ptr<QWidget> BuildWorldMapExportDialog()
{
    return CreateWorldMapExportDialog(nullptr, DefaultWorldMapExportOptions());
}

} // namespace orvik::gallery
