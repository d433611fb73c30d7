/*
 * Builds the forms and controls of the exchange dialogs from absolute coordinates. Most Add
 * functions create a Qt control, set its starting state and pass it to Place, which names it,
 * hands it to the form, keeps the localiser off its text and gives it the retro look and position;
 * the tab pages do these steps themselves. A dialog is put together in order: the form, then its
 * controls, then FinishExchangeForm for the font.
 */
#include "exchange/ui/ExchangeDialogParts.h"

#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PopupForm.h"
#include "platform/qt/TextFields.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

namespace orvik {

namespace exchange_dialog_parts_cpp {

// Every text of these forms comes from its own key, so the localiser leaves them alone.
template <typename T>
T* Place(QWidget* AParent, T* AControl, const char* AName, int ALeft, int ATop, int AWidth, int AHeight)
{
    AControl->setObjectName(QString::fromLatin1(AName));
    if (QWidget* form = AParent->window()) Own(form, AControl);
    ExcludeFromLocalization(AControl);
    ApplyRetroControlStyle(AControl);
    // A width of 0 or less, as a label gets by default, means the control's own size hint. It is
    // asked for after the retro style is applied, because a style can change it.
    AControl->setGeometry(ALeft, ATop, AWidth > 0 ? AWidth : AControl->sizeHint().width(), AHeight);
    return AControl;
}

} // namespace exchange_dialog_parts_cpp

using namespace exchange_dialog_parts_cpp;

std::unique_ptr<QDialog> CreateExchangeForm(QWidget* AOwner, const char* AName, const QString& ACaption,
                                            int AClientWidth, int AClientHeight, bool ADialogFrame)
{
    auto form = std::make_unique<QDialog>(AOwner, ADialogFrame ? Qt::Dialog : Qt::Tool);
    form->setObjectName(QString::fromLatin1(AName));
    form->setWindowTitle(ACaption);
    // The size is fixed because the controls sit at absolute coordinates and would not follow a
    // resize.
    form->setFixedSize(AClientWidth, AClientHeight);
    ExcludeFromLocalization(form.get());
    ApplyRetroPanelStyle(form.get());
    return form;
}

void FinishExchangeForm(QDialog& AForm) { ApplyAppFontToForm(&AForm); }

QLabel* AddFormLabel(QWidget* AParent, const char* AName, const QString& AText, int ALeft, int ATop, int AWidth)
{
    return Place(AParent, new QLabel(AText, AParent), AName, ALeft, ATop, AWidth, 18);
}

QComboBox* AddFormCombo(QWidget* AParent, const char* AName, std::initializer_list<QString> AItems, int ALeft,
                        int ATop, int AWidth)
{
    auto* combo = new QComboBox(AParent);
    for (const QString& item : AItems) combo->addItem(item);
    // An empty list leaves no current item (-1); callers may pass {} and add the items later.
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    return Place(AParent, combo, AName, ALeft, ATop, AWidth, 24);
}

QCheckBox* AddFormCheck(QWidget* AParent, const char* AName, const QString& AText, int ALeft, int ATop, int AWidth,
                        bool AChecked)
{
    auto* check = new QCheckBox(AText, AParent);
    check->setChecked(AChecked);
    return Place(AParent, check, AName, ALeft, ATop, AWidth, 20);
}

QRadioButton* AddFormRadio(QWidget* AParent, const char* AName, const QString& AText, int ALeft, int ATop,
                           int AWidth, bool AChecked)
{
    auto* radio = new QRadioButton(AText, AParent);
    // Qt makes radio buttons with the same parent exclusive, so checking one here unchecks a
    // sibling checked earlier. Separate choices need separate parents, such as a group box each.
    radio->setChecked(AChecked);
    return Place(AParent, radio, AName, ALeft, ATop, AWidth, 20);
}

QLineEdit* AddFormEdit(QWidget* AParent, const char* AName, const QString& AText, int ALeft, int ATop, int AWidth)
{
    return Place(AParent, NewTextField(AText, AParent), AName, ALeft, ATop, AWidth, 22);
}

QGroupBox* AddFormGroup(QWidget* AParent, const char* AName, const QString& ACaption, int ALeft, int ATop, int AWidth,
                        int AHeight)
{
    return Place(AParent, new QGroupBox(ACaption, AParent), AName, ALeft, ATop, AWidth, AHeight);
}

QTabWidget* AddFormPages(QWidget* AParent, const char* AName, std::initializer_list<QString> ACaptions, int ALeft,
                         int ATop, int AWidth, int AHeight)
{
    auto* pages = new QTabWidget(AParent);
    pages->setObjectName(QString::fromLatin1(AName));
    if (QWidget* form = AParent->window()) Own(form, pages);
    ExcludeFromLocalization(pages);
    pages->setGeometry(ALeft, ATop, AWidth, AHeight);
    for (const QString& caption : ACaptions) {
        auto* page = new QWidget(pages);
        // The pages start empty; the caller fetches them with widget(0), widget(1) and so on, in
        // caption order.
        ApplyRetroPanelStyle(page);
        pages->addTab(page, caption);
    }
    // The tab faces take the form's colours, or their light text would vanish on a light face.
    QPalette tabs = pages->tabBar()->palette();
    tabs.setColor(QPalette::Button, tabs.color(QPalette::Window));
    tabs.setColor(QPalette::ButtonText, tabs.color(QPalette::WindowText));
    pages->tabBar()->setPalette(tabs);
    return pages;
}

QPushButton* AddFormButton(QDialog& AForm, QWidget* AParent, const char* AName, const QString& AText, int ALeft,
                           int ATop, int AWidth, int AResult, bool ADefault)
{
    auto* button = Place(AParent, new QPushButton(AText, AParent), AName, ALeft, ATop, AWidth, 26);
    button->setDefault(ADefault);
    // Qt turns auto-default on for push buttons inside a dialog, so a focused Cancel could take
    // over Enter. Setting it along with the default flag leaves Enter to the button asked for.
    button->setAutoDefault(ADefault);
    if (AResult != 0) {
        QDialog* form = &AForm;
        // The form is also the connection's context object, so the captured pointer is not used
        // after the form is gone.
        GuardedConnect(button, &QPushButton::clicked, form, [form, AResult] { SetFormModalResult(*form, AResult); });
    }
    return button;
}

} // namespace orvik
