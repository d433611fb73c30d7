/*
 * Builds two kinds of popup from data handed in by the caller: a list with a status line and a
 * context menu, and a plain column of buttons. In the list popup a helper object receives the
 * signals and keeps the selected id, from which status text, menu states and command arguments are
 * derived. Choosing something closes the form through its modal result. Both functions return the
 * form without showing it, and the caller owns it.
 */
#include "workspaces/ui/AssetListPopup.h"

#include "platform/AppText.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PopupForm.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace orvik {

namespace asset_list_popup_cpp {

QString AssetQs(const std::string& AText) { return QString::fromStdString(AText); }

// The list popup's state; a child of the form, gone with it.
class TAssetListEvents : public QObject {
public:
    // The setup is copied into the object because its rows and callbacks are needed long after
    // CreateAssetListPopup has returned.
    TAssetListEvents(TRetroPopupForm* AForm, const TAssetListPopupSetup& ASetup) : QObject(AForm), FForm(AForm), FSetup(ASetup)
    {
        FSelectedId = ASetup.SelectedId;
    }

    TRetroPopupForm* FForm;
    TAssetListPopupSetup FSetup;
    QTreeWidget* FListView = nullptr;
    QWidget* FListViewport = nullptr; // the list's, as the filter knows it
    QLabel* FStatusBar = nullptr;
    QMenu* FMenu = nullptr;
    // One entry for each menu item, separators included, so the same index fits FActions and
    // FSetup.MenuItems.
    std::vector<QAction*> FActions;
    std::uint32_t FSelectedId = 0;

    bool HasSelected() const
    {
        // The id must also occur in the list. With ids 4 and 7, a selected id of 9 counts as no
        // selection, and the callbacks are given 0 instead.
        return FSelectedId != 0 && std::find(FSetup.Ids.begin(), FSetup.Ids.end(), FSelectedId) != FSetup.Ids.end();
    }

    void FillList()
    {
        std::vector<QStringList> rows;
        rows.reserve(FSetup.Rows.size());
        int selected = -1;
        for (std::size_t i = 0; i < FSetup.Rows.size(); ++i) {
            QStringList& texts = rows.emplace_back();
            for (const std::string& text : FSetup.Rows[i]) texts.push_back(AssetQs(text));
            // Rows and Ids run in parallel, so each row needs its id. If an id occurs twice, the
            // first row is the one marked.
            if (selected < 0 && FSetup.Ids[i] == FSelectedId) selected = static_cast<int>(i);
        }
        SetReportListRows(FListView, rows);
        // The connections already exist when the popup is first filled. Blocking the signals keeps
        // this initial selection from reaching ListClick and being reported as the user's choice.
        const QSignalBlocker block(FListView);
        FListView->setCurrentItem(HasSelected() && selected >= 0 ? FListView->topLevelItem(selected) : nullptr);
    }

    void UpdateStatus()
    {
        FStatusBar->setText(FSetup.StatusText ? AssetQs(FSetup.StatusText(HasSelected() ? FSelectedId : 0)) : QString());
    }

    void ListClick()
    {
        // With no current item the index is -1, and the id chosen before stays selected.
        const int row = FListView->indexOfTopLevelItem(FListView->currentItem());
        if (row < 0 || row >= static_cast<int>(FSetup.Ids.size())) return;
        const std::uint32_t id = FSetup.Ids[static_cast<std::size_t>(row)];
        // Choosing the same row again is not reported. This matters because ListClick is reached
        // both from the selection signal and directly from the right-click path.
        if (id == FSelectedId) return;
        FSelectedId = id;
        // Id and status are brought up to date before the callback, so whatever it does finds the
        // popup in its new state.
        UpdateStatus();
        if (FSetup.OnSelectionChanged) FSetup.OnSelectionChanged(id);
    }

    void ListDblClick()
    {
        // A double click with no listed id selected neither opens anything nor closes the popup.
        if (!HasSelected()) return;
        if (FSetup.OnOpen) FSetup.OnOpen(FSelectedId);
        FForm->SetModalResult(mrOk);
    }

    void MenuPopup()
    {
        const std::uint32_t id = HasSelected() ? FSelectedId : 0;
        for (std::size_t i = 0; i < FActions.size(); ++i) {
            const TAssetCommand& item = FSetup.MenuItems[i];
            // Separators have no name and are skipped. An item without an Enabled test stays
            // available, and a test is given 0 when nothing is selected.
            if (!item.Name.empty()) FActions[i]->setEnabled(!item.Enabled || item.Enabled(id));
        }
    }

    void RunCommand(std::size_t AIndex)
    {
        const TAssetCommand& item = FSetup.MenuItems[AIndex];
        if (!item.Run) return;
        // The command decides whether the popup closes: true sets mrOk, false leaves the list open
        // for further work.
        if (item.Run(HasSelected() ? FSelectedId : 0)) FForm->SetModalResult(mrOk);
    }

    // A right click on a row selects it first; from the keyboard the selection stays.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    try {
        // Qt delivers a scroll area's mouse and context menu events to its viewport, so that
        // widget is the one watched.
        if (AWatched == FListViewport && AEvent->type() == QEvent::ContextMenu) {
            auto* event = static_cast<QContextMenuEvent*>(AEvent);
            if (event->reason() == QContextMenuEvent::Mouse && event->pos().x() >= 0 && event->pos().y() >= 0) {
                // The event position is relative to the viewport, as itemAt expects. A click below
                // the last row finds no item: the selection stays, and the menu opens all the
                // same.
                if (QTreeWidgetItem* item = FListView->itemAt(event->pos())) {
                    {
                        // The signal is held back here and ListClick is called once below, after
                        // the focus has moved to the list.
                        const QSignalBlocker block(FListView);
                        FListView->setCurrentItem(item);
                    }
                    FListView->setFocus();
                    ListClick();
                }
            }
            MenuPopup();
            FMenu->popup(event->globalPos());
            // Ends the event here, so the tree does not handle the same context menu request
            // again.
            return true;
        }
        return QObject::eventFilter(AWatched, AEvent);
    } catch (const std::exception& error) {
        // Qt does not support exceptions thrown through its event dispatch, so the error is
        // reported here and the event counts as not handled.
        ReportHandlerError(AWatched, error);
        return false;
    }
};

} // namespace asset_list_popup_cpp

using namespace asset_list_popup_cpp;

std::unique_ptr<TRetroPopupForm> CreateAssetListPopup(QWidget* AOwner, const TAssetListPopupSetup& ASetup)
{
    auto form = std::make_unique<TRetroPopupForm>(AOwner);
    form->setObjectName(AssetQs(ASetup.FormName));
    PreparePopupForm(*form, AssetQs(ASetup.Caption), ASetup.ClientWidth, ASetup.ClientHeight, true);
    auto* events = new TAssetListEvents(form.get(), ASetup);
    auto* layout = new QVBoxLayout(form.get());
    // Below the title strip, where the popup look gave it one.
    const bool strip = form->findChild<QWidget*>(QStringLiteral("PopupTitleBar"), Qt::FindDirectChildrenOnly) != nullptr;
    layout->setContentsMargins(0, strip ? PopupTitleBarHeight : 0, 0, 0);
    layout->setSpacing(0);

    events->FStatusBar = Own(form.get(), new QLabel(form.get()));
    events->FStatusBar->setObjectName(AssetQs(ASetup.FormName + "StatusBar"));
    events->FStatusBar->setFixedHeight(22);
    events->FStatusBar->setContentsMargins(4, 0, 4, 0);
    // Its text is made from the selection, under keys of its own.
    ExcludeFromLocalization(events->FStatusBar);
    ApplyRetroControlStyle(events->FStatusBar);

    events->FListView = Own(form.get(), new QTreeWidget(form.get()));
    events->FListView->setObjectName(AssetQs(ASetup.ListName));
    // The stretch of 1 gives the list all the height that the status line, fixed at 22 pixels,
    // leaves over.
    layout->addWidget(events->FListView, 1);
    layout->addWidget(events->FStatusBar);
    SetupReportListView(events->FListView, ASetup.Columns, ASetup.ColumnWidths);
    AttachGemListHeader(form.get(), events->FListView);

    events->FMenu = Own(form.get(), new QMenu(form.get()));
    events->FMenu->setObjectName(AssetQs(ASetup.MenuName));
    for (std::size_t i = 0; i < ASetup.MenuItems.size(); ++i) {
        const TAssetCommand& item = ASetup.MenuItems[i];
        // An empty name means a separator. Its action is stored too; without it the indexes of the
        // later items would shift against MenuItems.
        if (item.Name.empty()) {
            events->FActions.push_back(events->FMenu->addSeparator());
            continue;
        }
        QAction* action = events->FMenu->addAction(AssetQs(AppText(item.Key, item.Text)));
        action->setObjectName(AssetQs(item.Name));
        SetComponentTag(action, item.Tag);
        // Captures the index and not the item, because the item belongs to the caller's setup.
        // RunCommand looks it up in the helper's own copy.
        GuardedConnect(action, &QAction::triggered, events, [events, i] { events->RunCommand(i); });
        events->FActions.push_back(action);
    }
    GuardedConnect(events->FMenu, &QMenu::aboutToShow, events, [events] { events->MenuPopup(); });
    events->FListViewport = events->FListView->viewport();
    events->FListViewport->installEventFilter(events);
    GuardedConnect(events->FListView, &QTreeWidget::itemSelectionChanged, events, [events] { events->ListClick(); });
    GuardedConnect(events->FListView, &QTreeWidget::itemDoubleClicked, events, [events] { events->ListDblClick(); });

    // Needs the list, status line and menu to exist. FillList keeps its signals blocked, so status
    // and menu states are set by hand after it.
    events->FillList();
    events->UpdateStatus();
    events->MenuPopup();
    // Comes after the widgets have been created, so that the form is complete when the font is
    // applied.
    ApplyAppFontToForm(form.get());
    return form;
}

std::unique_ptr<TRetroPopupForm> CreateAssetButtonsPopup(QWidget* AOwner, const std::string& AFormName,
                                                         const std::string& ACaption, int AClientWidth,
                                                         int AClientHeight, std::uint32_t ASelectedId,
                                                         const std::vector<TAssetCommand>& AButtons)
{
    auto form = std::make_unique<TRetroPopupForm>(AOwner);
    form->setObjectName(AssetQs(AFormName));
    PreparePopupForm(*form, AssetQs(ACaption), AClientWidth, AClientHeight, false);
    TRetroPopupForm* popup = form.get();
    // Pixel position of the next button: a button takes 28 plus a gap of 4, an unnamed entry adds
    // 10. A button, a separator and another button put the two buttons at 10 and 52.
    int top = 10;
    for (const TAssetCommand& command : AButtons) {
        if (command.Name.empty()) {
            top += 10;
            continue;
        }
        auto* button = Own(popup, new QPushButton(AssetQs(command.Text), popup));
        button->setObjectName(AssetQs(command.Name));
        button->setGeometry(10, top, AClientWidth - 20, 28);
        // Decided once, as the id this popup works on is fixed when it is built.
        button->setEnabled(!command.Enabled || command.Enabled(ASelectedId));
        SetComponentTag(button, command.Tag);
        ApplyRetroControlStyle(button);
        // Copied because the click comes after this function has returned, when the caller's
        // vector may be gone.
        const auto run = command.Run;
        GuardedConnect(button, &QPushButton::clicked, popup, [popup, run, ASelectedId] {
            // The command's result is ignored here, unlike in the list's menu: a click closes the
            // popup either way.
            if (run) run(ASelectedId);
            // A modal result the command has already set is kept; mrOk is only the default.
            if (popup->ModalResult() == mrNone) popup->SetModalResult(mrOk);
        });
        top += 32;
    }
    ApplyAppFontToForm(popup);
    return form;
}

} // namespace orvik
