// The screen preview window through its widgets: the box grid by viewport width, relayouts
// waiting while docked, selection by click and opening by double click, and a thumbnail rendered
// once per screen revision and palette.
#include "workspaces/ui/ScreenPreviewWindow.h"

#include "model/AtariPalette.h"
#include "model/PixelImage.h"
#include "support/Palettes.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QResizeEvent>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace orvik::screen_preview_window_tests {
namespace {

// The fixture holds four screens with the ids 1 to 4 and a window over them, with screen 2
// selected. The callbacks record the ids told to the owner, so a test can tell a selection made by
// the user from one made by the program.
class ScreenPreviewWindowTest : public ::testing::Test {
protected:
    ScreenPreviewWindowTest()
    {
        for (int i = 0; i < 4; ++i) {
            TScreenDocument& screen = Project.AddScreen("Ekran " + std::to_string(i + 1), 160, 96);
            // Every pixel value shows white, so the picture stands out from the black bands.
            TAtariColorRegisters registers = screen.ColorRegisters();
            registers.Values.fill(0x0F);
            screen.SetColorRegisters(registers);
        }
        Window = std::make_unique<TScreenPreviewWindow>(nullptr, TScreenPreviewWindowEvents{
                                                                     [this](std::uint32_t AId) { Selected.push_back(AId); },
                                                                     [this](std::uint32_t AId) { Opened.push_back(AId); },
                                                                     [this] { ++Closed; }});
        // Starting on screen 2 and not on the first lets the tests tell a kept selection from the
        // fall back to the first screen.
        Window->UpdateProject(&Project, &Grey, 2);
    }

    // A hidden widget gets its resize event only when shown; the window is resized as a shown one is.
    void SetViewportWidth(int AWidth)
    {
        QWidget* viewport = static_cast<QAbstractScrollArea*>(Window->ScrollBox())->viewport();
        const QSize old = viewport->size();
        viewport->resize(AWidth, 300);
        QResizeEvent event(viewport->size(), old);
        QApplication::sendEvent(viewport, &event);
    }

    // The window is given pointers to the project and the palette. Both are declared before it, so
    // they are destroyed after it.
    TScreenWorldProject Project;
    TAtariPalette Grey = test::PaletteOf([](int ACode) { return test::Grey(ACode); });
    std::unique_ptr<TScreenPreviewWindow> Window;
    std::vector<std::uint32_t> Selected;
    std::vector<std::uint32_t> Opened;
    int Closed = 0;
};

TEST_F(ScreenPreviewWindowTest, BoxesAndColumnsFollowTheViewportWidth)
{
    // Gaps are 10 pixels. At 203 the boxes are 84 x 84, the second at 10 + 84 + 10 = 104, two to a
    // row. From 204 a box of 196 x 158 fits with its gaps: one column, the fourth at 10 + 3 * 168
    // = 514. At 650 three columns need 10 + 3 * 206 = 628, so the fourth starts the second row at
    // 178.
    const struct {
        int Width;
        bool Compact;
        TRect Second; // the second box tells box size and whether it shares the first row
        int FourthTop;
    } cases[] = {
        {203, true, {104, 10, 188, 94}, 104},
        {204, false, {10, 178, 206, 336}, 514},
        {650, false, {216, 10, 412, 168}, 178},
    };
    for (const auto& c : cases) {
        SetViewportWidth(c.Width);
        EXPECT_EQ(Window->CompactLayout(), c.Compact) << c.Width;
        ASSERT_EQ(Window->ScreenRects().size(), 4u);
        EXPECT_EQ(Window->ScreenRects()[1], c.Second) << c.Width;
        EXPECT_EQ(Window->ScreenRects()[3].Top, c.FourthTop) << c.Width;
        // The last box is followed by the same gap of 10: at width 650 that is 336 + 10 = 346.
        EXPECT_EQ(Window->PaintBox()->height(), Window->ScreenRects()[3].Bottom + 10) << c.Width;
    }
}

TEST_F(ScreenPreviewWindowTest, WhileDockedAStreamOfResizesGivesOneRelayout90MsAfterTheLast)
{
    QWidget dockSite;
    // The content counts as docked once it has a parent other than the window's own form.
    Window->ContentControl()->setParent(&dockSite);
    const std::uint32_t layouts = Window->LayoutCount();
    // The three resizes come about 20 ms apart, well inside the 90 ms wait, so each has to start
    // the wait anew.
    for (int width : {300, 400, 650}) {
        SetViewportWidth(width);
        QTest::qWait(20);
    }
    EXPECT_TRUE(Window->ResizePending());
    EXPECT_EQ(Window->LayoutCount(), layouts);
    // Longer than the 90 ms, so the waiting relayout has run by the next check.
    QTest::qWait(150);
    EXPECT_FALSE(Window->ResizePending());
    EXPECT_EQ(Window->LayoutCount(), layouts + 1);
    // At 650 the third box is still in the first row. At 400 there is one column, which would put
    // it at 10 + 2 * 168 = 346.
    EXPECT_EQ(Window->ScreenRects()[2].Top, 10) << "laid out for the last width";

    SetViewportWidth(203);
    // Flushing lays out at once for the waiting width, here the compact 203, and leaves nothing
    // pending.
    Window->FlushPendingResize();
    EXPECT_FALSE(Window->ResizePending());
    EXPECT_TRUE(Window->CompactLayout());
    // The content goes back to its form before dockSite is destroyed, as a QWidget deletes its
    // children.
    Window->ContentControl()->setParent(Window->Form());
}

TEST_F(ScreenPreviewWindowTest, TheSelectionStartsOnAnExistingScreenAndIsToldInTheStatus)
{
    EXPECT_EQ(Window->SelectedScreenId(), 2u);
    EXPECT_EQ(Window->StatusText(), QStringLiteral("Ekran 2 | #2 | 320x96 px | 4 kolory, piksel 2x"));
    // No screen has the id 99, so the selection falls back to the first one.
    Window->UpdateProject(&Project, &Grey, 99);
    EXPECT_EQ(Window->SelectedScreenId(), 1u);
    TScreenWorldProject empty;
    Window->UpdateProject(&empty, &Grey, 1);
    // Id 0 stands for no selection, as the screens' ids start at 1.
    EXPECT_EQ(Window->SelectedScreenId(), 0u);
    EXPECT_EQ(Window->StatusText(), QStringLiteral("Brak wybranego ekranu"));
    EXPECT_TRUE(Window->ScreenRects().empty());
    // Puts the fixture's project back, so the window no longer refers to the local empty one.
    Window->UpdateProject(&Project, &Grey, 3);
    Window->SelectScreen(4);
    EXPECT_EQ(Window->SelectedScreenId(), 4u);
    EXPECT_TRUE(Window->StatusText().startsWith("Ekran 4 | #4"));
    EXPECT_TRUE(Selected.empty()) << "a selection made by the program raised an event";
}

TEST_F(ScreenPreviewWindowTest, AClickSelectsAnotherScreenAndADoubleClickOpensIt)
{
    Window->Form()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window->Form()));
    // The rectangle is looked up at each call, so the point follows the layout of that moment.
    const auto centre = [this](int AIndex) {
        const TRect& r = Window->ScreenRects()[static_cast<std::size_t>(AIndex)];
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    };
    QTest::mouseClick(Window->PaintBox(), Qt::LeftButton, {}, centre(1));
    EXPECT_TRUE(Selected.empty()) << "clicking the selected screen";
    QTest::mouseClick(Window->PaintBox(), Qt::RightButton, {}, centre(2));
    // The point (2, 2) lies in the 10 pixel margin before the first box.
    QTest::mouseClick(Window->PaintBox(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(Selected.empty()) << "right button or no box";
    QTest::mouseClick(Window->PaintBox(), Qt::LeftButton, {}, centre(2));
    EXPECT_EQ(Selected, std::vector<std::uint32_t>{3});
    EXPECT_EQ(Window->SelectedScreenId(), 3u);
    QTest::mouseDClick(Window->PaintBox(), Qt::LeftButton, {}, centre(2));
    EXPECT_EQ(Opened, std::vector<std::uint32_t>{3});

    Window->Form()->close();
    EXPECT_FALSE(Window->Visible());
    EXPECT_EQ(Closed, 1);
    EXPECT_NE(Window->Form(), nullptr) << "closing only hides";
}

TEST_F(ScreenPreviewWindowTest, AThumbnailIsRenderedOncePerScreenRevisionAndPalette)
{
    const std::uint32_t all[] = {1, 2, 3, 4};
    const auto renderAll = [&] {
        // Ids in a fixed order, each asked for at full size; RenderCount then tells how many of
        // them were not served from the store.
        for (std::uint32_t id : all) ASSERT_NE(Window->ScreenBitmap(id, false), nullptr);
    };
    renderAll();
    EXPECT_EQ(Window->RenderCount(), 4u);
    renderAll();
    Window->UpdateProject(&Project, &Grey, 1);
    SetViewportWidth(150);
    // The compact picture comes from the stored full one, so asking for it adds no rendering.
    ASSERT_NE(Window->ScreenBitmap(2, true), nullptr);
    renderAll();
    EXPECT_EQ(Window->RenderCount(), 4u) << "a layout, selection or compact copy renders nothing";

    // Two ways to make a thumbnail stale: a new revision, noticed without UpdateProject, and a
    // call by id for a screen whose revision has not moved. Two renderings bring the count from 4
    // to 6.
    Project.FindScreenById(2)->MarkChanged();
    Window->InvalidateScreen(3);
    renderAll();
    EXPECT_EQ(Window->RenderCount(), 6u) << "the changed and the invalidated screen";

    const TAtariPalette red = test::PaletteOf([](int ACode) { return RGBToColor(static_cast<std::uint8_t>(ACode), 0, 0); });
    // The project and its revisions are the same, so the palette alone causes the four new
    // renderings, from 6 to 10.
    Window->UpdateProject(&Project, &red, 1);
    renderAll();
    EXPECT_EQ(Window->RenderCount(), 10u) << "another palette";
    Window->InvalidateAll();
    renderAll();
    EXPECT_EQ(Window->RenderCount(), 14u);

    EXPECT_EQ(Window->ScreenBitmap(99, false), nullptr);
    TScreenWorldProject other;
    Window->UpdateProject(&other, &red, 0);
    EXPECT_EQ(Window->ScreenBitmap(1, false), nullptr);
}

TEST_F(ScreenPreviewWindowTest, UndoBringingBackAnOlderRevisionLeavesNoStaleThumbnail)
{
    // With and without the owner's refresh between the undo and the next edit.
    for (const bool refreshed : {true, false}) {
        // Each round has its own screen, so a thumbnail stored in the first cannot influence the
        // second.
        const std::uint32_t id = refreshed ? 1 : 2;
        TScreenDocument& screen = *Project.FindScreenById(id);
        TScreenDocument before(id, "Ekran", 160, 96);
        // The copy keeps the state and the revision number from before the edit, for the undo
        // below.
        before.Assign(&screen);
        screen.Image().SetPixel(0, 0, 1);
        screen.MarkChanged();
        // The picture is copied out, because the one behind the pointer belongs to the window and
        // may be replaced by the next rendering.
        const QImage edited = *Window->ScreenBitmap(id, false);

        // Undo, then another edit that reaches the same revision number.
        screen.Assign(&before);
        if (refreshed) Window->UpdateProject(&Project, &Grey, id);
        TAtariColorRegisters registers = screen.ColorRegisters();
        registers.Values.fill(0x00);
        screen.SetColorRegisters(registers);
        // The test rests on this collision: the second edit has the number that the first one's
        // thumbnail was stored under, so comparing numbers alone would return the old picture.
        ASSERT_EQ(screen.Revision(), before.Revision() + 1);
        const std::uint32_t renders = Window->RenderCount();
        EXPECT_NE(*Window->ScreenBitmap(id, false), edited) << refreshed;
        EXPECT_EQ(Window->RenderCount(), renders + 1) << refreshed;
    }
}

TEST_F(ScreenPreviewWindowTest, AWidePictureIsFittedToTheWidthBetweenBlackBands)
{
    const QImage* full = Window->ScreenBitmap(1, false);
    ASSERT_NE(full, nullptr);
    ASSERT_EQ(full->size(), QSize(176, 116));
    // 160 x 96 at two pixels across: 320 x 96, scaled to 176 x 53 from row 31.
    const auto lit = [](const QImage& AImage, int AX, int AY) { return qRed(AImage.pixel(AX, AY)) > 0; };
    // 96 * 176 / 320 = 52.8 gives 53 rows. Placed from row 31 they end at row 83, so rows 30 and
    // 84 are the nearest black ones, while columns 0 and 175 show that the picture takes the whole
    // width.
    EXPECT_FALSE(lit(*full, 88, 30));
    EXPECT_TRUE(lit(*full, 0, 31));
    EXPECT_TRUE(lit(*full, 175, 83));
    EXPECT_FALSE(lit(*full, 88, 84));
    const QImage* compact = Window->ScreenBitmap(1, true);
    ASSERT_NE(compact, nullptr);
    // The compact copy keeps the proportions: 116 * 64 / 176 is about 42.
    EXPECT_EQ(compact->size(), QSize(64, 42));
}

} // namespace
} // namespace orvik::screen_preview_window_tests
