/*
 * Builds the preview's tool window in code and hands the work to one TCharacterPreviewEvents
 * object. BuildForm creates the controls, passes them over as a bundle of pointers, and only then
 * connects signals, paint box slots, keys and an event filter to that object. The public methods
 * mostly forward to it, while placing, showing and hiding the form are done here. The content
 * panel can leave the form when it is docked, so form and panel are tracked by separate QPointers.
 * The handlers hold a raw pointer to the events object, so teardown silences them first, then
 * drops that object, then the widgets.
 */
#include "characters/ui/CharacterPreviewWindow.h"

#include "characters/ui/CharacterPreviewEvents.h"
#include "platform/AppText.h"
#include "platform/qt/EventFilters.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/WindowPlacement.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/ShortcutFormSupport.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvik {

namespace character_preview_window_cpp {

// QString::fromStdString reads the bytes as UTF-8, so AText must be UTF-8 for accented letters to
// come out right.
QString Qs(const std::string& AText) { return QString::fromStdString(AText); }

// The menu becomes the action's parent and deletes it. The object name is fixed while the text is
// translated, so code that looks an action up must use the name.
QAction* MenuItem(QMenu* AMenu, const char* AName, const std::string& AText)
{
    QAction* action = AMenu->addAction(Qs(AText));
    action->setObjectName(QString::fromLatin1(AName));
    return action;
}

} // namespace character_preview_window_cpp

using namespace character_preview_window_cpp;

// Close hides the form; the content panel's resize lays it out again; a right press on a list row
// selects that row first so the menu works on it; a left press on the row already chosen chooses it
// again (a press on another row, or a key, changes the list's selection, which chooses that); the
// list's font sets the width of its numbers.
class TCharacterPreviewWindow::TFormFilter final : public QObject {
public:
    // The form passed as AParent owns the filter, so the filter dies with it. FWindow is a plain
    // reference, which is why the window's destructor takes the filter off before it dismantles
    // anything.
    TFormFilter(TCharacterPreviewWindow& AWindow, QObject* AParent) : QObject(AParent), FWindow(AWindow) {}

    // Both stay null until BuildForm has made the list. They are set before the filter is
    // installed, so no event is compared with a half-filled pair.
    QWidget* ListViewport = nullptr;
    QTreeWidget* ListView = nullptr;

protected:
    // The try block spans the whole function because an exception must not travel through Qt's
    // event dispatch.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    try {
        // Ignoring the event and returning true keeps Qt from closing the form, so the same
        // widgets can be shown again. The form is hidden before FOnClose runs, so Visible()
        // already answers false inside that callback.
        if (AWatched == FWindow.FForm && AEvent->type() == QEvent::Close) {
            AEvent->ignore();
            FWindow.FForm->hide();
            if (FWindow.FOnClose) FWindow.FOnClose();
            return true;
        }
        // FEvents is tested because it is null during teardown, when widgets can still send
        // events. The resize itself goes on to the panel.
        if (AWatched == FWindow.FContentControl && AEvent->type() == QEvent::Resize && FWindow.FEvents)
            FWindow.FEvents->RefreshLayout();
        // Qt delivers a scroll area's mouse events to its viewport, not to the list itself. The
        // position is therefore in viewport coordinates, which is what itemAt expects; it gives
        // null below the last row.
        if (AWatched == ListViewport && AEvent->type() == QEvent::MouseButtonPress && FWindow.FEvents) {
            const auto* mouse = static_cast<QMouseEvent*>(AEvent);
            QTreeWidgetItem* item = ListView->itemAt(mouse->position().toPoint());
            if (item != nullptr && mouse->button() == Qt::RightButton)
                FWindow.FEvents->ListRightButtonDown(ListView->indexOfTopLevelItem(item));
            // The filter runs before the list handles the press, so currentItem() is still the old
            // row. A press on another row fails this test and arrives later through
            // itemSelectionChanged, so one press does not choose twice. With Ctrl or Shift held
            // the list's own selection rules apply.
            if (item != nullptr && mouse->button() == Qt::LeftButton && item == ListView->currentItem() &&
                item->isSelected() && mouse->modifiers() == Qt::NoModifier)
                FWindow.FEvents->ListClick();
        }
        if (AWatched == ListView && AEvent->type() == QEvent::FontChange && FWindow.FEvents)
            FWindow.FEvents->FitNumberColumn();
        // The events handled above are only observed, apart from Close. Returning true here would
        // stop the list from selecting rows or taking its new font.
        return false;
    } catch (const std::exception& error) {
        // After a failure the event still goes on to its receiver, so the control keeps its normal
        // behaviour.
        ReportHandlerError(AWatched, error);
        return false;
    }

private:
    TCharacterPreviewWindow& FWindow;
};

// FOnClose is copied out of AEvents because the close filter calls it directly; the other slots
// are used through the events object.
TCharacterPreviewWindow::TCharacterPreviewWindow(QWidget* AOwner, bool AAlwaysOnTop,
                                                 const TCharacterPreviewWindowEvents& AEvents)
    : FAlwaysOnTop(AAlwaysOnTop), FOnClose(AEvents.OnClose)
{
    try {
        BuildForm(AOwner, AEvents);
    } catch (...) {
        // When a constructor throws, the destructor does not run, and a QPointer owns nothing, so
        // the form is deleted by hand. The panel is still its child at this point and goes with
        // it. The events object holds pointers to the controls, so it is dropped while they exist.
        FEvents.reset();
        delete FForm.data();
        throw;
    }
}

TCharacterPreviewWindow::~TCharacterPreviewWindow()
{
    // The filter works on the events: it goes first.
    RemoveEventFilterFromTree(FForm, FFormFilter);
    // A docked panel is no longer in the form's tree, so it needs its own pass.
    RemoveEventFilterFromTree(FContentControl, FFormFilter);
    // The list's signals reach the events; taking the list apart must not.
    if (FContentControl != nullptr)
        if (auto* list = FContentControl->findChild<QTreeWidget*>(QStringLiteral("CharacterPreviewListView")))
            list->blockSignals(true);
    // The connected handlers captured the raw pointer, not FEvents, so a null FEvents would not
    // stop them. Nothing may fire them after this line.
    FEvents.reset();
    // A docked content panel lives in the dock host; it goes with the window all the same.
    if (FContentControl != nullptr && FContentControl->window() != FForm) delete FContentControl.data();
    // The form takes its remaining children and the filter along. If the owner widget has already
    // destroyed it, the QPointer is null and the delete does nothing.
    delete FForm.data();
}

// The order matters: starting values are set before the signals are connected, so they run no
// handler, and the events object exists before the first handler captures it. Fonts, translation
// and layout come last, when there are controls to work on.
void TCharacterPreviewWindow::BuildForm(QWidget* AOwner, const TCharacterPreviewWindowEvents& AEvents)
{
    FForm = new QWidget(AOwner, Qt::Tool);
    FForm->setObjectName(QStringLiteral("CharacterPreviewForm"));
    FForm->setWindowTitle(QStringLiteral("Podglad charsetow"));
    FForm->setAttribute(Qt::WA_DeleteOnClose, false);
    // The flag is set before the form is first shown, so the hide and show that SetAlwaysOnTop
    // needs is not needed here.
    FForm->setWindowFlag(Qt::WindowStaysOnTopHint, FAlwaysOnTop);
    ApplyRetroPanelStyle(FForm);
    FForm->setFont(QFont(QStringLiteral("Consolas"), 9));
    FForm->resize(1122, 324);
    // Created early but installed near the end, so it sees no events while FEvents is still null.
    auto* filter = FFormFilter = new TFormFilter(*this, FForm);
    QWidget* form = FForm;

    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    // The option bar, the middle panel and the status line all hang under this one panel, so
    // moving it alone docks the whole content. ShowNear compares its parent with the form to tell
    // whether it is docked.
    FContentControl = OwnNamed(form, new QWidget(form), "CharacterPreviewContentControl");
    ApplyRetroPanelStyle(FContentControl);
    formLayout->addWidget(FContentControl);

    // Plain pointers without ownership; the widgets belong to their Qt parents. The members must
    // be filled before the events object is built from them.
    TCharacterPreviewControls c;
    c.Form = form;
    c.ContentControl = FContentControl;
    // No Qt layout is set on the content panel, so its parts get their places from RefreshLayout,
    // which each resize of the panel calls.
    c.OptionBar = OwnNamed(form, new QWidget(FContentControl), "CharacterPreviewOptionPanel");
    ApplyRetroPanelStyle(c.OptionBar);
    c.OptimizeCheck = OwnNamed(form, new QCheckBox(QStringLiteral("Optymalizacja"), c.OptionBar),
                               "CharacterPreviewOptimizeCheck");
    // Agrees with the starting value of FOptimizationEnabled, which is true; change both together.
    c.OptimizeCheck->setChecked(true);
    c.ZoomLabel = OwnNamed(form, new QLabel(QStringLiteral("Zoom"), c.OptionBar), "CharacterPreviewZoomLabel");
    c.ZoomCombo = OwnNamed(form, new QComboBox(c.OptionBar), "CharacterPreviewZoomCombo");
    c.ZoomCombo->addItems({QStringLiteral("x1"), QStringLiteral("x2"), QStringLiteral("x3"), QStringLiteral("x4")});
    // Index 0 is x1, so index 3 is x4, matching the starting FPreviewScale of 4. A new item put in
    // front would shift this pairing.
    c.ZoomCombo->setCurrentIndex(3);
    c.CompactCheck = OwnNamed(form, new QCheckBox(QStringLiteral("Kompakt"), c.OptionBar),
                              "CharacterPreviewCompactCheck");
    // The casts give the braced list one element type; the four control classes differ, and the
    // loop could not deduce it otherwise.
    for (QWidget* control : {static_cast<QWidget*>(c.OptimizeCheck), static_cast<QWidget*>(c.ZoomLabel),
                             static_cast<QWidget*>(c.ZoomCombo), static_cast<QWidget*>(c.CompactCheck)})
        ApplyRetroControlStyle(control);
    // The status line changes with every gesture; it is no caption to translate.
    c.StatusBar = OwnNamed(form, new QLabel(FContentControl), "CharacterPreviewStatusBar");
    ExcludeFromLocalization(c.StatusBar);
    c.StatusBar->setContentsMargins(4, 0, 4, 0);
    // A line too long for the window wraps; the layout gives it the height it needs.
    c.StatusBar->setWordWrap(true);
    // A label does not fill its own background by default, so without this the dark Window colour
    // set below would not show.
    c.StatusBar->setAutoFillBackground(true);
    {
        QPalette palette = c.StatusBar->palette();
        palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        palette.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
        c.StatusBar->setPalette(palette);
    }

    c.MiddlePanel = OwnNamed(form, new QWidget(FContentControl), "CharacterPreviewMiddlePanel");
    ApplyRetroPanelStyle(c.MiddlePanel);
    c.ListView = OwnNamed(form, new QTreeWidget(c.MiddlePanel), "CharacterPreviewListView");
    // Captions and widths pair by position: 44, 46, 58 and 124, together 272. A new column needs
    // an entry in both lists.
    SetupReportListView(c.ListView, {"Chro.", "Nr", "Grupa", "Plik"}, {44, 46, 58, 124});
    auto* scrollBox = OwnNamed(form, new TRetroScrollBox(c.MiddlePanel), "CharacterPreviewScrollBox");
    scrollBox->setFrameShape(QFrame::Box);
    // The paint box keeps its own size instead of being stretched to the view, so scroll bars
    // appear once the grid is larger than the box.
    scrollBox->setWidgetResizable(false);
    {
        QPalette palette = scrollBox->palette();
        palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        scrollBox->setPalette(palette);
        scrollBox->setAutoFillBackground(true);
    }
    c.ScrollBox = scrollBox;
    c.PaintBox = OwnNamed(form, new TRetroPaintBox(), "CharacterPreviewPaintBox");
    // The paint box was created without a parent; setWidget makes the scroll box its owner.
    scrollBox->setWidget(c.PaintBox);

    auto* listMenu = OwnNamed(form, new QMenu(c.ListView), "CharacterPreviewListMenu");
    auto* gridMenu = OwnNamed(form, new QMenu(c.PaintBox), "CharacterPreviewGridMenu");
    // The list menu's actions stay local because they are only connected below. The grid menu's
    // actions go into c, so the events object can reach them.
    QAction* newSet = MenuItem(listMenu, "CharacterPreviewNewSetMenuItem", AppText("menu.charset.new", "Nowy charset"));
    QAction* load = MenuItem(listMenu, "CharacterPreviewLoadSetMenuItem", AppText("menu.charset.load", "Wczytaj charset..."));
    QAction* save = MenuItem(listMenu, "CharacterPreviewSaveSetMenuItem", AppText("menu.charset.save", "Zapisz charset..."));
    listMenu->addSeparator();
    QAction* sharing =
        MenuItem(listMenu, "CharacterPreviewSharingMenuItem", AppText("menu.charset.sharing", "Wspoldzielenie..."));
    listMenu->addSeparator();
    QAction* remove = MenuItem(listMenu, "CharacterPreviewDeleteSetMenuItem", AppText("menu.charset.delete", "Usun charset"));
    c.CutMenuItem = MenuItem(gridMenu, "CharacterPreviewCutMenuItem", AppText("menu.charset.selection.cut", "Wytnij"));
    c.CopyMenuItem = MenuItem(gridMenu, "CharacterPreviewCopyMenuItem", AppText("menu.charset.selection.copy", "Kopiuj"));
    c.PasteOriginalMenuItem = MenuItem(gridMenu, "CharacterPreviewPasteOriginalMenuItem",
                                       AppText("menu.charset.selection.paste_original", "Wklej jako oryginalny blok"));
    c.PasteSequentialMenuItem = MenuItem(gridMenu, "CharacterPreviewPasteSequentialMenuItem",
                                         AppText("menu.charset.selection.paste_sequential", "Wklej kolejno"));
    gridMenu->addSeparator();
    c.PreserveLayoutMenuItem = MenuItem(gridMenu, "CharacterRangePreserveMenuItem",
                                        AppText("menu.charset.range.preserve", "Zakres: zachowaj pozycje"));
    c.CompactLayoutMenuItem = MenuItem(gridMenu, "CharacterRangeCompactMenuItem",
                                       AppText("menu.charset.range.compact", "Zakres: uloz kompaktowo"));
    // An action group is exclusive by default: checking one layout unchecks the other, so exactly
    // one stays checked. The one checked below matches the starting FSelectionLayoutMode.
    auto* rangeGroup = new QActionGroup(gridMenu);
    for (QAction* item : {c.PreserveLayoutMenuItem, c.CompactLayoutMenuItem}) {
        item->setCheckable(true);
        rangeGroup->addAction(item);
    }
    c.PreserveLayoutMenuItem->setChecked(true);

    FEvents = std::make_unique<TCharacterPreviewEvents>(c, AEvents);
    // The handlers below keep this raw pointer, so the object behind FEvents must not be replaced
    // while the form lives.
    TCharacterPreviewEvents* events = FEvents.get();

    // These signals also fire when the program changes a control, not just on a click, so a call
    // here does not prove that a person acted. The form is the context object, so the connections
    // end with it.
    GuardedConnect(c.OptimizeCheck, &QCheckBox::toggled, form, [events] { events->OptimizeClick(); });
    GuardedConnect(c.ZoomCombo, &QComboBox::currentIndexChanged, form, [events] { events->ZoomChange(); });
    GuardedConnect(c.CompactCheck, &QCheckBox::toggled, form, [events] { events->CompactClick(); });
    // A row chosen by a press on another row or by a key; the program moves the row with the
    // list's signals blocked, so only a person's choice comes here.
    GuardedConnect(c.ListView, &QTreeWidget::itemSelectionChanged, form, [events] { events->ListClick(); });
    c.ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt reports this position in viewport coordinates. Mapping it from the list
    // itself would shift the menu by the header's height.
    GuardedConnect(c.ListView, &QWidget::customContextMenuRequested, form, [listMenu, list = c.ListView](const QPoint& APos) {
        listMenu->popup(list->viewport()->mapToGlobal(APos));
    });
    c.PaintBox->setContextMenuPolicy(Qt::CustomContextMenu);
    // GridMenuPopup runs before the menu opens, so changes it makes to the actions show at once.
    // The paint box is a plain widget, so its own mapping is right here.
    GuardedConnect(c.PaintBox, &QWidget::customContextMenuRequested, form,
                     [events, gridMenu, box = c.PaintBox](const QPoint& APos) {
                         events->GridMenuPopup();
                         gridMenu->popup(box->mapToGlobal(APos));
                     });
    GuardedConnect(newSet, &QAction::triggered, form, [events] { events->NewCharacterSet(); });
    // This item runs AppendCharacterSets, and the save item below runs SaveSelectedCharacterSet.
    // LoadCharacterSets and SaveCharacterSets are not reached from this menu.
    GuardedConnect(load, &QAction::triggered, form, [events] { events->AppendCharacterSets(); });
    GuardedConnect(save, &QAction::triggered, form, [events] { events->SaveSelectedCharacterSet(); });
    GuardedConnect(sharing, &QAction::triggered, form, [events] { events->ManageSharing(); });
    GuardedConnect(remove, &QAction::triggered, form, [events] { events->DeleteSelectedCharacterSet(); });
    GuardedConnect(c.CutMenuItem, &QAction::triggered, form, [events] { events->CutSelection(); });
    GuardedConnect(c.CopyMenuItem, &QAction::triggered, form, [events] { events->CopySelection(); });
    GuardedConnect(c.PasteOriginalMenuItem, &QAction::triggered, form,
                     [events] { events->StartPaste(TCharacterPreviewPasteMode::cppmOriginalBlock); });
    GuardedConnect(c.PasteSequentialMenuItem, &QAction::triggered, form,
                     [events] { events->StartPaste(TCharacterPreviewPasteMode::cppmSequential); });
    // The signal triggered comes from a user's choice and not from setChecked, so checking these
    // items in code does not call back into SetSelectionLayoutMode.
    GuardedConnect(c.PreserveLayoutMenuItem, &QAction::triggered, form,
                     [events] { events->SetSelectionLayoutMode(TCharacterRangeLayoutMode::crlmPreservePositions); });
    GuardedConnect(c.CompactLayoutMenuItem, &QAction::triggered, form,
                     [events] { events->SetSelectionLayoutMode(TCharacterRangeLayoutMode::crlmCompact); });

    c.PaintBox->OnPaint = [events](TRetroPaintBox*) { events->Paint(); };
    // Qt gives the position in fractions and toPoint rounds it to the nearest pixel, so 10.6
    // becomes 11. Down, move and up convert the same way, which keeps a gesture on one set of
    // coordinates.
    c.PaintBox->OnMouseDown = [events](TRetroPaintBox*, QMouseEvent* AEvent) {
        const QPoint at = AEvent->position().toPoint();
        events->PaintBoxMouseDown(AEvent->button(), AEvent->modifiers(), at.x(), at.y());
    };
    // A move event has no button of its own, so the held buttons are passed here, where down and
    // up pass the one that changed.
    c.PaintBox->OnMouseMove = [events](TRetroPaintBox*, QMouseEvent* AEvent) {
        const QPoint at = AEvent->position().toPoint();
        events->PaintBoxMouseMove(AEvent->buttons(), at.x(), at.y());
    };
    c.PaintBox->OnMouseUp = [events](TRetroPaintBox*, QMouseEvent* AEvent) {
        const QPoint at = AEvent->position().toPoint();
        events->PaintBoxMouseUp(AEvent->button(), at.x(), at.y());
    };
    // Qt sends press, release, double click, release, so the first click has been handled before
    // this arrives. That is why the events object can hold a click's single selection back for the
    // double-click time.
    c.PaintBox->OnDblClick = [events](TRetroPaintBox*, QMouseEvent* AEvent) {
        if (AEvent->button() == Qt::LeftButton) events->PaintBoxDblClick();
    };
    TKeyPreview::Of(*form).OnKeyDown = [events](const TKeyInput& AKey) { return events->FormKeyDown(AKey); };
    // After the grid's keys, so Esc ends a paste preview before it closes the window.
    AttachShortcutCloseController(form);

    filter->ListView = c.ListView;
    filter->ListViewport = c.ListView->viewport();
    // The list is watched twice: its viewport receives the mouse presses, the list itself the font
    // changes. The filter is in place before the application font is applied, so a font change
    // there already fits the number column.
    FForm->installEventFilter(filter);
    FContentControl->installEventFilter(filter);
    c.ListView->viewport()->installEventFilter(filter);
    c.ListView->installEventFilter(filter);
    ApplyAppFontToForm(FForm);
    // Docked, the window is no top-level form that the idle pass would translate.
    LocalizeForm(FForm, true);
    // Done once fonts and translated texts are settled, since the room the controls need depends
    // on both.
    FEvents->RefreshLayout();
}

// The choice is stored even when the form is gone, so AlwaysOnTop() reports what was last asked
// for.
void TCharacterPreviewWindow::SetAlwaysOnTop(bool AValue)
{
    if (AValue == FAlwaysOnTop) return;
    FAlwaysOnTop = AValue;
    if (FForm == nullptr) return;
    // Qt hides a window whose flags change, so its visibility is read first and restored after. A
    // hidden form stays hidden.
    const bool visible = FForm->isVisible();
    FForm->setWindowFlag(Qt::WindowStaysOnTopHint, AValue);
    if (visible) FForm->show();
}

// The events object keeps ADocument and APalette as raw pointers. Before destroying either, the
// caller must pass its replacement, or null for the document.
void TCharacterPreviewWindow::UpdateDocument(TCharacterDocument* ADocument, const TAtariPalette* APalette,
                                             bool AProportionalPixels)
{
    // FEvents is null until BuildForm has created it and again during teardown. The guard here and
    // in the methods below makes a call from a callback at those times do nothing.
    if (FEvents) FEvents->UpdateDocument(ADocument, APalette, AProportionalPixels);
}

void TCharacterPreviewWindow::RefreshLayout()
{
    if (FEvents) FEvents->RefreshLayout();
}

// The registers are kept as a value, but the program and both projects as pointers, so those must
// stay alive until the next update replaces them.
void TCharacterPreviewWindow::UpdateStudioContext(TAtariGraphicsMode AGraphicsMode,
                                                  const TAtariColorRegisters& ABaseRegisters,
                                                  const TDliColorProgram* ADliProgram, int AContextLine,
                                                  bool ACharacterAttribute, const TScreenWorldProject* AProject,
                                                  std::uint32_t AActiveScreenId, const TTileProject* ATileProject)
{
    if (FEvents)
        FEvents->UpdateStudioContext(AGraphicsMode, ABaseRegisters, ADliProgram, AContextLine, ACharacterAttribute,
                                     AProject, AActiveScreenId, ATileProject);
}

void TCharacterPreviewWindow::SelectCharacter(int ASetIndex, int ACharacterIndex)
{
    if (FEvents) FEvents->SelectCharacter(ASetIndex, ACharacterIndex);
}

void TCharacterPreviewWindow::EditSelectedCharacter()
{
    if (FEvents) FEvents->EditSelectedCharacter();
}

std::unique_ptr<TCharacterSelectionRange> TCharacterPreviewWindow::BuildSelectedRange(bool AAttribute) const
{
    return FEvents ? FEvents->BuildSelectedRange(AAttribute) : nullptr;
}

void TCharacterPreviewWindow::Invalidate()
{
    if (FEvents) FEvents->InvalidateGrid();
}

// Without an events object the answer is true, the same as the starting state of the check box.
bool TCharacterPreviewWindow::OptimizationEnabled() const { return FEvents ? FEvents->OptimizationEnabled() : true; }

void TCharacterPreviewWindow::SetOptimizationEnabled(bool AValue)
{
    if (FEvents) FEvents->SetOptimizationEnabled(AValue);
}

// The fallback here and in the next method is 0, which is also a real index, so it does not tell
// the caller that nothing is selected.
int TCharacterPreviewWindow::SelectedCharacterSetIndex() const { return FEvents ? FEvents->SelectedSetIndex() : 0; }

int TCharacterPreviewWindow::SelectedCharacterIndex() const { return FEvents ? FEvents->CurrentCharacter() : 0; }

TCharacterIndexArray TCharacterPreviewWindow::SelectedCharacterIndices() const
{
    return FEvents ? FEvents->SelectedCharacterIndices() : TCharacterIndexArray{};
}

bool TCharacterPreviewWindow::SelectedCharacterSetProtected() const
{
    return FEvents && FEvents->SelectedCharacterSetProtected();
}

// The set commands return nothing. The owner learns of an edit through the OnBeforeChange and
// OnChanged slots it passed to the constructor.
void TCharacterPreviewWindow::NewCharacterSet()
{
    if (FEvents) FEvents->NewCharacterSet();
}

void TCharacterPreviewWindow::AppendCharacterSets()
{
    if (FEvents) FEvents->AppendCharacterSets();
}

void TCharacterPreviewWindow::LoadCharacterSets()
{
    if (FEvents) FEvents->LoadCharacterSets();
}

void TCharacterPreviewWindow::SaveCharacterSets()
{
    if (FEvents) FEvents->SaveCharacterSets();
}

void TCharacterPreviewWindow::SaveSelectedCharacterSet()
{
    if (FEvents) FEvents->SaveSelectedCharacterSet();
}

void TCharacterPreviewWindow::ClearSelectedCharacterSet()
{
    if (FEvents) FEvents->ClearSelectedCharacterSet();
}

void TCharacterPreviewWindow::DeleteSelectedCharacterSet()
{
    if (FEvents) FEvents->DeleteSelectedCharacterSet();
}

// One call serves both directions, so a caller that wants a certain state reads
// SelectedCharacterSetProtected() first.
void TCharacterPreviewWindow::ToggleSelectedCharacterSetProtection()
{
    if (FEvents) FEvents->ToggleSelectedCharacterSetProtection();
}

void TCharacterPreviewWindow::ShowNear(QWidget* AOwnerForm)
{
    if (FForm == nullptr) return;
    // The form is moved only on the first call, only with an owner, and only if StandsAtFirstPlace
    // agrees, so a place it already has is kept.
    if (!FPlaced && StandsAtFirstPlace(*FForm) && AOwnerForm != nullptr) {
        const QRect owner = AOwnerForm->frameGeometry();
        // Example: an owner at left 100, top 50 and 1400 wide, with the form 1122 wide, gives x =
        // 100 + 1400 - 1122 - 64 = 314 and y = 50 + 140 = 190.
        FForm->move(owner.left() + owner.width() - FForm->width() - 64, owner.top() + 140);
    }
    // Set even when nothing was moved: a first call without an owner uses up the chance, and later
    // calls leave the form where it is.
    FPlaced = true;
    ShowLocalized(FForm);
    RefreshLayout();
    // Fitted to its screen once, at the size it shows at; from then on it stands where the person
    // puts it, partly off the screen too, whatever is refreshed in it.
    if (FContentControl != nullptr && FContentControl->parentWidget() == FForm) KeepOnScreen(*FForm);
    // Brings the form above its siblings without giving it the keyboard focus.
    FForm->raise();
}

// Hiding sends no close event, so FOnClose does not run; it reports only a close of the form.
void TCharacterPreviewWindow::Hide()
{
    if (FForm != nullptr) FForm->hide();
}

// Answers for the form alone. A panel docked in another window can be on screen while this is
// false.
bool TCharacterPreviewWindow::Visible() const { return FForm != nullptr && FForm->isVisible(); }

} // namespace orvik
