/*
 * Builds the small option popups and dialogs of the drawing tools and runs them modally. Most come
 * as a pair: a Create function lays out controls at fixed pixel positions and gives them object
 * names, and a Show function runs the form, finds the controls again by those names and writes the
 * answer to its reference parameters. Object names, button results and component tags are
 * therefore the contract between the two halves, and a change on one side needs the same change on
 * the other. ShowToolOptionPopup ties them together: it picks the popup by the request's kind and
 * carries values between the request and the popup. A false result tells the caller there is
 * nothing to apply.
 */
#include "canvas/ui/ToolOptionDialogs.h"

#include "canvas/ui/BrushPopups.h"
#include "model/BrushDefinition.h"
#include "model/UndoManager.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PopupForm.h"
#include "platform/qt/QtColor.h"
#include "platform/qt/TextFields.h"
#include "shell/RetroLook.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>

namespace orvik {

namespace tool_option_dialogs_cpp {

QString Qs(const std::string& AText) { return QString::fromStdString(AText); }

// The builders pass their controls through here, so ownership, position and look are handled in
// one place. The control comes back with its concrete type, which lets a caller go on configuring
// it without a cast.
template <typename T>
T* Styled(QWidget* AForm, T* AControl, int ALeft, int ATop, int AWidth, int AHeight)
{
    Own(AForm, AControl);
    AControl->setGeometry(ALeft, ATop, AWidth, AHeight);
    ApplyRetroControlStyle(AControl);
    return AControl;
}

// A width of zero or less means "as wide as the text needs", with 10 pixels as the floor. It is
// measured before Styled runs, so it reflects the font the label has from the form at that moment.
// Callers that must line up a column of fields pass a width of their own.
QLabel* AddLabel(QWidget* AForm, const QString& ACaption, int ALeft, int ATop, int AWidth = 0, int AHeight = 18)
{
    auto* label = new QLabel(ACaption, AForm);
    if (AWidth <= 0) AWidth = std::max(label->sizeHint().width(), 10);
    return Styled(AForm, label, ALeft, ATop, AWidth, AHeight);
}

// A button that ends the run with AResult; Enter presses the default one.
QPushButton* AddButton(QWidget* AForm, const QString& AName, const QString& ACaption, int ALeft, int ATop, int AWidth,
                       int AHeight, TModalResult AResult, bool ADefault = false)
{
    auto* button = new QPushButton(ACaption, AForm);
    if (!AName.isEmpty()) button->setObjectName(AName);
    // In a QDialog a push button is auto-default from the start, and such a button takes over
    // Enter as soon as it gets the focus. Switching that off keeps Enter with the one button added
    // with ADefault.
    button->setAutoDefault(false);
    button->setDefault(ADefault);
    // The button carries its result to the form itself, so no popup needs a click handler for it;
    // the Show function simply tests what the run returned.
    SetButtonModalResult(*button, *AForm, AResult);
    return Styled(AForm, button, ALeft, ATop, AWidth, AHeight);
}

QCheckBox* AddCheck(QWidget* AForm, const QString& AName, const QString& ACaption, int ALeft, int ATop, int AWidth,
                    int AHeight, bool AChecked)
{
    auto* check = new QCheckBox(ACaption, AForm);
    check->setObjectName(AName);
    check->setChecked(AChecked);
    return Styled(AForm, check, ALeft, ATop, AWidth, AHeight);
}

QSlider* AddSlider(QWidget* AForm, const QString& AName, int ALeft, int ATop, int AMin, int AMax, int ATick,
                   int APosition)
{
    auto* slider = new QSlider(Qt::Horizontal, AForm);
    slider->setObjectName(AName);
    // The upper end never falls below the lower one: limits of 5 and 3 give a slider fixed at 5.
    // The range has to come before the value, because QSlider starts at 0..99 and would cut a
    // larger position to that.
    slider->setRange(AMin, std::max(AMin, AMax));
    slider->setTickInterval(ATick);
    slider->setTickPosition(QSlider::TicksBelow);
    // Clamps against the range the slider really took, not against AMin and AMax, since std::clamp
    // is undefined when its bounds are reversed. With a range of 1..16 a position of 40 opens at
    // 16.
    slider->setValue(std::clamp(APosition, slider->minimum(), slider->maximum()));
    return Styled(AForm, slider, ALeft, ATop, 172, 34);
}

// Works on a copy of the control's own font, so family and size stay as they were and only the
// weight changes.
void SetBold(QWidget* AControl)
{
    QFont font = AControl->font();
    font.setBold(true);
    AControl->setFont(font);
}

// The common start of the TRetroPopupForm popups: an empty, prepared form whose controls the
// caller then adds. The character set sharing and colour remapping dialogs do not come through
// here; they are plain QDialogs shown with ShowModalLocalized and have no anchor button.
std::unique_ptr<TRetroPopupForm> NewPopup(QWidget* AOwner, const QString& ACaption, int AWidth, int AHeight,
                                          const QString& AName = {})
{
    auto form = std::make_unique<TRetroPopupForm>(AOwner);
    if (!AName.isEmpty()) form->setObjectName(AName);
    PreparePopupForm(*form, ACaption, AWidth, AHeight, false);
    InstallPopupDialogKeys(*form);
    return form;
}

TModalResult RunPopup(TRetroPopupForm& AForm, QWidget* AAnchor) { return RunPopupModal(AForm, AAnchor); }

// Searches the form's whole child tree for a control of type T with this object name; findChild
// returns null when either differs. The callers use the result at once, so renaming a control or
// changing its class in a Create function means changing the matching lookup too.
template <typename T>
T* Find(const QWidget& AForm, const char* AName)
{
    return AForm.findChild<T*>(QString::fromLatin1(AName));
}

// The message is a format with one %d, filled with ToolOptionMaxSize, so a text under AKey must
// take exactly that one number. This way the limit shown follows the constant.
void ShowSizeError(const char* AKey, const char* ADefault)
{
    AppMessageDlgFmt(AKey, ADefault, {ToolOptionMaxSize}, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

// The graphics mode popup's mode buttons only mark their mode; the form's tag keeps it.
class TGraphicsModePopupEvents {
public:
    // Moves the choice to AButton without ending the run. The form's tag is the only record of the
    // choice, and bold type is how the user sees it: clicking the button tagged 103 sets the
    // form's tag to 103, makes that button bold and returns the others to normal weight.
    static void ModeButtonClick(QWidget& AForm, QPushButton& AButton)
    {
        SetComponentTag(&AForm, ComponentTag(&AButton));
        for (QPushButton* button : AForm.findChildren<QPushButton*>()) {
            const int tag = ComponentTag(button);
            // Mode buttons are tagged 100 plus the mode's value, so this range skips buttons such
            // as Apply that have no mode tag. It covers mode values 0 to 7; a mode with a higher
            // value would need the bound raised, or its button would keep its old weight.
            if (tag < 100 || tag > 107) continue;
            QFont font = button->font();
            font.setBold(tag == ComponentTag(&AForm));
            button->setFont(font);
        }
    }
};

const char* const DliGradientName = "DliGradientWindowButton";
const char* const DliPathName = "DliPathWindowButton";

void AddDliAutomationButton(QWidget* AForm, const char* AName, const std::string& ACaption, int ATop,
                            TModalResult AResult)
{
    AddButton(AForm, QString::fromLatin1(AName), Qs(ACaption), 10, ATop, 194, 24, AResult);
}

// The action number appears twice, in the object name and in the result: action 5 is
// "CharacterPreviewAction5" and ends the run with 105. ShowCharacterPreviewOptionsPopup takes the
// 100 off again.
void AddCharacterPreviewActionButton(QWidget* AForm, int AAction, const QString& ACaption, int ALeft, int ATop,
                                     int AWidth)
{
    AddButton(AForm, QStringLiteral("CharacterPreviewAction%1").arg(AAction), ACaption, ALeft, ATop, AWidth, 26,
              100 + AAction);
}

// Position is the meaning here: entry i belongs to slot i of ViewFlagSlots and to caption and hint
// i in CreateViewOptionsPopup. Inserting a box means inserting it at the same place in all four,
// and moving the index tests for the character boxes there as well.
const char* const ViewBoxNames[9] = {"ViewImageCheck",           "ViewMaskCheck",       "ViewCharacterGridCheck",
                                     "ViewAttributeCheck",       "ViewOccurrenceCheck", "ViewDliOverlayCheck",
                                     "ViewPmgCheck",             "ViewColorRegisterCheck", "ViewDliTimingCheck"};

// Hands out pointers into AFlags, so one loop can read the flags when the popup is built and
// another can write them when it closes. The array is valid only as long as the struct it was made
// from, which is why both users keep that struct in a named local.
std::array<bool*, 9> ViewFlagSlots(TToolOptionViewFlags& AFlags)
{
    // In the popup's order from the top.
    return {&AFlags.ImageVisible,
            &AFlags.MaskVisible,
            &AFlags.CharacterCellGridVisible,
            &AFlags.CharacterAttributeOverlayVisible,
            &AFlags.CharacterOccurrenceOverlayVisible,
            &AFlags.DliOverlayVisible,
            &AFlags.PmgViewVisible,
            &AFlags.ColorRegisterBarVisible,
            &AFlags.DliTimingBarVisible};
}

} // namespace tool_option_dialogs_cpp

using namespace tool_option_dialogs_cpp;

// The two buttons are the whole choice, so there is no OK: outline ends the run with mrNo and
// filled with mrYes. ShowFillShapePopup relies on mrNo being an answer here and not a refusal.
std::unique_ptr<TRetroPopupForm> CreateFillShapePopup(QWidget* AOwner)
{
    auto form = NewPopup(AOwner, QStringLiteral("Ksztalt"), 132, 76);
    AddButton(form.get(), QStringLiteral("FillShapeOutlineButton"), QStringLiteral("Bez wypelnienia"), 10, 12, 112, 24,
              mrNo);
    AddButton(form.get(), QStringLiteral("FillShapeFilledButton"), QStringLiteral("Z wypelnieniem"), 10, 42, 112, 24,
              mrYes);
    return form;
}

bool ShowFillShapePopup(QWidget* AOwner, QWidget* AAnchor, bool& AFilled)
{
    auto form = CreateFillShapePopup(AOwner);
    const TModalResult result = RunPopup(*form, AAnchor);
    // Closing the popup in some other way gives neither result, and AFilled then keeps the value
    // the caller passed in.
    if (result != mrYes && result != mrNo) return false;
    AFilled = result == mrYes;
    return true;
}

std::unique_ptr<TRetroPopupForm> CreateScalpelOptionsPopup(QWidget* AOwner, TScalpelInputMode AMode,
                                                           bool AConnectedOnly)
{
    auto form = NewPopup(AOwner, Qs(AppText("scalpel.options.title", "Opcje Skalpela")), 206, 151);
    QWidget* f = form.get();
    // The radio buttons are direct children of the same form, which is what makes Qt treat them as
    // one exclusive group. Putting one of them into a container of its own would let two be
    // checked together.
    const auto radio = [f](const char* AName, const std::string& ACaption, int ATop, int AWidth, bool AChecked) {
        auto* button = new QRadioButton(Qs(ACaption), f);
        button->setObjectName(QString::fromLatin1(AName));
        button->setChecked(AChecked);
        Styled(f, button, 10, ATop, AWidth, 21);
        // Light text as the check box below has: the style's own dark text vanishes on the popup.
        QPalette text = button->palette();
        // Only this one colour is replaced, in the palette the button has after Styled, so
        // whatever else the styling set stays in force.
        text.setColor(QPalette::WindowText, ToQColor(RetroControlTextColor));
        button->setPalette(text);
    };
    radio("ScalpelFreehandModeRadio", AppText("scalpel.mode.freehand", "Odręczny"), 10, 170,
          AMode == TScalpelInputMode::simFreehand);
    radio("ScalpelPolygonModeRadio", AppText("scalpel.mode.polygon", "Wielokąt"), 33, 170,
          AMode == TScalpelInputMode::simPolygon);
    radio("ScalpelMagneticModeRadio", AppText("scalpel.mode.magnetic", "Magnetyczny"), 56, 186,
          AMode == TScalpelInputMode::simMagnetic);
    AddCheck(f, QStringLiteral("ScalpelMagneticConnectedCheck"),
             Qs(AppText("scalpel.magnetic_connected", "Tylko obszar spójny")), 10, 84, 186, 21, AConnectedOnly);
    AddButton(f, QStringLiteral("ScalpelOptionsApplyButton"), Qs(AppText("dialog.button.apply", "Zastosuj")), 10, 113,
              186, 24, mrOk, true);
    return form;
}

bool ShowScalpelOptionsPopup(QWidget* AOwner, QWidget* AAnchor, TScalpelInputMode AMode, bool AConnectedOnly,
                             TScalpelInputMode& ANewMode, bool& ANewConnectedOnly)
{
    // Both outputs start as the current settings, so a caller that reads them after a cancelled
    // run finds the old values.
    ANewMode = AMode;
    ANewConnectedOnly = AConnectedOnly;
    auto form = CreateScalpelOptionsPopup(AOwner, AMode, AConnectedOnly);
    if (RunPopup(*form, AAnchor) != mrOk) return false;
    // Two buttons are asked and freehand is what remains, so the result is a defined mode even if
    // none of the three were checked.
    if (Find<QRadioButton>(*form, "ScalpelMagneticModeRadio")->isChecked())
        ANewMode = TScalpelInputMode::simMagnetic;
    else if (Find<QRadioButton>(*form, "ScalpelPolygonModeRadio")->isChecked())
        ANewMode = TScalpelInputMode::simPolygon;
    else
        ANewMode = TScalpelInputMode::simFreehand;
    ANewConnectedOnly = Find<QCheckBox>(*form, "ScalpelMagneticConnectedCheck")->isChecked();
    return true;
}

std::unique_ptr<TRetroPopupForm> CreateSprayOptionsPopup(QWidget* AOwner, std::int32_t ASizeMin, std::int32_t ASizeMax,
                                                         std::int32_t ADensityMin, std::int32_t ADensityMax,
                                                         std::int32_t ASize, std::int32_t ADensity)
{
    auto form = NewPopup(AOwner, QStringLiteral("Spray"), 188, 146);
    QWidget* f = form.get();
    AddLabel(f, QStringLiteral("Wielkosc"), 10, 10);
    AddSlider(f, QStringLiteral("SpraySizeTrack"), 8, 28, ASizeMin, ASizeMax, 1, ASize);
    AddLabel(f, QStringLiteral("Gestosc"), 10, 68);
    AddSlider(f, QStringLiteral("SprayDensityTrack"), 8, 86, ADensityMin, ADensityMax, 10, ADensity);
    AddButton(f, QStringLiteral("SprayOkButton"), QStringLiteral("OK"), 104, 120, 74, 24, mrOk, true);
    return form;
}

// No check follows OK, because the sliders cannot leave the ranges given to them. The same ranges
// also pull in the starting values: with sizes limited to 1..16, an ASize of 40 opens at 16, and
// OK without touching anything returns 16.
bool ShowSprayOptionsPopup(QWidget* AOwner, QWidget* AAnchor, std::int32_t ASizeMin, std::int32_t ASizeMax,
                           std::int32_t ADensityMin, std::int32_t ADensityMax, std::int32_t& ASize,
                           std::int32_t& ADensity)
{
    auto form = CreateSprayOptionsPopup(AOwner, ASizeMin, ASizeMax, ADensityMin, ADensityMax, ASize, ADensity);
    if (RunPopup(*form, AAnchor) != mrOk) return false;
    ASize = Find<QSlider>(*form, "SpraySizeTrack")->value();
    ADensity = Find<QSlider>(*form, "SprayDensityTrack")->value();
    return true;
}

std::unique_ptr<TRetroPopupForm> CreateTileGridPopup(QWidget* AOwner, std::int32_t AWidth, std::int32_t AHeight)
{
    auto form = NewPopup(AOwner, QStringLiteral("Kafelki"), 242, 116);
    QWidget* f = form.get();
    // Builds one caption and edit pair; the caption sits 4 pixels lower to line up with the text
    // in the 24 pixel edit. The edit is returned so that the width row can take the focus when the
    // popup opens.
    const auto size = [f](const char* AName, const QString& ACaption, int ATop, std::int32_t AValue) {
        AddLabel(f, ACaption, 12, ATop + 4);
        auto* edit = Styled(f, new TDimensionSpinEdit(f), 70, ATop, 150, 24);
        edit->setObjectName(QString::fromLatin1(AName));
        // Zero lets a cleared or wrong entry through to the range check.
        edit->SetMinimumPixels(0);
        edit->SetValuePixels(AValue);
        return edit;
    };
    size("TileGridWidthEdit", QStringLiteral("Szer:"), 10, AWidth)->Edit()->setFocus();
    size("TileGridHeightEdit", QStringLiteral("Wys:"), 40, AHeight);
    AddButton(f, QStringLiteral("TileGridOkButton"), QStringLiteral("OK"), 82, 78, 70, 24, mrOk, true);
    AddButton(f, QStringLiteral("TileGridCancelButton"), QStringLiteral("Anuluj"), 160, 78, 70, 24, mrCancel);
    return form;
}

bool ShowTileGridPopup(QWidget* AOwner, QWidget* AAnchor, std::int32_t& AWidth, std::int32_t& AHeight)
{
    auto form = CreateTileGridPopup(AOwner, AWidth, AHeight);
    if (RunPopup(*form, AAnchor) != mrOk) return false;
    const std::int32_t width = Find<TDimensionSpinEdit>(*form, "TileGridWidthEdit")->GetValuePixels();
    const std::int32_t height = Find<TDimensionSpinEdit>(*form, "TileGridHeightEdit")->GetValuePixels();
    // The check comes after the popup has closed, so a bad entry ends the whole run with a message
    // instead of reopening it. Both values are read into locals first: a good width of 8 beside a
    // height of 0 is dropped too, and the caller's size never changes by half.
    if (!ToolOptionSizeValid(width) || !ToolOptionSizeValid(height)) {
        ShowSizeError("message.tiles.invalid_size", "Wielkosc kafelka musi byc od 1 do %d pikseli.");
        return false;
    }
    AWidth = width;
    AHeight = height;
    return true;
}

std::unique_ptr<TRetroPopupForm> CreateAutoMaskPopup(QWidget* AOwner, std::int32_t ABorder)
{
    auto form = NewPopup(AOwner, QStringLiteral("Automaska"), 220, 104);
    QWidget* f = form.get();
    AddLabel(f, QStringLiteral("Brzeg pikseli:"), 12, 16, 122);
    auto* edit = Styled(f, NewTextField(QString::number(ABorder), f), 140, 12, 52, 24);
    edit->setObjectName(QStringLiteral("AutoMaskBorderEdit"));
    edit->setFocus();
    AddButton(f, QStringLiteral("AutoMaskOkButton"), QStringLiteral("OK"), 54, 62, 70, 24, mrOk, true);
    AddButton(f, QStringLiteral("AutoMaskCancelButton"), QStringLiteral("Anuluj"), 132, 62, 76, 24, mrCancel);
    return form;
}

// The border is typed as free text, so it goes through AutoMaskBorderFromText and then
// AutoMaskBorderValid before ABorder is touched. A refused entry shows the message and counts as a
// cancelled run.
bool ShowAutoMaskPopup(QWidget* AOwner, QWidget* AAnchor, std::int32_t& ABorder)
{
    auto form = CreateAutoMaskPopup(AOwner, ABorder);
    if (RunPopup(*form, AAnchor) != mrOk) return false;
    const std::int32_t border = AutoMaskBorderFromText(Find<QLineEdit>(*form, "AutoMaskBorderEdit")->text().toStdString());
    if (!AutoMaskBorderValid(border)) {
        // The limits are written out in this text and not filled in from a constant, so they have
        // to be kept in step with AutoMaskBorderValid by hand.
        AppMessageDlg("Brzeg automaski musi byc liczba od 0 do 32.", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    ABorder = border;
    return true;
}

std::unique_ptr<TRetroPopupForm> CreateRollStepPopup(QWidget* AOwner, std::int32_t APixelsPerByte, std::int32_t AStep)
{
    // Room for the edit, its arrows and the unit list in the window's own font.
    auto form = NewPopup(AOwner, QStringLiteral("Krok Roll"), 204, 88);
    QWidget* f = form.get();
    AddLabel(f, QStringLiteral("Krok:"), 12, 14, 48);
    auto* edit = Styled(f, new TDimensionSpinEdit(f), 64, 10, 128, 24);
    edit->setObjectName(QStringLiteral("RollStepEdit"));
    edit->SetMinimumPixels(0);
    // A zero or negative count of pixels per byte is replaced by 1, so the edit is always given a
    // positive unit size.
    edit->SetPixelsPerByte(APixelsPerByte > 0 ? APixelsPerByte : 1);
    // The starting value is forced into 1..ToolOptionMaxSize, so a step of 0 opens as 1. What the
    // user types later is not bound by this; the minimum of 0 lets it reach the check in
    // ShowRollStepPopup.
    edit->SetValuePixels(std::clamp(AStep, 1, ToolOptionMaxSize));
    edit->Edit()->setFocus();
    AddButton(f, QStringLiteral("RollStepApplyButton"), QStringLiteral("Zastosuj"), 114, 52, 78, 24, mrOk, true);
    return form;
}

bool ShowRollStepPopup(QWidget* AOwner, QWidget* AAnchor, std::int32_t APixelsPerByte, std::int32_t& AStep)
{
    auto form = CreateRollStepPopup(AOwner, APixelsPerByte, AStep);
    if (RunPopup(*form, AAnchor) != mrOk) return false;
    const std::int32_t step = Find<TDimensionSpinEdit>(*form, "RollStepEdit")->GetValuePixels();
    // AStep is assigned only past this check, so a refused entry leaves the old step in use.
    if (!ToolOptionSizeValid(step)) {
        ShowSizeError("message.roll.invalid_step", "Krok Roll musi byc liczba z zakresu 1..%d pikseli.");
        return false;
    }
    AStep = step;
    return true;
}

// The standard results serve as plain codes for the four buttons: mrAll clears the image, mrNo the
// mask, mrRetry the PMG, and mrOk everything. Note that mrAll is not the button for everything.
// The switch in ShowClearPopup has to use the same pairs.
std::unique_ptr<TRetroPopupForm> CreateClearPopup(QWidget* AOwner, bool AHasSelection)
{
    auto form = NewPopup(AOwner, Qs(AppText("clear.window.title", "Czyszczenie")), 190, 166);
    QWidget* f = form.get();
    auto* check = AddCheck(f, QStringLiteral("ClearSelectionOnlyCheck"),
                           Qs(AppText("clear.selection_only", "Tylko zaznaczenie")), 10, 10, 170, 24, AHasSelection);
    // Without a selection the box is both unticked and disabled, so the popup shows that the whole
    // picture is meant. With one it starts ticked, which makes the narrower operation the one
    // offered first.
    check->setEnabled(AHasSelection);
    check->setToolTip(Qs(AppText("clear.selection_hint",
                                 "Wlaczone: operacja dotyczy zaznaczenia. Wylaczone: operacja dotyczy calego obrazu.")));
    AddButton(f, QStringLiteral("ClearImageButton"), Qs(AppText("clear.image", "Wyczysc obrazek")), 10, 40, 170, 24,
              mrAll);
    AddButton(f, QStringLiteral("ClearMaskButton"), Qs(AppText("clear.mask", "Wyczysc maske")), 10, 70, 170, 24, mrNo);
    AddButton(f, QStringLiteral("ClearPmgButton"), Qs(AppText("clear.pmg", "Wyczysc PMG")), 10, 100, 170, 24, mrRetry);
    AddButton(f, QStringLiteral("ClearAllButton"), Qs(AppText("clear.all", "Wyczysc wszystko")), 10, 130, 170, 24,
              mrOk);
    return form;
}

bool ShowClearPopup(QWidget* AOwner, QWidget* AAnchor, bool AHasSelection, TClearImageOption& AOption)
{
    // Resets the option before the run, so after a cancel the caller sees a default option and not
    // the choice of an earlier run.
    AOption = {};
    auto form = CreateClearPopup(AOwner, AHasSelection);
    switch (RunPopup(*form, AAnchor)) {
    case mrAll: AOption.Action = TClearImageAction::ciaImage; break;
    case mrNo: AOption.Action = TClearImageAction::ciaMask; break;
    case mrRetry: AOption.Action = TClearImageAction::ciaPmg; break;
    case mrOk: AOption.Action = TClearImageAction::ciaAll; break;
    default: return false;
    }
    // The box counts only when there was a selection to begin with; this holds regardless of what
    // state the disabled box is in.
    AOption.SelectionOnly = AHasSelection && Find<QCheckBox>(*form, "ClearSelectionOnlyCheck")->isChecked();
    return true;
}

std::unique_ptr<TRetroPopupForm> CreateCharacterAttributePopup(QWidget* AOwner, TAtariGraphicsMode AMode,
                                                               bool AHasSelection)
{
    // The name of the attribute bit depends on the graphics mode. It becomes the title and the end
    // of each button's caption, so one popup serves the different modes.
    const QString name = Qs(AttributeBitName(AMode));
    auto form = NewPopup(AOwner, name, 190, 136);
    QWidget* f = form.get();
    auto* check = AddCheck(f, QStringLiteral("AttributeSelectionOnlyCheck"), QStringLiteral("Tylko zaznaczenie"), 10,
                           10, 170, 24, AHasSelection);
    check->setEnabled(AHasSelection);
    check->setToolTip(QStringLiteral("Wlaczone: operacja dotyczy komorek znakowych dotknietych zaznaczeniem."));
    AddButton(f, QStringLiteral("AttributeSetButton"), QStringLiteral("Ustaw ") + name, 10, 40, 170, 24, mrYes);
    AddButton(f, QStringLiteral("AttributeClearButton"), QStringLiteral("Wyczysc ") + name, 10, 70, 170, 24, mrNo);
    AddButton(f, QStringLiteral("AttributeInvertButton"), QStringLiteral("Odwroc ") + name, 10, 100, 170, 24, mrOk);
    return form;
}

bool ShowCharacterAttributePopup(QWidget* AOwner, QWidget* AAnchor, TAtariGraphicsMode AMode, bool AHasSelection,
                                 TCharacterAttributeOption& AOption)
{
    AOption = {};
    auto form = CreateCharacterAttributePopup(AOwner, AMode, AHasSelection);
    // The three buttons answer with mrYes for set, mrNo for clear and mrOk for invert. A result
    // outside these means that nothing was chosen, and AOption stays at the default it was just
    // given.
    switch (RunPopup(*form, AAnchor)) {
    case mrYes: AOption.Action = TCharacterAttributeAction::caaSet; break;
    case mrNo: AOption.Action = TCharacterAttributeAction::caaClear; break;
    case mrOk: AOption.Action = TCharacterAttributeAction::caaInvert; break;
    default: return false;
    }
    AOption.SelectionOnly = AHasSelection && Find<QCheckBox>(*form, "AttributeSelectionOnlyCheck")->isChecked();
    return true;
}

// One button per item, with the height worked out from the number of items. The button's result is
// 100 plus its index, so a click both chooses and closes: the third item answers 102.
std::unique_ptr<TRetroPopupForm> CreateZoomPopup(QWidget* AOwner, const std::vector<std::string>& AItems,
                                                 std::int32_t ACurrentIndex)
{
    const int count = static_cast<int>(AItems.size());
    auto form = NewPopup(AOwner, QStringLiteral("Zoom"), 116, ZoomPopupHeight(count),
                         QStringLiteral("ZoomOptionsPopupForm"));
    for (int i = 0; i < count; ++i) {
        const QString text = Qs(AItems[static_cast<std::size_t>(i)]);
        auto* button = AddButton(form.get(), QStringLiteral("ZoomOption") + text + QStringLiteral("Button"), text, 10,
                                 10 + ZoomPopupButtonStep * i, 96, 24, 100 + i, i == ACurrentIndex);
        // The zoom combo's own item texts, already in the user's language.
        ExcludeFromLocalization(button);
        // Only the current item is bold, focused and default, so Enter confirms the zoom already
        // in force. An index outside the list, such as -1, marks no button at all.
        if (i != ACurrentIndex) continue;
        SetBold(button);
        button->setFocus();
    }
    return form;
}

bool ShowZoomPopup(QWidget* AOwner, QWidget* AAnchor, const std::vector<std::string>& AItems,
                   std::int32_t ACurrentIndex, std::int32_t& AIndex)
{
    AIndex = ACurrentIndex;
    // An empty list would give a popup without a single choice, so none is opened and AIndex keeps
    // the current index.
    if (AItems.empty()) return false;
    auto form = CreateZoomPopup(AOwner, AItems, ACurrentIndex);
    const TModalResult result = RunPopup(*form, AAnchor);
    // The offset of 100 separates item indexes from ordinary results such as a cancel. With four
    // items the accepted results are 100 to 103, which become indexes 0 to 3.
    if (result < 100 || result >= 100 + static_cast<int>(AItems.size())) return false;
    AIndex = result - 100;
    return true;
}

std::unique_ptr<TRetroPopupForm> CreateGraphicsModePopup(QWidget* AOwner, TAtariGraphicsMode AMode, bool AProportional)
{
    auto form = NewPopup(AOwner, QStringLiteral("Tryb Atari"), 236, GraphicsModePopupHeight());
    QWidget* f = form.get();
    // The form's tag holds the choice while the popup is open. Setting it beforehand lets Apply
    // work without a mode having been clicked: it then reads back AMode.
    SetComponentTag(f, static_cast<int>(AMode) + 100);
    int c = 0;
    for (TAtariGraphicsMode mode : GraphicsModePopupModes()) {
        // Not made with AddButton, because that would give the button a modal result and close the
        // popup on the click. Here the user may try several modes and change the check box before
        // pressing Apply.
        auto* button = new QPushButton(Qs(GetAtariGraphicsModeInfo(mode).DisplayName), f);
        button->setObjectName(QStringLiteral("GraphicsMode%1Button").arg(static_cast<int>(mode)));
        button->setAutoDefault(false);
        SetComponentTag(button, 100 + static_cast<int>(mode));
        // The handler captures bare pointers. That works because the button is a child of the form
        // and the form is the connection's context, so both live as long as a click can arrive.
        GuardedConnect(button, &QPushButton::clicked, f,
                         [f, button] { TGraphicsModePopupEvents::ModeButtonClick(*f, *button); });
        Styled(f, button, 10, 10 + 30 * c, 206, 24);
        if (mode == AMode) {
            SetBold(button);
            button->setFocus();
        }
        ++c;
    }
    // By now c is the number of mode rows, and what follows is placed below them: with 8 modes the
    // check box lands at 18 + 240 = 258 and Apply at 52 + 240 = 292. GraphicsModePopupHeight sets
    // the form's height separately, so changed spacing here must be matched there.
    auto* check = AddCheck(f, QStringLiteral("ProportionalPixelsCheck"), QStringLiteral("Pixel proporcjonalny"), 10,
                           18 + 30 * c, 206, 24, AProportional);
    check->setToolTip(QStringLiteral("Kwadratowy piksel; przelicza wysokosc obrazu dla trybow 2x i 4x"));
    AddButton(f, QStringLiteral("GraphicsModeApplyButton"), QStringLiteral("Zastosuj"), 10, 52 + 30 * c, 206, 24, mrOk,
              true);
    return form;
}

bool ShowGraphicsModePopup(QWidget* AOwner, QWidget* AAnchor, TAtariGraphicsMode AMode, bool AProportional,
                           TAtariGraphicsMode& ANewMode, bool& ANewProportional)
{
    ANewMode = AMode;
    ANewProportional = AProportional;
    auto form = CreateGraphicsModePopup(AOwner, AMode, AProportional);
    if (RunPopup(*form, AAnchor) != mrOk) return false;
    const int mode = ComponentTag(form.get()) - 100;
    // Takes the 100 off the tag and casts only a value inside the enumeration; a tag outside it
    // falls back to the mode the popup was opened with.
    const TAtariGraphicsMode chosen =
        mode >= 0 && mode < AtariGraphicsModeCount ? static_cast<TAtariGraphicsMode>(mode) : AMode;
    const bool proportional = Find<QCheckBox>(*form, "ProportionalPixelsCheck")->isChecked();
    // Apply with nothing changed is reported like a cancel, which spares the caller from
    // converting a picture to the settings it already has.
    if (chosen == AMode && proportional == AProportional) return false;
    ANewMode = chosen;
    ANewProportional = proportional;
    return true;
}

std::unique_ptr<TRetroPopupForm> CreateOverscanPopup(QWidget* AOwner, const TAtariScreenGeometry& AGeometry)
{
    auto form = NewPopup(AOwner, QStringLiteral("Overscan"), 270, 164);
    QWidget* f = form.get();
    AddLabel(f, QStringLiteral("Ekran:"), 10, 14, 88);
    auto* combo = new QComboBox(f);
    combo->setObjectName(QStringLiteral("OverscanWidthCombo"));
    // The item's index is the width mode's numeric value, as the cast on the next line shows, so
    // the order of these texts must follow the enumeration.
    combo->addItems({QStringLiteral("narrow"), QStringLiteral("normal"), QStringLiteral("wide")});
    combo->setCurrentIndex(static_cast<int>(AGeometry.WidthMode));
    Styled(f, combo, 102, 10, 144, 24);
    // One margin field: a 48 pixel caption with a 64 pixel edit starting 52 pixels to its right.
    // The left column at 10 puts its edit at 62..126 and the right column at 138 puts it at
    // 190..254, inside the 270 pixel form.
    const auto margin = [f](const char* AName, const QString& ACaption, int ALeft, int ATop, std::int32_t AValue) {
        AddLabel(f, ACaption, ALeft, ATop + 4, 48);
        auto* edit = new QSpinBox(f);
        edit->setObjectName(QString::fromLatin1(AName));
        // Larger entries are clamped on confirmation.
        edit->setRange(0, 9999);
        edit->setValue(AValue);
        Styled(f, edit, ALeft + 52, ATop, 64, 24);
    };
    margin("OverscanLeftEdit", QStringLiteral("Lewy:"), 10, 48, AGeometry.OverscanLeft);
    margin("OverscanRightEdit", QStringLiteral("Prawy:"), 138, 48, AGeometry.OverscanRight);
    margin("OverscanTopEdit", QStringLiteral("Gora:"), 10, 80, AGeometry.OverscanTop);
    margin("OverscanBottomEdit", QStringLiteral("Dol:"), 138, 80, AGeometry.OverscanBottom);
    AddButton(f, QStringLiteral("OverscanOffButton"), QStringLiteral("Wylacz"), 10, 122, 78, 24, mrNo);
    AddButton(f, QStringLiteral("OverscanApplyButton"), QStringLiteral("Zastosuj"), 176, 122, 78, 24, mrOk, true)
        ->setFocus();
    return form;
}

bool ShowOverscanPopup(QWidget* AOwner, QWidget* AAnchor, const TAtariScreenGeometry& AGeometry,
                       TAtariScreenGeometry& ANewGeometry)
{
    ANewGeometry = AGeometry;
    auto form = CreateOverscanPopup(AOwner, AGeometry);
    const TModalResult result = RunPopup(*form, AAnchor);
    // Both buttons are answers: mrOk applies the fields and mrNo turns overscan off. Other results
    // leave ANewGeometry as the copy of the current geometry.
    if (result != mrOk && result != mrNo) return false;
    const auto value = [&form](const char* AName) { return Find<QSpinBox>(*form, AName)->value(); };
    // The margins go in the order left, right, top, bottom. The fields are read even when the user
    // pressed the off button; the last argument tells OverscanPopupGeometry which of the two was
    // meant.
    const TAtariScreenGeometry geometry = OverscanPopupGeometry(
        Find<QComboBox>(*form, "OverscanWidthCombo")->currentIndex(),
        {value("OverscanLeftEdit"), value("OverscanRightEdit"), value("OverscanTopEdit"), value("OverscanBottomEdit")},
        result == mrNo);
    // A geometry equal to the old one counts as no change, whichever button led to it.
    if (geometry == AGeometry) return false;
    ANewGeometry = geometry;
    return true;
}

std::unique_ptr<TRetroPopupForm> CreateCharacterPreviewOptionsPopup(QWidget* AOwner, bool ASelectedProtected,
                                                                    bool AAlwaysOnTop)
{
    auto form = NewPopup(AOwner, QStringLiteral("Charsety"), 418, 218, QStringLiteral("CharacterPreviewPopup"));
    QWidget* f = form.get();
    AddCheck(f, QStringLiteral("CharacterPreviewOnTopCheck"), QStringLiteral("Na wierzchu"), 10, 8, 190, 24,
             AAlwaysOnTop);
    SetBold(AddLabel(f, QStringLiteral("Zestawy znakow"), 10, 38, 200, 18));
    // Caption n - 1 belongs to action n, and the number reaches the caller as a
    // TCharacterPreviewAction, so the order here has to match that enumeration. The last caption
    // switches between protecting and unprotecting, depending on the selected set.
    const QString captions[8] = {
        QStringLiteral("Nowy pusty zestaw"),
        QStringLiteral("Dodaj zestawy z pliku..."),
        QStringLiteral("Wczytaj i zastap wszystkie..."),
        QStringLiteral("Zapisz wszystkie..."),
        QStringLiteral("Zapisz wybrany..."),
        QStringLiteral("Wyczysc wybrany zestaw"),
        QStringLiteral("Usun wybrany zestaw"),
        Qs(ASelectedProtected ? AppMessageText("Wylacz ochrone wybranego") : AppMessageText("Chron wybrany zestaw")),
    };
    // A fallback font wider than the fixed-pitch one the columns were drawn for widens them
    // rather than cutting a caption off.
    int column = 190;
    for (const QString& caption : captions) column = std::max(column, QFontMetrics(f->font()).horizontalAdvance(caption) + 16);
    // Actions 1 to 4 fill the left column and 5 to 8 the right one, with the row taken from (n -
    // 1) % 4. Action 6 is therefore in the right column, second row, at a top of 58 + 30 = 88.
    for (int n = 1; n <= 8; ++n)
        AddCharacterPreviewActionButton(f, n, captions[n - 1], n <= 4 ? 10 : column + 28, 58 + 30 * ((n - 1) % 4),
                                        column);
    // Its caption follows the selected set, so it is looked up here rather than under one key.
    ExcludeFromLocalization(Find<QPushButton>(*form, "CharacterPreviewAction8"));
    // Two columns plus 38 pixels for the margins and the gap. At the base column of 190 that is
    // 418, the width the form was made with; a caption 200 pixels wide gives a column of 216 and a
    // form of 470. The form only ever grows, and it must do so before the OK button below is
    // placed from its right edge.
    const int width = 2 * column + 38;
    if (width > f->width()) f->resize(width, f->height());
    AddButton(f, QStringLiteral("CharacterPreviewOkButton"), QStringLiteral("OK"), f->width() - 84, 182, 74, 24, mrOk,
              true);
    return form;
}

bool ShowCharacterPreviewOptionsPopup(QWidget* AOwner, QWidget* AAnchor, bool ASelectedProtected,
                                      bool& AAlwaysOnTop, TCharacterPreviewAction& AAction)
{
    AAction = TCharacterPreviewAction::cpaNone;
    auto form = CreateCharacterPreviewOptionsPopup(AOwner, ASelectedProtected, AAlwaysOnTop);
    const TModalResult result = RunPopup(*form, AAnchor);
    // Results 101 to 108 are the eight action buttons; mrOk closes the popup with no action.
    const bool action = result >= 101 && result <= 108;
    if (result != mrOk && !action) return false;
    // The box is read for an action button as well as for OK, so ticking it and then choosing an
    // action applies both.
    AAlwaysOnTop = Find<QCheckBox>(*form, "CharacterPreviewOnTopCheck")->isChecked();
    if (action) AAction = static_cast<TCharacterPreviewAction>(result - 100);
    return true;
}

std::unique_ptr<TRetroPopupForm> CreateDliAutomationPopup(QWidget* AOwner)
{
    auto form = NewPopup(AOwner, Qs(AppText("dli.automation.popup_title", "Automatyzacja DLI")), 214, 76,
                         QStringLiteral("DliAutomationPopup"));
    AddDliAutomationButton(form.get(), DliGradientName, AppText("dli.automation.gradients", "Gradienty"), 10, 121);
    AddDliAutomationButton(form.get(), DliPathName, AppText("dli.automation.paths", "Sciezki P/M"), 42, 122);
    return form;
}

// AWindow becomes 1 for gradients and 2 for paths, from the button results 121 and 122 less 120.
// It is set to 0 first, so a cancelled run names no window.
bool ShowDliAutomationPopup(QWidget* AOwner, QWidget* AAnchor, std::int32_t& AWindow)
{
    AWindow = 0;
    auto form = CreateDliAutomationPopup(AOwner);
    const TModalResult result = RunPopup(*form, AAnchor);
    if (result != 121 && result != 122) return false;
    AWindow = result - 120;
    return true;
}

std::unique_ptr<TRetroPopupForm> CreateStampSourcePopup(QWidget* AOwner, TStampSourceKind ASource)
{
    auto form = NewPopup(AOwner, QStringLiteral("Zrodlo stempla"), 148, 76);
    const int current = static_cast<int>(ASource);
    const QString captions[2] = {QStringLiteral("Znak charsetu"), QStringLiteral("Tile")};
    const QString names[2] = {QStringLiteral("StampCharacterButton"), QStringLiteral("StampTileButton")};
    // The loop index is the numeric value of TStampSourceKind, used both to find the current
    // source and to form the result of 100 or 101, which ShowStampSourcePopup turns back into the
    // kind. Captions and names must stay in that order.
    for (int i = 0; i < 2; ++i) {
        auto* button = AddButton(form.get(), names[i], captions[i], 10, 10 + 32 * i, 128, 24, 100 + i, i == current);
        if (i != current) continue;
        SetBold(button);
        button->setFocus();
    }
    return form;
}

bool ShowStampSourcePopup(QWidget* AOwner, QWidget* AAnchor, TStampSourceKind& ASource)
{
    auto form = CreateStampSourcePopup(AOwner, ASource);
    const TModalResult result = RunPopup(*form, AAnchor);
    if (result != 100 && result != 101) return false;
    ASource = static_cast<TStampSourceKind>(result - 100);
    return true;
}

std::unique_ptr<TRetroPopupForm> CreateViewOptionsPopup(QWidget* AOwner, TAtariGraphicsMode AMode,
                                                        const TToolOptionViewFlags& AFlags)
{
    auto form = NewPopup(AOwner, QStringLiteral("Widok"), 190, 294);
    QWidget* f = form.get();
    const bool character = GetAtariGraphicsModeInfo(AMode).CharacterMode;
    const bool hires = AMode == TAtariGraphicsMode::agmHiresChar;
    const QString captions[9] = {
        QStringLiteral("Widok obrazka"),
        QStringLiteral("Widok maski"),
        QStringLiteral("Siatka znaku"),
        Qs(AttributeViewCaption(AMode)),
        QStringLiteral("Wystapienia znaku"),
        QStringLiteral("Nakladka DLI"),
        QStringLiteral("Widok PMG"),
        Qs(AppText("view.color_register_samples", "Probki rejestrow")),
        Qs(AppText("view.dli_timing_bar", "Czas DLI")),
    };
    const QString hints[9] = {
        {},
        {},
        QStringLiteral("Pokazuje granice komorek znakowych; dostepne tylko w trybie znakowym"),
        Qs(hires ? AppMessageText("Pokazuje marker inverse komorek znakowych")
                 : AppMessageText("Pokazuje marker bitu 7 komorek znakowych; dostepne tylko w trybie znakowym")),
        QStringLiteral("Podswietla komorki uzywajace tego samego znaku i zestawu co kursor"),
        QStringLiteral("Pokazuje linie zmian rejestrow kolorow DLI"),
        QStringLiteral("Pokazuje lub ukrywa warstwe Player/Missile Graphics"),
        Qs(AppText("view.color_register_samples_hint", "Pokazuje pionowy pasek kolorow rejestrow z uwzglednieniem DLI")),
        Qs(AppText("view.dli_timing_bar_hint", "Pokazuje prawy pasek cykli DLI z ocena bezpieczenstwa zmian")),
    };
    // ViewFlagSlots needs flags it may point into for writing, so the constant argument is copied;
    // nothing is written to the copy here.
    TToolOptionViewFlags flags = AFlags;
    const std::array<bool*, 9> flagSlots = ViewFlagSlots(flags);
    for (int i = 0; i < 9; ++i) {
        // The grid, markers and occurrences exist only in the character modes.
        const bool characterBox = i >= 2 && i <= 4;
        // A character box shows its flag only in a character mode. Elsewhere it is unticked and
        // disabled even if the flag is set, so the popup can show less than the flags hold.
        auto* check = AddCheck(f, QString::fromLatin1(ViewBoxNames[i]), captions[i], 10, 10 + 28 * i, 170, 24,
                               *flagSlots[static_cast<std::size_t>(i)] && (!characterBox || character));
        if (!hints[i].isEmpty()) check->setToolTip(hints[i]);
        if (characterBox) check->setEnabled(character);
        // The marker's texts follow the mode, so they are looked up here rather than under one key.
        if (i == 3) ExcludeFromLocalization(check);
    }
    AddButton(f, QStringLiteral("ViewOkButton"), QStringLiteral("OK"), 10, 262, 170, 24, mrOk, true)->setFocus();
    return form;
}

bool ShowViewOptionsPopup(QWidget* AOwner, QWidget* AAnchor, TAtariGraphicsMode AMode, TToolOptionViewFlags& AFlags)
{
    auto form = CreateViewOptionsPopup(AOwner, AMode, AFlags);
    if (RunPopup(*form, AAnchor) != mrOk) return false;
    TToolOptionViewFlags boxes;
    const std::array<bool*, 9> flagSlots = ViewFlagSlots(boxes);
    for (int i = 0; i < 9; ++i)
        *flagSlots[static_cast<std::size_t>(i)] = Find<QCheckBox>(*form, ViewBoxNames[i])->isChecked();
    // An unticked character box may mean a flag that is off or merely a mode that has no
    // characters. The boxes alone cannot tell these apart, so the mode and the previous flags are
    // passed along with them.
    AFlags = ViewFlagsFromPopup(AMode, AFlags, boxes);
    return true;
}

std::unique_ptr<TRetroPopupForm> CreateMaskOverlayPopup(QWidget* AOwner, std::int32_t AOpacity)
{
    auto form = NewPopup(AOwner, QStringLiteral("Nakladka"), 188, 108);
    QWidget* f = form.get();
    AddLabel(f, QStringLiteral("Przezroczystosc"), 10, 10);
    // The slider ends at 90, so a larger opacity opens at 90 and is returned as 90 on OK.
    AddSlider(f, QStringLiteral("MaskOpacityTrack"), 8, 28, 0, 90, 10, AOpacity);
    AddButton(f, QStringLiteral("MaskOverlayOffButton"), QStringLiteral("Wylacz"), 10, 72, 74, 24, mrNo);
    AddButton(f, QStringLiteral("MaskOverlayOkButton"), QStringLiteral("OK"), 104, 72, 74, 24, mrOk, true);
    return form;
}

bool ShowMaskOverlayPopup(QWidget* AOwner, QWidget* AAnchor, std::int32_t& AOpacity)
{
    auto form = CreateMaskOverlayPopup(AOwner, AOpacity);
    const TModalResult result = RunPopup(*form, AAnchor);
    // Turning the overlay off is a choice like any other: it returns true with an opacity of 0,
    // wherever the slider stands. Only a result other than the two buttons leaves AOpacity alone.
    if (result == mrNo) {
        AOpacity = 0;
        return true;
    }
    if (result != mrOk) return false;
    AOpacity = Find<QSlider>(*form, "MaskOpacityTrack")->value();
    return true;
}

std::unique_ptr<TRetroPopupForm> CreateUndoListPopup(QWidget* AOwner, const std::vector<std::string>& AItems)
{
    auto form = NewPopup(AOwner, QStringLiteral("Undo"), 278, 220);
    QWidget* f = form.get();
    auto* list = new QListWidget(f);
    list->setObjectName(QStringLiteral("UndoHistoryList"));
    for (const std::string& item : AItems) list->addItem(Qs(item));
    // The first row is selected from the start, so Enter straight after opening takes back a
    // single step. An empty list is left without a current row.
    if (list->count() > 0) list->setCurrentRow(0);
    Styled(f, list, 10, 10, 258, 158);
    list->setFocus();
    AddButton(f, QStringLiteral("UndoHistoryOkButton"), QStringLiteral("Cofnij"), 102, 182, 76, 24, mrOk, true);
    AddButton(f, QStringLiteral("UndoHistoryCancelButton"), QStringLiteral("Anuluj"), 188, 182, 80, 24, mrCancel);
    return form;
}

bool ShowUndoListPopup(QWidget* AOwner, QWidget* AAnchor, const std::vector<std::string>& AItems,
                       std::int32_t& ASteps)
{
    ASteps = 0;
    if (AItems.empty()) return false;
    auto form = CreateUndoListPopup(AOwner, AItems);
    if (RunPopup(*form, AAnchor) != mrOk) return false;
    const int row = Find<QListWidget>(*form, "UndoHistoryList")->currentRow();
    if (row < 0) return false;
    // Rows count from 0 and steps from 1, and a row stands for itself and those above it: choosing
    // the third row, index 2, asks for 3 steps.
    ASteps = row + 1;
    return true;
}

// Collects the item texts from the manager and lets the user pick how far to go. A missing manager
// or an empty history returns false with 0 steps and opens no popup.
bool ShowUndoHistoryPopup(QWidget* AOwner, QWidget* AButton, const TUndoManager* AManager, std::int32_t& ASteps)
{
    ASteps = 0;
    if (AManager == nullptr) return false;
    std::vector<std::string> items;
    AManager->DescribeItems(&items);
    return ShowUndoListPopup(AOwner, AButton, items, ASteps);
}

std::unique_ptr<QDialog> CreateCharacterSetSharingDialog(QWidget* AOwner, const std::vector<std::string>& AItems,
                                                         std::int32_t AIndex)
{
    auto form = std::make_unique<QDialog>(AOwner);
    form->setObjectName(QStringLiteral("CharacterSetSharingDialog"));
    PreparePopupForm(*form, QStringLiteral("Wspoldzielenie charsetu"), 470, 112, false);
    QDialog* f = form.get();
    AddLabel(f, QStringLiteral("Wybrany zestaw ma korzystac z:"), 10, 10, 450, 18);
    auto* combo = new QComboBox(f);
    combo->setObjectName(QStringLiteral("CharacterSetSharingCombo"));
    for (const std::string& item : AItems) combo->addItem(Qs(item));
    // The test for an empty list matters, because clamping to 0..-1 would be undefined. An index
    // from outside the list opens at the nearest end: with three sets, 7 selects index 2.
    if (combo->count() > 0) combo->setCurrentIndex(std::clamp(AIndex, 0, combo->count() - 1));
    // The names of the user's character sets.
    ExcludeFromLocalization(combo);
    Styled(f, combo, 10, 32, 450, 24);
    AddButton(f, QStringLiteral("CharacterSetSharingApplyButton"), QStringLiteral("Ustaw"), 286, 74, 84, 26, mrOk, true);
    AddButton(f, QStringLiteral("CharacterSetSharingCancelButton"), QStringLiteral("Anuluj"), 376, 74, 84, 26, mrCancel);
    return form;
}

bool ShowCharacterSetSharingDialog(QWidget* AOwner, const std::vector<std::string>& AItems, std::int32_t AIndex,
                                   std::int32_t& AChosen)
{
    AChosen = AIndex;
    if (AItems.empty()) return false;
    auto form = CreateCharacterSetSharingDialog(AOwner, AItems, AIndex);
    // Shown as an ordinary modal dialog, so there is no button to place it beside. AChosen still
    // equals AIndex if the user cancels.
    if (ShowModalLocalized(form.get()) != mrOk) return false;
    const int index = Find<QComboBox>(*form, "CharacterSetSharingCombo")->currentIndex();
    AChosen = index;
    return index >= 0;
}

std::unique_ptr<QDialog> CreateRemapColorsDialog(QWidget* AOwner, std::int32_t ACount)
{
    const TRemapColorsLayout layout = RemapColorsLayout(ACount);
    auto form = std::make_unique<QDialog>(AOwner, Qt::Tool);
    form->setObjectName(QStringLiteral("RemapColorsDialog"));
    form->setWindowTitle(QStringLiteral("Przemapuj kolory"));
    form->setFixedSize(layout.ClientWidth, layout.ClientHeight);
    // This dialog does not go through PreparePopupForm, so it sets its own background and font.
    // Both are set before the children are made, which then inherit them.
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    form->setPalette(palette);
    form->setAutoFillBackground(true);
    QFont font(QStringLiteral("Consolas"), 9);
    font.setStyleHint(QFont::TypeWriter);
    form->setFont(font);
    QDialog* f = form.get();
    QStringList values;
    for (int i = 0; i < layout.Count; ++i) values << QString::number(i);
    for (int i = 0; i < layout.Count; ++i) {
        // Fills the grid row by row. If the layout has 4 columns, colour 6 is in column 2 of row
        // 1, which puts its label at 220, 48 and its combo at 260, 44.
        const int column = i % layout.Columns, row = i / layout.Columns;
        // Colour numbers, nothing to translate.
        ExcludeFromLocalization(AddLabel(f, Qs(Format("%d ->", {i})), 12 + 104 * column, 18 + 30 * row, 34));
        auto* combo = new QComboBox(f);
        ExcludeFromLocalization(combo);
        combo->setObjectName(QStringLiteral("RemapColor%1Combo").arg(i));
        combo->addItems(values);
        // Each colour starts mapped to itself, so OK without a change gives the identity map.
        combo->setCurrentIndex(i);
        Styled(f, combo, 52 + 104 * column, 14 + 30 * row, 54, 24);
    }
    AddButton(f, QStringLiteral("RemapColorsOkButton"), QStringLiteral("OK"), layout.ClientWidth - 166,
              layout.ClientHeight - 36, 74, 24, mrOk, true);
    AddButton(f, QStringLiteral("RemapColorsCancelButton"), QStringLiteral("Anuluj"), layout.ClientWidth - 84,
              layout.ClientHeight - 36, 74, 24, mrCancel);
    return form;
}

bool ShowRemapColorsDialog(QWidget* AOwner, std::int32_t ACount, std::array<std::uint8_t, 16>& AMap)
{
    // The map is the identity before the dialog opens. A cancelled run therefore hands back a map
    // that changes nothing, and entries past the colours on offer keep that value after OK.
    AMap = IdentityColorMap(ACount);
    auto form = CreateRemapColorsDialog(AOwner, ACount);
    if (ShowModalLocalized(form.get()) != mrOk) return false;
    // Taken from the same layout that built the combos, so each name looked up below exists. The
    // count must not exceed the 16 entries of AMap.
    const int count = RemapColorsLayout(ACount).Count;
    for (int i = 0; i < count; ++i) {
        const auto* combo = form->findChild<QComboBox*>(QStringLiteral("RemapColor%1Combo").arg(i));
        // A combo without a selection reports -1, which would become 255 in the unsigned byte; it
        // is raised to colour 0.
        AMap[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::max(combo->currentIndex(), 0));
    }
    return true;
}

// Runs the popup that belongs to the request's kind and returns true when the request is ready to
// be acted on. Some popups write to copies that are stored only on success. The others get the
// request's field directly, because they either write it only on success or, as with HistorySteps
// and ClearOption, reset it first to "nothing chosen".
bool ShowToolOptionPopup(QWidget* AOwner, QWidget* AButton, TToolOptionPopupRequest& ARequest,
                         const TToolOptionPopupServices& AServices)
{
    TToolOptionPopupRequest& r = ARequest;
    switch (r.Kind) {
    case ToolOptionKindSave:
    case ToolOptionKindTileEditor:
    case ToolOptionKindScreenList:
    case ToolOptionKindMapEditor:
        // The caller opens what these buttons stand for.
        return true;
    case ToolOptionKindDliColors: return ShowDliAutomationPopup(AOwner, AButton, r.DliAutomationWindow);
    // Undo and redo share one popup; the manager in the request decides which items it lists.
    case ToolOptionKindUndo:
    case ToolOptionKindRedo: return ShowUndoHistoryPopup(AOwner, AButton, r.UndoManager, r.HistorySteps);
    case ToolOptionKindZoom: {
        std::int32_t index = r.ZoomIndex;
        if (!ShowZoomPopup(AOwner, AButton, r.ZoomItems, r.ZoomIndex, index)) return false;
        r.ZoomIndex = index;
        return true;
    }
    case ToolOptionKindGraphicsMode: {
        TAtariGraphicsMode mode = r.GraphicsMode;
        bool proportional = r.ProportionalPixels;
        if (!ShowGraphicsModePopup(AOwner, AButton, r.GraphicsMode, r.ProportionalPixels, mode, proportional))
            return false;
        r.GraphicsMode = mode;
        r.ProportionalPixels = proportional;
        return true;
    }
    case ToolOptionKindOverscan: {
        TAtariScreenGeometry geometry = r.ScreenGeometry;
        if (!ShowOverscanPopup(AOwner, AButton, r.ScreenGeometry, geometry)) return false;
        r.ScreenGeometry = geometry;
        return true;
    }
    case ToolOptionKindCharacterPreview: {
        bool onTop = r.CharacterPreviewAlwaysOnTop;
        TCharacterPreviewAction action = TCharacterPreviewAction::cpaNone;
        if (!ShowCharacterPreviewOptionsPopup(AOwner, AButton, r.SelectedSetProtected, onTop, action)) return false;
        r.CharacterPreviewAlwaysOnTop = onTop;
        r.CharacterPreviewAction = action;
        return true;
    }
    case ToolOptionKindThumbnail: {
        // The thumbnail options come from the window that owns them, reached through a callback.
        // Both the window and the callback must be there, otherwise the button does nothing.
        if (!r.HasThumbnailWindow || !AServices.ShowThumbnailOptions) return false;
        std::int32_t pixelIndex = r.ThumbnailPixelIndex;
        bool onTop = r.ThumbnailAlwaysOnTop;
        if (!AServices.ShowThumbnailOptions(AOwner, AButton, pixelIndex, onTop)) return false;
        r.ThumbnailPixelIndex = pixelIndex;
        r.ThumbnailAlwaysOnTop = onTop;
        return true;
    }
    case ToolOptionKindTileGrid: return ShowTileGridPopup(AOwner, AButton, r.TileWidth, r.TileHeight);
    case ToolOptionKindViewMode: {
        if (!r.HasViewModeCombo) return false;
        TToolOptionViewFlags flags = r.ViewFlags;
        if (!ShowViewOptionsPopup(AOwner, AButton, r.GraphicsMode, flags)) return false;
        r.ViewFlags = flags;
        // The view mode index is derived from the new flags and stored with them, so the combo and
        // the individual flags describe the same view.
        r.ViewModeIndex = static_cast<std::int32_t>(ViewModeFromVisibility(flags));
        return true;
    }
    case ToolOptionKindMaskOverlay: return ShowMaskOverlayPopup(AOwner, AButton, r.MaskOpacity);
    case ToolOptionKindAutoMask: return ShowAutoMaskPopup(AOwner, AButton, r.AutoMaskBorder);
    case ToolOptionKindRollStep: return ShowRollStepPopup(AOwner, AButton, r.RollPixelsPerByte, r.RollStep);
    case ToolOptionKindClear: return ShowClearPopup(AOwner, AButton, r.HasSelection, r.ClearOption);
    case ToolOptionKindCharacterAttribute:
        return ShowCharacterAttributePopup(AOwner, AButton, r.GraphicsMode, r.HasAnySelection, r.AttributeOption);
    case ToolOptionKindStampSource: return ShowStampSourcePopup(AOwner, AButton, r.StampSource);
    case ToolOptionKindRectangle:
    // The && stops before the popup is opened when the request has no fill check to carry the
    // answer.
    case ToolOptionKindEllipse: return r.HasFillShapeCheck && ShowFillShapePopup(AOwner, AButton, r.FillShape);
    case ToolOptionKindBrush: {
        if (r.BrushDefinition == nullptr || !r.BrushSize.Present) return false;
        // The slider's size goes into the brush before the popup opens, so the popup starts from
        // the size the user last set. The brush is changed in place, and this step stays in effect
        // even if the popup then returns false.
        r.BrushDefinition->SetSize(r.BrushSize.Position);
        const bool changed = ShowBrushOptionsPopup(AOwner, AButton, r.BrushDefinition, r.BrushSize.Minimum,
                                                   r.BrushSize.Maximum, r.PreviewPalette, r.OnBrushChanged,
                                                   AServices.BrushLibraryFiles);
        // The popup edits the brush itself; the slider follows whatever size it has now.
        r.BrushSize.Position = r.BrushDefinition->Size();
        return changed;
    }
    case ToolOptionKindSpray: {
        // The popup edits radius and density together, so both sliders must be present. Their
        // positions are passed by reference and change only on OK.
        if (!r.SprayRadius.Present || !r.SprayDensity.Present) return false;
        return ShowSprayOptionsPopup(AOwner, AButton, r.SprayRadius.Minimum, r.SprayRadius.Maximum,
                                     r.SprayDensity.Minimum, r.SprayDensity.Maximum, r.SprayRadius.Position,
                                     r.SprayDensity.Position);
    }
    case ToolOptionKindScalpel: {
        TScalpelInputMode mode = r.ScalpelMode;
        bool connected = r.ScalpelMagneticConnectedOnly;
        if (!ShowScalpelOptionsPopup(AOwner, AButton, r.ScalpelMode, r.ScalpelMagneticConnectedOnly, mode, connected))
            return false;
        r.ScalpelMode = mode;
        r.ScalpelMagneticConnectedOnly = connected;
        return true;
    }
    default:
        // The canvas guides button opens its own popup before it gets here.
        return false;
    }
}

} // namespace orvik
