/*
 * Turns mouse and key input into a current cell and leaves the look and meaning of cells to
 * callbacks. Presses, double clicks and arrow keys end in SelectByUser, which stores the cell
 * through SetCurrentCell and then reports it. CellRect and CellAt convert between cells and pixels
 * from the same origin, the inside of the frame, and have to stay inverses of each other. Two free
 * functions set up the dialogs around such a grid.
 */
#include "shell/ui/PickerGrid.h"

#include "platform/qt/HandlerGuard.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/RetroControls.h"

#include <QDialog>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace orvik {

// Counts and size are raised to at least 1: a count of 0 would give the clamps an upper bound of
// -1, and a size of 0 would make CellAt divide by zero.
TPickerGrid::TPickerGrid(QWidget* parent, int colCount, int rowCount, int cellSize)
    : QFrame(parent), FColCount(std::max(1, colCount)), FRowCount(std::max(1, rowCount)),
      FCellSize(std::max(1, cellSize))
{
    SetComponentClassName(this, "TDrawGrid");
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
}

void TPickerGrid::SetCurrentCell(int col, int row)
{
    FCol = std::clamp(col, 0, FColCount - 1);
    FRow = std::clamp(row, 0, FRowCount - 1);
    update();
}

QRect TPickerGrid::CellRect(int col, int row) const
{
    const QRect area = contentsRect();
    return {area.left() + col * FCellSize, area.top() + row * FCellSize, FCellSize, FCellSize};
}

bool TPickerGrid::CellAt(const QPoint& point, int& col, int& row) const
{
    const QPoint inside = point - contentsRect().topLeft();
    // Integer division rounds toward zero, so without this test a point 5 pixels left of the cells
    // would count as column 0.
    if (inside.x() < 0 || inside.y() < 0) return false;
    col = inside.x() / FCellSize;
    row = inside.y() / FCellSize;
    return col < FColCount && row < FRowCount;
}

void TPickerGrid::SelectByUser(int col, int row)
{
    SetCurrentCell(col, row);
    if (OnSelectCell) OnSelectCell(FCol, FRow);
}

void TPickerGrid::paintEvent(QPaintEvent* event)
try {
    QFrame::paintEvent(event);
    QPainter canvas(this);
    // Keeps the cells from painting over the frame that the base class has just drawn.
    canvas.setClipRect(contentsRect());
    for (int row = 0; row < FRowCount; ++row)
        for (int col = 0; col < FColCount; ++col) {
            const QRect cell = CellRect(col, row);
            if (!cell.intersects(event->rect())) continue;
            // Pen, brush or clip changes made by OnDrawCell end with its cell and do not leak into
            // the next one.
            canvas.save();
            if (OnDrawCell) OnDrawCell(canvas, col, row, cell);
            canvas.restore();
        }
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TPickerGrid::mousePressEvent(QMouseEvent* event)
try {
    setFocus(Qt::MouseFocusReason);
    int col = 0;
    int row = 0;
    // A press on the cell that is already current is reported too, while the arrow keys report
    // only a real move.
    if (event->button() == Qt::LeftButton && CellAt(event->position().toPoint(), col, row)) SelectByUser(col, row);
    event->accept();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TPickerGrid::mouseDoubleClickEvent(QMouseEvent* event)
try {
    int col = 0;
    int row = 0;
    if (event->button() != Qt::LeftButton || !CellAt(event->position().toPoint(), col, row)) return;
    // The cell is selected before OnDblClick runs, so a handler that closes the window leaves with
    // the cell just clicked.
    SelectByUser(col, row);
    if (OnDblClick) OnDblClick();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TPickerGrid::keyPressEvent(QKeyEvent* event)
try {
    int col = FCol;
    int row = FRow;
    switch (event->key()) {
    case Qt::Key_Left: --col; break;
    case Qt::Key_Right: ++col; break;
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    // Other keys go on to the base class, which ignores them, so Enter and Escape still reach the
    // dialog.
    default: QFrame::keyPressEvent(event); return;
    }
    // The cursor stops at the edges instead of wrapping: Right in column 15 of 16 stays at 15, and
    // nothing is reported.
    col = std::clamp(col, 0, FColCount - 1);
    row = std::clamp(row, 0, FRowCount - 1);
    if (col != FCol || row != FRow) SelectByUser(col, row);
    event->accept();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void SetupPickerForm(QDialog& form, const QSize& size, const QColor& face, const QColor& text)
{
    form.setFixedSize(size);
    QPalette colors = form.palette();
    colors.setColor(QPalette::Window, face);
    colors.setColor(QPalette::WindowText, text);
    form.setPalette(colors);
    form.setAutoFillBackground(true);
    QFont font(QStringLiteral("Consolas"), 9);
    // If the named font is not installed, the hint makes Qt look for another typewriter-like one.
    font.setStyleHint(QFont::TypeWriter);
    form.setFont(font);
}

QPushButton* AddPickerButton(QDialog& form, const QString& caption, const QRect& place, TModalResult result)
{
    auto* button = Own(&form, new QPushButton(caption, &form));
    button->setGeometry(place);
    ApplyRetroControlStyle(button);
    GuardedConnect(button, &QPushButton::clicked, &form, [&form, result] { form.done(result); });
    return button;
}

} // namespace orvik
