/*
 * Runs the scroll view adapter on real Qt widgets and checks its numbers against the scroll bars,
 * the viewport and the paint box. The fixture builds a window with a scrolled 800 x 600 paint box
 * and lays a TCanvasScrollView over it; tests then move the view through the adapter and read the
 * widgets, or the other way round. The free viewport routines and the main controller's panning
 * are driven through the same adapter. Window sizes, repaints and focus depend on the event loop,
 * so tests of repaints and focus process events before they look. The last test covers an adapter
 * whose widgets are null or already deleted.
 */
#include "canvas/ui/CanvasScrollView.h"

#include "canvas/MainCanvasController.h"
#include "shell/ui/RetroControls.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvik::canvas_scroll_view_tests {
namespace {

TPoint FromQt(QPoint P)
{
    return {P.x(), P.y()};
}

// Remembers the areas the paint box was asked to repaint.
class TPaintWatch final : public QObject {
public:
    std::vector<QRect> Rects;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) Rects.push_back(static_cast<QPaintEvent*>(event)->rect());
        // False lets the event go on to the paint box, which still paints as usual.
        return false;
    }
};

// A window with an edit field above the canvas: a 800 x 600 paint box at (4, 4) in the scrolled content.
class CanvasScrollView : public ::testing::Test {
protected:
    CanvasScrollView()
    {
        Window.resize(240, 200);
        auto* layout = new QVBoxLayout(&Window);
        layout->setContentsMargins(0, 0, 0, 0);
        Edit = new QLineEdit(&Window);
        layout->addWidget(Edit);
        ScrollBox = new TRetroScrollBox(&Window);
        ScrollBox->setFrameShape(QFrame::NoFrame);
        // Keeps the content at its own size. If it were resized to the viewport, the scroll ranges
        // below would no longer follow from 808 x 608.
        ScrollBox->setWidgetResizable(false);
        layout->addWidget(ScrollBox, 1);
        auto* content = new QWidget;
        // The paint box plus a margin of 4 on each side: 4 + 800 + 4 and 4 + 600 + 4. setWidget
        // then takes ownership of the content.
        content->resize(808, 608);
        ScrollBox->setWidget(content);
        PaintBox = new TRetroPaintBox(content);
        PaintBox->setGeometry(4, 4, 800, 600);
        PaintBox->installEventFilter(&Paints);
        View = std::make_unique<TCanvasScrollView>(ScrollBox, PaintBox);
        Window.show();
        // The viewport gets its final size only once the window is laid out and shown. EXPECT is
        // used because ASSERT cannot return from a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
    }

    TPoint ClientCentre() const { return {View->ClientWidth() / 2, View->ClientHeight() / 2}; }

    QWidget Window;
    QLineEdit* Edit = nullptr;
    TRetroScrollBox* ScrollBox = nullptr;
    TRetroPaintBox* PaintBox = nullptr;
    TPaintWatch Paints;
    // Declared last and so destroyed first, while the widgets it points to still exist.
    std::unique_ptr<TCanvasScrollView> View;
};

TEST_F(CanvasScrollView, PositionsRangesAndThePaintBoxFollowTheScrollBars)
{
    const QWidget* viewport = ScrollBox->viewport();
    EXPECT_EQ(View->ClientWidth(), viewport->width());
    EXPECT_EQ(View->ClientHeight(), viewport->height());
    // The largest position is the content size less the visible part, so that the far edge of the
    // content just meets the viewport's edge.
    EXPECT_EQ(View->HorzMaximum(), 808 - viewport->width());
    EXPECT_EQ(View->VertMaximum(), 608 - viewport->height());
    EXPECT_EQ(View->ContentRect(), (TRect{4, 4, 804, 604}));

    View->SetHorzPosition(100);
    View->SetVertPosition(99999); // the scroll bar clamps
    EXPECT_EQ(View->HorzPosition(), 100);
    EXPECT_EQ(View->VertPosition(), View->VertMaximum());
    EXPECT_EQ(ScrollBox->horizontalScrollBar()->value(), 100);
    const TRect moved = View->ContentRect();
    EXPECT_EQ(moved.Left, 4 - 100);
    EXPECT_EQ(moved.Top, 4 - View->VertMaximum());
    EXPECT_EQ(moved.Width(), 800);

    // Screen, client and paint box coordinates agree with each other.
    const TPoint screen = View->ContentToScreen({150, 120});
    EXPECT_EQ(View->ScreenToContent(screen), (TPoint{150, 120}));
    // Scrolled by 100, the paint box starts at 4 - 100 = -96 in the client area, so its point 150
    // is seen at 54.
    EXPECT_EQ(View->ScreenToClient(screen), (TPoint{150 + moved.Left, 120 + moved.Top}));
    EXPECT_EQ(View->ClientToScreen(View->ScreenToClient(screen)), screen);
    EXPECT_EQ(screen, FromQt(PaintBox->mapToGlobal(QPoint(150, 120))));

    // The range is given as a total extent, from which the viewport is taken off. It holds when
    // the content shrinks to 900, and only a new call, here with 1000, lowers it.
    View->SetScrollRange(1200, 300);
    EXPECT_EQ(View->HorzMaximum(), 1200 - viewport->width());
    ScrollBox->widget()->resize(900, 300); // content refitting itself cannot undercut the range
    EXPECT_EQ(View->HorzMaximum(), 1200 - viewport->width());
    View->SetScrollRange(1000, 300);
    EXPECT_EQ(View->HorzMaximum(), 1000 - viewport->width());
    View->SetContentSize(1000, 50);
    EXPECT_EQ(PaintBox->size(), QSize(1000, 50));
    View->SetHorzPosition(30);
    View->SetContentPosition({10, 6}); // client point at the current positions
    // The client position leaves out scrolling: at position 30, client 10 puts the paint box at 10
    // + 30 = 40 in the content.
    EXPECT_EQ(View->ContentRect().Left, 10);
    EXPECT_EQ(View->ContentRect().Top, 6);
    EXPECT_EQ(PaintBox->pos(), QPoint(40, 6 + View->VertPosition()));
}

TEST_F(CanvasScrollView, ViewportRoutinesWorkOnTheRealWidgets)
{
    CenterViewOnCell(View.get(), 40, 30, 8, 8, 100, 75);
    // Cell (40, 30) of 8 points starts at (320, 240), so its middle is (324, 244), which must land
    // in the middle of the client area.
    EXPECT_EQ(View->ScreenToClient(View->ContentToScreen({324, 244})), ClientCentre());

    // Zooming from 4 to 8 points per pixel keeps the picture point under the mouse.
    const TPoint mouse = View->ClientToScreen({57, 33});
    TZoomAnchor anchor;
    ASSERT_TRUE(CaptureZoomAnchor(View.get(), mouse, 4, 4, anchor));
    const TPoint before = View->ScreenToContent(mouse);
    // Both sizes must grow before the anchor is applied, or the old scroll range could clamp the
    // new position. The content keeps its margins: 1600 + 8 and 1200 + 8.
    PaintBox->resize(1600, 1200);
    ScrollBox->widget()->resize(1608, 1208);
    ApplyZoomAnchor(View.get(), mouse, 8, 8, anchor);
    const TPoint after = View->ScreenToContent(mouse);
    // Dividing by the zoom turns points into picture pixels. The tolerance of 1/8 is one point at
    // the new zoom, as scroll positions are whole numbers.
    EXPECT_NEAR(after.X / 8.0, before.X / 4.0, 1.0 / 8);
    EXPECT_NEAR(after.Y / 8.0, before.Y / 4.0, 1.0 / 8);

    // The edit field lies above the scroll box, so a mouse there gives no anchor.
    EXPECT_FALSE(CaptureZoomAnchor(View.get(), FromQt(Edit->mapToGlobal(QPoint(2, 2))), 4, 4, anchor));
    EXPECT_TRUE(IsPointInScrollBox(View.get(), View->ClientToScreen({0, 0})));

    View->SetHorzPosition(0);
    View->SetVertPosition(0);
    // The rectangle starts at 1000, far right of the narrow window, but at 10 from the top. Only
    // the horizontal position has to move, and the first visible row stays 0.
    EXPECT_TRUE(EnsureRectVisible(View.get(), {1000, 10, 1008, 18}, {4, 4, 4, 4}));
    EXPECT_GT(View->HorzPosition(), 0);
    const TRect visible = VisibleCellRange(View.get(), 200, 150, 8, 8);
    // The paint box begins 4 points into the content, so that margin comes off before dividing by
    // the cell size.
    EXPECT_EQ(visible.Left, (View->HorzPosition() - 4) / 8);
    EXPECT_EQ(visible.Top, 0);
}

TEST_F(CanvasScrollView, InvalidatingACellRepaintsThatPartOfThePaintBox)
{
    // Paints left over from showing the window are handled and forgotten first, so the next
    // recorded area comes from the invalidated cell.
    QApplication::processEvents();
    Paints.Rects.clear();
    InvalidatePixelCellRect(View.get(), {3, 2}, 100, 75, {0, 0}, 8, 8);
    QApplication::processEvents();
    ASSERT_FALSE(Paints.Rects.empty());
    // Cell (3, 2) covers 24 to 31 across and 16 to 23 down; the expected area also takes in 3
    // points before it. The next check rules out a repaint of the whole box.
    EXPECT_TRUE(Paints.Rects.front().contains(QRect(21, 13, 15, 15)));
    EXPECT_FALSE(Paints.Rects.front().contains(QRect(0, 0, 200, 200)));
}

TEST_F(CanvasScrollView, FocusIsOnTheCanvasOnlyWhenTheScrollBoxOrNothingHasIt)
{
    QApplication::setActiveWindow(&Window);
    Edit->setFocus();
    QApplication::processEvents();
    // Some platforms do not activate test windows, and without a focused edit field the later
    // states would prove nothing.
    if (QApplication::focusWidget() != Edit) GTEST_SKIP() << "the platform gives no focus";
    EXPECT_EQ(View->Focus(), TCanvasFocus::cfOther);
    ScrollBox->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(View->Focus(), TCanvasFocus::cfCanvas);
    ScrollBox->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(View->Focus(), TCanvasFocus::cfNone);
}

TEST_F(CanvasScrollView, MiddleButtonDragPansTheView)
{
    TMainCanvasController controller;
    PaintBox->OnMouseDown = [&](TRetroPaintBox*, QMouseEvent* e) {
        if (e->button() == Qt::MiddleButton)
            controller.BeginViewPan(View.get(), e->position().toPoint().x(), e->position().toPoint().y());
    };
    PaintBox->OnMouseMove = [&](TRetroPaintBox*, QMouseEvent* e) {
        const QPoint global = e->globalPosition().toPoint();
        // Moves are passed in screen coordinates, because the paint box itself shifts under the
        // mouse while the view is panned.
        controller.UpdateViewPan(View.get(), global.x(), global.y());
    };
    PaintBox->OnMouseUp = [&](TRetroPaintBox*, QMouseEvent* e) {
        if (e->button() == Qt::MiddleButton) controller.EndViewPan(View.get());
    };
    // Starting at 100 leaves room for the drag in both directions; from 0 the scroll bars would
    // stop it.
    View->SetHorzPosition(100);
    View->SetVertPosition(100);

    const QPoint start = PaintBox->mapToGlobal(QPoint(200, 160));
    QTest::mousePress(PaintBox, Qt::MiddleButton, Qt::NoModifier, PaintBox->mapFromGlobal(start));
    EXPECT_TRUE(controller.GetViewPanActive());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    // Dragging 30 right and 20 down moves the view 30 left and 20 up.
    const QPoint to = start + QPoint(30, 20);
    QTest::mouseMove(PaintBox, PaintBox->mapFromGlobal(to));
    EXPECT_EQ(View->HorzPosition(), 70);
    EXPECT_EQ(View->VertPosition(), 80);
    // Mapped again because the view has moved: the point was (230, 180) in the paint box before
    // the pan and is (200, 160) after it, so the grabbed spot stays under the mouse.
    QTest::mouseRelease(PaintBox, Qt::MiddleButton, Qt::NoModifier, PaintBox->mapFromGlobal(to));
    EXPECT_FALSE(controller.GetViewPanActive());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(View->HasMouseCapture());
}

TEST_F(CanvasScrollView, MissingControlsReportNothing)
{
    TCanvasScrollView empty(nullptr, nullptr);
    EXPECT_EQ(empty.ClientWidth(), 0);
    EXPECT_EQ(empty.HorzMaximum(), 0);
    EXPECT_EQ(empty.ContentRect(), (TRect{}));
    // Only rules out the canvas, since whether something else has the focus depends on the
    // application.
    EXPECT_EQ(empty.Focus() == TCanvasFocus::cfCanvas, false);
    empty.SetHorzPosition(5);
    empty.InvalidateContent({0, 0, 5, 5});
    // The override cursor belongs to the application, so it works without widgets and must be
    // taken off again.
    empty.SetPanCursor(true);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    empty.SetPanCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A view that outlives its widgets.
    auto* box = new TRetroScrollBox;
    TCanvasScrollView orphan(box, nullptr);
    delete box;
    // The view must notice that its scroll box is gone and answer as if it never had one.
    EXPECT_EQ(orphan.ClientWidth(), 0);
    EXPECT_EQ(orphan.VertPosition(), 0);
}

} // namespace
} // namespace orvik::canvas_scroll_view_tests
