/*
 * Builds controls for the studio's popups: each helper creates a Qt widget as a child of the
 * popup, sets its starting state and passes it to Placed, which names, owns, positions and styles
 * it. A popup is prepared first, with title, client size and dialog keys, and then filled at fixed
 * pixel coordinates. Starting values are set before the widget is returned, so handlers a caller
 * connects later do not fire for them. Object names matter, since the studio finds some controls
 * by name after the run.
 */
#include "characters/ui/CharacterStudioPopupControls.h"

#include "platform/qt/QtColor.h"
#include "shell/RetroLook.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/RetroControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace orvik::character_studio_popup_controls_cpp {
namespace {

// A null AName leaves the object name unset, which is how the labels come through here; a caller
// that needs a named label sets the name itself.
template <typename T>
T* Placed(QWidget* AForm, T* AControl, const char* AName, int ALeft, int ATop, int AWidth, int AHeight)
{
    if (AName != nullptr) AControl->setObjectName(QString::fromLatin1(AName));
    Own(AForm, AControl);
    AControl->setGeometry(ALeft, ATop, AWidth, AHeight);
    ApplyRetroControlStyle(AControl);
    return AControl;
}

} // namespace
} // namespace orvik::character_studio_popup_controls_cpp

namespace orvik {

using namespace character_studio_popup_controls_cpp;

QString CharacterStudioText(const std::string& AText) { return QString::fromStdString(AText); }

void PrepareCharacterStudioPopup(TRetroPopupForm& AForm, const char* AName, const std::string& ATitle,
                                 int AClientWidth, int AClientHeight)
{
    AForm.setObjectName(QString::fromLatin1(AName));
    PreparePopupForm(AForm, CharacterStudioText(ATitle), AClientWidth, AClientHeight, false);
    InstallPopupDialogKeys(AForm);
}

std::unique_ptr<TRetroPopupForm> NewCharacterStudioPopup(QWidget* AOwner, const char* AName, const std::string& ATitle,
                                                         int AClientWidth, int AClientHeight)
{
    auto form = std::make_unique<TRetroPopupForm>(AOwner);
    PrepareCharacterStudioPopup(*form, AName, ATitle, AClientWidth, AClientHeight);
    return form;
}

QLabel* AddStudioLabel(QWidget* AForm, const std::string& ACaption, int ALeft, int ATop, int AWidth, int AHeight)
{
    return Placed(AForm, new QLabel(CharacterStudioText(ACaption), AForm), nullptr, ALeft, ATop, AWidth, AHeight);
}

QComboBox* AddStudioCombo(QWidget* AForm, const char* AName, const std::vector<std::string>& AItems, int AIndex,
                          int ALeft, int ATop, int AWidth)
{
    auto* combo = new QComboBox(AForm);
    for (const std::string& item : AItems) combo->addItem(CharacterStudioText(item));
    combo->setCurrentIndex(AIndex);
    return Placed(AForm, combo, AName, ALeft, ATop, AWidth, 24);
}

QSpinBox* AddStudioSpin(QWidget* AForm, const char* AName, int AMin, int AMax, int AValue, int ALeft, int ATop,
                        int AWidth)
{
    auto* spin = new QSpinBox(AForm);
    // The range has to come before the value: a new QSpinBox spans 0 to 99, so a start value of
    // 127 set first would be cut to 99.
    spin->setRange(AMin, AMax);
    spin->setValue(AValue);
    // Typing updates the value at once, as the edit of an up-down pair did.
    spin->setKeyboardTracking(true);
    Placed(AForm, spin, AName, ALeft, ATop, AWidth, 24);
    // The editable part of a spin box is a child line edit of its own, so it is styled separately
    // from the frame Placed has handled.
    ApplyRetroControlStyle(spin->findChild<QLineEdit*>());
    return spin;
}

QCheckBox* AddStudioCheck(QWidget* AForm, const char* AName, const std::string& ACaption, bool AChecked, int ALeft,
                          int ATop, int AWidth, int AHeight)
{
    auto* check = new QCheckBox(CharacterStudioText(ACaption), AForm);
    check->setChecked(AChecked);
    return Placed(AForm, check, AName, ALeft, ATop, AWidth, AHeight);
}

QRadioButton* AddStudioRadio(QWidget* AForm, const char* AName, const std::string& ACaption, bool AChecked, int ALeft,
                             int ATop, int AWidth, int AHeight)
{
    auto* radio = new QRadioButton(CharacterStudioText(ACaption), AForm);
    radio->setChecked(AChecked);
    Placed(AForm, radio, AName, ALeft, ATop, AWidth, AHeight);
    // Light text as the check boxes have: the style's own dark text vanishes on the popup.
    QPalette text = radio->palette();
    text.setColor(QPalette::WindowText, ToQColor(RetroControlTextColor));
    radio->setPalette(text);
    return radio;
}

QPushButton* AddStudioButton(QWidget* AForm, const char* AName, const std::string& ACaption, int ALeft, int ATop,
                             int AWidth, int AHeight, TModalResult AResult, bool ADefault)
{
    auto* button = new QPushButton(CharacterStudioText(ACaption), AForm);
    // In a dialog an auto-default button takes over Enter while it has the focus. Turning that off
    // leaves Enter to the one button created with ADefault.
    button->setAutoDefault(false);
    button->setDefault(ADefault);
    // With mrNone the caller wires the click itself, as the layout and variants popups do to
    // recompute their plan before closing.
    if (AResult != mrNone) SetButtonModalResult(*button, *AForm, AResult);
    return Placed(AForm, button, AName, ALeft, ATop, AWidth, AHeight);
}

} // namespace orvik
