/*
 * Builds and runs a Qt form in one of three modes fixed at construction: DLI entries with colour
 * and P/M pages, gradients, or paths. BuildForm creates the same set of controls for each mode,
 * FinishMode then hides what the mode does not use, and signals are routed to the
 * TDliColorDialogController, which holds the control pointers and the data. UpdateData gives that
 * controller new data and refreshes the view. LayoutContent recomputes the geometry when the
 * content is resized, shown, docked or changed by the controller, and ends by applying saved icon
 * places. Those places are kept per host (floating, docked, docked wide), shared by the layout,
 * the developer-mode dragging and the settings file.
 */
#include "dli_pmg/ui/DliColorWindow.h"

#include "dli_pmg/DliAutomationPresets.h"
#include "dli_pmg/DliEntryEditing.h"
#include "dli_pmg/DliWorkspaceController.h"
#include "dli_pmg/ui/DliControls.h"
#include "dli_pmg/ui/DliUiSupport.h"
#include "dli_pmg/ui/PmgObjectControls.h"
#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/IniFile.h"
#include "platform/SettingsStore.h"
#include "platform/qt/EventFilters.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/TextFields.h"
#include "platform/qt/WindowActivation.h"
#include "platform/qt/WindowPlacement.h"
#include "shell/SettingsFile.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/IconButtonPainter.h"
#include "shell/ui/IconPicker.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/ShortcutFormSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace orvik {

namespace dli_color_window_cpp {

using namespace dli_ui;

// Used twice and must agree: the form is built with a status bar of this height, and FinishMode
// subtracts it when it shortens the work panel.
constexpr int StatusBarHeight = 24;
// The wide layout depends on this number: 12 of margin, 420 of column and 12 of gap put the pages
// at x = 444 in LayoutRegisters.
constexpr int EntryColumnWidth = 420;
// Compared with the width of the content control, not of the work panel, and only while docked;
// below it the registers stay stacked as in the floating window.
constexpr int DockedWideMinimum = 900;

// Splits the three modes in two families: the registers mode has its own layout, while the
// gradient and path modes share LayoutAutomationPage and the docked-wide icon places.
bool ModeIsRegisters(TDliColorWindowMode AMode) { return AMode == TDliColorWindowMode::dcwmDli; }

template <typename T>
T* MakeControl(QWidget* AParent, const char* AName)
{
    // The owner passed here is the top-level window, while the Qt parent is the direct container,
    // so geometry set later is relative to that container.
    auto* control = Own(AParent->window(), new T(AParent));
    // The object name is more than a label: ApplyWindowTexts finds widgets by it and ButtonClicked
    // chooses the action from it, so renaming a control here means changing those places too.
    control->setObjectName(QString::fromLatin1(AName));
    return control;
}

int ScrollBarExtent(const QWidget* AWidget) { return AWidget->style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

struct TColorRowNames {
    QCheckBox* Check;
    QLabel* Name;
    TColorSwatch* Swatch;
    QLabel* Value;
    QPushButton* Button;
};

std::string AutomationButtonPrefix(TDliAutomationKind AKind)
{
    // The prefix starts the object names of the page's controls. ButtonClicked lowers the name and
    // tests for "dligradient" to learn the kind, so the two spellings have to match.
    return AKind == TDliAutomationKind::dakColorGradient ? "DliGradient" : "DliPath";
}

} // namespace dli_color_window_cpp

using namespace dli_color_window_cpp;

// Reacts to the form's close, the content's resize and the icon buttons' mouse for the window.
class TDliColorWindow::TEventFilter : public QObject {
public:
    // Keeps a reference to the window, so the filter must not receive events once the window's
    // members are being torn down; the destructor detaches it first.
    explicit TEventFilter(TDliColorWindow& AOwner) : FOwner(AOwner) {}

protected:
    // The whole body is a function try block, because an exception must not travel through Qt's
    // event dispatch. After reporting it the handler returns false, and the watched object still
    // gets its event.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    try {
        if (AWatched == FOwner.FForm && AEvent->type() == QEvent::Close) {
            FOwner.FormClosing();
            // False lets the close go on; FormClosing only tells the listeners and does not veto
            // it.
            return false;
        }
        // ParentChange arrives when the content moves between the form and a dock host, which
        // changes the result of Docked() and with it the layout, even if the size stays the same.
        if (AWatched == FOwner.FContentControl && (AEvent->type() == QEvent::Resize || AEvent->type() == QEvent::Show ||
                                                   AEvent->type() == QEvent::ParentChange)) {
            FOwner.LayoutContent();
            return false;
        }
        // The icon buttons get their filter in AddIconButton. IconMouseEvent decides whether the
        // event is consumed, so its result is passed straight back to Qt.
        if (auto* button = qobject_cast<QAbstractButton*>(AWatched)) return FOwner.IconMouseEvent(button, AEvent);
        return false;
    } catch (const std::exception& error) {
        ReportHandlerError(AWatched, error);
        return false;
    }

private:
    TDliColorWindow& FOwner;
};

// Creates the controller before the form, since the build code stores control pointers in it and
// connects signals to it. A throw from any step leaves the constructor after the form has been
// deleted.
TDliColorWindow::TDliColorWindow(QWidget* AOwner, const TAtariPalette* APalette, TDliColorWindowMode AMode,
                                 const TDliColorWindowEvents& AEvents, const TDliColorWindowOptions& AOptions)
    : FController(std::make_unique<TDliColorDialogController>()), FOnClose(AEvents.OnClose), FMode(AMode),
      FOptions(AOptions)
{
    try {
        // Has to come before BuildForm, which ends by painting the icon buttons from the sheet and
        // the indices loaded here.
        PrepareIcons();
        FController->SetEvents(AEvents.Controller);
        FController->Palette = APalette;
        BuildForm(AOwner);
    } catch (...) {
        // A destructor does not run for an object whose constructor threw, so the form is deleted
        // by hand. The controller goes first, in the same order as in the destructor.
        FController.reset();
        delete FForm.data();
        throw;
    }
}

// Takes things down in dependency order: event filter detached, layout callback cut, controller
// destroyed, then widgets, and the filter object last.
TDliColorWindow::~TDliColorWindow()
{
    // The filter watches the icon buttons as well.
    RemoveEventFilterFromTree(FForm, FEventFilter);
    // A docked content panel is no longer a descendant of the form, so it needs a pass of its own.
    RemoveEventFilterFromTree(FContentControl, FEventFilter);
    // Without this, a layout notice sent while the controller is being destroyed would run
    // LayoutContent, which reads FController.
    FController->OnLayoutChanged = nullptr;
    FController.reset();
    // A docked content panel lives in the dock host; it goes with the window all the same.
    if (FContentControl != nullptr && FContentControl->window() != FForm) delete FContentControl.data();
    // Content that is still inside the form is its descendant and is deleted along with it, which
    // is why only docked content gets a separate delete.
    delete FForm.data();
    delete FEventFilter;
}

// ---- building ----

void TDliColorWindow::BuildForm(QWidget* AOwner)
{
    // Indexed by the numeric value of FMode, so the order must follow the enumeration: registers,
    // gradients, paths. IconSection holds a table with the same dependency.
    static const char* const names[] = {"DliRegistersWindow", "DliGradientsWindow", "DliPmgPathsWindow"};
    const bool registers = ModeIsRegisters(FMode);
    const TScrolledForm form =
        BuildScrolledForm(AOwner, QString::fromLatin1(names[static_cast<int>(FMode)]), QStringLiteral("Dli"),
                          registers ? QSize(444, 730) : QSize(780, 738), StatusBarHeight);
    FForm = form.Form;
    FContentControl = form.Content;
    FContentScrollBox = form.ScrollBox;
    FWorkPanel = form.WorkPanel;
    FEventFilter = new TEventFilter(*this);

    TDliColorDialogController& c = *FController;
    c.Form = FForm;
    // The timer is single-shot, so DestroyPresetTab is called once per start, from the event loop
    // and not inside the call that started it. That lets a handler on the preset tab return before
    // the tab is destroyed.
    c.PresetDestroyTimer = new QTimer(FForm);
    c.PresetDestroyTimer->setInterval(1);
    c.PresetDestroyTimer->setSingleShot(true);
    GuardedConnect(c.PresetDestroyTimer, &QTimer::timeout, &c, &TDliColorDialogController::DestroyPresetTab);

    // Built in every mode, even when FinishMode hides the result, so the controller's pointers to
    // these controls are set whatever the mode is.
    BuildRegistersSection();
    BuildPageControl();

    c.HardwareStatusBar = form.AddStatusBar("DliStatusBar", StatusBarHeight);

    // Must precede the size measurements below, because in the gradient and path modes it shortens
    // both the form and the work panel.
    FinishMode();
    ApplyAppFontToForm(FForm);
    // These two sizes become the floor for the registers layout: LayoutContent does not make the
    // work panel narrower than this width, nor the stacked arrangement lower than this height.
    FDesignContentWidth = FWorkPanel->width();
    FDesignContentHeight = FWorkPanel->height();
    FForm->setMinimumSize(FForm->size());
    MarkAsScrollingItsContent(*FForm);
    AttachShortcutCloseController(FForm);
    // The filters on form and content go in only now, when the controls exist; until here, resizes
    // during the build do not reach LayoutContent, and the explicit call below makes the first
    // layout.
    FForm->installEventFilter(FEventFilter);
    FContentControl->installEventFilter(FEventFilter);
    c.OnLayoutChanged = [this] { LayoutContent(); };
    LayoutContent();
    ApplyWindowTexts();
    c.RefreshAll();
    // Runs over FActionIconButtons, so the buttons must have been created. The layout above has
    // already placed the icons without saved positions, hence the second ApplyIconPositions that
    // follows.
    ReadIconPositions();
    ApplyIconPositions();
    PaintIconButtons();
    // ApplyWindowTexts has already added the hints once; a tooltip that contains "CTRL+" is
    // skipped, so this call only completes tooltips that lack the suffix.
    if (FOptions.DeveloperMode) AddDeveloperHints();
}

// Creates a 40x40 icon button and registers it in each place the icon code needs: tag, default
// position, button list, event filter and click handler. A button made another way would not be
// painted, moved or dispatched.
QAbstractButton* TDliColorWindow::AddIconButton(QWidget* AParent, const char* AName, TIconButtonId AId, int ALeft,
                                                int ATop)
{
    auto* button = MakeControl<QToolButton>(AParent, AName);
    button->setGeometry(ALeft, ATop, 40, 40);
    button->setAutoRaise(true);
    // Without focus, a click on an icon leaves the keyboard focus where it was, for example in the
    // line edit.
    button->setFocusPolicy(Qt::NoFocus);
    // The tag is the button's identity from here on: painting, saved places and icon changes cast
    // it back to TIconButtonId and use it as an array index.
    SetComponentTag(button, static_cast<std::int32_t>(AId));
    const auto id = static_cast<std::size_t>(AId);
    // Kept so that ApplyIconPositions can put a registers-mode button back when the current host
    // has no saved place for it.
    FIconDefaultLefts[id] = ALeft;
    FIconDefaultTops[id] = ATop;
    FActionIconButtons.push_back(button);
    button->installEventFilter(FEventFilter);
    GuardedConnect(button, &QToolButton::clicked, FForm, [this, button] { ButtonClicked(button); });
    return button;
}

// Builds the entry list and the group with the entry buttons and line field. Positions given here
// are the stacked design; LayoutRegisters sets the panel positions again on each layout.
void TDliColorWindow::BuildRegistersSection()
{
    TDliColorDialogController& c = *FController;
    const bool registers = ModeIsRegisters(FMode);
    auto* label = MakeControl<QLabel>(FWorkPanel, "DliEntryListLabel");
    label->setGeometry(12, 12, 200, 18);
    FEntryListLabel = label;

    auto* list = MakeControl<QTreeWidget>(FWorkPanel, "DliEntryListView");
    list->setGeometry(12, 34, registers ? 420 : 756, registers ? 130 : 168);
    SetupReportListView(list, {AppText("table.column.line", "Linia"), AppText("table.column.register_changes", "Zmiany rejestrow")},
                        {registers ? 60 : 72, registers ? 332 : 660});
    // The list shows the selection but never takes the focus from the line edit by itself.
    list->setFocusPolicy(Qt::ClickFocus);
    c.ListView = list;
    // If the list setup has put the list into another widget, that widget is what must be moved
    // and hidden; otherwise the list stands for itself.
    FEntryListPanel = list->parentWidget() != FWorkPanel ? list->parentWidget() : list;
    GuardedConnect(list, &QTreeWidget::itemSelectionChanged, FForm, [this] { FController->ListClick(); });
    // itemChanged covers more than the check box and is also emitted when code alters an item, so
    // it is a different path from the selection signal above.
    GuardedConnect(list, &QTreeWidget::itemChanged, FForm,
                     [this](QTreeWidgetItem* AItem, int) { FController->ListCheckClick(AItem); });

    auto* group = MakeControl<QGroupBox>(FWorkPanel, "DliOperationsGroup");
    group->setGeometry(12, 176, 420, 92);
    ApplyRetroControlStyle(group);
    FOperationsGroup = group;
    struct TEntryButton {
        const char* Name;
        TIconButtonId Id;
        int Left;
    };
    // Left edges step by 46, which is the button width of 40 plus a gap of 6: 12, 58, 104, 150.
    for (const TEntryButton& b : {TEntryButton{"DliAddButton", TIconButtonId::ibDliEntryAdd, 12},
                                  TEntryButton{"DliDuplicateButton", TIconButtonId::ibDliEntryCopy, 58},
                                  TEntryButton{"DliDeleteButton", TIconButtonId::ibDliEntryDelete, 104},
                                  TEntryButton{"DliClearButton", TIconButtonId::ibDliEntryClear, 150}}) {
        QAbstractButton* button = AddIconButton(group, b.Name, b.Id, b.Left, 20);
        // AddIconButton makes squares of 40; here the height is cut to 32 to fit the group. The
        // position recorded as the default is not affected.
        button->resize(40, 32);
    }
    c.LineLabel = MakeControl<QLabel>(group, "DliLineLabel");
    c.LineLabel->setGeometry(206, 32, 50, 18);
    ApplyRetroControlStyle(c.LineLabel);
    c.LineEdit = TakeWholeText(MakeControl<QLineEdit>(group, "DliLineEdit"));
    c.LineEdit->setGeometry(260, 28, 70, 24);
    ApplyRetroControlStyle(c.LineEdit);
    c.LineUpDown = MakeControl<TUpDown>(group, "DliLineUpDown");
    c.LineUpDown->setGeometry(332, 28, 16, 24);
    c.LineUpDown->SetRange(0, 0);
    GuardedConnect(c.LineEdit, &QLineEdit::textChanged, FForm, [this] { FController->LineChanged(); });
    c.LineUpDown->OnClick = [this](TUpDown*, int) { FController->LineUpDownClick(); };
}

// Makes one row of five controls per colour register, for ACount registers numbered consecutively
// from AFirst, and stores them in the controller's arrays under the register's number.
// LayoutColorRows later walks the same range, so both need the same first register and count.
void TDliColorWindow::BuildColorRows(QWidget* ATab, int AFirst, int ACount)
{
    TDliColorDialogController& c = *FController;
    for (int k = 0; k < ACount; ++k) {
        const auto reg = static_cast<TAtariColorRegister>(AFirst + k);
        const auto r = static_cast<std::size_t>(reg);
        const std::string prefix = "Dli" + ColorRegisterName(reg);
        // Rows are 52 pixels apart: the third one (k = 2) starts at 16 + 104 = 120.
        const int y = 16 + 52 * k;
        auto* check = MakeControl<QCheckBox>(ATab, (prefix + "Check").c_str());
        check->setGeometry(8, y + 3, 18, 18);
        auto* name = MakeControl<QLabel>(ATab, (prefix + "NameLabel").c_str());
        name->setGeometry(30, y + 3, 70, 18);
        auto* swatch = MakeControl<TColorSwatch>(ATab, (prefix + "ColorPanel").c_str());
        swatch->setGeometry(104, y, 34, 24);
        auto* value = MakeControl<QLabel>(ATab, (prefix + "ValueLabel").c_str());
        value->setGeometry(146, y + 3, 112, 18);
        auto* button = MakeControl<QPushButton>(ATab, (prefix + "ColorButton").c_str());
        button->setGeometry(300, y - 1, 76, 26);
        for (QWidget* control : std::initializer_list<QWidget*>{check, name, swatch, value, button}) {
            // Each control of the row carries the register number, so the register can be found
            // from whichever of them is at hand.
            SetComponentTag(control, static_cast<std::int32_t>(r));
            if (control != swatch) ApplyRetroControlStyle(control);
        }
        c.RegisterChecks[r] = check;
        c.RegisterNameLabels[r] = name;
        c.RegisterPanels[r] = swatch;
        c.RegisterHexLabels[r] = value;
        c.RegisterPickButtons[r] = button;
        // The register is captured by value, since the loop variable is gone when the signal
        // fires. toggled is also emitted when code changes the check, not just on a user's click.
        GuardedConnect(check, &QCheckBox::toggled, FForm, [this, reg] { FController->RegisterEnabledChanged(reg); });
        // The swatch and the button in the same row both open the colour choice for that register.
        swatch->OnClick = [this, reg](TColorSwatch*) { FController->PickRegisterColor(reg); };
        GuardedConnect(button, &QPushButton::clicked, FForm, [this, reg] { FController->PickRegisterColor(reg); });
    }
}

// Builds the object rows on two inner tabs and the priority controls under them. An object's
// number is the index into the controller's arrays and the argument of each callback, so the order
// of creation defines the numbering.
void TDliColorWindow::BuildPmgPage()
{
    TDliColorDialogController& c = *FController;
    const bool registers = ModeIsRegisters(FMode);
    auto* objects = MakeControl<QTabWidget>(c.PmgTab, "DliPmgObjectPageControl");
    objects->setGeometry(8, 8, 396, 238);
    dli_ui::StyleTabWidget(objects);
    c.PmgObjectPageControl = objects;
    c.PlayersPmgTab = dli_ui::MakeTab(objects, "DliPlayersPmgTab");
    c.MissilesPmgTab = dli_ui::MakeTab(objects, "DliMissilesPmgTab");
    for (int o = 0; o < DliPmgObjectCount; ++o) {
        // Objects 0 to 3 go to the players tab and later ones to the missiles tab. The low two
        // bits give the row, so object 5 lands on the missiles tab in row 1, at y = 4 + 48 = 52.
        QWidget* tab = o < 4 ? c.PlayersPmgTab : c.MissilesPmgTab;
        const std::string caption = PmgObjectCaption(o);
        const int y = 4 + 48 * (o & 3);
        auto* check = MakeControl<QCheckBox>(tab, ("Dli" + caption + "EnabledCheck").c_str());
        check->setText(Qs(caption));
        check->setGeometry(8, y + 14, 42, 22);
        SetComponentTag(check, o);
        ApplyRetroControlStyle(check);
        auto* settings = MakeControl<TPmgObjectSettingsControl>(tab, ("Dli" + caption + "Settings").c_str());
        settings->setGeometry(54, y, registers ? 328 : 650, 50);
        SetComponentTag(settings, o);
        c.PmgObjectChecks[o] = check;
        c.PmgObjectSettings[o] = settings;
        GuardedConnect(check, &QCheckBox::toggled, FForm, [this, o] { FController->PmgObjectEnabledChanged(o); });
        settings->OnColorClick = [this, o](TPmgObjectSettingsControl*) { FController->PmgObjectColorClick(o); };
        settings->OnHPosChange = [this, o](TPmgObjectSettingsControl*) { FController->PmgObjectHPosChanged(o); };
        settings->OnWidthChange = [this, o](TPmgObjectSettingsControl*) { FController->PmgObjectWidthChanged(o); };
    }
    c.PriorityCheck = MakeControl<QCheckBox>(c.PmgTab, "DliPriorityCheck");
    c.PriorityCheck->setGeometry(10, 246, 120, 22);
    ApplyRetroControlStyle(c.PriorityCheck);
    c.PriorityControl = MakeControl<TPmgPriorityControl>(c.PmgTab, "DliPriorityControl");
    c.PriorityControl->setGeometry(10, 270, registers ? 394 : 720, 54);
    GuardedConnect(c.PriorityCheck, &QCheckBox::toggled, FForm, [this] { FController->PriorityEnabledChanged(); });
    c.PriorityControl->OnChange = [this](TPmgPriorityControl*) { FController->PriorityValueChanged(); };
}

// Builds the gradient or the path page from one piece of code; AKind selects which controller
// fields receive the controls. It is called once for each kind, so both sets of fields are filled
// in every mode.
void TDliColorWindow::BuildAutomationPage(QWidget* ATab, TDliAutomationKind AKind)
{
    TDliColorDialogController& c = *FController;
    const bool gradient = AKind == TDliAutomationKind::dakColorGradient;
    const std::string prefix = AutomationButtonPrefix(AKind);
    auto* list = MakeControl<QListWidget>(ATab, (prefix + "List").c_str());
    list->setGeometry(8, 8, 224, 174);
    ApplyRetroControlStyle(list);
    (gradient ? c.GradientList : c.PathList) = list;
    GuardedConnect(list, &QListWidget::itemSelectionChanged, FForm, [this, gradient] {
        if (gradient)
            FController->GradientListClick();
        else
            FController->PathListClick();
    });
    GuardedConnect(list, &QListWidget::itemChanged, FForm, [this, gradient](QListWidgetItem* AItem) {
        if (gradient)
            FController->GradientListCheckClick(AItem);
        else
            FController->PathListCheckClick(AItem);
    });
    // Pairs a button with the controller field for each kind by pointer to member, which lets one
    // loop fill either the gradient or the path fields.
    struct TAutomationButton {
        const char* Suffix;
        TIconButtonId Id;
        QAbstractButton* TDliColorDialogController::* GradientField;
        QAbstractButton* TDliColorDialogController::* PathField;
    };
    using C = TDliColorDialogController;
    // The order of the rows is the order on screen, and LayoutAutomationPage lists the same
    // buttons in the same order when it moves them; a new button has to be added to both.
    static const TAutomationButton buttons[] = {
        {"DuplicateButton", TIconButtonId::ibDliAutomationDuplicate, &C::GradientDuplicateButton, &C::PathDuplicateButton},
        {"RenameButton", TIconButtonId::ibDliAutomationRename, &C::GradientRenameButton, &C::PathRenameButton},
        {"CopyButton", TIconButtonId::ibDliAutomationCopyToScreen, &C::GradientCopyButton, &C::PathCopyButton},
        {"PresetButton", TIconButtonId::ibDliAutomationPresets, &C::GradientPresetButton, &C::PathPresetButton},
        {"IntegrateButton", TIconButtonId::ibDliAutomationIntegrate, &C::GradientIntegrateButton, &C::PathIntegrateButton},
        {"AddButton", TIconButtonId::ibDliAutomationAdd, &C::GradientAddButton, &C::PathAddButton},
        {"DeleteButton", TIconButtonId::ibDliAutomationDelete, &C::GradientDeleteButton, &C::PathDeleteButton},
    };
    int k = 0;
    for (const TAutomationButton& b : buttons) {
        // Five buttons fill a row: the sixth (k = 5) wraps to x = 8, y = 190 + 46 = 236, which
        // ends at 276, just above the conflict button at 282.
        QAbstractButton* button = AddIconButton(ATab, (prefix + b.Suffix).c_str(), b.Id, 8 + 46 * (k % 5), 190 + 46 * (k / 5));
        // The member pointer chosen by kind is applied to the controller, so this stores the
        // button in, say, GradientAddButton or PathAddButton.
        c.*(gradient ? b.GradientField : b.PathField) = button;
        ++k;
    }
    auto* conflicts = MakeControl<QPushButton>(ATab, (prefix + "ConflictButton").c_str());
    conflicts->setGeometry(8, 282, 224, 25);
    SetComponentTag(conflicts, gradient ? 0 : 1);
    ApplyRetroControlStyle(conflicts);
    (gradient ? c.GradientConflictButton : c.PathConflictButton) = conflicts;
    GuardedConnect(conflicts, &QPushButton::clicked, FForm, [this, AKind] { FController->ConflictButtonClick(AKind); });

    auto* menu = Own(FForm, new QMenu(FForm));
    menu->setObjectName(Qs(prefix + "PresetMenu"));
    const int presets = gradient ? 5 : 4;
    for (int i = 0; i < presets; ++i) {
        // One handler serves both menus and is given only a tag and a caption, so the ranges are
        // kept apart: gradients use 0 to 4, paths 100 to 103.
        const int tag = gradient ? i : 100 + i;
        QAction* item = menu->addAction(Qs(gradient ? DliGradientPresetCaption(i) : DliPathPresetCaption(i)));
        // The tag is fixed now, but the caption is read when the item is chosen, so a text changed
        // in the meantime is the one passed on.
        GuardedConnect(item, &QAction::triggered, FForm,
                         [this, tag, item] { FController->PresetMenuItemClick(tag, item->text().toStdString()); });
    }
    menu->addSeparator();
    QAction* import = menu->addAction(QString());
    GuardedConnect(import, &QAction::triggered, FForm, [this, AKind] { FController->TableImportClick(AKind); });
    (gradient ? c.GradientPresetMenu : c.PathPresetMenu) = menu;
    (gradient ? c.GradientImportMenuItem : c.PathImportMenuItem) = import;

    if (gradient)
        c.BuildGradientPage(ATab);
    else
        c.BuildPathPage(ATab);
}

// Creates the outer tabs with their pages. Four tabs are made here, and FinishMode decides which
// of them the user can see.
void TDliColorWindow::BuildPageControl()
{
    TDliColorDialogController& c = *FController;
    const bool registers = ModeIsRegisters(FMode);
    auto* pages = MakeControl<QTabWidget>(FWorkPanel, "DliPageControl");
    pages->setGeometry(12, registers ? 280 : 282, registers ? 420 : 756, 400);
    c.MainPageControl = pages;
    dli_ui::StyleTabWidget(pages);
    c.ColorsTab = dli_ui::MakeTab(pages, "DliColorsTab");
    c.PmgTab = dli_ui::MakeTab(pages, "DliPmgTab");
    c.GradientTab = dli_ui::MakeTab(pages, "DliGradientTab");
    c.PathTab = dli_ui::MakeTab(pages, "DliPathTab");

    auto* colors = MakeControl<QTabWidget>(c.ColorsTab, "DliColorPageControl");
    colors->setGeometry(8, 8, 396, 338);
    dli_ui::StyleTabWidget(colors);
    c.ColorPageControl = colors;
    c.PlayfieldColorsTab = dli_ui::MakeTab(colors, "DliPlayfieldColorsTab");
    c.PmgColorsTab = dli_ui::MakeTab(colors, "DliPmgColorsTab");
    // The five playfield and four P/M rows rely on the register enumeration being consecutive from
    // these starting values; LayoutRegisters repeats the same starts and counts.
    BuildColorRows(c.PlayfieldColorsTab, static_cast<int>(TAtariColorRegister::acrCOLPF0), 5);
    BuildColorRows(c.PmgColorsTab, static_cast<int>(TAtariColorRegister::acrCOLPM0), 4);
    BuildPmgPage();
    BuildAutomationPage(c.GradientTab, TDliAutomationKind::dakColorGradient);
    BuildAutomationPage(c.PathTab, TDliAutomationKind::dakPmgPath);
    // Connected last, because QTabWidget already emits currentChanged while its first tab is being
    // added, when the controller's pointers would still be incomplete.
    GuardedConnect(pages, &QTabWidget::currentChanged, FForm, [this] { FController->PageControlChanged(); });
}

// Reduces the full set of controls to what the mode needs. Registers keep the colour and P/M tabs;
// the other modes keep one tab, lose the entry list and operations, and get a lower window.
void TDliColorWindow::FinishMode()
{
    TDliColorDialogController& c = *FController;
    QTabWidget* pages = c.MainPageControl;
    const auto showTabs = [&](std::initializer_list<QWidget*> AVisible) {
        for (QWidget* tab : {c.ColorsTab, c.PmgTab, c.GradientTab, c.PathTab}) {
            const bool visible = std::find(AVisible.begin(), AVisible.end(), tab) != AVisible.end();
            pages->setTabVisible(pages->indexOf(tab), visible);
        }
    };
    // Hiding tabs and choosing a page change the current tab. Blocking the signal keeps
    // PageControlChanged from running in the middle of the build.
    const QSignalBlocker blocker(pages);
    if (ModeIsRegisters(FMode)) {
        showTabs({c.ColorsTab, c.PmgTab});
        pages->setCurrentWidget(c.ColorsTab);
    } else {
        FEntryListLabel->hide();
        FEntryListPanel->hide();
        FOperationsGroup->hide();
        const bool gradients = FMode == TDliColorWindowMode::dcwmGradients;
        QWidget* tab = gradients ? c.GradientTab : c.PathTab;
        showTabs({tab});
        pages->setCurrentWidget(tab);
        // With the list and the operations hidden, the pages move up into their place at the top
        // margin.
        pages->move(pages->x(), 12);
        FForm->resize(FForm->width(), 438);
        // Set by hand because BuildForm reads the work panel's size right afterwards as the design
        // size: 438 less the 24 of the status bar gives 414.
        FWorkPanel->resize(FForm->width(), 438 - StatusBarHeight);
    }
    SetCaption();
}

void TDliColorWindow::SetCaption()
{
    switch (FMode) {
    case TDliColorWindowMode::dcwmDli:
        FForm->setWindowTitle(Qs(AppText("dli.window.title", "DLI - rejestry i PMG")));
        break;
    case TDliColorWindowMode::dcwmGradients:
        FForm->setWindowTitle(Qs(AppText("dli.gradient.window_title", "Gradienty DLI")));
        break;
    case TDliColorWindowMode::dcwmPaths:
        FForm->setWindowTitle(Qs(AppText("dli.path.window_title", "Sciezki P/M")));
        break;
    }
}

// Sets the window's own texts again and then lets the controller do its part. It runs at build
// time and at each UpdateData, so texts follow the current language.
void TDliColorWindow::ApplyWindowTexts()
{
    const auto text = [this](const char* AName, const char* AKey, const char* ADefault) {
        if (auto* widget = FForm->findChild<QWidget*>(QString::fromLatin1(AName))) {
            // The kind of widget decides where the text goes: a label shows it, a group box takes
            // it as title, and the icon buttons, which have no caption, get a tooltip.
            if (auto* label = qobject_cast<QLabel*>(widget))
                label->setText(Qs(AppText(AKey, ADefault)));
            else if (auto* group = qobject_cast<QGroupBox*>(widget))
                group->setTitle(Qs(AppText(AKey, ADefault)));
            else
                widget->setToolTip(Qs(AppText(AKey, ADefault)));
        }
    };
    text("DliEntryListLabel", "dli.entries", "Wpisy DLI");
    text("DliOperationsGroup", "dli.operations", "Operacje");
    text("DliAddButton", "dli.add", "Dodaj");
    text("DliDuplicateButton", "dli.duplicate", "Kopiuj");
    text("DliDeleteButton", "dli.delete", "Usun");
    text("DliClearButton", "dli.clear", "Wyczysc");
    FController->ApplyTexts();
    // The tooltips have just been replaced, which removed the developer suffix, so it has to be
    // added again.
    if (FOptions.DeveloperMode) AddDeveloperHints();
}

// ---- data ----

void TDliColorWindow::UpdateData(const TAtariPalette* APalette, const TAtariColorRegisters& ABaseRegisters,
                                 const TDliPmgRegisters& ABasePmgRegisters, int AImageHeight,
                                 TDliColorProgram* ADliProgram, TDliAutomationCollection* ADliAutomations)
{
    TDliColorDialogController& c = *FController;
    // Done before the pointer is replaced, so the preset preview is cleared while the controller
    // still refers to the collection it was made for. With the same collection, an open preset
    // survives the update.
    if (c.Automations != ADliAutomations) {
        c.ClearPresetPreview(true);
        c.DestroyPresetTab();
    }
    c.Palette = APalette;
    c.BaseRegisters = ABaseRegisters;
    c.BasePmgRegisters = ABasePmgRegisters;
    c.ProgramData = ADliProgram;
    c.Automations = ADliAutomations;
    ApplyWindowTexts();
    ApplyIconPositions();
    SetCaption();
    // Lines count from 0, so a height of 192 gives 191 as the last one. A height of 0 would give
    // -1 and is raised to 0 to keep the range valid.
    c.MaxLine = std::max(AImageHeight - 1, 0);
    c.LineUpDown->SetRange(0, c.MaxLine);
    // Last on purpose: the refresh reads the palette, registers, program and line limit set above.
    c.RefreshAll();
}

void TDliColorWindow::UpdateData(const TDliWindowData& AData)
{
    // Set first, because the overload called next ends with a full refresh.
    FController->Screen = AData.Screen;
    UpdateData(AData.Palette, AData.BaseRegisters, AData.BasePmgRegisters, AData.ImageHeight, AData.Program,
               AData.Automations);
}

void TDliColorWindow::CaptureViewState() { FController->CaptureSelection(); }

void TDliColorWindow::RestoreViewState()
{
    // The layout is brought up to date before the selection is restored, so the lists already have
    // their final size by then.
    LayoutContent();
    FController->RestoreSelection();
}

void TDliColorWindow::SelectLine(int ALine) { FController->SelectEntryByLine(ALine); }
void TDliColorWindow::SelectPath(int AAutomationIndex) { FController->SelectPath(AAutomationIndex); }
void TDliColorWindow::SelectPathPoint(int APointIndex) { FController->SelectPathPoint(APointIndex); }
void TDliColorWindow::AddPathPoint(int ALine, int AValue) { FController->AddPathPoint(ALine, AValue); }
void TDliColorWindow::DeletePathPoint(int APointIndex) { FController->DeletePathPoint(APointIndex); }
void TDliColorWindow::MovePathPoint(int APointIndex, int ALine, int AValue)
{
    FController->MovePathPoint(APointIndex, ALine, AValue);
}

void TDliColorWindow::ConfigureIconAppearance(TIconColorMode AIconColorMode, TColor AIconColor)
{
    FOptions.IconColorMode = AIconColorMode;
    FOptions.IconColor = AIconColor;
    // A colour change alone does not redraw the buttons; their pictures are rendered from these
    // options and must be made again.
    PaintIconButtons();
}

// ---- showing ----

void TDliColorWindow::ShowNear(QWidget* AOwnerForm)
{
    if (AOwnerForm != nullptr && FForm->parentWidget() != AOwnerForm) {
        // The current flags are passed along because the one-argument setParent drops the window
        // type, which would turn the form into an embedded child.
        FForm->setParent(AOwnerForm, FForm->windowFlags());
    }
    // Skipped if the form already stands somewhere other than its first place, so a position set
    // beforehand is respected.
    if (!FShownOnce && StandsAtFirstPlace(*FForm) && AOwnerForm != nullptr) {
        const QRect owner = AOwnerForm->frameGeometry();
        // Raised where it would reach down over the owner's bottom bar, but not above the owner.
        // Not framed yet, the window's frame is taken as its owner's.
        const QMargins frame = ExpectedFrameOf(*FForm);
        // The highest top edge value at which the whole framed form still ends above the owner's
        // foot. With the owner's client bottom at 600, a clearance of 24 and a framed height of
        // 476, it is 100.
        const int lowestTop = AOwnerForm->geometry().bottom() + 1 - FOptions.OwnerFootClearance -
                              (FForm->height() + frame.top() + frame.bottom());
        // The right edge is 96 pixels inside the owner's. The top is 120 below the owner's top
        // unless that reaches too low: with owner top 100 and limit 100, the form goes to 100 and
        // not 220.
        FForm->move(owner.left() + owner.width() - FForm->width() - 96,
                    std::max(owner.top(), std::min(owner.top() + 120, lowestTop)));
    }
    FShownOnce = true;
    ShowLocalized(FForm);
    // Showing can change the real sizes, so the geometry is computed again before the form is
    // raised.
    LayoutContent();
    BringShownWindowForward(*FForm);
}

// Hiding sends no close event, so FormClosing does not run: the preset is not cancelled and
// FOnClose is not called. Only the path editor is told, with -1 for both indices, that nothing is
// being edited.
void TDliColorWindow::Hide()
{
    FForm->hide();
    const TDliColorDialogEvents& events = FController->Events();
    if (events.OnPathEditor) events.OnPathEditor(-1, -1, false);
}

bool TDliColorWindow::Visible() const
{
    if (FForm == nullptr) return false;
    if (FForm->isVisible()) return true;
    // While docked, the form itself is hidden and its content is shown by the dock host, so the
    // content's own visibility counts.
    return Docked() && FContentControl->isVisible();
}

// There is no stored flag: the window is docked exactly when its content has a parent other than
// the form. Moving the content is therefore enough to switch the layout and the icon places.
bool TDliColorWindow::Docked() const
{
    return FContentControl != nullptr && FContentControl->parentWidget() != FForm;
}

// Called from the event filter before the form handles its close. The preset is cancelled first,
// the listeners then hear that nothing is selected (-1), and the owner's callback comes last, when
// that is settled.
void TDliColorWindow::FormClosing()
{
    FController->CancelPreset();
    const TDliColorDialogEvents& events = FController->Events();
    if (events.OnSelectionChanged) events.OnSelectionChanged(-1, -1, false);
    if (events.OnPathEditor) events.OnPathEditor(-1, -1, false);
    if (FOnClose) FOnClose();
}

// ---- layout ----

void TDliColorWindow::LayoutContent()
{
    // Resizing the content can lead back here through the event filter or the controller's
    // OnLayoutChanged; the flag stops that recursion.
    if (FAdjustingContent || FContentScrollBox == nullptr) return;
    // Panels not shown yet have not placed their children: place them now, and measure the scroll
    // box by its own size, which is current even before its viewport follows.
    if (!Docked() && FForm->layout() != nullptr) FForm->layout()->activate();
    if (FContentControl->layout() != nullptr) FContentControl->layout()->activate();
    // maximumViewportSize gives the area as if no scroll bars were needed, so the width of a
    // vertical bar has to be subtracted separately below.
    const QSize client = FContentScrollBox->maximumViewportSize();
    // A box without area gives nothing to lay out; a later resize or show event brings the code
    // here again.
    if (client.width() <= 0 || client.height() <= 0) return;
    FAdjustingContent = true;
    const bool docked = Docked();
    const bool registers = ModeIsRegisters(FMode);
    // Floating too, a window shorter than its rows (on a small screen) scrolls to them.
    FContentScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    int workWidth = 0, workHeight = 0;
    if (registers) {
        FContentScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Decided once from the docked panel's full width, so the appearance of a scroll bar
        // cannot flip the layout between the two passes.
        const bool wide = docked && FContentControl->width() >= DockedWideMinimum;
        const auto layoutFor = [&](int AWidth) {
            LayoutRegisters(AWidth, wide);
            // Beside the list the pages end well above the stacked design's bottom.
            const QTabWidget* pages = FController->MainPageControl;
            // Side by side, the taller column counts. With pages of height 286 at y = 12 the
            // bottom is 297, the operations end at 267, and the height needed is 297 + 5 = 302.
            const int needed = wide ? std::max(pages->geometry().bottom(), FOperationsGroup->geometry().bottom()) + 5
                                    : FDesignContentHeight;
            // One pixel less than the client, so a panel that fits fills the view without causing
            // a scroll bar.
            return std::max(needed, client.height() - 1);
        };
        // The width never drops below the design width; a narrower view gets a horizontal bar
        // instead of squeezed rows.
        workWidth = std::max(FDesignContentWidth, client.width() - 1);
        workHeight = layoutFor(workWidth);
        // A vertical bar takes its width from the client; no horizontal bar just for that.
        if (workHeight > client.height()) {
            workWidth = std::max(FDesignContentWidth, client.width() - ScrollBarExtent(FContentScrollBox) - 1);
            workHeight = layoutFor(workWidth);
        }
    } else {
        // Gradient and path pages adapt to the width they are given, so there is nothing to scroll
        // sideways.
        FContentScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const TDliAutomationKind kind = FMode == TDliColorWindowMode::dcwmGradients ? TDliAutomationKind::dakColorGradient
                                                                                    : TDliAutomationKind::dakPmgPath;
        QTabWidget* pages = FController->MainPageControl;
        const int left = docked ? 6 : 12;
        QWidget* tab = kind == TDliAutomationKind::dakColorGradient ? FController->GradientTab : FController->PathTab;
        const auto layoutFor = [&](int AWidth) {
            pages->setGeometry(left, 12, std::max(1, AWidth - 2 * left), pages->height());
            // Removes 8 pixels for the frame of the tab widget. The floor of 80 keeps the column
            // arithmetic in LayoutAutomationPage meaningful in a very narrow dock.
            const int inner = std::max(80, pages->width() - 8);
            const int contentHeight = LayoutAutomationPage(tab, kind, inner);
            // The height follows the content, with 34 pixels added for the tab strip and frame;
            // the setGeometry above deliberately keeps the old height until this is known.
            pages->resize(pages->width(), contentHeight + 34);
            return std::max(std::max(1, client.height() - 1), pages->y() + pages->height() + 4);
        };
        const int bar = ScrollBarExtent(FContentScrollBox);
        // Docked, the bar's room is kept; floating, it is taken only when the page needs it.
        workWidth = std::max(1, (docked ? FContentControl->width() - bar : client.width()) - 1);
        workHeight = layoutFor(workWidth);
        if (!docked && workHeight > client.height()) {
            workWidth = std::max(1, client.width() - bar - 1);
            // The second pass is more than a small shift. With a client 780 wide the inner width
            // is 747 and the page is wide; a bar of 16 leaves 731, under the limit of 739, and the
            // page becomes narrow.
            workHeight = layoutFor(workWidth);
        }
    }
    FWorkPanel->resize(workWidth, workHeight);
    // Must be cleared before the next call, because ApplyIconPositions returns at once while the
    // flag is set.
    FAdjustingContent = false;
    // Comes after the layout, so a saved place overrides the computed one and is limited by the
    // parent's new size.
    ApplyIconPositions();
}

// Places the list and operations in a fixed left column and the pages either under them or, docked
// wide, to their right. The width for the pages then decides between one and two columns of rows.
void TDliColorWindow::LayoutRegisters(int AWorkWidth, bool ADockedWide)
{
    TDliColorDialogController& c = *FController;
    QTabWidget* pages = c.MainPageControl;
    FEntryListLabel->move(12, 12);
    FEntryListPanel->setGeometry(12, 34, EntryColumnWidth, 130);
    FOperationsGroup->setGeometry(12, 176, EntryColumnWidth, 92);
    int inner = 396;
    if (ADockedWide) {
        // 456 is the pages' left edge of 444 plus a right margin of 12. A work width of 1100
        // leaves 644 and an inner width of 620, one column; from 1130 on, the inner width is 650
        // and two columns fit.
        const int width = std::max(1, AWorkWidth - 456);
        inner = std::max(396, width - 24);
        // 286 pixels hold the rows only in two columns; one column keeps the stacked height.
        pages->setGeometry(444, 12, width, inner > 649 ? 286 : 400);
    } else {
        pages->setGeometry(12, 280, EntryColumnWidth, 400);
    }
    // What is left for a page after the tab strip, whose height depends on the font and style and
    // is therefore asked for and not assumed.
    const int pageHeight = std::max(1, pages->height() - pages->tabBar()->sizeHint().height() - 8);
    // In two columns the inner tabs fill the low page less 8 pixels at top and bottom; otherwise
    // they keep their design height of 338.
    c.ColorPageControl->setGeometry(8, 8, inner, ADockedWide && inner > 649 ? pageHeight - 16 : 338);
    LayoutColorRows(c.PlayfieldColorsTab, static_cast<int>(TAtariColorRegister::acrCOLPF0), 5, inner);
    LayoutColorRows(c.PmgColorsTab, static_cast<int>(TAtariColorRegister::acrCOLPM0), 4, inner);
    LayoutPmgRows(inner, ADockedWide);
}

// Positions the rows made by BuildColorRows. Coordinates are relative to the tab that is each
// control's parent, so the tab itself is not needed here.
void TDliColorWindow::LayoutColorRows(QWidget*, int AFirst, int ACount, int AWidth)
{
    TDliColorDialogController& c = *FController;
    // The same limit of 649 is used in LayoutRegisters and LayoutPmgRows; they must change
    // together, since the page height is chosen from it.
    const int columns = AWidth > 649 ? 2 : 1;
    const int columnWidth = (AWidth - 20) / columns;
    for (int k = 0; k < ACount; ++k) {
        const auto r = static_cast<std::size_t>(AFirst + k);
        // Two columns are filled row by row. At width 650 a column is 315 wide, so k = 3 sits in
        // column 1, row 1, at x = 315, y = 16 + 52 = 68.
        const int column = columns == 2 ? k % 2 : 0;
        const int row = columns == 2 ? k / 2 : k;
        const int x = columnWidth * column;
        const int y = 16 + 52 * row;
        c.RegisterChecks[r]->setGeometry(x + 8, y + 3, 18, 18);
        if (columns == 2) {
            c.RegisterNameLabels[r]->setGeometry(x + 30, y + 3, 62, 18);
            c.RegisterPanels[r]->setGeometry(x + 90, y, 34, 24);
            c.RegisterHexLabels[r]->setGeometry(x + 132, y + 3, 94, 18);
            // In two columns the button is tied to the column's right edge, so extra width opens
            // between value and button; in one column it stays at a fixed 300.
            c.RegisterPickButtons[r]->setGeometry(x + columnWidth - 78, y - 1, 76, 26);
        } else {
            c.RegisterNameLabels[r]->setGeometry(x + 30, y + 3, 70, 18);
            c.RegisterPanels[r]->setGeometry(x + 104, y, 34, 24);
            c.RegisterHexLabels[r]->setGeometry(x + 146, y + 3, 112, 18);
            c.RegisterPickButtons[r]->setGeometry(x + 300, y - 1, 76, 26);
        }
    }
}

// Arranges the object rows of both inner tabs and puts the priority controls beneath them. Players
// and missiles use the same positions, as they are on separate tabs.
void TDliColorWindow::LayoutPmgRows(int AWidth, bool ADockedWide)
{
    TDliColorDialogController& c = *FController;
    const bool registers = ModeIsRegisters(FMode);
    const int columns = AWidth > 649 ? 2 : 1;
    const int columnWidth = (AWidth - 20) / columns;
    int controlWidth = registers ? 328 : 650;
    if (columns == 2) {
        controlWidth = columnWidth - 56;
        // Between the full and the compact size nothing is used: under 290 the control drops to
        // 234. At width 650 the column gives 315 - 56 = 259, so 234 is taken; 290 is first reached
        // at a width of 712.
        if (controlWidth < 290) controlWidth = 234;
    }
    const int rows = columns == 2 ? 2 : 4;
    // Two rows need 4 + 96 plus the tab strip and 8; in the other cases the design height of 238
    // holds four rows.
    const int objectsHeight =
        ADockedWide && columns == 2 ? 4 + 48 * rows + c.PmgObjectPageControl->tabBar()->sizeHint().height() + 8 : 238;
    c.PmgObjectPageControl->setGeometry(8, 8, AWidth, objectsHeight);
    for (int o = 0; o < DliPmgObjectCount; ++o) {
        const int k = o & 3;
        const int x = columns == 2 ? columnWidth * (k % 2) : 0;
        const int y = 4 + 48 * (columns == 2 ? k / 2 : k);
        c.PmgObjectChecks[o]->setGeometry(x + 8, y + 14, 42, 22);
        c.PmgObjectSettings[o]->setGeometry(x + 54, y, controlWidth, 50);
    }
    if (ADockedWide) {
        // Docked wide, the priority controls follow the actual end of the object tabs, since that
        // height varies; in the stacked layout their fixed places match the fixed 238.
        const int top = 8 + objectsHeight + 6;
        c.PriorityCheck->move(10, top);
        c.PriorityControl->setGeometry(10, top + 24, std::max(394, AWidth - 2), 54);
    } else {
        c.PriorityCheck->move(10, 246);
        c.PriorityControl->setGeometry(10, 270, registers ? 394 : 720, 54);
    }
}

// Places the list, buttons and conflict button, lets the controller arrange the fields, and
// returns the height the page needs. Above 739 the fields go to the right of the list, otherwise
// everything is stacked.
int TDliColorWindow::LayoutAutomationPage(QWidget* ATab, TDliAutomationKind AKind, int AInnerWidth)
{
    TDliColorDialogController& c = *FController;
    const bool gradient = AKind == TDliAutomationKind::dakColorGradient;
    QListWidget* list = gradient ? c.GradientList : c.PathList;
    QPushButton* conflicts = gradient ? c.GradientConflictButton : c.PathConflictButton;
    // The order must match the table in BuildAutomationPage, otherwise buttons would swap places
    // as soon as the first layout runs.
    QAbstractButton* const buttons[] = {
        gradient ? c.GradientDuplicateButton : c.PathDuplicateButton, gradient ? c.GradientRenameButton : c.PathRenameButton,
        gradient ? c.GradientCopyButton : c.PathCopyButton,           gradient ? c.GradientPresetButton : c.PathPresetButton,
        gradient ? c.GradientIntegrateButton : c.PathIntegrateButton, gradient ? c.GradientAddButton : c.PathAddButton,
        gradient ? c.GradientDeleteButton : c.PathDeleteButton};
    // Stored because CurrentIconHost reads it: a docked page keeps separate icon places for its
    // wide and narrow form.
    FAutomationWideLayout = AInnerWidth > 739;
    int height = 0;
    if (FAutomationWideLayout) {
        list->setGeometry(8, 8, 224, 174);
        for (int k = 0; k < 7; ++k) buttons[k]->move(8 + 46 * (k % 5), 190 + 46 * (k / 5));
        conflicts->setGeometry(8, 282, 224, 25);
        const int fields = gradient ? c.LayoutGradientPage(ATab, AInnerWidth, true, 8) : c.LayoutPathPage(ATab, AInnerWidth, true, 8);
        // The left column ends at 282 + 25 + 8 = 315, so the minimum of 360 decides until the
        // fields reach further down.
        height = std::max({360, 282 + 25 + 8, fields + 8});
    } else {
        list->setGeometry(8, 8, AInnerWidth, 112);
        // Each button takes 46 pixels, the last without its gap of 6, hence the + 6. A width of
        // 238 gives 244 / 46 = 5 columns, and even a width of 80 gives one.
        const int columns = std::clamp((AInnerWidth + 6) / 46, 1, 7);
        for (int k = 0; k < 7; ++k) buttons[k]->move(8 + 46 * (k % columns), 128 + 46 * (k / columns));
        // Rounded up: seven buttons in five columns make 11 / 5 = 2 rows, so the conflict button
        // goes to 128 + 92 = 220 and the fields start at 253.
        const int rows = (7 + columns - 1) / columns;
        const int conflictTop = 128 + 46 * rows;
        conflicts->setGeometry(8, conflictTop, std::min(224, AInnerWidth), 25);
        const int fields = gradient ? c.LayoutGradientPage(ATab, AInnerWidth, false, conflictTop + 33)
                                    : c.LayoutPathPage(ATab, AInnerWidth, false, conflictTop + 33);
        height = std::max(conflictTop + 25 + 8, fields + 8);
    }
    // The preset tab is laid out here too, and the taller of the two sets the height.
    return std::max(height, c.LayoutPresetTab(AInnerWidth));
}

// ---- icons ----

void TDliColorWindow::PrepareIcons()
{
    LoadRetroIconSheet(FIconAtlas);
    for (std::size_t i = 0; i < IconButtonCount; ++i) FIconIndices[i] = DefaultIconIndex(static_cast<TIconButtonId>(i));
    const std::filesystem::path layout = FOptions.IconLayoutFile.empty() ? IconLayoutFilePath() : FOptions.IconLayoutFile;
    // Needed only because the loader fills them. They are dropped on return, since this window
    // takes its positions from its own settings sections in ReadIconPositions.
    TIconCustomPositionMap custom{};
    TIconPositionMap lefts{}, tops{};
    TIconGroupMap groups{};
    LoadIconLayout(layout, FIconIndices, custom, lefts, tops, groups);
    TakeIconChanges(FIconIndices, false);
}

// A path given in the options takes precedence over the application's settings file; reading and
// saving both go through here, so they use the same file.
std::filesystem::path TDliColorWindow::SettingsFile() const
{
    return FOptions.SettingsFile.empty() ? SettingsFilePath() : FOptions.SettingsFile;
}

// Composes the settings section from mode and host, for example "DliGradientDockedIcons" for
// docked gradients and "DliPathIcons" for floating paths. Changing a part of the name detaches the
// places saved under it.
std::string TDliColorWindow::IconSection(TIconHost AHost) const
{
    static const char* const bases[] = {"DliEntry", "DliGradient", "DliPath"};
    const std::string base = bases[static_cast<int>(FMode)];
    switch (AHost) {
    case TIconHost::Docked: return base + "DockedIcons";
    case TIconHost::DockedWide: return base + "DockedWideIcons";
    case TIconHost::Floating: break;
    }
    return base + "Icons";
}

// Returns the stored set itself, so writing through the reference at the end of a drag changes
// what the next layout applies.
TDliColorWindow::TIconPositionSet& TDliColorWindow::PositionSet(TIconHost AHost)
{
    switch (AHost) {
    case TIconHost::Docked: return FDockedPositions;
    case TIconHost::DockedWide: return FDockedWidePositions;
    case TIconHost::Floating: break;
    }
    return FFloatingPositions;
}

TDliColorWindow::TIconHost TDliColorWindow::CurrentIconHost() const
{
    // The registers mode has no docked-wide set of its own: its buttons stay in the operations
    // group, whose size is the same in both docked layouts.
    if (Docked() && FAutomationWideLayout && !ModeIsRegisters(FMode)) return TIconHost::DockedWide;
    return Docked() ? TIconHost::Docked : TIconHost::Floating;
}

// Moves the positions of the floating section into the docked one, once per mode, and notes in a
// profile section that this is done. AIni is changed in place, so the caller goes on with the
// migrated values.
void TDliColorWindow::MigrateIconSections(TIniLines& AIni)
{
    if (ModeIsRegisters(FMode)) return;
    const char* key = FMode == TDliColorWindowMode::dcwmGradients ? "gradients" : "paths";
    const std::vector<TIniKeyValue> profile = AIni.ReadSection("DliIconLayoutProfiles");
    std::int32_t done = 0;
    // Any positive number counts as done; a missing or unreadable value lets the migration run.
    if (auto value = FirstIniValue(profile, key); value && TryStrToInt(*value, done) && done > 0) return;
    const std::string floating = IconSection(TIconHost::Floating);
    const std::string docked = IconSection(TIconHost::Docked);
    std::vector<TIniKeyValue> dockedValues = AIni.ReadSection(docked);
    // A key already in the docked section wins: with left = 100 floating and left = 40 docked, 40
    // stays. Only keys missing there are taken over.
    for (const TIniKeyValue& kv : AIni.ReadSection(floating))
        if (!FirstIniValue(dockedValues, kv.Key)) dockedValues.push_back(kv);
    if (!dockedValues.empty() || AIni.HasSection(docked)) AIni.ReplaceSection(docked, dockedValues);
    // Emptied after the copy, so the floating window starts with its computed places.
    if (AIni.HasSection(floating)) AIni.ReplaceSection(floating, {});
    std::vector<TIniKeyValue> profileValues;
    // The other mode's marker is carried over unchanged; only this mode's old line is left out, so
    // it is not duplicated when the new one is added.
    for (const TIniKeyValue& kv : profile)
        if (!SameAsciiText(TrimBlanks(kv.Key), key)) profileValues.push_back(kv);
    profileValues.push_back({key, "1"});
    AIni.ReplaceSection("DliIconLayoutProfiles", profileValues);
    try {
        SaveSettingsIni(SettingsFile(), AIni);
    } catch (const std::exception&) {
        // A settings file that cannot be written keeps the old sections; the positions still load.
    }
}

// Loads the saved places for each host and each icon button. If the settings cannot be loaded, the
// sets stay as they are and the layout's own places apply.
void TDliColorWindow::ReadIconPositions()
{
    TIniLines ini;
    try {
        ini = LoadSettingsIni(SettingsFile());
    } catch (const std::exception&) {
        return;
    }
    // Before any section is read, since it shifts values from the floating to the docked section.
    MigrateIconSections(ini);
    for (TIconHost host : {TIconHost::Floating, TIconHost::Docked, TIconHost::DockedWide}) {
        if (host == TIconHost::DockedWide && ModeIsRegisters(FMode)) continue;
        TIconPositionSet& set = PositionSet(host);
        const std::vector<TIniKeyValue> values = ini.ReadSection(IconSection(host));
        for (QAbstractButton* button : FActionIconButtons) {
            const auto id = static_cast<TIconButtonId>(ComponentTag(button));
            const auto i = static_cast<std::size_t>(id);
            std::int32_t left = -1, top = -1;
            // -1 stands for no value, whether the key is missing or its text is not a number; the
            // reset also covers a failed conversion.
            if (auto v = FirstIniValue(values, IconButtonKey(id) + ".left"); !v || !TryStrToInt(*v, left)) left = -1;
            if (auto v = FirstIniValue(values, IconButtonKey(id) + ".top"); !v || !TryStrToInt(*v, top)) top = -1;
            // A place counts only when both coordinates are present and not negative; half a pair
            // is ignored.
            set.Custom[i] = left >= 0 && top >= 0;
            set.Lefts[i] = left;
            set.Tops[i] = top;
        }
    }
}

// Moves the buttons to the saved places of the current host. In the registers mode those without
// one return to the built-in place; in the other modes LayoutAutomationPage has already placed
// them.
void TDliColorWindow::ApplyIconPositions()
{
    if (FAdjustingContent) return;
    const TIconPositionSet& set = PositionSet(CurrentIconHost());
    for (QAbstractButton* button : FActionIconButtons) {
        QWidget* parent = button->parentWidget();
        // The button being dragged is left alone, otherwise a layout during the drag would pull it
        // back to its old place.
        if (parent == nullptr || button == FIconMoveButton) continue;
        const auto i = static_cast<std::size_t>(ComponentTag(button));
        if (set.Custom[i]) {
            // The inner max keeps the upper limit from going below 0 when the parent is smaller
            // than the button, as std::clamp requires ordered limits. The saved value is not
            // changed, so a larger parent brings the button back to it.
            const int left = std::clamp(set.Lefts[i], 0, std::max(0, parent->width() - button->width()));
            const int top = std::clamp(set.Tops[i], 0, std::max(0, parent->height() - button->height()));
            button->move(left, top);
        } else if (ModeIsRegisters(FMode)) {
            button->move(FIconDefaultLefts[i], FIconDefaultTops[i]);
        }
    }
}

void TDliColorWindow::PaintIconButtons()
{
    for (QAbstractButton* button : FActionIconButtons) {
        const auto id = static_cast<TIconButtonId>(ComponentTag(button));
        PaintIconButton(button, FIconAtlas, id, false, button->isEnabled(), FOptions.IconColor, FOptions.IconColorMode,
                        FIconIndices[static_cast<std::size_t>(id)]);
    }
}

void TDliColorWindow::AddDeveloperHints()
{
    const QString suffix = Qs(AppText("developer.dli_icon.hint_suffix",
                                      " | CTRL+klik: zmien ikone | CTRL+ALT+przeciagnij: przesun na siatce 4x4"));
    // The check for "CTRL+" makes repeated calls harmless: a tooltip that already has the suffix
    // does not get it twice.
    for (QAbstractButton* button : FActionIconButtons)
        if (!button->toolTip().toUpper().contains(QStringLiteral("CTRL+"))) button->setToolTip(button->toolTip() + suffix);
}

void TDliColorWindow::ButtonClicked(QAbstractButton* AButton)
{
    if (FSuppressNextIconClick) {
        FSuppressNextIconClick = false;
        return;
    }
    // In developer mode a CTRL click changes the picture. The button's normal action is skipped
    // even if the picker is cancelled, because the return stands outside the inner condition.
    if (FOptions.DeveloperMode && (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0) {
        const auto id = static_cast<TIconButtonId>(ComponentTag(AButton));
        if (PickIconForButton(FForm, AButton, FIconAtlas, FOptions.IconColor, FOptions.IconColorMode, FIconIndices)) {
            const std::int32_t index = FIconIndices[static_cast<std::size_t>(id)];
            NoteIconChange(id, index);
            PaintIconButtons();
            const std::filesystem::path layout =
                FOptions.IconLayoutFile.empty() ? IconLayoutFilePath() : FOptions.IconLayoutFile;
            try {
                // The file is read afresh and only this icon's line is replaced, so entries for
                // other icons in the section are kept.
                TIniLines ini = TIniLines::LoadFromFile(layout);
                std::vector<TIniKeyValue> icons;
                for (const TIniKeyValue& kv : ini.ReadSection("Icons"))
                    if (!SameAsciiText(TrimBlanks(kv.Key), IconButtonKey(id))) icons.push_back(kv);
                icons.push_back({IconButtonKey(id), std::to_string(index)});
                ini.ReplaceSection("Icons", icons);
                ini.SaveToFile(layout);
            } catch (const std::exception&) {
                // The new picture stays for this run.
            }
        }
        return;
    }
    // The action is found from the object name in lower case, so the comparisons below are written
    // in lower case too.
    const std::string name = AButton->objectName().toLower().toStdString();
    TDliColorDialogController& c = *FController;
    // Any name without the gradient prefix yields the path kind, including the entry buttons; that
    // does no harm there, as their branches do not use it.
    const TDliAutomationKind kind =
        name.rfind("dligradient", 0) == 0 ? TDliAutomationKind::dakColorGradient : TDliAutomationKind::dakPmgPath;
    const auto ends = [&](const char* ASuffix) {
        const std::string suffix = ASuffix;
        return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    // The exact names come first because the suffix tests would match them as well:
    // "dliduplicatebutton" also ends in "duplicatebutton" and would be taken for a path action.
    if (name == "dliaddbutton") c.AddClick();
    else if (name == "dliduplicatebutton") c.DuplicateClick();
    else if (name == "dlideletebutton") c.DeleteClick();
    else if (name == "dliclearbutton") c.ClearClick();
    else if (ends("duplicatebutton")) c.AutomationDuplicateClick(kind);
    else if (ends("renamebutton")) c.AutomationRenameClick(kind);
    else if (ends("copybutton")) c.AutomationCopyClick(kind);
    else if (ends("presetbutton")) c.AutomationPresetsClick(kind);
    else if (ends("integratebutton")) c.AutomationIntegrateClick(kind);
    else if (name == "dligradientaddbutton") c.GradientAddClick();
    else if (name == "dlipathaddbutton") c.PathAddClick();
    else if (name == "dligradientdeletebutton") c.GradientDeleteClick();
    else if (name == "dlipathdeletebutton") c.PathDeleteClick();
}

// Handles the icon buttons' events for the filter; true means the button does not get the event.
// Apart from the repaint it serves the developer-mode drag, which goes from press through moves to
// release with FIconMoveButton as its state.
bool TDliColorWindow::IconMouseEvent(QAbstractButton* AButton, QEvent* AEvent)
{
    // Stands before the developer-mode check, since the picture depends on the enabled state for
    // all users and has to be painted again when that changes.
    if (AEvent->type() == QEvent::EnabledChange) {
        const auto id = static_cast<TIconButtonId>(ComponentTag(AButton));
        PaintIconButton(AButton, FIconAtlas, id, false, AButton->isEnabled(), FOptions.IconColor,
                        FOptions.IconColorMode, FIconIndices[static_cast<std::size_t>(id)]);
        return false;
    }
    if (!FOptions.DeveloperMode) return false;
    auto* mouse = dynamic_cast<QMouseEvent*>(AEvent);
    if (mouse == nullptr) return false;
    QWidget* parent = AButton->parentWidget();
    if (AEvent->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton &&
        (mouse->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == (Qt::ControlModifier | Qt::AltModifier)) {
        FIconMoveButton = AButton;
        // Where inside the button it was grabbed. The moves subtract it, so the button keeps its
        // place under the pointer instead of jumping with its corner to it.
        FIconMoveOffset = mouse->position().toPoint();
        AButton->raise();
        // Consuming the press keeps the button from going down, so a drag does not start as an
        // ordinary click.
        return true;
    }
    if (FIconMoveButton != AButton || parent == nullptr) return false;
    if (AEvent->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) != 0) {
        // The event position is relative to the button, which itself moves, so it is converted to
        // the parent first. A button at x = 100 grabbed at 10 and pulled to 17 gives 117 - 10 =
        // 107, which the grid turns into 104.
        const QPoint at = AButton->mapToParent(mouse->position().toPoint()) - FIconMoveOffset;
        // Rounded toward zero to the 4-pixel grid, kept inside the parent.
        const int left = std::clamp(at.x() / 4 * 4, 0, std::max(0, parent->width() - AButton->width()));
        const int top = std::clamp(at.y() / 4 * 4, 0, std::max(0, parent->height() - AButton->height()));
        AButton->move(left, top);
        return true;
    }
    if (AEvent->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        FIconMoveButton = nullptr;
        FSuppressNextIconClick = true;
        const auto id = static_cast<TIconButtonId>(ComponentTag(AButton));
        const auto i = static_cast<std::size_t>(id);
        // The place is stored for the host in use at the release, so a drag while docked leaves
        // the floating places untouched.
        const TIconHost host = CurrentIconHost();
        TIconPositionSet& set = PositionSet(host);
        set.Custom[i] = true;
        set.Lefts[i] = AButton->x();
        set.Tops[i] = AButton->y();
        try {
            // Loaded again from disk just before saving, so settings written by others since the
            // start are not overwritten with old values.
            TIniLines ini = LoadSettingsIni(SettingsFile());
            std::vector<TIniKeyValue> values;
            const std::string leftKey = IconButtonKey(id) + ".left", topKey = IconButtonKey(id) + ".top";
            // Keeps the other buttons' lines and drops both old coordinates of this one, so the
            // pair added below is the only one in the section.
            for (const TIniKeyValue& kv : ini.ReadSection(IconSection(host)))
                if (!SameAsciiText(TrimBlanks(kv.Key), leftKey) && !SameAsciiText(TrimBlanks(kv.Key), topKey))
                    values.push_back(kv);
            values.push_back({leftKey, std::to_string(AButton->x())});
            values.push_back({topKey, std::to_string(AButton->y())});
            ini.ReplaceSection(IconSection(host), values);
            SaveSettingsIni(SettingsFile(), ini);
        } catch (const std::exception&) {
            // The place stays for this run.
        }
        return true;
    }
    return false;
}

} // namespace orvik
