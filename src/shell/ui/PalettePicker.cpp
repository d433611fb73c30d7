/*
 * Shows a palette as a grid of colours and hands back the code the user settled on. The grid calls
 * back into the form: drawing asks the palette for a cell's colour, selecting stores the code and
 * refreshes the label, and a double click closes the window with mrOk. PickAtariColor runs the
 * form modally and reads its code when the result is mrOk. The palette is kept by pointer, so it
 * must outlive the form.
 */
#include "shell/ui/PalettePicker.h"

#include "model/AtariPalette.h"
#include "platform/AppText.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/QtColor.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/PickerGrid.h"
#include "shell/ui/RetroControls.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <memory>

namespace orvik::palette_picker_cpp {
namespace {

constexpr int GridSide = 16;
constexpr int CellSize = 23;
const QColor FormColor(0x18, 0x18, 0x18);
const QColor TextColor(0xF0, 0xF0, 0xF0);

// A 1-pixel outline whose pixels lie inset pixels inside the cell on every side.
void FrameInside(QPainter& canvas, const QRect& cell, int inset, const QColor& color)
{
    canvas.setPen(QPen(color, 1));
    canvas.setBrush(Qt::NoBrush);
    // drawRect with a 1-pixel pen covers one pixel more than the rectangle's width and height,
    // hence the extra 1. Inset 1 in a 23-pixel cell gives an outline on pixels 1 to 21.
    canvas.drawRect(cell.adjusted(inset, inset, -inset - 1, -inset - 1));
}

} // namespace
} // namespace orvik::palette_picker_cpp

namespace orvik {
TPalettePickerForm::TPalettePickerForm(QWidget* owner, const TAtariPalette& palette, std::uint8_t startCode)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      FPalette(&palette), FSelectedCode(startCode)
{
    using namespace palette_picker_cpp;
    setWindowTitle(QString::fromStdString(AppText("color_picker.window.title", "Wybierz kolor Atari")));
    SetupPickerForm(*this, QSize(394, 440), FormColor, TextColor);

    FGrid = Own(this, new TPickerGrid(this, GridSide, GridSide, CellSize));
    // 16 cells of 23 pixels make 368; the 2-pixel frame on both sides brings that to 372.
    FGrid->setGeometry(12, 12, 372, 372);
    ApplyRetroControlStyle(FGrid);
    // The low four bits are the column and the high four the row: 0x2A goes to column 10, row 2.
    // This call does not reach OnSelectCell, so FSelectedCode gets its start value from the
    // initialiser list.
    FGrid->SetCurrentCell(startCode & 15, startCode >> 4);
    FGrid->OnDrawCell = [this](QPainter& canvas, int col, int row, const QRect& cell) {
        const int code = row * GridSide + col;
        canvas.fillRect(cell, ToQColor(FPalette->Color(static_cast<std::uint8_t>(code))));
        if (code != FSelectedCode) return;
        // A white ring and a black one, with a pixel of the cell's colour between them, so the
        // mark shows on light and dark colours alike.
        FrameInside(canvas, cell, 1, Qt::white);
        FrameInside(canvas, cell, 3, Qt::black);
    };
    FGrid->OnSelectCell = [this](int col, int row) {
        FSelectedCode = static_cast<std::uint8_t>(row * GridSide + col);
        UpdateValueLabel();
        FGrid->update();
    };
    FGrid->OnDblClick = [this] { done(mrOk); };

    FValueLabel = Own(this, new QLabel(this));
    FValueLabel->setGeometry(12, 398, 176, 25);
    FValueLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ApplyRetroControlStyle(FValueLabel);
    // The label shows a value, not a text of the window: its key would keep the first code shown.
    ExcludeFromLocalization(FValueLabel);
    UpdateValueLabel();

    FOkButton = AddPickerButton(*this, QString::fromStdString(AppText("dialog.button.ok", "OK")),
                                QRect(206, 398, 82, 25), mrOk);
    FOkButton->setDefault(true);
    FCancelButton = AddPickerButton(*this, QString::fromStdString(AppText("dialog.button.cancel", "Anuluj")),
                                    QRect(298, 398, 82, 25), mrCancel);
    // Without this the button would take over the default role when it gets the focus; now Enter
    // still means OK.
    FCancelButton->setAutoDefault(false);

    FGrid->setFocus();
}

void TPalettePickerForm::showEvent(QShowEvent* event)
try {
    QDialog::showEvent(event);
    UpdateValueLabel();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TPalettePickerForm::UpdateValueLabel()
{
    // The code is passed twice, once for each number in the text: 42 reads as $2a / 42.
    FValueLabel->setText(
        QString::fromStdString(AppTextFmt("color_picker.value", "Kod: $%.2x / %d", {FSelectedCode, FSelectedCode})));
}

int PickAtariColor(QWidget* owner, const TAtariPalette& palette, std::uint8_t startCode)
{
    auto form = std::make_unique<TPalettePickerForm>(owner, palette, startCode);
    return ShowModalLocalized(form.get()) == mrOk ? form->SelectedCode() : -1;
}

} // namespace orvik
