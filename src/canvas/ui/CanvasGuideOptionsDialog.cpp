/*
 * Builds and runs a small popup that lists the guides of one collection and lets the user add,
 * delete or clear them. A helper object holds the widgets and handlers, and works directly on the
 * caller's collection, so that collection must outlive the popup. Each edit follows the same path:
 * the undo callback runs first, then the collection changes, then the change callback runs, and
 * the list is rebuilt from the collection. Rows carry guide ids, not indexes, so a selection can
 * be found again after a rebuild. The buttons and the list must all exist before the first
 * refresh.
 */
#include "canvas/ui/CanvasGuideOptionsDialog.h"

#include "platform/AppText.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/PopupForm.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/RetroControls.h"

#include <QApplication>
#include <QHeaderView>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace orvik {

namespace canvas_guide_options_dialog_cpp {

constexpr int GuideIdRole = Qt::UserRole + 1;

// Keeps its own copies of the callback and shell structs but only a plain pointer to the
// collection, which it does not own. The widget pointers start null and are filled in while the
// form is built.
class TCanvasGuideOptionsEvents {
public:
    TCanvasGuideOptionsEvents(TCanvasGuideCollection* AGuides, const TCanvasGuidePopupEvents& AEvents,
                              const TCanvasGuidePopupShell& AShell)
        : FGuides(AGuides), FEvents(AEvents), FShell(AShell)
    {
    }

    QTreeWidget* List = nullptr;
    QToolButton* AddHorizontalButton = nullptr;
    QToolButton* AddVerticalButton = nullptr;
    QToolButton* DeleteButton = nullptr;
    QToolButton* ClearButton = nullptr;

    // Rebuilds the rows from the collection. An id of 0 means keep the current selection, which
    // has to be read before the list is cleared. If the id no longer exists, as after a delete, no
    // row matches and none is selected here.
    void RefreshList(std::uint32_t ASelectedGuideId)
    {
        if (List == nullptr) return;
        if (ASelectedGuideId == 0) ASelectedGuideId = SelectedGuideId();
        // Clearing and reselecting rows can raise selection signals; this flag makes the handler
        // ignore them, so a rebuild does not report a selection by the user.
        FRefreshing = true;
        // Restores painting and the flag on every way out, including an exception; a flag left set
        // would mute the selection handler for good.
        struct TDone {
            TCanvasGuideOptionsEvents& Events;
            ~TDone()
            {
                Events.List->setUpdatesEnabled(true);
                Events.FRefreshing = false;
            }
        } done{*this};
        List->setUpdatesEnabled(false);
        List->clear();
        for (int i = 0; i < FGuides->Count(); ++i) {
            const TCanvasGuide& guide = FGuides->Items(i);
            auto* item = new QTreeWidgetItem(List);
            item->setText(0, QString::fromStdString(guide.Orientation() == TCanvasGuideOrientation::cgoVertical
                                                        ? AppText("canvas_guides.type.vertical", "Pionowa")
                                                        : AppText("canvas_guides.type.horizontal", "Pozioma")));
            item->setText(1, QString::number(guide.Position()));
            item->setData(0, GuideIdRole, guide.Id());
            if (guide.Id() == ASelectedGuideId) {
                List->setCurrentItem(item);
                item->setSelected(true);
            }
        }
        UpdateButtons();
    }

    // Needs the list and all four buttons, since it uses them without a null check. Glyphs are
    // repainted here because their look depends on the enabled state just set.
    void UpdateButtons()
    {
        const bool selected = !List->selectedItems().isEmpty();
        // A disabled button sends no clicks, so developer mode keeps Delete and Clear enabled even
        // with nothing to act on, which leaves Ctrl+click customising reachable. Delete and Clear
        // therefore check for an empty case themselves.
        DeleteButton->setEnabled(FShell.DeveloperMode || selected);
        ClearButton->setEnabled(FShell.DeveloperMode || FGuides->Count() > 0);
        for (auto [button, id] : Buttons())
            if (FShell.PaintGlyph) FShell.PaintGlyph(button, id, button->isEnabled());
    }

    // If the shell has no customise callback, or it returns false, a Ctrl+click goes on as an
    // ordinary click.
    void Click(QToolButton* AButton, TIconButtonId AId)
    {
        // A Ctrl+click that changed the icon does nothing else.
        if ((QApplication::keyboardModifiers() & Qt::ControlModifier) != 0 && FShell.CustomizeButton &&
            FShell.CustomizeButton(AButton, AId)) {
            if (FShell.PaintGlyph) FShell.PaintGlyph(AButton, AId, AButton->isEnabled());
            return;
        }
        if (AButton == AddHorizontalButton) Add(TCanvasGuideOrientation::cgoHorizontal);
        else if (AButton == AddVerticalButton) Add(TCanvasGuideOrientation::cgoVertical);
        else if (AButton == DeleteButton) Delete();
        else if (AButton == ClearButton) Clear();
    }

    void ListSelectionChanged()
    {
        if (FRefreshing) return;
        UpdateButtons();
        const std::uint32_t id = SelectedGuideId();
        // Losing the selection updates the buttons but is not reported, as the id is then 0.
        if (id != 0 && FEvents.OnSelect) FEvents.OnSelect(id);
    }

    std::vector<std::pair<QToolButton*, TIconButtonId>> Buttons() const
    {
        return {{AddHorizontalButton, TIconButtonId::ibCanvasGuideAddHorizontal},
                {AddVerticalButton, TIconButtonId::ibCanvasGuideAddVertical},
                {DeleteButton, TIconButtonId::ibCanvasGuideDelete},
                {ClearButton, TIconButtonId::ibCanvasGuideClear}};
    }

private:
    // Returns 0 when nothing is selected, so the code relies on no guide having 0 as its id.
    std::uint32_t SelectedGuideId() const
    {
        const QList<QTreeWidgetItem*> items = List->selectedItems();
        return items.isEmpty() ? 0 : items.first()->data(0, GuideIdRole).toUInt();
    }

    void Undo(const std::string& ADescription)
    {
        if (FEvents.OnUndo) FEvents.OnUndo(ADescription);
    }

    void Changed()
    {
        if (FEvents.OnChanged) FEvents.OnChanged();
    }

    // Adds a guide at the position the caller supplies, or 0 without that callback. When one with
    // the same orientation is already there, it is only selected: no undo step, no change event,
    // and no room check, so this works on a full collection too.
    void Add(TCanvasGuideOrientation AOrientation)
    {
        const std::int32_t position = FEvents.QueryPosition ? FEvents.QueryPosition(AOrientation) : 0;
        const TCanvasGuide* guide = FGuides->FindAt(AOrientation, position);
        if (guide == nullptr) {
            // A full screen refuses before the undo step.
            try {
                FGuides->CheckRoomForGuide();
            } catch (const ECanvasGuideError& e) {
                AppMessageDlg(e.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
                return;
            }
            Undo(AOrientation == TCanvasGuideOrientation::cgoHorizontal
                     ? AppText("undo.canvas_guides.add_horizontal", "Dodaj pozioma linie pomocnicza")
                     : AppText("undo.canvas_guides.add_vertical", "Dodaj pionowa linie pomocnicza"));
            guide = &FGuides->Add(AOrientation, position);
            Changed();
        }
        const std::uint32_t id = guide->Id();
        RefreshList(id);
        // Reported by hand, because the selection made during the refresh was muted.
        if (FEvents.OnSelect) FEvents.OnSelect(id);
    }

    void Delete()
    {
        const std::uint32_t id = SelectedGuideId();
        // Checked before the undo callback, so a row whose guide has gone leaves no empty undo
        // step.
        if (id == 0 || FGuides->FindById(id) == nullptr) return;
        Undo(AppText("undo.canvas_guides.delete", "Usun linie pomocnicza"));
        if (FGuides->DeleteById(id)) Changed();
        RefreshList(0);
    }

    void Clear()
    {
        if (FGuides->Count() == 0) return;
        // Asked before the undo callback; any answer but Yes leaves the guides and the undo
        // history untouched.
        if (AppMessageDlg(AppText("canvas_guides.clear.confirm", "Usunac wszystkie linie pomocnicze aktywnego ekranu?"),
                          TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) != mrYes)
            return;
        Undo(AppText("undo.canvas_guides.clear", "Usun wszystkie linie pomocnicze"));
        FGuides->Clear();
        Changed();
        RefreshList(0);
    }

    TCanvasGuideCollection* FGuides;
    TCanvasGuidePopupEvents FEvents;
    TCanvasGuidePopupShell FShell;
    bool FRefreshing = false;
};

QToolButton* NewGuideButton(QWidget* AForm, const char* AName, int ALeft, TIconButtonId AId, const char* AHintKey,
                            const char* AHint)
{
    auto* button = Own(AForm, new QToolButton(AForm));
    button->setObjectName(AName);
    button->setGeometry(ALeft, 8, 36, 36);
    button->setAutoRaise(true);
    // Speed buttons never take the focus from the list.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(32, 32));
    button->setToolTip(QString::fromStdString(AppText(AHintKey, AHint)));
    // The tag holds the button's icon id as a number.
    SetComponentTag(button, static_cast<std::int32_t>(AId));
    ApplyRetroControlStyle(button);
    return button;
}

} // namespace canvas_guide_options_dialog_cpp

using namespace canvas_guide_options_dialog_cpp;

// Returns null without a collection; otherwise the caller owns the form, and the helper object
// lives exactly as long as the form does.
std::unique_ptr<TRetroPopupForm> BuildCanvasGuidesPopup(QWidget* AOwner, TCanvasGuideCollection* AGuides,
                                                        const TCanvasGuidePopupEvents& AEvents,
                                                        const TCanvasGuidePopupShell& AShell)
{
    if (AGuides == nullptr) return nullptr;
    auto form = std::make_unique<TRetroPopupForm>(AOwner);
    form->setObjectName("CanvasGuidesPopupForm");
    PreparePopupForm(*form, QString::fromStdString(AppText("canvas_guides.popup.title", "Linie pomocnicze")), 320, 250,
                     false);
    // Freed after the controls whose handlers use it.
    auto* events = new TCanvasGuideOptionsEvents(AGuides, AEvents, AShell);
    // Qt deletes a widget's children before the base destructor emits destroyed, so a signal from
    // a dying list or button still finds the helper alive.
    GuardedConnect(form.get(), &QObject::destroyed, [events] { delete events; });
    events->AddHorizontalButton =
        NewGuideButton(form.get(), "AddHorizontalGuideButton", 8, TIconButtonId::ibCanvasGuideAddHorizontal,
                       "canvas_guides.add_horizontal.hint", "Dodaj pozioma linie pomocnicza");
    events->AddVerticalButton =
        NewGuideButton(form.get(), "AddVerticalGuideButton", 48, TIconButtonId::ibCanvasGuideAddVertical,
                       "canvas_guides.add_vertical.hint", "Dodaj pionowa linie pomocnicza");
    events->DeleteButton = NewGuideButton(form.get(), "DeleteCanvasGuideButton", 88, TIconButtonId::ibCanvasGuideDelete,
                                          "canvas_guides.delete.hint", "Usun wybrana linie");
    events->ClearButton = NewGuideButton(form.get(), "ClearCanvasGuidesButton", 128, TIconButtonId::ibCanvasGuideClear,
                                         "canvas_guides.clear.hint", "Usun wszystkie linie");
    // The pair is copied into named captures because C++17 lambdas cannot capture structured
    // bindings directly.
    for (auto [button, id] : events->Buttons())
        GuardedConnect(button, &QToolButton::clicked, form.get(),
                       [events, button = button, id = id] { events->Click(button, id); });

    auto* list = Own(form.get(), new QTreeWidget(form.get()));
    list->setObjectName("CanvasGuidesListView");
    // Leaves an 8 pixel margin in the 320 by 250 form: 8 + 304 = 312 across and 52 + 190 = 242
    // down. The columns take 206 + 78 = 284 of the 304.
    list->setGeometry(8, 52, 304, 190);
    ApplyRetroControlStyle(list);
    SetupReportListView(list,
                        {AppText("canvas_guides.column.type", "Rodzaj"), AppText("canvas_guides.column.position", "Pozycja")},
                        {206, 78});
    events->List = list;
    GuardedConnect(list, &QTreeWidget::itemSelectionChanged, form.get(), [events] { events->ListSelectionChanged(); });
    // The first fill comes last, once the buttons and the list pointer are set; it also gives the
    // buttons their first enabled state and glyphs.
    events->RefreshList(0);
    list->setFocus();
    return form;
}

void ShowCanvasGuidesPopup(QWidget* AOwner, QWidget* AButton, TCanvasGuideCollection* AGuides,
                           const TCanvasGuidePopupEvents& AEvents, const TCanvasGuidePopupShell& AShell)
{
    std::unique_ptr<TRetroPopupForm> form = BuildCanvasGuidesPopup(AOwner, AGuides, AEvents, AShell);
    // The form, and the helper with it, is destroyed on return from the modal run. Without a
    // collection nothing is shown.
    if (form != nullptr) RunPopupModal(*form, AButton);
}

} // namespace orvik
