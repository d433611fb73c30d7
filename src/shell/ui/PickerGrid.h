#pragma once
// The grid of equal cells that the picker windows choose from: the owner draws every cell, a
// mouse press or an arrow key makes a cell current, a double click is handed on. No grid lines,
// no fixed cells, no range selection; cells stand inside a 2-pixel frame.
#include <QFrame>

#include <functional>

class QPainter;

namespace orvik {

class TPickerGrid : public QFrame {
    Q_OBJECT
public:
    TPickerGrid(QWidget* parent, int colCount, int rowCount, int cellSize);

    int ColCount() const { return FColCount; }
    int RowCount() const { return FRowCount; }
    int Col() const { return FCol; }
    int Row() const { return FRow; }
    // Set by the program: OnSelectCell is not called.
    void SetCurrentCell(int col, int row);
    // The cell's place in the grid's own coordinates.
    QRect CellRect(int col, int row) const;

    std::function<void(QPainter& canvas, int col, int row, const QRect& cell)> OnDrawCell;
    // The user made the cell current.
    std::function<void(int col, int row)> OnSelectCell;
    std::function<void()> OnDblClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool CellAt(const QPoint& point, int& col, int& row) const;
    void SelectByUser(int col, int row);

    int FColCount;
    int FRowCount;
    int FCellSize;
    int FCol = 0;
    int FRow = 0;
};

} // namespace orvik
