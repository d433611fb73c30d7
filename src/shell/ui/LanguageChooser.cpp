/*
 * Builds the two-language window of the first start and runs it modally. ShowLanguageChooser finds
 * the list again by the object name that CreateLanguageChooserForm gave it, so both places have to
 * use the same name. The start-up step passes ShowLanguageChooser on as the way to ask.
 */
#include "shell/ui/LanguageChooser.h"

#include "platform/qt/AppEvents.h"
#include "shell/AppFont.h"
#include "shell/AppLanguages.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace orvik {

std::unique_ptr<QDialog> CreateLanguageChooserForm(const std::vector<std::string>& names, int defaultIndex)
{
    // With just the title hint the window has no close button. Escape still rejects a QDialog, so
    // a result other than OK remains possible.
    auto form = std::make_unique<QDialog>(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QDialog* f = form.get();
    f->setObjectName("LanguageChooserForm");
    ExcludeFromLocalization(f);
    f->setWindowTitle("Jezyk programu / Application language");
    f->setFixedSize(360, 132);
    f->setFont(QFont(QString::fromStdString(AppFontName()), 9));
    ApplyRetroPanelStyle(f);

    auto* label = Own(f, new QLabel("Wybierz jezyk / Select language:", f));
    label->setGeometry(16, 18, 328, 20);
    ApplyRetroControlStyle(label);

    auto* combo = Own(f, new QComboBox(f));
    combo->setObjectName("LanguageCombo");
    combo->setEditable(false);
    combo->setGeometry(16, 44, 328, 24);
    {
        // The first item added to an empty list becomes the current one and would be signalled;
        // blocked, neither that nor the default row is announced.
        const QSignalBlocker blocker(combo);
        for (const std::string& name : names) combo->addItem(QString::fromStdString(name));
        combo->setCurrentIndex(defaultIndex);
    }
    ApplyRetroControlStyle(combo);

    auto* ok = Own(f, new QPushButton("OK", f));
    ok->setObjectName("OkButton");
    ok->setGeometry(244, 88, 100, 28);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, f, &QDialog::accept);
    ApplyRetroControlStyle(ok);
    return form;
}

bool ShowLanguageChooser(const std::vector<std::string>& names, int defaultIndex, int& chosen)
{
    std::unique_ptr<QDialog> form = CreateLanguageChooserForm(names, defaultIndex);
    // Set before the window runs, so the caller's earlier value does not survive a refusal.
    chosen = -1;
    if (ExecModal(*form) != mrOk) return false;
    chosen = form->findChild<QComboBox*>("LanguageCombo")->currentIndex();
    return true;
}

bool ChooseAppLanguageAtStart() { return ChooseAppLanguageAtStart(&ShowLanguageChooser); }

} // namespace orvik
