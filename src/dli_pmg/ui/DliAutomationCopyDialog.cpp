/*
 * Builds and runs the modal form on which the user picks the screen that is to receive an
 * automation. The builder fills a combo box with the possible targets, each item carrying its
 * screen id, and wires the two buttons to a modal result; the accept button first puts the chosen
 * id to the caller's check. The runner shows the form, then finds the combo again by its object
 * name and reads the id from the current item, so the form's widgets are the only state the two
 * functions share. No automation is changed here: the outcome is an id and a yes or no.
 */
#include "dli_pmg/ui/DliAutomationCopyDialog.h"

#include "dli_pmg/DliAutomationCopy.h"
#include "dli_pmg/ui/DliUiSupport.h"
#include "platform/AppText.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PopupForm.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <utility>

namespace orvik {

namespace dli_automation_copy_dialog_cpp {
namespace {


// Hands the control back in its own type, so a caller can create, name, place and style it in one
// expression and still reach the members of a combo or a button. The object name is more than a
// label: the runner looks the combo up by it.
template <typename T>
T* Styled(QDialog* AForm, T* AControl, const char* AName, const QRect& APlace)
{
    Own(AForm, AControl);
    AControl->setObjectName(QString::fromLatin1(AName));
    AControl->setGeometry(APlace);
    // Every text of the dialog has a key of its own, and the list holds screen names.
    ExcludeFromLocalization(AControl);
    ApplyRetroControlStyle(AControl);
    return AControl;
}

} // namespace
} // namespace dli_automation_copy_dialog_cpp

QDialog* CreateDliAutomationCopyDialog(QWidget* AOwner, const TScreenWorldProject& AProject,
                                       std::uint32_t AActiveScreenId, const TDliAutomation& AAutomation,
                                       TDliCopyTargetCheck ACheck)
{
    using namespace dli_automation_copy_dialog_cpp;
    auto* form = new QDialog(AOwner, Qt::Dialog);
    form->setObjectName(QStringLiteral("DliAutomationCopyDialog"));
    form->setWindowTitle(dli_ui::Qs(AppText("dli.automation.copy.title", "Kopiuj automatyzacje")));
    form->setFixedSize(430, 154);
    ExcludeFromLocalization(form);
    ApplyRetroPanelStyle(form);

    Styled(form, new QLabel(dli_ui::Qs(AppText("dli.automation.copy.screen", "Ekran docelowy:")), form),
           "DliAutomationCopyScreenLabel", {14, 18, 112, 20});
    auto* combo = Styled(form, new QComboBox(form), "DliAutomationCopyScreenCombo", {132, 14, 282, 24});
    const auto targets = DliAutomationCopyTargets(&AProject, AActiveScreenId);
    // The id rides with its item, so the answer never depends on the list's order.
    for (const TDliAutomationCopyTarget& target : targets) combo->addItem(dli_ui::Qs(target.Caption), target.ScreenId);
    if (!targets.empty()) combo->setCurrentIndex(0);
    auto* info = Styled(form, new QLabel(dli_ui::Qs(DliAutomationCopyInfoText(!targets.empty(), AAutomation)), form),
                        "DliAutomationCopyInfoLabel", {14, 54, 400, 38});
    info->setWordWrap(true);

    auto* accept = Styled(form, new QPushButton(dli_ui::Qs(AppText("dli.automation.copy.accept", "Kopiuj")), form),
                          "DliAutomationCopyAcceptButton", {216, 108, 96, 28});
    accept->setDefault(true);
    // With no target the combo has no current item, so accepting is shut off and cancelling is
    // what remains.
    accept->setEnabled(!targets.empty());
    // The handler runs long after this function has returned, so it holds its own check, moved in,
    // and plain pointers to the form and the combo.
    GuardedConnect(accept, &QPushButton::clicked, form, [form, combo, check = std::move(ACheck)] {
        if (check && combo->currentIndex() >= 0) {
            // A refusal returns before the modal result is set, and that is what keeps the form on
            // screen.
            if (const std::optional<std::string> refusal = check(combo->currentData().toUInt())) {
                AppMessageDlg(*refusal, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
                return;
            }
        }
        SetFormModalResult(*form, mrOk);
    });
    auto* cancel = Styled(form, new QPushButton(dli_ui::Qs(AppText("common.cancel", "Anuluj")), form),
                          "DliAutomationCopyCancelButton", {318, 108, 96, 28});
    // Push buttons in a QDialog are auto-default, so a focused Cancel would otherwise take over
    // the Enter key from the accept button.
    cancel->setAutoDefault(false);
    GuardedConnect(cancel, &QPushButton::clicked, form, [form] { SetFormModalResult(*form, mrCancel); });
    ApplyAppFontToForm(form);
    return form;
}

bool ShowDliAutomationCopyDialog(QWidget* AOwner, const TScreenWorldProject* AProject, std::uint32_t AActiveScreenId,
                                 std::uint32_t& ATargetScreenId, const TDliAutomation* AAutomation,
                                 const TDliCopyTargetCheck& ACheck)
{
    // Cleared before the first exit, so each path that answers false leaves 0 behind.
    ATargetScreenId = 0;
    if (AProject == nullptr || AAutomation == nullptr) return false;
    std::unique_ptr<QDialog> form(
        CreateDliAutomationCopyDialog(AOwner, *AProject, AActiveScreenId, *AAutomation, ACheck));
    if (ShowModalLocalized(form.get()) != mrOk) return false;
    const auto* combo = form->findChild<QComboBox*>(QStringLiteral("DliAutomationCopyScreenCombo"));
    // Without a current item currentData() is an invalid variant, which toUInt() would turn into a
    // plausible-looking 0.
    if (combo->currentIndex() < 0) return false;
    ATargetScreenId = combo->currentData().toUInt();
    return true;
}

} // namespace orvik
