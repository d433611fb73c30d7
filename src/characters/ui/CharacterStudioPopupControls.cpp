#include "characters/ui/CharacterStudioPopupControls.h"

#include "platform/qt/KeyPreview.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/RetroControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace orvik::character_studio_popup_controls_cpp {
namespace {

const char* const ResultProperty = "orvikModalResult";

template <typename T>
T* Placed(QWidget* AForm, T* AControl, const char* AName, int ALeft, int ATop, int AWidth, int AHeight)
{
    if (AName != nullptr) AControl->setObjectName(QString::fromLatin1(AName));
    Own(AForm, AControl);
    AControl->setGeometry(ALeft, ATop, AWidth, AHeight);
    ApplyRetroControlStyle(AControl);
    return AControl;
}

QPushButton* DefaultButton(QWidget& AForm)
{
    for (QPushButton* button : AForm.findChildren<QPushButton*>())
        if (button->isDefault() && button->isVisible() && button->isEnabled()) return button;
    return nullptr;
}

void InstallDialogKeys(TRetroPopupForm& AForm)
{
    TKeyPreview& preview = TKeyPreview::Of(AForm);
    TKeyPreview::THandler previous = preview.OnKeyDown;
    TRetroPopupForm* form = &AForm;
    preview.OnKeyDown = [form, previous](const TKeyInput& AKey) {
        if (previous && previous(AKey)) return true;
        if (AKey.Event == nullptr || form->HasDroppedDownCombo() || !AKey.Shift.IsEmpty()) return false;
        const int key = AKey.Event->key();
        if (key == Qt::Key_Escape) {
            form->SetModalResult(mrCancel);
            return true;
        }
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        auto* button = qobject_cast<QPushButton*>(form->focusWidget());
        if (button == nullptr || !button->property(ResultProperty).isValid()) button = DefaultButton(*form);
        if (button == nullptr) return false;
        button->click();
        return true;
    };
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
    InstallDialogKeys(AForm);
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
    spin->setRange(AMin, AMax);
    spin->setValue(AValue);
    // Typing updates the value at once, as the edit of an up-down pair did.
    spin->setKeyboardTracking(true);
    Placed(AForm, spin, AName, ALeft, ATop, AWidth, 24);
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
    return Placed(AForm, radio, AName, ALeft, ATop, AWidth, AHeight);
}

QPushButton* AddStudioButton(QWidget* AForm, const char* AName, const std::string& ACaption, int ALeft, int ATop,
                             int AWidth, int AHeight, TModalResult AResult, bool ADefault)
{
    auto* button = new QPushButton(CharacterStudioText(ACaption), AForm);
    button->setAutoDefault(false);
    button->setDefault(ADefault);
    if (AResult != mrNone) {
        button->setProperty(ResultProperty, AResult);
        QObject::connect(button, &QPushButton::clicked, AForm, [AForm, AResult] { SetFormModalResult(*AForm, AResult); });
    }
    return Placed(AForm, button, AName, ALeft, ATop, AWidth, AHeight);
}

} // namespace orvik
