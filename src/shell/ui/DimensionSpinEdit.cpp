/*
 * Lets the user enter a size by typing, with arrows or in another unit, while the value itself is
 * kept in pixels. FValuePixels holds it; ShowValue turns it into text through Unit(), and
 * GetValuePixels reads the text back the same way. Typing, arrow clicks and the user's unit switch
 * end in OnChange, whereas the setters rewrite the text silently.
 */
#include "shell/ui/DimensionSpinEdit.h"

#include "platform/AppText.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/TextFields.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/RetroControls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>

namespace orvik::dimension_spin_edit_cpp {
namespace {

// Must match the order in which the constructor adds the units: pixel is 0, byte is 1.
constexpr int BytesUnitIndex = 1;

} // namespace
} // namespace orvik::dimension_spin_edit_cpp

namespace orvik {

namespace {

// The styles' arrows need more room than a half-height arrow button has, so the button paints
// its face and triangle itself.
class TArrowButton final : public QToolButton {
public:
    TArrowButton(QWidget* parent, bool AUp) : QToolButton(parent), FUp(AUp) {}

protected:
    void paintEvent(QPaintEvent*) override
    try {
        QPainter painter(this);
        const bool down = isDown();
        painter.fillRect(rect(), down ? QColor(0x18, 0x18, 0x18) : QColor(0x30, 0x30, 0x30));
        painter.setPen(QColor(0x60, 0x60, 0x60));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? QColor(0xF0, 0xF0, 0xF0) : QColor(0x78, 0x78, 0x78));
        // In a button of 17 x 11 the centre is 8, 5, so the up arrow has its base from 4, 7 to 12,
        // 7 and its tip at 8, 3.
        const int cx = width() / 2, cy = height() / 2;
        const QPolygon triangle = FUp ? QPolygon({QPoint(cx - 4, cy + 2), QPoint(cx + 4, cy + 2), QPoint(cx, cy - 2)})
                                      : QPolygon({QPoint(cx - 4, cy - 2), QPoint(cx + 4, cy - 2), QPoint(cx, cy + 2)});
        painter.drawPolygon(triangle);
    } catch (const std::exception& error) {
        ReportHandlerError(this, error);
    }

private:
    bool FUp;
};

} // namespace

TUpDownArrows::TUpDownArrows(QWidget* parent)
    : QWidget(parent), FUp(new TArrowButton(this, true)), FDown(new TArrowButton(this, false))
{
    SetComponentClassName(this, "TUpDown");
    for (auto [button, delta] : {std::pair{FUp, 1}, {FDown, -1}}) {
        // A button held down keeps emitting clicked, so each repeat makes another step.
        button->setAutoRepeat(true);
        // Keeps the keyboard focus where it is when an arrow is clicked.
        button->setFocusPolicy(Qt::NoFocus);
        ApplyRetroControlStyle(button);
        GuardedConnect(button, &QToolButton::clicked, this, [this, delta = delta] {
            if (OnClick) OnClick(delta);
        });
    }
}

void TUpDownArrows::resizeEvent(QResizeEvent* event)
try {
    QWidget::resizeEvent(event);
    LayoutButtons();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TUpDownArrows::LayoutButtons()
{
    // An odd height gives the spare pixel to the lower button: 23 becomes 11 and 12.
    const int upHeight = height() / 2;
    FUp->setGeometry(0, 0, width(), upHeight);
    FDown->setGeometry(0, upHeight, width(), height() - upHeight);
}

TDimensionSpinEdit::TDimensionSpinEdit(QWidget* owner)
    : QWidget(owner), FEdit(NewTextField(this)), FUpDown(new TUpDownArrows(this)), FUnitCombo(new QComboBox(this))
{
    setFocusPolicy(Qt::NoFocus);
    FEdit->setFrame(false);
    ApplyRetroControlStyle(FEdit);
    // Under a style sheet a frameless edit paints the application's base colour, not its own.
    FEdit->setStyleSheet(QStringLiteral("QLineEdit { background-color: #202020; color: #F0F0F0; border: none; }"
                                        "QLineEdit:disabled { color: #808080; }"));
    ApplyRetroControlStyle(FUpDown);
    FUnitCombo->setFrame(false);
    FUnitCombo->addItems({QString::fromStdString(AppText("dimension_edit.unit.pixel", "Pixel")),
                          QString::fromStdString(AppText("dimension_edit.unit.byte", "Bajt"))});
    FUnitCombo->setCurrentIndex(0);
    ApplyRetroControlStyle(FUnitCombo);

    GuardedConnect(FEdit, &QLineEdit::textChanged, this, [this] { EditChanged(); });
    FUpDown->OnClick = [this](int delta) { ArrowClicked(delta); };
    // The shown number follows the unit whoever switches it; only the user's switch is a change.
    GuardedConnect(FUnitCombo, &QComboBox::currentIndexChanged, this, [this] { ShowValue(FValuePixels); });
    GuardedConnect(FUnitCombo, &QComboBox::activated, this, [this] {
        if (OnChange) OnChange(this);
    });

    resize(75, 23);
    LayoutParts();
    ShowValue(FValuePixels);
}

// Built afresh at each call, so it follows the combo, the minimum and the byte factor. For pixels
// the factor is 1.
TDimensionUnit TDimensionSpinEdit::Unit() const
{
    using namespace dimension_spin_edit_cpp;
    const bool bytes = FUnitCombo->currentIndex() == BytesUnitIndex;
    return {FMinimumPixels, bytes ? std::max(1, FPixelsPerByte) : 1};
}

// A negative minimum becomes 0. Raising it lifts a smaller value, so 5 becomes 10 under a minimum
// of 10; lowering it leaves the value alone.
void TDimensionSpinEdit::SetMinimumPixels(std::int32_t value)
{
    FMinimumPixels = std::max(0, value);
    FValuePixels = std::max(FValuePixels, FMinimumPixels);
    ShowValue(FValuePixels);
}

void TDimensionSpinEdit::SetPixelsPerByte(std::int32_t value)
{
    // The text must be read before the factor changes, or it would be converted with the wrong
    // one.
    FValuePixels = GetValuePixels();
    FPixelsPerByte = std::max(1, value);
    ShowValue(FValuePixels);
}

void TDimensionSpinEdit::SetValuePixels(std::int32_t value)
{
    FValuePixels = std::max(value, FMinimumPixels);
    ShowValue(FValuePixels);
}

// Reads what is in the field now, not the stored value.
std::int32_t TDimensionSpinEdit::GetValuePixels() const
{
    if (FEdit == nullptr) return FValuePixels;
    return Unit().ReadPixels(FEdit->text().toStdString());
}

void TDimensionSpinEdit::ShowValue(std::int32_t pixels)
{
    const QString text = QString::number(Unit().PixelsToShown(std::max(pixels, FMinimumPixels)));
    // Leaving equal text alone keeps the cursor and selection, which setText would reset.
    if (FEdit->text() == text) return;
    FUpdating = true;
    {
        // The program's own writes never reach the edit's listeners.
        const QSignalBlocker blocker(FEdit);
        FEdit->setText(text);
    }
    FUpdating = false;
}

// Stores the typed value but does not rewrite the text, so a half-typed number is not replaced
// under the user's hands.
void TDimensionSpinEdit::EditChanged()
{
    if (FUpdating) return;
    FValuePixels = GetValuePixels();
    if (OnChange) OnChange(this);
}

void TDimensionSpinEdit::ArrowClicked(int delta)
{
    // Steps from the text on screen. OnChange follows even when the step leaves the value as it
    // was.
    FValuePixels = Unit().StepPixels(FEdit->text().toStdString(), delta);
    ShowValue(FValuePixels);
    if (OnChange) OnChange(this);
}

void TDimensionSpinEdit::resizeEvent(QResizeEvent* event)
try {
    QWidget::resizeEvent(event);
    LayoutParts();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TDimensionSpinEdit::changeEvent(QEvent* event)
try {
    QWidget::changeEvent(event);
    // The combo's width depends on the font, so the parts are laid out again.
    if (event->type() == QEvent::FontChange) LayoutParts();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TDimensionSpinEdit::LayoutParts()
{
    // The unit combo shows its longest unit whole in the window's font; the edit takes the rest.
    const int unitWidth = std::max(56, ComboBoxEntriesWidth(*FUnitCombo));
    // The 21 pixels are a gap of 1, the arrows' 17 and a gap of 3. At width 150 with a combo of
    // 60, the edit gets 69, the arrows start at 70 and the combo at 90.
    const int editWidth = std::max(32, width() - unitWidth - 21);
    FEdit->setGeometry(0, 0, editWidth, height());
    FUpDown->setGeometry(editWidth + 1, 0, 17, height());
    // Called directly because Qt sends no resize event for an unchanged size and delays it for a
    // hidden widget.
    FUpDown->LayoutButtons();
    FUnitCombo->setGeometry(editWidth + 21, 0, unitWidth, height());
}

} // namespace orvik
