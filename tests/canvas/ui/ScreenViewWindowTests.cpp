/*
 * Checks the screen view from a project file to the pixels on the widget. A small project is
 * saved, loaded into a document and grabbed from the view, where each expected colour can be
 * worked out from a register, the overscan and the zoom. Other tests cover a failed load, which
 * must leave the document untouched, and zooming through key and wheel events sent to the window.
 * The last one needs the built program, whose palette files it compares with freshly computed
 * ones.
 */
#include "canvas/ui/ScreenViewWindow.h"
#include "model/AtariColorModel.h"
#include "model/files/ProjectFile.h"
#include "platform/Paths.h"
#include "platform/TestFolder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace orvik::screen_view_window_tests {
namespace {

using enum TAtariColorRegister;

// A 4 x 2 four-colour picture whose pixel (1, 0) is COLPF1 ($6C) and (2, 1) COLPF0, the latter
// changed to $44 by a DLI from line 1; one pixel of overscan on the left and at the top.
std::filesystem::path WriteProject(const test::TTestFolder& folder)
{
    TPixelImage image(4, 2);
    image.SetPixel(1, 0, 2);
    image.SetPixel(2, 1, 1);
    TMaskLayer mask(4, 2);
    TDliColorProgram program;
    TDliColorEntry& entry = program.Add();
    entry.Line = 1;
    // An entry names the registers it changes in its mask and holds their values apart, so both
    // are set.
    entry.RegisterMask.Include(acrCOLPF0);
    entry.RegisterValues[acrCOLPF0] = 0x44;
    TProjectFileSettings settings = TProjectFileSettings::Defaults();
    settings.GraphicsMode = TAtariGraphicsMode::agmFourColorWide;
    settings.ColorRegisters[acrCOLBK] = 0x92;
    settings.ColorRegisters[acrCOLPF0] = 0x5A;
    settings.ColorRegisters[acrCOLPF1] = 0x6C;
    settings.ScreenGeometry.OverscanLeft = 1;
    settings.ScreenGeometry.OverscanTop = 1;
    // The source only points at the image, mask and program above, which must live until the save
    // is done.
    TProjectFileSource source;
    source.Image = &image;
    source.Mask = &mask;
    source.DliProgram = &program;
    const std::filesystem::path file = folder / "picture.orv";
    SaveProjectFile(file, source, settings);
    return file;
}

QRgb Grey(int code) { return qRgb(code, code, code); }

TEST(ScreenViewWindow, ShowsALoadedProjectThroughTheRenderer)
{
    test::TTestFolder folder;
    TScreenViewDocument document = NewScreenViewDocument();
    LoadScreenViewProject(WriteProject(folder), document);
    // The default palette shows a register code as the grey of the same value, so Grey(0x92)
    // stands for code $92 and a pixel tells which value was drawn.
    document.Palette = TAtariPalette();
    ASSERT_EQ(document.Document->Image.Width(), 4);
    EXPECT_EQ(document.FileName.filename(), "picture.orv");

    TScreenView view(document);
    view.SetZoom(1);
    // Bordered 5 x 3 pixels, each 2 x 1 canvas pixels.
    EXPECT_EQ(view.size(), QSize(10, 3));
    const QImage shown = view.grab().toImage();
    EXPECT_EQ(shown.pixel(0, 0), Grey(0x92));
    // Picture pixel (1, 0) moves by one for the overscan to (2, 1), and at 2 canvas pixels of
    // width it starts at x = 4.
    EXPECT_EQ(shown.pixel(4, 1), Grey(0x6C));
    EXPECT_EQ(shown.pixel(7, 2), Grey(0x44));
    EXPECT_EQ(shown.pixel(7, 1), Grey(0x92));
}

TEST(ScreenViewWindow, AFailedLoadLeavesTheDocumentAsItWas)
{
    test::TTestFolder folder;
    TScreenViewDocument document = NewScreenViewDocument();
    // Kept as an address, so the test also notices a document that was replaced by an equal one.
    const TPixelImage* before = &document.Document->Image;
    const auto broken = folder.Write("broken.orv", "ORV2 but nothing more");
    EXPECT_THROW(LoadScreenViewProject(broken, document), std::exception);
    EXPECT_THROW(LoadScreenViewProject(folder / "missing.orv", document), std::exception);
    EXPECT_EQ(&document.Document->Image, before);
    EXPECT_EQ(document.Document->Image.Width(), 160);
    EXPECT_EQ(document.Document->Image.Height(), 192);
    EXPECT_TRUE(document.FileName.empty());
}

TEST(ScreenViewWindow, KeysAndWheelZoomWithinLimits)
{
    const TScreenViewDocument document = NewScreenViewDocument();
    TScreenViewWindow window(document);
    TScreenView* view = window.View();
    view->SetZoom(1);
    EXPECT_EQ(view->size(), QSize(320, 192)); // 160 pixels of aspect 2

    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, "+");
    QApplication::sendEvent(&window, &plus);
    EXPECT_EQ(view->Zoom(), 2);
    EXPECT_EQ(view->size(), QSize(640, 384));
    QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, "-");
    QApplication::sendEvent(&window, &minus);
    // Two steps down from zoom 2: the first reaches 1, the second must stay there.
    QApplication::sendEvent(&window, &minus);
    EXPECT_EQ(view->Zoom(), 1);

    // Half notches add up to one step.
    for (int i = 0; i < 2; ++i) {
        // Qt counts 120 for a full wheel notch, so two events of 60 make one step, from zoom 1 to
        // 2.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 60), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(window.viewport(), &wheel);
    }
    EXPECT_EQ(view->Zoom(), 2);
    view->SetZoom(100);
    EXPECT_EQ(view->Zoom(), TScreenView::MaxZoom);
}

// The program as built: the palettes computed beside it are found, PAL first, and a new picture
// opens in it.
TEST(ScreenViewWindow, ANewPictureShowsTheBuiltPalPalette)
{
    const std::filesystem::path program(ORVIK_BUILT_PROGRAM);
    // The override must be in place for both the file search and the new document. It is cleared
    // right after them, before an ASSERT could end the test and leave it to others.
    SetProgramFilePathOverride(program);
    const std::vector<std::string> files = TAtariPalette::FindPaletteFiles();
    TScreenViewDocument document = NewScreenViewDocument();
    SetProgramFilePathOverride(std::nullopt);

    // Stops here on a wrong count, because the loop uses one index for the files and the
    // standards.
    ASSERT_EQ(files.size(), std::size(AtariVideoStandards));
    for (std::size_t i = 0; i < files.size(); ++i) {
        const TAtariVideoStandard standard = AtariVideoStandards[i];
        // Normalised on both sides, so that a different spelling of the same path does not count.
        EXPECT_EQ(std::filesystem::path(files[i]).lexically_normal(),
                  (program.parent_path() / "palettes" / AtariPaletteFileName(standard)).lexically_normal());
        const TActPaletteData computed = ComputeAtariPalette(standard);
        EXPECT_EQ(test::ReadFile(files[i]), std::string(computed.begin(), computed.end())) << files[i];
    }
    EXPECT_EQ(AtariVideoStandards[0], TAtariVideoStandard::avsPAL);
    EXPECT_EQ(document.Palette.FileName(), files[0]);

    document.Document->Image.SetPixel(0, 0, 1); // COLPF0, $28 in a new picture
    TScreenView view(document);
    view.SetZoom(1);
    const TAtariScreenGeometry& geometry = document.Document->Settings.ScreenGeometry;
    const QImage shown = view.grab().toImage();
    const TActPaletteData pal = ComputeAtariPalette(TAtariVideoStandard::avsPAL);
    // A palette holds three bytes per colour, so code $28 (40) starts at byte 120 with red, green
    // and blue in turn.
    const std::size_t at = 3 * 0x28;
    // Picture pixel (0, 0) lies behind the left and top overscan, which are counted in picture
    // pixels and scaled to canvas pixels.
    EXPECT_EQ(shown.pixel(geometry.OverscanLeft * view.PixelWidth(), geometry.OverscanTop * view.PixelHeight()),
              qRgb(pal[at], pal[at + 1], pal[at + 2]));
}

} // namespace
} // namespace orvik::screen_view_window_tests
