/*
 * Shows the icon sheet as a grid in a modal window and puts the chosen cell on a button. The
 * constructor copies the sheet into an image once, DrawCell paints the cells from that copy, and
 * the grid's callbacks keep the selected index. PickIcon owns the window and reads the index after
 * it has closed. PickIconForButtonId then stores the choice in the index map, notes it and
 * repaints the button; without a choice it leaves all three alone.
 */
#include "shell/ui/IconPicker.h"

#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/IconButtonPainter.h"
#include "shell/ui/PickerGrid.h"
#include "shell/ui/RetroControls.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace orvik::icon_picker_cpp {
namespace {

constexpr int PickerCellSize = 36;
constexpr int ClientWidth = 600;
const QColor PickerFormColor(0x20, 0x20, 0x20);
const QColor CellColor(0x10, 0x10, 0x10);

// The sheet as it is, key colour included: the picker shows the cells unchanged.
QImage AtlasImage(const TIconBitmap& atlas)
{
    QImage image(atlas.Picture.Width, atlas.Picture.Height, QImage::Format_RGB32);
    for (int y = 0; y < atlas.Picture.Height; ++y)
        std::copy(atlas.Picture.Row(y), atlas.Picture.Row(y) + atlas.Picture.Width,
                  reinterpret_cast<QRgb*>(image.scanLine(y)));
    return image;
}

int SheetRows(const TIconBitmap& atlas)
{
    // Rounded up, so a last row that the sheet fills only in part is still offered: one pixel more
    // than two cells gives three rows. An empty sheet gives one row, never none.
    return std::max(1, (atlas.Picture.Height + IconCellSize - 1) / IconCellSize);
}

} // namespace
} // namespace orvik::icon_picker_cpp

namespace orvik {
TIconPickerForm* TIconPickerForm::CreatePicker(QWidget* owner, std::int32_t currentIndex, const TIconBitmap& atlas)
{
    return new TIconPickerForm(owner, currentIndex, atlas);
}

TIconPickerForm::TIconPickerForm(QWidget* owner, std::int32_t currentIndex, const TIconBitmap& atlas)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      FAtlas(&atlas), FAtlasImage(icon_picker_cpp::AtlasImage(atlas)), FSelectedIndex(std::max(0, currentIndex))
{
    using namespace icon_picker_cpp;
    const int rows = SheetRows(atlas);
    setWindowTitle(QStringLiteral("Wybierz ikone"));
    SetupPickerForm(*this, QSize(ClientWidth, rows * PickerCellSize + 62), PickerFormColor, Qt::white);

    FGrid = Own(this, new TPickerGrid(this, IconSheetColumns, rows, PickerCellSize));
    FGrid->setGeometry(12, 12, 580, rows * PickerCellSize + 4);
    QPalette gridFace = FGrid->palette();
    gridFace.setColor(QPalette::Window, CellColor);
    FGrid->setPalette(gridFace);
    ApplyRetroControlStyle(FGrid);
    // The index is split into column and row: with 16 columns, 35 is column 3 of row 2.
    // OnSelectCell is not set yet, so this first selection does not run the handler.
    FGrid->SetCurrentCell(FSelectedIndex % IconSheetColumns, FSelectedIndex / IconSheetColumns);
    FGrid->OnDrawCell = [this](QPainter& canvas, int col, int row, const QRect& cell) { DrawCell(canvas, col, row, cell); };
    FGrid->OnSelectCell = [this](int col, int row) {
        // The reverse of the split above: row 2, column 3 gives 35 again. The whole grid is
        // repainted so that the frame of the earlier choice goes too.
        FSelectedIndex = row * IconSheetColumns + col;
        FGrid->update();
    };
    FGrid->OnDblClick = [this] { done(mrOk); };

    const int buttonTop = height() - 38;
    FOkButton = AddPickerButton(*this, QStringLiteral("OK"), QRect(ClientWidth - 176, buttonTop, 76, 25), mrOk);
    // Buttons in a QDialog are auto-default, which would let Enter press one of them; this is
    // turned off for both.
    FOkButton->setAutoDefault(false);
    FCancelButton =
        AddPickerButton(*this, QStringLiteral("Anuluj"), QRect(ClientWidth - 92, buttonTop, 76, 25), mrCancel);
    FCancelButton->setAutoDefault(false);

    FGrid->setFocus();
}

void TIconPickerForm::DrawCell(QPainter& canvas, int col, int row, const QRect& cell) const
{
    using namespace icon_picker_cpp;
    canvas.fillRect(cell, CellColor);
    const int sheetX = col * IconCellSize;
    const int sheetY = row * IconCellSize;
    // A cell beyond the sheet keeps its plain fill, and one that the sheet's edge cuts draws just
    // the part that exists.
    if (sheetX < FAtlasImage.width() && sheetY < FAtlasImage.height())
        canvas.drawImage(cell.topLeft() + QPoint(2, 2), FAtlasImage,
                         QRect(sheetX, sheetY, IconCellSize, IconCellSize).intersected(FAtlasImage.rect()));
    if (row * IconSheetColumns + col != FSelectedIndex) return;
    // A 2-pixel yellow frame from 1 pixel inside the cell's corners.
    canvas.setPen(QPen(Qt::yellow, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    canvas.setBrush(Qt::NoBrush);
    // The pen is centred on its line, so a 2-pixel line placed 2 pixels in covers the pixels from
    // 1 to 3 inside the cell.
    canvas.drawRect(QRectF(cell).adjusted(2, 2, -2, -2));
}

std::int32_t PickIcon(QWidget* owner, const TIconBitmap& atlas, std::int32_t currentIndex)
{
    const std::unique_ptr<TIconPickerForm> form(TIconPickerForm::CreatePicker(owner, currentIndex, atlas));
    return ShowModalLocalized(form.get()) == mrOk ? form->SelectedIndex() : -1;
}

bool PickIconForButtonId(QWidget* owner, QAbstractButton* button, const TIconBitmap& atlas, TColor iconColor,
                         TIconColorMode colorMode, TIconIndexMap& indexMap, TIconButtonId id)
{
    if (button == nullptr) return false;
    const auto slot = static_cast<std::size_t>(id);
    // Tested before the map is read: the id may come from a button's Tag and be any value from 0
    // to 255.
    if (slot >= indexMap.size()) return false;
    const std::int32_t choice = PickIcon(owner, atlas, indexMap[slot]);
    if (choice < 0) return false;
    indexMap[slot] = choice;
    NoteIconChange(id, choice);
    PaintIconButton(button, atlas, id, true, true, iconColor, colorMode, choice);
    return true;
}

bool PickIconForButton(QWidget* owner, QAbstractButton* button, const TIconBitmap& atlas, TColor iconColor,
                       TIconColorMode colorMode, TIconIndexMap& indexMap)
{
    if (button == nullptr) return false;
    // Higher bits of the Tag are dropped: 0x0105 gives id 5.
    const auto id = static_cast<TIconButtonId>(ComponentTag(button) & 0xFF);
    return PickIconForButtonId(owner, button, atlas, iconColor, colorMode, indexMap, id);
}

} // namespace orvik
