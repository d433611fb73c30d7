/*
 * Keeps two small register editors in step with their Qt children. A setter stores its value and
 * rewrites the children with FUpdating set, so the handlers they trigger return at once. An edit
 * by the user runs the other way: the child's signal reaches a handler, which updates the stored
 * value and then calls the owner's callback if one is set. ApplyTexts rereads the captions and
 * leaves the stored values alone. Both controls place their children by hand and repaint their own
 * palette after a style change.
 */
#include "dli_pmg/ui/PmgObjectControls.h"

#include "dli_pmg/ui/DliControls.h"
#include "dli_pmg/ui/DliUiSupport.h"
#include "model/AtariPalette.h"
#include "platform/AppText.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/QtColor.h"
#include "platform/qt/TextFields.h"
#include "shell/RetroLook.h"
#include "shell/SettingsFile.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/VisualStyles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <array>

namespace orvik {

namespace pmg_object_controls_cpp {

using dli_ui::Qs;

// Refills the items and keeps the selected index inside the new list.
void RefillPmgCombo(QComboBox* ACombo, const std::vector<std::string>& AItems)
{
    const QSignalBlocker blocker(ACombo);
    const int index = ACombo->currentIndex();
    ACombo->clear();
    for (const std::string& item : AItems) ACombo->addItem(Qs(item));
    // An empty combo has index -1, so the first fill ends with nothing selected and the
    // constructors choose an item afterwards. A refill of three items at index 2 stays at 2.
    ACombo->setCurrentIndex(std::clamp(index, -1, ACombo->count() - 1));
}

// The children take the themed colours from their control; only the combo and the button
// frames get the retro painter.
void StylePmgControlChild(QWidget* AChild)
{
    if (qobject_cast<QComboBox*>(AChild) != nullptr) AttachRetroControlPainter(AChild);
}

struct TPriorityItem {
    const char* Key;
    const char* Default;
    std::uint8_t Bit;
};
// The position in the array is the combo index. SetPriority maps bits 0x02, 0x04 and 0x08 to the
// fixed indexes 1, 2 and 3, so a reordered entry needs the same change there.
constexpr std::array<TPriorityItem, 4> PriorityItems{{
    {"pmg.priority.front", "PMG przed playfieldem", 0x01},
    {"pmg.priority.split_players", "P0/P1 przed PF, P2/P3 za PF", 0x02},
    {"pmg.priority.behind", "Playfield przed PMG", 0x04},
    {"pmg.priority.split_playfield", "PF0/PF1 przed PMG, PF2/PF3 za PMG", 0x08},
}};

// The face of the windows the controls stand in: dark with light text in either style, as every
// control of those windows has it (ApplyRetroControlStyle), not the system style's light button
// face. Edits and lists keep the style's own window colours.
QColor PmgControlFace() { return ToQColor(RetroPanelColor); }

// Base and Text come from the themed colours and not from the control's own palette, which after a
// style switch still holds the old style's values set here.
void PaintPmgControlFace(QWidget* AControl)
{
    AControl->setAutoFillBackground(true);
    QPalette palette = AControl->palette();
    palette.setColor(QPalette::Window, PmgControlFace());
    palette.setColor(QPalette::WindowText, ToQColor(RetroControlTextColor));
    palette.setColor(QPalette::Button, PmgControlFace());
    palette.setColor(QPalette::ButtonText, ToQColor(RetroControlTextColor));
    palette.setColor(QPalette::Base, ThemedColor(QPalette::Base));
    palette.setColor(QPalette::Text, ThemedColor(QPalette::Text));
    AControl->setPalette(palette);
    // findChildren sees what exists at this moment, so the check boxes have to be created before
    // the call, as the initialiser list does.
    for (QCheckBox* check : AControl->findChildren<QCheckBox*>()) SetIndicatorColors(check, PmgControlFace());
}

// After a style switch the edits and lists take the new style's colours.
bool PmgControlFaceStale(const QWidget& AControl)
{
    const QPalette& palette = AControl.palette();
    // PaintPmgControlFace writes these same roles, so right after a repaint the answer is false.
    // That ends the chain in which setPalette sends the control another PaletteChange event.
    return palette.color(QPalette::Window) != PmgControlFace() ||
           palette.color(QPalette::Base) != ThemedColor(QPalette::Base) ||
           palette.color(QPalette::Text) != ThemedColor(QPalette::Text);
}

} // namespace pmg_object_controls_cpp

using namespace pmg_object_controls_cpp;
using namespace dli_ui;

TPmgObjectSettingsControl::TPmgObjectSettingsControl(QWidget* AParent)
    : QWidget(AParent),
      FColorLabel(new QLabel(this)),
      FColorPanel(new TColorSwatch(this)),
      FWidthLabel(new QLabel(this)),
      FWidthCombo(new QComboBox(this)),
      FHPosLabel(new QLabel(this)),
      FHPosEdit(NewTextField(this)),
      FHPosUpDown(new TUpDown(this))
{
    resize(342, 64);
    PaintPmgControlFace(this);
    FColorPanel->OnClick = [this](TColorSwatch*) {
        if (OnColorClick) OnColorClick(this);
    };
    FHPosUpDown->SetRange(0, 255);
    FHPosUpDown->OnClick = [this](TUpDown*, int) { UpDownClicked(); };
    GuardedConnect(FHPosEdit, &QLineEdit::textChanged, this, [this] { HPosEdited(); });
    GuardedConnect(FWidthCombo, &QComboBox::currentIndexChanged, this, [this] { WidthChanged(); });
    for (QWidget* child : std::initializer_list<QWidget*>{FColorLabel, FHPosLabel, FHPosEdit, FWidthLabel, FWidthCombo})
        StylePmgControlChild(child);
    // The width list needs its items before RefreshDisplay can select one. The children are placed
    // directly because Qt holds back a hidden widget's resize event until it is shown.
    ApplyTexts();
    RefreshDisplay();
    LayoutChildren();
}

void TPmgObjectSettingsControl::ApplyTexts()
{
    FColorLabel->setText(Qs(AppText("pmg.object.color", "Kolor")));
    FHPosLabel->setText(Qs(AppText("pmg.object.hpos", "Pozycja X")));
    FWidthLabel->setText(Qs(AppText("pmg.object.width", "Szerokosc")));
    // The earlier flag is put back instead of false, so a call made inside another update does not
    // let the handlers run too early.
    const bool updating = FUpdating;
    FUpdating = true;
    RefillPmgCombo(FWidthCombo, {AppText("pmg.width.normal", "normal"), AppText("pmg.width.double", "double"),
                              AppText("pmg.width.quad", "quad")});
    FUpdating = updating;
}

// Keeps the pointer without copying, so the palette has to outlive its use here; null shows colour
// 0. Passing the same pointer again still redraws the swatch, which picks up changed contents.
void TPmgObjectSettingsControl::SetPalette(const TAtariPalette* APalette)
{
    FPalette = APalette;
    RefreshDisplay();
}

void TPmgObjectSettingsControl::SetColorCode(std::uint8_t AValue)
{
    if (FColorCode == AValue) return;
    FColorCode = AValue;
    RefreshDisplay();
}

void TPmgObjectSettingsControl::SetWidthCode(std::uint8_t AValue)
{
    // Masked before the comparison, so 7 and 3 count as the same code and the second of them
    // returns early.
    const std::uint8_t code = AValue & 3;
    if (FWidthCode == code) return;
    FWidthCode = code;
    RefreshDisplay();
}

void TPmgObjectSettingsControl::SetHPos(std::uint8_t AValue)
{
    // An equal value leaves the edit alone. When the user types 007 and the owner hands the
    // resulting 7 back, the text is not rewritten under the caret.
    if (FHPos == AValue) return;
    FHPos = AValue;
    RefreshDisplay();
}

void TPmgObjectSettingsControl::RefreshDisplay()
{
    const bool updating = FUpdating;
    FUpdating = true;
    FColorPanel->SetColor(FPalette != nullptr ? FPalette->Color(FColorCode) : 0);
    FColorPanel->setToolTip(Qs(AppTextFmt("pmg.object.color_hint", "Kolor PMG: $%.2x / %d", {FColorCode, FColorCode})));
    FHPosEdit->setText(QString::number(FHPos));
    FHPosUpDown->SetPosition(FHPos);
    // Codes 0, 1 and 3 are list positions 0, 1 and 2, and WidthChanged holds the inverse. Both
    // mappings must change together.
    FWidthCombo->setCurrentIndex(FWidthCode == 1 ? 1 : FWidthCode == 3 ? 2 : 0);
    FUpdating = updating;
}

void TPmgObjectSettingsControl::WidthChanged()
{
    if (FUpdating) return;
    const int index = FWidthCombo->currentIndex();
    FWidthCode = index == 1 ? 1 : index == 2 ? 3 : 0;
    if (OnWidthChange) OnWidthChange(this);
}

void TPmgObjectSettingsControl::HPosEdited()
{
    if (FUpdating) return;
    std::int32_t value = 0;
    // Typing 300 stores 255 while the edit goes on showing 300. Text that does not parse leaves
    // the last position in place.
    if (TryStrToInt(FHPosEdit->text().trimmed().toStdString(), value))
        FHPos = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    if (FHPosUpDown->Position() != FHPos) FHPosUpDown->SetPosition(FHPos);
    if (OnHPosChange) OnHPosChange(this);
}

void TPmgObjectSettingsControl::UpDownClicked()
{
    // The up-down has no associate: an edit already showing the position still reports the click.
    const QString text = QString::number(FHPosUpDown->Position());
    // setText() emits textChanged when the text differs, and that signal runs HPosEdited. The
    // direct call covers the equal case, so a click is reported once on either path.
    if (FHPosEdit->text() != text)
        FHPosEdit->setText(text);
    else
        HPosEdited();
}

void TPmgObjectSettingsControl::LayoutChildren()
{
    FColorLabel->setGeometry(0, 4, 56, 18);
    // As high as the edit beside it: the DLI window's rows are 50 points high and cut a taller one.
    FColorPanel->setGeometry(0, 26, 54, 23);
    FHPosLabel->setGeometry(72, 4, 78, 18);
    FHPosEdit->setGeometry(72, 26, 52, 23);
    FHPosUpDown->setGeometry(126, 26, 16, 23);
    FWidthLabel->setGeometry(154, 4, 82, 18);
    FWidthCombo->setGeometry(154, 26, std::max(width() - 154, 80), 23);
}

// An exception must not travel through Qt's event dispatch, so it is reported here and the handler
// returns normally.
void TPmgObjectSettingsControl::resizeEvent(QResizeEvent* AEvent)
try {
    QWidget::resizeEvent(AEvent);
    LayoutChildren();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TPmgObjectSettingsControl::changeEvent(QEvent* AEvent)
try {
    QWidget::changeEvent(AEvent);
    if (AEvent->type() == QEvent::StyleChange || AEvent->type() == QEvent::PaletteChange) {
        if (PmgControlFaceStale(*this)) PaintPmgControlFace(this);
    }
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

TPmgPriorityControl::TPmgPriorityControl(QWidget* AParent)
    : QWidget(AParent),
      FLayoutCombo(new QComboBox(this)),
      FFifthPlayerCheck(new QCheckBox(this)),
      FPlayerBlendCheck(new QCheckBox(this))
{
    resize(320, 52);
    PaintPmgControlFace(this);
    for (QWidget* child : std::initializer_list<QWidget*>{FLayoutCombo, FFifthPlayerCheck, FPlayerBlendCheck})
        StylePmgControlChild(child);
    GuardedConnect(FLayoutCombo, &QComboBox::currentIndexChanged, this, [this] { ControlChanged(); });
    GuardedConnect(FFifthPlayerCheck, &QCheckBox::toggled, this, [this] { ControlChanged(); });
    GuardedConnect(FPlayerBlendCheck, &QCheckBox::toggled, this, [this] { ControlChanged(); });
    ApplyTexts();
    {
        // FUpdating is still false here. Without the blocker the index change would run
        // ControlChanged, which would turn the initial priority 0 into 0x01.
        const QSignalBlocker blocker(FLayoutCombo);
        FLayoutCombo->setCurrentIndex(0);
    }
    SetPriority(FPriority);
    LayoutChildren();
}

void TPmgPriorityControl::ApplyTexts()
{
    std::vector<std::string> items;
    for (const TPriorityItem& item : PriorityItems) items.push_back(AppText(item.Key, item.Default));
    RefillPmgCombo(FLayoutCombo, items);
    FFifthPlayerCheck->setText(Qs(AppText("pmg.priority.fifth_player", "4 pociski = 5. gracz")));
    FFifthPlayerCheck->setToolTip(
        Qs(AppText("pmg.priority.fifth_player_hint", "Bit $10: wszystkie missiles maja kolor COLPF3.")));
    FPlayerBlendCheck->setText(Qs(AppText("pmg.priority.multicolor", "3-kolorowe P0+P1 / P2+P3")));
    FPlayerBlendCheck->setToolTip(
        Qs(AppText("pmg.priority.multicolor_hint", "Bit $20: nakladajace sie pary playerow moga dac trzeci kolor.")));
    // The two boxes share the width by their captions.
    LayoutChildren();
}

void TPmgPriorityControl::SetPriority(std::uint8_t AValue)
{
    FPriority = AValue;
    const bool updating = FUpdating;
    FUpdating = true;
    // The list can show one layout, so with several bits set the lowest of 0x02, 0x04 and 0x08
    // wins. A value of 0x2C shows item 2 and ticks the blend box; 0x01 or no layout bit shows item
    // 0.
    FLayoutCombo->setCurrentIndex((AValue & 0x02) != 0 ? 1 : (AValue & 0x04) != 0 ? 2 : (AValue & 0x08) != 0 ? 3 : 0);
    FFifthPlayerCheck->setChecked((AValue & 0x10) != 0);
    FPlayerBlendCheck->setChecked((AValue & 0x20) != 0);
    FUpdating = updating;
}

std::uint8_t TPmgPriorityControl::ComposePriority() const
{
    const int index = FLayoutCombo->currentIndex();
    std::uint8_t value = index >= 0 && index < static_cast<int>(PriorityItems.size()) ? PriorityItems[index].Bit : 0x01;
    if (FFifthPlayerCheck->isChecked()) value |= 0x10;
    if (FPlayerBlendCheck->isChecked()) value |= 0x20;
    // The two high bits have no control and are carried over. With 0xC2 stored, ticking the
    // fifth-player box gives 0x02 | 0x10 | 0xC0 = 0xD2.
    return static_cast<std::uint8_t>(value | (FPriority & 0xC0));
}

void TPmgPriorityControl::ControlChanged()
{
    // SetPriority changes three children in turn. Composing between those steps would mix old and
    // new settings and overwrite the byte just stored.
    if (FUpdating) return;
    FPriority = ComposePriority();
    if (OnChange) OnChange(this);
}

void TPmgPriorityControl::LayoutChildren()
{
    const int w = width();
    FLayoutCombo->setGeometry(0, 0, w, 23);
    // Two halves, unless the second box's caption needs more of the first half's room.
    const int half = std::max((w - 8) / 2, 120);
    // At width 320 the half is 156. If the second box needs 190, the first gets 320 - 8 - 190 =
    // 122, but not less than its own caption asks for, and the second starts at 130.
    const int a = std::max(std::min(half, w - 8 - FPlayerBlendCheck->sizeHint().width()),
                           FFifthPlayerCheck->sizeHint().width());
    FFifthPlayerCheck->setGeometry(0, 28, a, 22);
    FPlayerBlendCheck->setGeometry(a + 8, 28, std::max(w - a - 8, 120), 22);
}

void TPmgPriorityControl::resizeEvent(QResizeEvent* AEvent)
try {
    QWidget::resizeEvent(AEvent);
    LayoutChildren();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TPmgPriorityControl::changeEvent(QEvent* AEvent)
try {
    QWidget::changeEvent(AEvent);
    if (AEvent->type() == QEvent::StyleChange || AEvent->type() == QEvent::PaletteChange) {
        if (PmgControlFaceStale(*this)) PaintPmgControlFace(this);
    }
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

} // namespace orvik
