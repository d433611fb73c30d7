#include "workspaces/ui/AssetListPopup.h"

#include "platform/AppText.h"
#include "platform/qt/PopupForm.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/VisualStyles.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orvik {

namespace asset_list_popup_cpp {

QString AssetQs(const std::string& AText) { return QString::fromStdString(AText); }

// The list popup's state; a child of the form, gone with it.
class TAssetListEvents : public QObject {
public:
    TAssetListEvents(TRetroPopupForm* AForm, const TAssetListPopupSpec& ASpec) : QObject(AForm), FForm(AForm), FSpec(ASpec)
    {
        FSelectedId = ASpec.SelectedId;
    }

    TRetroPopupForm* FForm;
    TAssetListPopupSpec FSpec;
    QTreeWidget* FListView = nullptr;
    QLabel* FStatusBar = nullptr;
    QMenu* FMenu = nullptr;
    std::vector<QAction*> FActions;
    std::uint32_t FSelectedId = 0;

    bool HasSelected() const
    {
        return FSelectedId != 0 && std::find(FSpec.Ids.begin(), FSpec.Ids.end(), FSelectedId) != FSpec.Ids.end();
    }

    void FillList()
    {
        const QSignalBlocker block(FListView);
        FListView->clear();
        for (std::size_t i = 0; i < FSpec.Rows.size(); ++i) {
            auto* item = new QTreeWidgetItem(FListView);
            for (std::size_t c = 0; c < FSpec.Rows[i].size(); ++c) item->setText(static_cast<int>(c), AssetQs(FSpec.Rows[i][c]));
            if (FSpec.Ids[i] == FSelectedId) FListView->setCurrentItem(item);
        }
        if (!HasSelected()) FListView->setCurrentItem(nullptr);
    }

    void UpdateStatus()
    {
        FStatusBar->setText(FSpec.StatusText ? AssetQs(FSpec.StatusText(HasSelected() ? FSelectedId : 0)) : QString());
    }

    void ListClick()
    {
        const int row = FListView->indexOfTopLevelItem(FListView->currentItem());
        if (row < 0 || row >= static_cast<int>(FSpec.Ids.size())) return;
        const std::uint32_t id = FSpec.Ids[static_cast<std::size_t>(row)];
        if (id == FSelectedId) return;
        FSelectedId = id;
        UpdateStatus();
        if (FSpec.OnSelectionChanged) FSpec.OnSelectionChanged(id);
    }

    void ListDblClick()
    {
        if (!HasSelected()) return;
        if (FSpec.OnOpen) FSpec.OnOpen(FSelectedId);
        FForm->SetModalResult(mrOk);
    }

    void MenuPopup()
    {
        const std::uint32_t id = HasSelected() ? FSelectedId : 0;
        for (std::size_t i = 0; i < FActions.size(); ++i) {
            const TAssetCommand& item = FSpec.MenuItems[i];
            if (!item.Name.empty()) FActions[i]->setEnabled(!item.Enabled || item.Enabled(id));
        }
    }

    void RunCommand(std::size_t AIndex)
    {
        const TAssetCommand& item = FSpec.MenuItems[AIndex];
        if (!item.Run) return;
        if (item.Run(HasSelected() ? FSelectedId : 0)) FForm->SetModalResult(mrOk);
    }

    // A right click on a row selects it first; from the keyboard the selection stays.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AWatched == FListView->viewport() && AEvent->type() == QEvent::ContextMenu) {
            auto* event = static_cast<QContextMenuEvent*>(AEvent);
            if (event->reason() == QContextMenuEvent::Mouse && event->pos().x() >= 0 && event->pos().y() >= 0) {
                if (QTreeWidgetItem* item = FListView->itemAt(event->pos())) {
                    {
                        const QSignalBlocker block(FListView);
                        FListView->setCurrentItem(item);
                    }
                    FListView->setFocus();
                    ListClick();
                }
            }
            MenuPopup();
            FMenu->popup(event->globalPos());
            return true;
        }
        return QObject::eventFilter(AWatched, AEvent);
    }
};

} // namespace asset_list_popup_cpp

using namespace asset_list_popup_cpp;

std::unique_ptr<TRetroPopupForm> CreateAssetListPopup(QWidget* AOwner, const TAssetListPopupSpec& ASpec)
{
    auto form = std::make_unique<TRetroPopupForm>(AOwner);
    form->setObjectName(AssetQs(ASpec.FormName));
    PreparePopupForm(*form, AssetQs(ASpec.Caption), ASpec.ClientWidth, ASpec.ClientHeight, true);
    auto* events = new TAssetListEvents(form.get(), ASpec);
    auto* layout = new QVBoxLayout(form.get());
    layout->setContentsMargins(0, IsRetroStyleActive() ? PopupTitleBarHeight : 0, 0, 0);
    layout->setSpacing(0);

    events->FStatusBar = Own(form.get(), new QLabel(form.get()));
    events->FStatusBar->setObjectName(AssetQs(ASpec.FormName + "StatusBar"));
    events->FStatusBar->setFixedHeight(22);
    events->FStatusBar->setContentsMargins(4, 0, 4, 0);
    ApplyRetroControlStyle(events->FStatusBar);

    events->FListView = Own(form.get(), new QTreeWidget(form.get()));
    events->FListView->setObjectName(AssetQs(ASpec.ListName));
    layout->addWidget(events->FListView, 1);
    layout->addWidget(events->FStatusBar);
    SetupReportListView(events->FListView, ASpec.Columns, ASpec.ColumnWidths);
    AttachGemListHeader(form.get(), events->FListView);

    events->FMenu = Own(form.get(), new QMenu(form.get()));
    events->FMenu->setObjectName(AssetQs(ASpec.MenuName));
    for (std::size_t i = 0; i < ASpec.MenuItems.size(); ++i) {
        const TAssetCommand& item = ASpec.MenuItems[i];
        if (item.Name.empty()) {
            events->FActions.push_back(events->FMenu->addSeparator());
            continue;
        }
        QAction* action = events->FMenu->addAction(AssetQs(AppText(item.Key, item.Text)));
        action->setObjectName(AssetQs(item.Name));
        SetComponentTag(action, item.Tag);
        QObject::connect(action, &QAction::triggered, events, [events, i] { events->RunCommand(i); });
        events->FActions.push_back(action);
    }
    QObject::connect(events->FMenu, &QMenu::aboutToShow, events, [events] { events->MenuPopup(); });
    events->FListView->viewport()->installEventFilter(events);
    QObject::connect(events->FListView, &QTreeWidget::itemSelectionChanged, events, [events] { events->ListClick(); });
    QObject::connect(events->FListView, &QTreeWidget::itemDoubleClicked, events, [events] { events->ListDblClick(); });

    events->FillList();
    events->UpdateStatus();
    events->MenuPopup();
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
    int top = 10;
    for (const TAssetCommand& command : AButtons) {
        if (command.Name.empty()) {
            top += 10;
            continue;
        }
        auto* button = Own(popup, new QPushButton(AssetQs(command.Text), popup));
        button->setObjectName(AssetQs(command.Name));
        button->setGeometry(10, top, AClientWidth - 20, 28);
        button->setEnabled(!command.Enabled || command.Enabled(ASelectedId));
        SetComponentTag(button, command.Tag);
        ApplyRetroControlStyle(button);
        const auto run = command.Run;
        QObject::connect(button, &QPushButton::clicked, popup, [popup, run, ASelectedId] {
            if (run) run(ASelectedId);
            if (popup->ModalResult() == mrNone) popup->SetModalResult(mrOk);
        });
        top += 32;
    }
    ApplyAppFontToForm(popup);
    return form;
}

} // namespace orvik
