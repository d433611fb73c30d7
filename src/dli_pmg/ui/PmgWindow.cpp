/*
 * Builds the player/missile window, hands its widgets to a TPmgDialogController and lays them out
 * by hand. BuildForm fills the controller's widget fields and must run before UpdateData. Signals
 * then go to the controller with the object's tag, while closing and layout stay here. The content
 * can leave the form for another parent, and LayoutContent arranges it for either place. The event
 * filter calls LayoutContent again when the content's size, parent or font changes, with
 * FAdjustingContent stopping it from re-entering itself.
 */
#include "dli_pmg/ui/PmgWindow.h"

#include "dli_pmg/PmgWindowEditing.h"
#include "dli_pmg/ui/DliUiSupport.h"
#include "dli_pmg/ui/PmgObjectControls.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/TextFields.h"
#include "platform/qt/WindowPlacement.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/DockableWorkWindow.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/ShortcutFormSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace orvik {

namespace pmg_window_cpp {

constexpr int PmgStatusBarHeight = 24;
constexpr int PmgFormWidth = 444;
constexpr int PmgFormHeight = 590;
// The docked row width from which the priority controls and the test range stand to the right of
// the object pages instead of below them.
constexpr int PmgWideMinimum = 1450;
// The height of an object's row on its tab.
constexpr int PmgObjectRowPitch = 60;
// The margins of the floating window's button row above and below its two rows.
constexpr int PmgButtonPanelTop = 6;
constexpr int PmgButtonPanelBottom = 10;

// At least the planned size, more where the text asks for it in the font in use.
int HintWidth(const QWidget* AControl, int APlanned) { return std::max(APlanned, AControl->sizeHint().width()); }
int HintHeight(const QWidget* AControl, int APlanned) { return std::max(APlanned, AControl->sizeHint().height()); }

// AParent must already stand inside the form, because the control is handed to Own together with
// AParent's window at that moment.
template <typename T>
T* PmgControl(QWidget* AParent, const std::string& AName)
{
    auto* control = Own(AParent->window(), new T(AParent));
    control->setObjectName(QString::fromStdString(AName));
    return control;
}

// For plain Qt controls. The two composite controls and the tab widget go through PmgControl
// instead, since they get their colours elsewhere.
template <typename T>
T* PmgStyledControl(QWidget* AParent, const std::string& AName)
{
    T* control = PmgControl<T>(AParent, AName);
    ApplyRetroControlStyle(control);
    return control;
}

// "PmgP0", "PmgM3": the per-object control names' prefix.
std::string PmgObjectPrefix(int ATag)
{
    return std::string(PmgIsPlayerTag(ATag) ? "PmgP" : "PmgM") + std::to_string(PmgObjectIndexOfTag(ATag));
}

// How many of a tab's four objects stand side by side. Three is left out, as it would leave one
// object alone in a second row.
int PmgObjectColumnsFor(int APageWidth)
{
    if (APageWidth >= 1480) return 4;
    return APageWidth < 760 ? 1 : 2;
}

} // namespace pmg_window_cpp

using namespace pmg_window_cpp;

// Reacts to the form's close and the content's resize for the window.
class TPmgWindow::TEventFilter : public QObject {
public:
    explicit TEventFilter(TPmgWindow& AOwner) : FOwner(AOwner) {}

protected:
    // Watches without consuming: each path returns false, so the form still closes and the content
    // still handles its own resize.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    try {
        if (AWatched == FOwner.FForm && AEvent->type() == QEvent::Close) {
            FOwner.FormClosing();
            return false;
        }
        // Another font (the program's font, a style) changes what the texts need.
        if (AWatched == FOwner.FContentControl &&
            (AEvent->type() == QEvent::Resize || AEvent->type() == QEvent::Show ||
             AEvent->type() == QEvent::ParentChange || AEvent->type() == QEvent::FontChange))
            FOwner.LayoutContent();
        return false;
    } catch (const std::exception& error) {
        ReportHandlerError(AWatched, error);
        return false;
    }

private:
    TPmgWindow& FOwner;
};

TPmgWindow::TPmgWindow(QWidget* AOwner, const TAtariPalette* APalette, TPmgDocument* APmg,
                       const TPmgWindowEvents& AEvents)
    : FController(std::make_unique<TPmgDialogController>()), FOnClose(AEvents.OnClose)
{
    try {
        FController->OnBeforeChange = AEvents.OnBeforeChange;
        FController->OnChanged = AEvents.OnChanged;
        BuildForm(AOwner);
        UpdateData(APalette, APmg);
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so what was built so
        // far is deleted here. The controller goes first because it refers to the form's widgets.
        FController.reset();
        delete FForm.data();
        delete FEventFilter;
        throw;
    }
}

TPmgWindow::~TPmgWindow()
{
    // The filters come off first. Events sent while the widgets are being deleted would otherwise
    // reach LayoutContent with the controller already gone.
    if (FEventFilter != nullptr) {
        if (FForm != nullptr) FForm->removeEventFilter(FEventFilter);
        if (FContentControl != nullptr) FContentControl->removeEventFilter(FEventFilter);
    }
    FController.reset();
    // A docked content panel lives in the dock host; it goes with the window all the same.
    if (FContentControl != nullptr && FContentControl->window() != FForm) delete FContentControl.data();
    delete FForm.data();
    delete FEventFilter;
}

void TPmgWindow::BuildForm(QWidget* AOwner)
{
    const dli_ui::TScrolledForm form =
        dli_ui::BuildScrolledForm(AOwner, QStringLiteral("PmgWindow"), QStringLiteral("Pmg"),
                                  QSize(PmgFormWidth, PmgFormHeight), PmgStatusBarHeight);
    FForm = form.Form;
    FContentControl = form.Content;
    FContentScrollBox = form.ScrollBox;
    FWorkPanel = form.WorkPanel;
    // Shown beside the canvas, it must not take the keyboard from it.
    FForm->setAttribute(Qt::WA_ShowWithoutActivating, true);
    FEventFilter = new TEventFilter(*this);

    TPmgDialogController& c = *FController;
    c.Form = FForm;
    QWidget* work = FWorkPanel;
    c.EnabledCheck = PmgStyledControl<QCheckBox>(work, "PmgEnabledCheck");
    c.CanvasEditCheck = PmgStyledControl<QCheckBox>(work, "PmgCanvasEditCheck");
    c.ResolutionLabel = PmgStyledControl<QLabel>(work, "PmgResolutionLabel");
    c.ResolutionCombo = PmgStyledControl<QComboBox>(work, "PmgResolutionCombo");
    GuardedConnect(c.EnabledCheck, &QCheckBox::toggled, FForm, [this] { FController->EnabledChanged(); });
    GuardedConnect(c.CanvasEditCheck, &QCheckBox::toggled, FForm, [this] { FController->CanvasEditChanged(); });
    GuardedConnect(c.ResolutionCombo, &QComboBox::currentIndexChanged, FForm,
                     [this] { FController->ResolutionChanged(); });

    auto* pages = PmgControl<QTabWidget>(work, "PmgObjectPageControl");
    dli_ui::StyleTabWidget(pages);
    c.ObjectPageControl = pages;
    c.PlayersTab = dli_ui::MakeTab(pages, "PmgPlayersTab");
    c.MissilesTab = dli_ui::MakeTab(pages, "PmgMissilesTab");
    // The tag indexes the controller's arrays and is captured by value, so each handler keeps its
    // own object. Qt makes radio buttons exclusive among siblings, so a player's radio and a
    // missile's radio on the other tab do not clear each other.
    for (int tag = 0; tag < PmgObjectTagCount; ++tag) {
        const auto t = static_cast<std::size_t>(tag);
        QWidget* tab = PmgIsPlayerTag(tag) ? c.PlayersTab : c.MissilesTab;
        const std::string prefix = PmgObjectPrefix(tag);
        auto* radio = PmgStyledControl<QRadioButton>(tab, prefix + "Radio");
        auto* settings = PmgControl<TPmgObjectSettingsControl>(tab, prefix + "Settings");
        auto* visible = PmgStyledControl<QCheckBox>(tab, prefix + "VisibleCheck");
        auto* locked = PmgStyledControl<QCheckBox>(tab, prefix + "LockedCheck");
        for (QWidget* control : std::initializer_list<QWidget*>{radio, settings, visible, locked})
            SetComponentTag(control, tag);
        c.ObjectRadios[t] = radio;
        c.ObjectSettings[t] = settings;
        c.VisibleChecks[t] = visible;
        c.LockedChecks[t] = locked;
        GuardedConnect(radio, &QRadioButton::toggled, FForm, [this, tag] { FController->ObjectSelected(tag); });
        settings->OnColorClick = [this, tag](TPmgObjectSettingsControl*) { FController->PickColorClick(tag); };
        settings->OnHPosChange = [this, tag](TPmgObjectSettingsControl*) { FController->ObjectHPosChanged(tag); };
        settings->OnWidthChange = [this, tag](TPmgObjectSettingsControl*) { FController->ObjectWidthChanged(tag); };
        GuardedConnect(visible, &QCheckBox::toggled, FForm, [this, tag] { FController->VisibleChanged(tag); });
        GuardedConnect(locked, &QCheckBox::toggled, FForm, [this, tag] { FController->LockedChanged(tag); });
    }

    c.PriorityLabel = PmgStyledControl<QLabel>(work, "PmgPriorityLabel");
    c.PriorityControl = PmgControl<TPmgPriorityControl>(work, "PmgPriorityControl");
    c.PriorityControl->OnChange = [this](TPmgPriorityControl*) { FController->PriorityControlChanged(); };
    c.TestRangeLabel = PmgStyledControl<QLabel>(work, "PmgTestRangeLabel");
    c.LineLabel = PmgStyledControl<QLabel>(work, "PmgLineLabel");
    c.TopEdit = TakeWholeText(PmgStyledControl<QLineEdit>(work, "PmgTopEdit"));
    c.TopEdit->setText(QStringLiteral("0"));
    c.HeightLabel = PmgStyledControl<QLabel>(work, "PmgHeightLabel");
    c.HeightEdit = TakeWholeText(PmgStyledControl<QLineEdit>(work, "PmgHeightEdit"));
    c.HeightEdit->setText(QStringLiteral("128"));
    c.FillButton = PmgStyledControl<QPushButton>(work, "PmgFillButton");
    c.ClearButton = PmgStyledControl<QPushButton>(work, "PmgClearButton");
    c.CloseButton = PmgStyledControl<QPushButton>(work, "PmgCloseButton");
    for (QPushButton* button : {c.FillButton, c.ClearButton, c.CloseButton}) button->setAutoDefault(false);
    GuardedConnect(c.FillButton, &QPushButton::clicked, FForm, [this] { FController->FillObjectClick(); });
    GuardedConnect(c.ClearButton, &QPushButton::clicked, FForm, [this] { FController->ClearObjectClick(); });
    // Hide and not the form's close(): with the content docked the form may not be showing, and
    // the owner still has to be told.
    GuardedConnect(c.CloseButton, &QPushButton::clicked, FForm, [this] { Hide(); });

    // Under the scrolled rows: the test range and the buttons while the window floats.
    FButtonPanel = Own(FForm, new QWidget(FContentControl));
    FButtonPanel->setObjectName(QStringLiteral("PmgButtonPanel"));
    ApplyRetroPanelStyle(FButtonPanel);
    // The panel starts empty. The test range controls were created on the work panel and move here
    // in the first LayoutContent.
    form.ContentLayout->addWidget(FButtonPanel);

    TStatusLine* status = form.AddStatusBar("PmgInfoStatusBar", PmgStatusBarHeight);
    ApplyRetroControlStyle(status);
    c.InfoStatusBar = status;

    // The font is set before the first layout, because the size hints that place the controls
    // depend on it.
    ApplyAppFontToForm(FForm);
    AttachShortcutCloseController(FForm);
    // Installed after the controls exist: an earlier resize would send LayoutContent to a button
    // panel and a status bar not yet created.
    FForm->installEventFilter(FEventFilter);
    FContentControl->installEventFilter(FEventFilter);
    LayoutContent();
}

void TPmgWindow::UpdateData(const TAtariPalette* APalette, TPmgDocument* APmg)
{
    FController->UpdateData(APalette, APmg);
    // The texts are read again (another language, an override): the controls placed by their
    // texts' widths move with them.
    LayoutContent();
}

// ---- showing ----

void TPmgWindow::ShowNear(QWidget* AOwnerForm)
{
    if (!FPlaced && StandsAtFirstPlace(*FForm) && AOwnerForm != nullptr) {
        const QRect owner = AOwnerForm->frameGeometry();
        FForm->move(owner.left() + 96, owner.top() + 96);
    }
    // Set even when the form was not moved, so later calls leave it where the user put it.
    FPlaced = true;
    ShowLocalized(FForm);
    LayoutContent();
    FForm->raise();
}

// Qt's hide() sends no close event, so FormClosing does not run as well and the owner hears of it
// once. A second call on a floating, hidden window does nothing.
void TPmgWindow::Hide()
{
    const bool wasVisible = FForm != nullptr && FForm->isVisible();
    if (wasVisible) FForm->hide();
    if ((wasVisible || Docked()) && FOnClose) FOnClose();
}

// Tells about the form alone; content that is docked elsewhere does not count.
bool TPmgWindow::Visible() const { return FForm != nullptr && FForm->isVisible(); }

// Read from the parent each time, with no flag to keep in step. It relies on the content being a
// direct child of the form while floating.
bool TPmgWindow::Docked() const
{
    return FContentControl != nullptr && FForm != nullptr && FContentControl->parentWidget() != FForm;
}

void TPmgWindow::FormClosing()
{
    if (FOnClose) FOnClose();
}

// ---- layout ----

void TPmgWindow::LayoutContent()
{
    // Resizing and reparenting below send events that come back through the filter. Each return
    // after the flag is set has to clear it, or later layouts would be skipped.
    if (FAdjustingContent || FContentScrollBox == nullptr || FContentControl == nullptr) return;
    FAdjustingContent = true;
    const bool docked = Docked();
    // Docked, the test range and the buttons go with the rows, which the dock site scrolls as a
    // whole; floating, they stay in sight under the rows.
    MoveTestRangeTo(docked ? FWorkPanel : FButtonPanel);
    FButtonPanel->setVisible(!docked);
    TPmgDialogController& c = *FController;
    c.InfoStatusBar->setFixedHeight(HintHeight(c.InfoStatusBar, PmgStatusBarHeight));
    // The height does not depend on the panel's width, which may still be out of date here. With
    // the planned sizes it is 6 + 26 + 8 + 26 + 10 = 76.
    if (!docked)
        FButtonPanel->setFixedHeight(PlaceTestRange(0, PmgButtonPanelTop, FButtonPanel->width() - 12) +
                                     PmgButtonPanelBottom);
    // Panels not shown yet have not placed their children: place them now, and measure the scroll
    // box by its own size, which is current even before its viewport follows.
    if (!docked && FForm->layout() != nullptr) FForm->layout()->activate();
    if (FContentControl->layout() != nullptr) FContentControl->layout()->activate();
    // This is the size without scroll bars, so a bar that appears does not change the measure it
    // was decided by.
    const QSize client = FContentScrollBox->maximumViewportSize();
    if (client.width() <= 0 || client.height() <= 0) {
        FAdjustingContent = false;
        return;
    }
    // Placed a second time because activating the layouts may have changed the panel's width, and
    // the buttons are aligned to its right edge.
    if (!docked) PlaceTestRange(0, PmgButtonPanelTop, FButtonPanel->width() - 12);
    // Floating too, a window shorter than its rows (on a small screen) scrolls to them.
    FContentScrollBox->setHorizontalScrollBarPolicy(docked ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    FContentScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    int w = client.width() - 1;
    // A narrower dock site keeps the rows at 444 and scrolls them sideways: a client width of 300
    // still gives w = 444.
    if (docked && w < PmgFormWidth + 1) w = PmgFormWidth;
    w = std::max(w, 1);
    const int height = LayoutRows(w, docked);
    // Floating, the rows narrow to make room for the scroll bar they need.
    if (!docked && height > client.height()) {
        // With a client width of 444 and a scroll bar 16 wide the rows are laid out again at 427.
        // Sideways scrolling is off here, so without this the bar would cover their right edge.
        w = std::max(1, client.width() - FContentScrollBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 1);
        LayoutRows(w, docked);
    }
    FAdjustingContent = false;
}

void TPmgWindow::MoveTestRangeTo(QWidget* AParent)
{
    TPmgDialogController& c = *FController;
    for (QWidget* control : std::initializer_list<QWidget*>{c.TestRangeLabel, c.LineLabel, c.TopEdit, c.HeightLabel,
                                                            c.HeightEdit, c.FillButton, c.ClearButton, c.CloseButton}) {
        if (control->parentWidget() == AParent) continue;
        // setParent() hides a widget and moves it to the new parent's corner. Hence the show(),
        // and hence PlaceTestRange has to follow each move.
        control->setParent(AParent);
        control->show();
    }
}

// Works in the coordinates of the controls' current parent, so MoveTestRangeTo has to come first.
// ARight is the edge the buttons align to; the result is the bottom of the second row.
int TPmgWindow::PlaceTestRange(int ALeft, int ATop, int ARight)
{
    TPmgDialogController& c = *FController;
    const int labelHeight = std::max({HintHeight(c.TestRangeLabel, 18), HintHeight(c.LineLabel, 18),
                                      HintHeight(c.HeightLabel, 18)});
    const int editHeight = std::max(HintHeight(c.TopEdit, 23), HintHeight(c.HeightEdit, 23));
    const int buttonHeight = std::max({HintHeight(c.FillButton, 26), HintHeight(c.ClearButton, 26),
                                       HintHeight(c.CloseButton, 26)});
    const int rowHeight = std::max({labelHeight, editHeight, buttonHeight});
    const int labelTop = ATop + (rowHeight - labelHeight) / 2;
    const int editTop = ATop + (rowHeight - editHeight) / 2;
    const auto place = [](QWidget* AControl, int AX, int AY, int AW, int AH) {
        AControl->setGeometry(AX, AY, AW, AH);
        return AX + AW;
    };
    int x = place(c.TestRangeLabel, ALeft + 12, labelTop, HintWidth(c.TestRangeLabel, 104), labelHeight);
    x = place(c.LineLabel, std::max(ALeft + 124, x + 8), labelTop, HintWidth(c.LineLabel, 38), labelHeight);
    x = place(c.TopEdit, x + 2, editTop, 46, editHeight);
    x = place(c.HeightLabel, x + 12, labelTop, HintWidth(c.HeightLabel, 38), labelHeight);
    const int fieldsRight = place(c.HeightEdit, x + 2, editTop, 46, editHeight);

    const int fillWidth = HintWidth(c.FillButton, 116);
    const int clearWidth = HintWidth(c.ClearButton, 100);
    const int closeWidth = HintWidth(c.CloseButton, 116);
    // Fill ends the range's row where it has the room, else it goes before the others.
    const bool fillBesideRange = ARight - fillWidth >= fieldsRight + 8;
    const int secondTop = ATop + rowHeight + 8;
    const int rowWidth = clearWidth + 8 + closeWidth + (fillBesideRange ? 0 : fillWidth + 8);
    // When the buttons need more than the room given, they keep the left margin and run on to the
    // right.
    const int secondLeft = std::max(ALeft + 12, ARight - rowWidth);
    if (fillBesideRange) place(c.FillButton, ARight - fillWidth, ATop, fillWidth, buttonHeight);
    x = fillBesideRange ? secondLeft : place(c.FillButton, secondLeft, secondTop, fillWidth, buttonHeight) + 8;
    x = place(c.ClearButton, x, secondTop, clearWidth, buttonHeight) + 8;
    place(c.CloseButton, x, secondTop, closeWidth, buttonHeight);
    return secondTop + buttonHeight;
}

// Places the rows for one width, sizes the work panel to them and returns their height.
// LayoutContent may call it twice, so it depends on no earlier result.
int TPmgWindow::LayoutRows(int AWidth, bool ADocked)
{
    const int w = AWidth;
    const bool docked = ADocked;
    const bool wide = docked && w >= PmgWideMinimum;
    FWideLayout = wide;

    TPmgDialogController& c = *FController;
    const int checkHeight = std::max(HintHeight(c.EnabledCheck, 20), HintHeight(c.CanvasEditCheck, 20));
    c.EnabledCheck->setGeometry(12, 10, HintWidth(c.EnabledCheck, 120), checkHeight);
    c.CanvasEditCheck->setGeometry(wide ? 140 : 12, wide ? 10 : 14 + checkHeight, HintWidth(c.CanvasEditCheck, 142),
                                   checkHeight);
    // A caption longer than planned (another font, a translation) moves the list instead of being cut.
    const int labelLeft = wide ? 300 : 180;
    const int labelWidth = HintWidth(c.ResolutionLabel, 86);
    const int comboHeight = HintHeight(c.ResolutionCombo, 24);
    c.ResolutionLabel->setGeometry(labelLeft, 8 + (comboHeight - 18) / 2, labelWidth, HintHeight(c.ResolutionLabel, 18));
    // The planned caption ends at 180 + 86 = 266 and the list starts at 270. A caption 120 wide
    // pushes the list to 304.
    c.ResolutionCombo->setGeometry(std::max(wide ? 390 : 270, labelLeft + labelWidth + 4), 8, 154, comboHeight);
    const int pagesTop = std::max(c.CanvasEditCheck->geometry().bottom(), c.ResolutionCombo->geometry().bottom()) + 11;

    QTabWidget* pages = c.ObjectPageControl;
    // The wide layout sets aside 468: 12 on the left, 12 between, 420 for the priority column and
    // 24 on the right. At w = 1450 the pages get 982 and therefore two columns.
    const int pageWidth = std::max(1, wide ? w - 468 : w - 24);
    const int columns = PmgObjectColumnsFor(pageWidth);
    FObjectColumns = columns;
    // Rounds up for the four objects of a tab: one column gives 4 rows, two give 2 and four give
    // 1.
    const int rows = (4 + columns - 1) / columns;
    pages->setGeometry(12, pagesTop, pageWidth, rows * PmgObjectRowPitch + pages->tabBar()->sizeHint().height() + 18);
    const int column = std::max(1, (pageWidth - 20) / columns);
    for (int tag = 0; tag < PmgObjectTagCount; ++tag) {
        const auto t = static_cast<std::size_t>(tag);
        const int k = PmgObjectIndexOfTag(tag);
        const int x = column * (k % columns) + 8;
        const int y = PmgObjectRowPitch * (k / columns);
        // The two boxes share the wider width, so their left edges line up.
        const int checkWidth = std::max(HintWidth(c.VisibleChecks[t], 82), HintWidth(c.LockedChecks[t], 82));
        c.ObjectRadios[t]->setGeometry(x, y + 28, HintWidth(c.ObjectRadios[t], 40), HintHeight(c.ObjectRadios[t], 20));
        // The 130 leaves 48 for the radio and 82 for the check boxes: a column of 399 gives 269,
        // ending 8 before boxes of the planned width. The minimum of 234 is where the width list
        // still gets its 80.
        c.ObjectSettings[t]->setGeometry(column * (k % columns) + 48, y + 6, std::max(column - 130, 234), 54);
        c.VisibleChecks[t]->setGeometry(x + column - checkWidth, y + 14, checkWidth, HintHeight(c.VisibleChecks[t], 20));
        c.LockedChecks[t]->setGeometry(x + column - checkWidth, y + 40, checkWidth, HintHeight(c.LockedChecks[t], 20));
    }

    // QRect's bottom() is the last row inside the rectangle, so the first free one is one further.
    const int b = pages->geometry().bottom() + 1;
    const int priorityLabelHeight = HintHeight(c.PriorityLabel, 18);
    int height = 0;
    if (!wide) {
        c.PriorityLabel->setGeometry(12, b + 10, w - 24, priorityLabelHeight);
        c.PriorityControl->setGeometry(12, b + 12 + priorityLabelHeight, w - 24, 52);
        const int priorityBottom = c.PriorityControl->geometry().bottom() + 1;
        // Floating, the range is on the button panel and was placed by LayoutContent, so the rows
        // end at the priority controls.
        height = docked ? PlaceTestRange(0, priorityBottom + 20, w - 12) + 12 : priorityBottom + 8;
    } else {
        const int r = pages->geometry().right() + 1;
        c.PriorityLabel->setGeometry(r + 12, pagesTop, 420, priorityLabelHeight);
        c.PriorityControl->setGeometry(r + 12, pagesTop + priorityLabelHeight + 2, 420, 52);
        const int bottom = PlaceTestRange(r, c.PriorityControl->geometry().bottom() + 23, r + 432);
        // The pages and the right-hand column stand side by side, so the taller one decides, with
        // 230 as the least.
        height = std::max({b + 12, bottom + 12, 230});
    }
    FWorkPanel->resize(w, height);
    // Docked, the site is made tall enough for all of its rows where the main window has the room;
    // else the rows scroll.
    SetDockedSizeWanted(*FContentControl, docked ? QSize(0, height + c.InfoStatusBar->height()) : QSize());
    return height;
}

} // namespace orvik
