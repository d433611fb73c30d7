#pragma once
// The grid of equal cells that the picker windows choose from: the owner draws every cell, a
// mouse press or an arrow key makes a cell current, a double click is handed on. No grid lines,
// no fixed cells, no range selection; cells stand inside a 2-pixel frame. Also the face and the
// buttons that the picker windows share.
#include "platform/ModalResult.h"

#include <QFrame>

#include <functional>

class QDialog;
class QPainter;
class QPushButton;

namespace orvik {

class TPickerGrid : public QFrame {
    Q_OBJECT
public:
    TPickerGrid(QWidget* parent, int colCount, int rowCount, int cellSize);

    // Seams for tests, which read the grid's size and where its cursor stands.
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

// A picker window of a fixed size with its own window and text colours and the fixed-pitch font.
void SetupPickerForm(QDialog& form, const QSize& size, const QColor& face, const QColor& text);
// A button of the picker at place that ends its run with result.
QPushButton* AddPickerButton(QDialog& form, const QString& caption, const QRect& place, TModalResult result);

} // namespace orvik
