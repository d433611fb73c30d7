/*
 * Refreshes the captions, hints and list items of a window's named child controls from the text
 * catalogue, building each key from the form's scope and the control's name.
 */
#include "mainwindow/ui/MainFormRetext.h"

#include "shell/AppTextCatalog.h"
#include "shell/FormTextKeys.h"
#include "shell/ui/FormLocalizer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include <functional>

namespace orvik {

void RetextMainWindowControls(QWidget* AForm)
{
    const std::shared_ptr<TAppTextCatalog> catalog = AppTextCatalogInstance();
    // Without a form or a catalogue there is nothing to look up, so the texts stay as they are.
    if (AForm == nullptr || !catalog) return;
    const std::string scope = AppTextScopeForForm(AForm);
    // Only keys the program knows: a control whose name makes no key keeps what it shows.
    const auto retext = [&catalog](const std::string& AKey, const QString& AShown, const std::function<void(const QString&)>& AWrite) {
        if (catalog->GetDefaultText(AKey).empty()) return;
        const QString text = QString::fromStdString(catalog->GetEffectiveText(AKey));
        // Writing just the changed texts spares needless updates and change signals.
        if (text != AShown) AWrite(text);
    };
    for (QWidget* control : AForm->findChildren<QWidget*>()) {
        // The search goes through all levels, so child windows turn up too and are passed over
        // here.
        if (control->objectName().isEmpty() || control->isWindow()) continue;
        const std::string name = SanitizeKeyPart(control->objectName().toStdString());
        retext(UiTextKey(scope, name, "hint"), control->toolTip(), [control](const QString& t) { control->setToolTip(t); });
        // List items are keyed by position, so reordering a combo box means reordering its keys.
        if (auto* label = qobject_cast<QLabel*>(control))
            retext(UiTextKey(scope, name, "caption"), label->text(), [label](const QString& t) { label->setText(t); });
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            retext(UiTextKey(scope, name, "caption"), button->text(), [button](const QString& t) { button->setText(t); });
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            for (int i = 0; i < combo->count(); ++i)
                retext(UiItemTextKey(scope, name, i), combo->itemText(i), [combo, i](const QString& t) { combo->setItemText(i, t); });
    }
    for (QWidget* control : AForm->findChildren<QWidget*>()) control->update();
}

} // namespace orvik
