// The Atari import dialog over a G2F and a MIC file, and the Atari data export dialog on each of
// its two tabs, as the import and export commands open them.
#include "Gallery.h"

#include "exchange/AtariExportPayload.h"
#include "exchange/ui/AtariExportDialog.h"
#include "exchange/ui/AtariImportDialog.h"
#include "model/PixelImage.h"
#include "support/Palettes.h"

#include <QColor>
#include <QDialog>
#include <QDir>
#include <QTabWidget>

#include <algorithm>
#include <fstream>

namespace orvik::gallery {

namespace {

std::filesystem::path AtariSampleFile(const char* AName)
{
    return std::filesystem::path(QDir::tempPath().toStdString()) / AName;
}

// Hue in the high nibble, luminance in the low, as the Atari's colour codes go.
const TAtariPalette& AtariSamplePalette()
{
    static const TAtariPalette palette = test::PaletteOf([](int ACode) {
        const int hue = ACode >> 4, light = (ACode & 15) * 16 + 8;
        const QColor color = hue == 0 ? QColor(light, light, light)
                                      : QColor::fromHsv((hue - 1) * 24, 170, std::min(255, light + 30));
        return RGBToColor(std::uint8_t(color.red()), std::uint8_t(color.green()), std::uint8_t(color.blue()));
    });
    return palette;
}

std::unique_ptr<QWidget> ImportDialogFor(const std::filesystem::path& AFile, const std::vector<std::uint8_t>& ABytes)
{
    std::ofstream(AFile, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(ABytes.data()), static_cast<std::streamsize>(ABytes.size()));
    const std::vector<std::uint8_t> data = ReadAtariImportFile(AFile);
    return CreateAtariDataImportDialog(nullptr, AFile.string(), data, ListAtariImportCandidates(AFile, data),
                                       &AtariSamplePalette(), {});
}

// Diagonal stripes of the four colours: a byte of 2 bpp pixels per column and line.
std::uint8_t StripeByte(int ALine, int AColumn)
{
    std::uint8_t value = 0;
    for (int p = 0; p < 4; ++p) value = std::uint8_t(value << 2 | ((AColumn * 4 + p + ALine) / 12) % 4);
    return value;
}

} // namespace

std::unique_ptr<QWidget> BuildAtariImportDialogMic()
{
    std::vector<std::uint8_t> bytes;
    for (int line = 0; line < 192; ++line)
        for (int column = 0; column < 40; ++column) bytes.push_back(StripeByte(line, column));
    bytes.insert(bytes.end(), {0x90, 0x36, 0xCA, 0x1E}); // COLBK, COLPF0..2
    return ImportDialogFor(AtariSampleFile("orvik-gallery-picture.mic"), bytes);
}

std::unique_ptr<QWidget> BuildAtariImportDialogG2f()
{
    // A project of one character set: a few shaded characters laid out in diagonal bands.
    std::vector<std::uint8_t> bytes = {40, 2, 0};
    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 40; ++column) bytes.push_back(std::uint8_t((column + row) / 3 % 4));
    for (int character = 0; character < 128; ++character)
        for (int line = 0; line < 8; ++line)
            bytes.push_back(character < 4 ? std::uint8_t(0x55 * character ^ (line % 2 ? 0x0F : 0x00)) : 0);
    bytes.insert(bytes.end(), 30, 0);
    // Five colour tables of 256 lines, each register its own hue drifting down the screen.
    for (int i = 0; i < 1280; ++i) {
        const int reg = i / 256, line = i % 256;
        bytes.push_back(std::uint8_t(((reg * 3 + line / 48) % 15 + 1) << 4 | (4 + reg * 2)));
    }
    bytes.insert(bytes.end(), 1024, 0);
    for (int i = 0; i < 4096; ++i) bytes.push_back(i % 2 ? 0x80 : 0x00);
    bytes.insert(bytes.end(), 2048, 0xFF);
    bytes.push_back(0);
    bytes.insert(bytes.end(), 2 * 69600 + 256 + 5760, 0);
    bytes.insert(bytes.end(), 30, 2);
    return ImportDialogFor(AtariSampleFile("orvik-gallery-project.g2f"), bytes);
}

namespace {

std::unique_ptr<TAtariDataExportForm> ExportDialog(bool ASourceTab)
{
    static TPixelImage image(160, 192);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) image.SetPixel(x, y, std::uint8_t((x + y) / 10 % 4));
    TAtariExportContent content;
    const TAtariExportPayload payload =
        BuildAtariExportPayload(1, "Ekran 1", &image, TAtariGraphicsMode::agmFourColorWide, DefaultColorRegisters(),
                                false, content);
    TAtariBinaryExportOptions options = DefaultAtariBinaryExportOptions(DefaultAtariBinaryExportFormat(payload));
    return std::make_unique<TAtariDataExportForm>(nullptr, payload, options, TAtariSourceExportOptions(), "Ekran 1",
                                                  ASourceTab, nullptr);
}

} // namespace

std::unique_ptr<QWidget> BuildAtariExportDialogFiles() { return ExportDialog(false); }

std::unique_ptr<QWidget> BuildAtariExportDialogSource() { return ExportDialog(true); }

} // namespace orvik::gallery
