// Docking of work windows through the real widgets: the dock host in a main window, sample work
// windows (a list in a content panel) registered with the work-window manager under free ids.
#include "shell/ui/DockableWorkWindow.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "shell/ui/WorkspaceDockHost.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/TestFolder.h"
#include "platform/TextFiles.h"
#include "platform/qt/VirtualKeys.h"
#include "shell/AppTextCatalog.h"
#include "shell/ShortcutProfiles.h"
#include "shell/TitleBarLayout.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/TitleBarButtons.h"
#include "support/ModalAnswer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvik::docking_tests {
namespace {

using enum TWorkWindowId;
using enum TDockEdge;
using enum TWorkspaceDockAction;

// A work window as the features make them: a tool window whose content panel holds a list.
struct TSampleWindow {
    // With a layout, the content sits at index 1 of the column, under the label, with stretch 1;
    // without one, it lies at fixed bounds. Docking has to give back whichever of the two the
    // window had, so the tests check both.
    TSampleWindow(const QString& caption, bool layout = true)
    {
        Form->setWindowFlag(Qt::Tool);
        Form->setWindowTitle(caption);
        Content = new QWidget(Form.get());
        List = new QListWidget(Content);
        // A hundred rows make the list scroll, so a row such as 40 can stand at the top.
        for (int i = 0; i < 100; ++i) List->addItem(QString("%1 %2").arg(caption).arg(i));
        (new QVBoxLayout(Content))->addWidget(List);
        if (layout) {
            auto* column = new QVBoxLayout(Form.get());
            column->addWidget(new QLabel("naglowek", Form.get()));
            column->addWidget(Content, 1);
        } else {
            Content->setGeometry(5, 7, 200, 150);
        }
        Form->resize(260, 240);
    }
    // Row under the list's top left corner, or -1 when no item lies there.
    int TopRow() const { return List->indexAt(QPoint(1, 1)).row(); }
    void ScrollTo(int top, int selected)
    {
        // Selecting comes first because it can scroll the current row into view; the scroll after
        // it fixes the top row.
        List->setCurrentRow(selected);
        List->scrollToItem(List->item(top), QAbstractItemView::PositionAtTop);
    }

    // Owns the window. Content and List belong to their Qt parents, and docking changes Content's
    // parent, so the raw pointers last only as long as whichever widget holds the content then.
    std::unique_ptr<QWidget> Form = std::make_unique<QWidget>();
    QWidget* Content;
    QListWidget* List;
};

// Gives a test a shown main window with an attached dock host, a manager and three sample windows
// not yet registered. A test registers the ones it needs, docks or floats them through Manager,
// and compares the model (State, GetSiteState) with the widgets the host shows.
class Docking : public ::testing::Test {
protected:
    Docking()
    {
        CreateAppTexts(FFolder / "orvik.text-overrides.json", {});
        Main.setWindowTitle("Orvik");
        // Expected sizes in the tests are worked out from 1000 x 700.
        Main.setGeometry(40, 40, 1000, 700);
        Host = new TWorkspaceDockHost(&Main, &Main);
        // isVisible is true only when the parents show too, so the checks on panes and headers
        // need this window on screen.
        Main.show();
        Manager->AttachDockHost(Host, [this] { ++LayoutChanges; });
    }
    ~Docking() override
    {
        // Goes first, while the host and the work windows still exist. Left to the member order,
        // the sample windows, declared after Manager, would be destroyed before it.
        Manager.reset();
        FreeTitleButtonManager();
        FreeAppTextLocalizer();
        FreeAppTexts();
    }

    TSampleWindow& Register(TWorkWindowId id, TSampleWindow& window)
    {
        Manager->RegisterWindow(id, window.Form.get(), {}, {}, true, window.Content);
        // The feature's own dock button and keys go to the manager.
        EnableDockTitleButton(window.Form.get(), [this, id](TWorkspaceDockAction AAction) {
            // id is captured by value because the handler is called after Register has returned.
            Manager->ExecuteDockAction(id, AAction);
        });
        return window;
    }
    // Floating is the usual result, not a promise: a window closed while docked comes back docked,
    // as the menu test shows.
    void ShowFloating(TWorkWindowId id) { Manager->ShowWindowNear(id, &Main, DesktopWorkArea(&Main)); }
    static QAction* MenuItem(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions())
            if (action->text() == text) return action;
        // A function that returns a value cannot use a fatal assertion, so the failure is recorded
        // and the caller must cope with null.
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return nullptr;
    }
    // Opens the menu by the button and picks the item.
    void ChooseFromMenu(QToolButton* button, const QString& text)
    {
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QMenu* menu = Host->DockMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->isVisible());
        QAction* item = MenuItem(menu, text);
        // The menu is closed before the item is triggered, because the item may run a modal
        // dialog, as the dock size does. The item is found first, while the menu is still open.
        menu->close();
        if (item) item->trigger();
    }
    // A copy of the model's state at the time of the call; ask again after an action.
    TDockWindowState State(TWorkWindowId id) { return Manager->Docking().GetWindowState(id); }

    test::TTestFolder FFolder;
    QWidget Main;
    TWorkspaceDockHost* Host;
    std::unique_ptr<TMainWindowCoordinator> Manager = std::make_unique<TMainWindowCoordinator>();
    int LayoutChanges = 0;
    TSampleWindow Thumbnail{"Miniatura"};
    TSampleWindow Preview{"Podglad"};
    TSampleWindow Pmg{"Gracze"};
};

TEST_F(Docking, DockAndFloatKeepTheContentsPlaceAndItsListsScrollAndSelection)
{
    Register(wwThumbnail, Thumbnail);
    ShowFloating(wwThumbnail);
    Thumbnail.ScrollTo(40, 42);
    ASSERT_EQ(Thumbnail.TopRow(), 40);
    // The cast holds because the sample was built with a QVBoxLayout. The index is 1, after the
    // label.
    auto* formLayout = static_cast<QBoxLayout*>(Thumbnail.Form->layout());
    const int index = formLayout->indexOf(Thumbnail.Content);

    ASSERT_TRUE(Manager->DockWindow(wwThumbnail, deLeft, -1));
    // Lets pending layout and deferred work finish before the scroll position is read from the
    // list under its new parent.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Thumbnail.Form->isVisible());
    EXPECT_TRUE(Host->GetPane(deLeft, wwThumbnail)->isAncestorOf(Thumbnail.Content));
    EXPECT_TRUE(Host->GetSiteVisible(deLeft));
    // The form itself is hidden by now: for the manager a docked window counts as visible when its
    // pane shows its content.
    EXPECT_TRUE(Manager->IsVisible(wwThumbnail));
    EXPECT_EQ(Thumbnail.TopRow(), 40);
    EXPECT_EQ(Thumbnail.List->currentRow(), 42);
    EXPECT_EQ(Host->GetHeaderLabel(deLeft)->text(), "Miniatura") << "one window: the header names it";
    EXPECT_GT(LayoutChanges, 0);

    ASSERT_TRUE(Manager->UndockWindow(wwThumbnail, &Main, DesktopWorkArea(&Main)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Thumbnail.Form->isVisible());
    EXPECT_EQ(Thumbnail.Content->parentWidget(), Thumbnail.Form.get());
    EXPECT_EQ(formLayout->indexOf(Thumbnail.Content), index) << "back in its place in the window's layout";
    // The stretch must return with the position, or the content's share of the window's height
    // could change.
    EXPECT_EQ(formLayout->stretch(index), 1);
    EXPECT_EQ(Thumbnail.TopRow(), 40);
    EXPECT_EQ(Thumbnail.List->currentRow(), 42);
    EXPECT_FALSE(Host->GetSiteVisible(deLeft));
    EXPECT_EQ(State(wwThumbnail).State, TDockWindowStateKind::dwsFloating);
}

TEST_F(Docking, TabsShowTheActiveWindowAndSplitShowsAll)
{
    Register(wwThumbnail, Thumbnail);
    Register(wwCharacterPreview, Preview);
    // An order of -1 appends, so the two windows become tab 0 and tab 1.
    Manager->DockWindow(wwThumbnail, deLeft, -1);
    Manager->DockWindow(wwCharacterPreview, deLeft, -1);
    QTabBar* tabs = Host->GetTabs(deLeft);
    ASSERT_TRUE(tabs->isVisible());
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Miniatura");
    EXPECT_FALSE(Host->GetHeaderLabel(deLeft)->isVisible()) << "two windows: tabs instead of the caption";
    EXPECT_EQ(tabs->currentIndex(), 1) << "the last docked is active";
    EXPECT_TRUE(Manager->IsVisible(wwCharacterPreview));
    EXPECT_FALSE(Manager->IsVisible(wwThumbnail));

    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    // The click must reach the model too, whose active window also decides what the site's menu
    // acts on.
    EXPECT_EQ(Manager->Docking().GetSiteState(deLeft).ActiveWindowId, wwThumbnail);
    EXPECT_TRUE(Manager->IsVisible(wwThumbnail));
    EXPECT_FALSE(Manager->IsVisible(wwCharacterPreview));
    EXPECT_TRUE(Thumbnail.Content->isVisible());

    ChooseFromMenu(Host->GetMenuButton(deLeft), "Uklad: podzielony");
    EXPECT_EQ(Manager->Docking().GetSiteState(deLeft).Layout, TDockSiteLayout::dslSplit);
    EXPECT_TRUE(Manager->IsVisible(wwThumbnail));
    EXPECT_TRUE(Manager->IsVisible(wwCharacterPreview));
    EXPECT_FALSE(Host->GetHeader(deLeft)->isVisible()) << "split: one header per pane";
    EXPECT_TRUE(Host->GetPaneHeader(deLeft, wwThumbnail)->isVisible());
    EXPECT_TRUE(Host->GetPaneSplitter(deLeft, wwThumbnail)->isVisible());
    EXPECT_FALSE(Host->GetPaneSplitter(deLeft, wwCharacterPreview)->isVisible()) << "none after the last pane";
    const int top = Host->GetPane(deLeft, wwThumbnail)->height();
    // Newly docked windows share the height equally; one pixel of tolerance covers an odd total.
    EXPECT_NEAR(top, Host->GetPane(deLeft, wwCharacterPreview)->height(), 1);

    // Back to tabs: only the active pane shows.
    ChooseFromMenu(Host->GetPaneMenuButton(deLeft, wwThumbnail), "Uklad: zakladki");
    EXPECT_FALSE(Host->GetPaneHeader(deLeft, wwThumbnail)->isVisible());
    EXPECT_TRUE(Host->GetPane(deLeft, wwThumbnail)->isVisible());
    EXPECT_FALSE(Host->GetPane(deLeft, wwCharacterPreview)->isVisible());
}

TEST_F(Docking, DraggingATabReordersTheSite)
{
    Register(wwThumbnail, Thumbnail);
    Register(wwCharacterPreview, Preview);
    Register(wwPmg, Pmg);
    for (TWorkWindowId id : {wwThumbnail, wwCharacterPreview, wwPmg}) Manager->DockWindow(id, deTop, -1);
    QTabBar* tabs = Host->GetTabs(deTop);
    QWidget* header = Host->GetHeader(deTop);
    QWidget* ghost = header->findChild<QWidget*>("TopDockSiteTabDragGhost");
    QWidget* indicator = header->findChild<QWidget*>("TopDockSiteTabDropIndicator");
    // Centre of the first tab; it stays right for the second try because the first one leaves the
    // order unchanged.
    const QPoint start = tabs->tabRect(0).center();

    // Three pixels do not start a drag, and letting go there changes nothing.
    QTest::mousePress(tabs, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(tabs, start + QPoint(3, 0));
    EXPECT_FALSE(ghost->isVisible());
    QTest::mouseRelease(tabs, Qt::LeftButton, Qt::NoModifier, start + QPoint(3, 0));
    EXPECT_EQ(Host->SiteWindows(deTop), (std::vector{wwThumbnail, wwCharacterPreview, wwPmg}));

    tabs = Host->GetTabs(deTop);
    QTest::mousePress(tabs, Qt::LeftButton, Qt::NoModifier, start);
    // Four pixels are enough where three were not: the drag starts here.
    QTest::mouseMove(tabs, start + QPoint(4, 0));
    EXPECT_TRUE(ghost->isVisible());
    EXPECT_FALSE(indicator->isVisible()) << "still over its own tab";
    const QPoint last = tabs->tabRect(2).center();
    QTest::mouseMove(tabs, last);
    EXPECT_TRUE(indicator->isVisible());
    QTest::mouseRelease(tabs, Qt::LeftButton, Qt::NoModifier, last);
    EXPECT_FALSE(ghost->isVisible());
    EXPECT_FALSE(indicator->isVisible());
    // Dropped on the third place, the first window moves to the end and the other two step forward
    // by one, so its order becomes 2.
    EXPECT_EQ(Host->SiteWindows(deTop), (std::vector{wwCharacterPreview, wwPmg, wwThumbnail}));
    EXPECT_EQ(State(wwThumbnail).Order, 2);
}

TEST_F(Docking, PaneSplitterSharesTheSiteAndStopsShortOfTheEnd)
{
    Register(wwThumbnail, Thumbnail);
    Register(wwCharacterPreview, Preview);
    Manager->DockWindow(wwThumbnail, deRight, -1);
    Manager->DockWindow(wwCharacterPreview, deRight, -1);
    Manager->SetDockLayout(deRight, TDockSiteLayout::dslSplit);
    QWidget* first = Host->GetPane(deRight, wwThumbnail);
    QWidget* second = Host->GetPane(deRight, wwCharacterPreview);
    // The two panes trade height between them, so this sum still holds at the end of the drag.
    const int total = first->height() + second->height();
    TWorkspacePaneSplitter* splitter = Host->GetPaneSplitter(deRight, wwThumbnail);
    const QPoint grip(splitter->width() / 2, 2);
    // Docking has already raised the counter, so only a rise from here proves that the drag was
    // reported.
    const int changes = LayoutChanges;

    QTest::mousePress(splitter, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(splitter, grip + QPoint(0, 100));
    EXPECT_NEAR(first->height(), total / 2 + 100, 1);
    // The splitter moved with the first drag, so this point lies about 5100 pixels from the press,
    // not 5000. The exact distance does not matter, as the second pane stops at 48.
    QTest::mouseMove(splitter, grip + QPoint(0, 5000));
    QTest::mouseRelease(splitter, Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, 5000));
    EXPECT_EQ(second->height(), 48);
    EXPECT_EQ(first->height(), total - 48);
    // The heights are stored as weights: the two keep their sum of 2000 and their ratio follows
    // the drag.
    EXPECT_GT(State(wwThumbnail).SplitWeight, 5 * State(wwCharacterPreview).SplitWeight);
    EXPECT_EQ(State(wwThumbnail).SplitWeight + State(wwCharacterPreview).SplitWeight, 2000);
    EXPECT_GT(LayoutChanges, changes);
}

// The items of a pane's menu act on that pane's window, the site's menu on its active window.
TEST_F(Docking, DockMenuItemsActOnTheirWindow)
{
    Register(wwThumbnail, Thumbnail);
    Register(wwCharacterPreview, Preview);
    EXPECT_FALSE(Host->GetMenuButton(deBottom)->isEnabled()) << "no active window, no menu";
    Manager->DockWindow(wwThumbnail, deBottom, -1);
    Manager->DockWindow(wwCharacterPreview, deBottom, -1);
    Manager->SetDockLayout(deBottom, TDockSiteLayout::dslSplit);

    // The window docked last is the active one, so floating the other shows that a pane's menu
    // uses its own window.
    ChooseFromMenu(Host->GetPaneMenuButton(deBottom, wwThumbnail), "Odlacz okno");
    EXPECT_EQ(State(wwThumbnail).State, TDockWindowStateKind::dwsFloating);
    EXPECT_TRUE(Thumbnail.Form->isVisible());
    // The layout item shown marked is the site's.
    Manager->SetDockLayout(deBottom, TDockSiteLayout::dslTabs);
    // Opened by hand, since ChooseFromMenu closes the menu and triggers an item, while here only
    // the marks are read. It is closed again below so that the next click reaches its button.
    QTest::mouseClick(Host->GetMenuButton(deBottom), Qt::LeftButton);
    EXPECT_TRUE(MenuItem(Host->DockMenu(), "Uklad: zakladki")->isChecked());
    EXPECT_FALSE(MenuItem(Host->DockMenu(), "Uklad: podzielony")->isChecked());
    Host->DockMenu()->close();

    // Only the preview is left at the bottom, so moving it empties that site, which then hides.
    ChooseFromMenu(Host->GetMenuButton(deBottom), "Dokuj u gory");
    EXPECT_EQ(State(wwCharacterPreview).Edge, deTop);
    EXPECT_FALSE(Host->GetSiteVisible(deBottom));
    ChooseFromMenu(Host->GetMenuButton(deTop), "Zamknij okno");
    EXPECT_EQ(State(wwCharacterPreview).State, TDockWindowStateKind::dwsHidden);
    EXPECT_FALSE(Manager->IsVisible(wwCharacterPreview));
    // Shown again, it comes back docked where it was, as the site's active window.
    ShowFloating(wwCharacterPreview);
    EXPECT_EQ(State(wwCharacterPreview).State, TDockWindowStateKind::dwsDocked);
    EXPECT_EQ(Manager->Docking().GetSiteState(deTop).ActiveWindowId, wwCharacterPreview);
    EXPECT_TRUE(Manager->IsVisible(wwCharacterPreview));
}

TEST_F(Docking, DockSizeDialogAndDefaultSize)
{
    Register(wwThumbnail, Thumbnail);
    Manager->DockWindow(wwThumbnail, deTop, -1);
    const int maximum = Host->MaximumSiteSize(deTop);
    struct TCase {
        const char* Typed; // nullptr: Cancel
        int Expected;
    };
    // The cases run in this order on one site: 300 is taken as typed, 70 is raised to the least
    // 150, and Cancel keeps the 150 of the case before.
    for (TCase c : {TCase{"300", 300}, {"70", 150}, {nullptr, 150}}) {
        SCOPED_TRACE(c.Typed ? c.Typed : "cancel");
        std::string label, range;
        // Set up before the menu is used, because triggering the size item does not return until
        // the dialog has been answered.
        TModalAnswer answer([&](QWidget& AWindow) {
            label = AWindow.findChild<QLabel*>("DockExtentLabel")->text().toStdString();
            range = AWindow.findChild<QLabel*>("DockExtentRangeLabel")->text().toStdString();
            if (!c.Typed) {
                QTest::mouseClick(AWindow.findChild<QPushButton*>("DockExtentCancelButton"), Qt::LeftButton);
                return;
            }
            // Keys are sent to the spin box's inner line edit, where selecting the old number
            // first makes the typed one replace it.
            QLineEdit* edit = AWindow.findChild<QSpinBox*>("DockExtentEdit")->findChild<QLineEdit*>();
            edit->selectAll();
            QTest::keyClicks(edit, c.Typed);
            QTest::mouseClick(AWindow.findChild<QPushButton*>("DockExtentOkButton"), Qt::LeftButton);
        });
        ChooseFromMenu(Host->GetMenuButton(deTop), "Rozmiar doku...");
        EXPECT_EQ(label, "Wysokosc doku:");
        EXPECT_EQ(range, "Zakres: 150.." + std::to_string(maximum) + " px");
        EXPECT_EQ(Host->GetSiteExtent(deTop), c.Expected);
        EXPECT_EQ(Manager->Docking().GetSiteState(deTop).Extent, c.Expected) << "the model hears the change";
        EXPECT_EQ(Host->GetSite(deTop)->height(), c.Expected);
    }
    ChooseFromMenu(Host->GetMenuButton(deTop), "Przywroc domyslny rozmiar doku");
    EXPECT_EQ(Host->GetSiteExtent(deTop), 240);
    EXPECT_EQ(Manager->Docking().GetSiteState(deTop).Extent, 240);
}

// A site's splitter resizes it within the room the centre leaves; a narrow window narrows the site
// but not the extent the user chose.
TEST_F(Docking, SiteSplitterAndNarrowWindowSizes)
{
    Register(wwThumbnail, Thumbnail);
    Manager->DockWindow(wwThumbnail, deRight, -1);
    QWidget* splitter = Host->GetSplitter(deRight);
    // The splitter moves with the site: each event is aimed at a fixed place on the screen.
    const auto drag = [splitter](int dx) {
        // Screen position of the grip, fixed before the press, because mapToGlobal would give
        // another result once the splitter has moved.
        const QPoint start = splitter->mapToGlobal(QPoint(2, splitter->height() / 2));
        QTest::mousePress(splitter, Qt::LeftButton, Qt::NoModifier, splitter->mapFromGlobal(start));
        QTest::mouseMove(splitter, splitter->mapFromGlobal(start + QPoint(dx, 0)));
        QTest::mouseRelease(splitter, Qt::LeftButton, Qt::NoModifier, splitter->mapFromGlobal(start + QPoint(dx, 0)));
    };
    // The splitter lies on the left side of a right site, so moving left widens it: 320 by default
    // plus 50.
    drag(-50);
    EXPECT_EQ(Host->GetSite(deRight)->width(), 370);
    EXPECT_EQ(Manager->Docking().GetSiteState(deRight).Extent, 370);
    drag(-5000);
    EXPECT_EQ(Host->GetSite(deRight)->width(), 1000 - 240 - 5) << "the centre keeps 240";
    // Set to a known extent that the narrower window below cannot hold: 500 - 240 - 5 leaves 255.
    Manager->SetDockExtent(deRight, 320);

    Main.resize(500, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(Host->GetSite(deRight)->width(), 500 - 240 - 5);
    EXPECT_EQ(Host->CenterPanel()->width(), 240);
    EXPECT_EQ(Manager->Docking().GetSiteState(deRight).Extent, 320);
    Main.resize(1000, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(Host->GetSite(deRight)->width(), 320) << "back to the chosen extent";
}

TEST_F(Docking, DraggingAWindowByItsTitleDocksItOnTheTargetOrNowhere)
{
    Register(wwThumbnail, Thumbnail);
    struct TCase {
        std::optional<TDockEdge> Target; // nullopt: the middle of the main window
    };
    for (TCase c : {TCase{deLeft}, {deRight}, {deTop}, {deBottom}, {std::nullopt}}) {
        SCOPED_TRACE(c.Target ? static_cast<int>(*c.Target) : -1);
        // A pass that docked the window undocks it at its end, so the next one starts from a
        // floating window again.
        ShowFloating(wwThumbnail);
        TAppTextTitleButtonBinding* binding = FindTitleButtonBinding(Thumbnail.Form.get());
        ASSERT_NE(binding, nullptr);
        QWidget* strip = binding->Strip();
        const QPoint press(strip->width() / 2, strip->height() / 2);
        QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, press);
        // This short move starts the drag and makes the targets appear; only then can a target's
        // place on the screen be used as the goal.
        QTest::mouseMove(strip, press + QPoint(10, 10));
        EXPECT_TRUE(Host->WindowDragActive());
        EXPECT_TRUE(Host->GetDragTarget(deTop)->isVisible());
        QWidget* root = Host->RootPanel();
        const QPoint goal = c.Target ? Host->GetDragTarget(*c.Target)->mapToGlobal(QPoint(18, 18))
                                     : root->mapToGlobal(root->rect().center());
        // The goal is kept in screen coordinates and mapped again for the release, as the strip
        // may move with its window.
        QTest::mouseMove(strip, strip->mapFromGlobal(goal));
        EXPECT_EQ(Host->DragPreview()->isVisible(), c.Target.has_value());
        QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, strip->mapFromGlobal(goal));
        EXPECT_FALSE(Host->WindowDragActive());
        EXPECT_FALSE(Host->GetDragTarget(deTop)->isVisible()) << "no drag visual stays behind";
        if (c.Target) {
            EXPECT_EQ(State(wwThumbnail).State, TDockWindowStateKind::dwsDocked);
            EXPECT_EQ(State(wwThumbnail).Edge, *c.Target);
            Manager->UndockWindow(wwThumbnail, &Main, DesktopWorkArea(&Main));
        } else {
            EXPECT_EQ(State(wwThumbnail).State, TDockWindowStateKind::dwsFloating);
            EXPECT_TRUE(Thumbnail.Form->isVisible());
        }
    }
}

// A docked window gets at least the size it needs across the edge (its content's minimum below the
// header, or its window's minimum), and what its content asks for as far as there is room; a site
// that cannot get the least refuses it, by the menu and by a drop alike, tells why, and the window
// stays floating where it was: dragged over that edge, nothing promises it.
TEST_F(Docking, ADockedWindowGetsItsMinimumSizeOrIsRefused)
{
    std::vector<std::string> told;
    // Collects the text instead of showing a box, so a refusal neither blocks the test nor needs
    // an answer.
    SetAppMessageBoxHandler([&told](const TAppMessageBox& ABox) {
        told.push_back(ABox.Text);
        return mrOk;
    });
    struct TCase {
        TDockEdge Edge;
        QSize ContentMinimum, FormMinimum, ContentWanted;
        std::optional<int> Extent; // nullopt: refused
    };
    // The main window is 1000 x 700: a top site can grow to 700 - 160 - 5, a left one to 1000 - 240 - 5.
    const TCase cases[] = {
        {deTop, {0, 300}, {}, {}, 300 + 26},
        {deBottom, {}, {0, 280 + TitleStripHeight}, {}, 280 + 26},
        {deLeft, {420, 0}, {}, {}, 420},
        {deTop, {0, 100}, {}, {}, 240},                 // the default extent is enough
        {deTop, {}, {}, {0, 330}, 330 + 26},            // room for all it asks for
        {deTop, {}, {}, {0, 2000}, 700 - 160 - 5},      // as much as there is: the rest scrolls
        {deTop, {0, 300}, {}, {0, 200}, 300 + 26},      // never less than its minimum
        {deTop, {0, 700 - 160 - 5 - 26 + 1}, {}, {}, std::nullopt},
        {deRight, {1000 - 240 - 5 + 1, 0}, {}, {}, std::nullopt},
    };
    // Its content placed by hand, so that the window's minimum is only what is set here.
    TSampleWindow pmg{"Gracze", false};
    Register(wwPmg, pmg);
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "edge " << static_cast<int>(c.Edge) << " content " << c.ContentMinimum.width()
                                        << "x" << c.ContentMinimum.height());
        // A case sets all three sizes, so none is left over from the case before, and they are in
        // place before docking has to respect them.
        pmg.Content->setMinimumSize(c.ContentMinimum);
        pmg.Form->setMinimumSize(c.FormMinimum);
        SetDockedSizeWanted(*pmg.Content, c.ContentWanted);
        ShowFloating(wwPmg);
        told.clear();
        EXPECT_EQ(Manager->DockWindow(wwPmg, c.Edge, -1), c.Extent.has_value());
        EXPECT_EQ(told.size(), c.Extent ? 0u : 1u) << "told why it was refused";
        // Nothing was docked, so the undocking and the reset at the end of the loop are skipped.
        if (!c.Extent) {
            EXPECT_EQ(State(wwPmg).State, TDockWindowStateKind::dwsFloating);
            EXPECT_TRUE(pmg.Form->isVisible());
            EXPECT_FALSE(Host->GetSiteVisible(c.Edge));
            continue;
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(State(wwPmg).State, TDockWindowStateKind::dwsDocked);
        EXPECT_EQ(Manager->Docking().GetSiteState(c.Edge).Extent, *c.Extent);
        const QSize content = pmg.Content->size();
        EXPECT_GE(content.width(), c.ContentMinimum.width());
        EXPECT_GE(content.height(), c.ContentMinimum.height());
        Manager->UndockWindow(wwPmg, &Main, DesktopWorkArea(&Main));
        // The extent belongs to the site, not to the window. Without the reset a later case on the
        // same edge, such as the one expecting 240, could start from an earlier 326.
        Host->RestoreDefaultSiteExtent(c.Edge);
    }

    // Dragged by its title onto the top target with a content too tall: no preview promises the
    // top, and let go there it stays floating, told why.
    pmg.Content->setMinimumSize(0, 600);
    pmg.Form->setMinimumSize(0, 0);
    SetDockedSizeWanted(*pmg.Content, {});
    ShowFloating(wwPmg);
    told.clear();
    // The content's 600 and the header's 26 need 626 pixels, more than the 535 a top site can get,
    // while the left edge is asked for no particular width.
    QWidget* strip = FindTitleButtonBinding(pmg.Form.get())->Strip();
    const QPoint press(strip->width() / 2, strip->height() / 2);
    QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseMove(strip, press + QPoint(10, 10));
    const QPoint goal = Host->GetDragTarget(deTop)->mapToGlobal(QPoint(18, 18));
    QTest::mouseMove(strip, strip->mapFromGlobal(goal));
    EXPECT_FALSE(Host->DragPreview()->isVisible());
    EXPECT_FALSE(Host->GetDragTarget(deTop)->isEnabled()) << "the target looks refusing";
    // The left edge has the room.
    const QPoint left = Host->GetDragTarget(deLeft)->mapToGlobal(QPoint(18, 18));
    QTest::mouseMove(strip, strip->mapFromGlobal(left));
    EXPECT_TRUE(Host->DragPreview()->isVisible());
    // Back to the refused target for the release: the outcome must follow the last position, not
    // the left edge passed on the way.
    QTest::mouseMove(strip, strip->mapFromGlobal(goal));
    QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, strip->mapFromGlobal(goal));
    EXPECT_EQ(State(wwPmg).State, TDockWindowStateKind::dwsFloating);
    EXPECT_TRUE(pmg.Form->isVisible());
    // Hovering over the top twice stays silent; only the drop explains the refusal.
    EXPECT_EQ(told.size(), 1u);
    // The handler refers to told, a local, so it must be gone before the test returns.
    SetAppMessageBoxHandler({});
}

TEST_F(Docking, DockKeysActOnTheWorkWindowWhoseListHasTheFocus)
{
    TShortcutProfile profile{"default", "Domyslny", true};
    const TShortcutModifiers ctrlShift{TShortcutModifier::smCtrl, TShortcutModifier::smShift};
    profile.SetSingleBinding(TShortcutAction::saDockWindowLeft,
                             TShortcutBinding::Create(VirtualKeyFromQtKey(Qt::Key_L), ctrlShift));
    // Handed over by pointer: the profile is a local, so it is taken out again below before it
    // goes out of scope.
    SetActiveShortcutProfile(&profile);
    Register(wwThumbnail, Thumbnail);
    ShowFloating(wwThumbnail);
    Thumbnail.ScrollTo(40, 42);
    // Sent to the list, not to the window, so the shortcut has to be caught before the list acts
    // on the key.
    QTest::keyClick(Thumbnail.List, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(State(wwThumbnail).State, TDockWindowStateKind::dwsDocked);
    EXPECT_EQ(State(wwThumbnail).Edge, deLeft);
    EXPECT_EQ(Thumbnail.List->currentRow(), 42) << "the key moved nothing in the list";
    SetActiveShortcutProfile(nullptr);
    QCoreApplication::processEvents();

    // Docked, the main window's command routing asks the manager for the focused window.
    Main.activateWindow();
    // Keyboard focus goes with the active window, so without this the focus checks below would
    // depend on which window happens to be active.
    QApplication::setActiveWindow(&Main);
    Host->CenterPanel()->setFocusPolicy(Qt::StrongFocus);
    Host->CenterPanel()->setFocus();
    EXPECT_FALSE(Manager->ExecuteFocusedDockAction(&Main, wdaFloat)) << "the canvas is no work window";
    Thumbnail.List->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), Thumbnail.List);
    EXPECT_TRUE(Manager->ExecuteFocusedDockAction(&Main, wdaBottom));
    EXPECT_EQ(State(wwThumbnail).Edge, deBottom);
    QCoreApplication::processEvents();
    Host->GetMenuButton(deBottom)->setFocusPolicy(Qt::StrongFocus);
    Host->GetMenuButton(deBottom)->setFocus();
    EXPECT_TRUE(Manager->ExecuteFocusedDockAction(&Main, wdaFloat)) << "the site's header: its active window";
    EXPECT_EQ(State(wwThumbnail).State, TDockWindowStateKind::dwsFloating);
    QCoreApplication::processEvents();
    EXPECT_EQ(Thumbnail.TopRow(), 40);
    EXPECT_EQ(Thumbnail.List->currentRow(), 42);
    EXPECT_FALSE(Manager->ExecuteFocusedDockAction(&Main, wdaNone));
}

TEST_F(Docking, PositionsAndDockLayoutSurviveSavingAndLoading)
{
    Register(wwThumbnail, Thumbnail);
    Register(wwCharacterPreview, Preview);
    Register(wwPmg, Pmg);
    Manager->DockWindow(wwThumbnail, deLeft, -1);
    Manager->DockWindow(wwCharacterPreview, deLeft, -1);
    Manager->SetDockLayout(deLeft, TDockSiteLayout::dslSplit);
    // 280 differs from the default 320, so a loaded value cannot be mistaken for an untouched one.
    Manager->SetDockExtent(deLeft, 280);
    ShowFloating(wwPmg);
    Pmg.Form->move(300, 200);
    Pmg.Form->resize(250, 180);
    // Inside the offscreen desktop of 800 x 600.
    Main.move(60, 50);
    Main.resize(600, 400);
    std::vector<std::string> lines = {"[Settings]", "language=pl"};
    Manager->SavePositions(lines, &Main);
    const std::filesystem::path file = FFolder / "orvik.ini";
    WriteTextFile(file, JoinLines(lines, "\n"), false);

    // A new start: its own main window, host and windows.
    QWidget main2;
    // The first set stays alive beside the new one, so the loaded state can be compared with the
    // live state it was saved from.
    auto* host2 = new TWorkspaceDockHost(&main2, &main2);
    TMainWindowCoordinator manager2;
    // The positions are read before a window is registered or docked. RestoreDockedWindows below
    // works from them and needs the host attached first, since nothing docks without one.
    manager2.LoadPositions(file);
    TSampleWindow thumbnail2("Miniatura"), preview2("Podglad"), pmg2("Gracze");
    // Only a factory is given for this window, so the manager knows the form once restoring has
    // called it, and not before.
    manager2.RegisterFactory(wwThumbnail, [&] { manager2.RegisterWindow(wwThumbnail, thumbnail2.Form.get(), {}, {}, true, thumbnail2.Content); });
    manager2.RegisterWindow(wwCharacterPreview, preview2.Form.get(), {}, {}, true, preview2.Content);
    manager2.RegisterWindow(wwPmg, pmg2.Form.get(), {}, {}, true, pmg2.Content);
    manager2.AttachDockHost(host2, {});
    manager2.RestoreDockedWindows();
    manager2.RestoreMainWindow(&main2);
    main2.show();
    QCoreApplication::processEvents();

    for (int i = 0; i < WorkWindowCount; ++i) {
        const auto id = static_cast<TWorkWindowId>(i);
        TDockWindowState expected = Manager->Docking().GetWindowState(id);
        expected.Assigned = IsDockableWorkWindow(id); // every dockable window's keys are written
        EXPECT_EQ(manager2.Docking().GetWindowState(id), expected) << i;
    }
    for (TDockEdge e : {deLeft, deRight, deTop, deBottom})
        EXPECT_EQ(manager2.Docking().GetSiteState(e), Manager->Docking().GetSiteState(e));
    EXPECT_TRUE(manager2.IsRegistered(wwThumbnail)) << "a docked window is made at start-up";
    EXPECT_TRUE(host2->GetPane(deLeft, wwThumbnail)->isAncestorOf(thumbnail2.Content));
    EXPECT_TRUE(host2->GetPane(deLeft, wwCharacterPreview)->isAncestorOf(preview2.Content));
    EXPECT_EQ(host2->GetSiteExtent(deLeft), 280);
    EXPECT_TRUE(manager2.IsVisible(wwThumbnail) && manager2.IsVisible(wwCharacterPreview));
    EXPECT_EQ(QRect(main2.pos(), main2.size()), QRect(60, 50, 600, 400));
    // The work area is much larger than the stored bounds, so fitting the window into it has no
    // cause to move or shrink it.
    manager2.ShowWindowNear(wwPmg, &main2, QRect(0, 0, 1920, 1080));
    // pos() is used with size() because the window was placed by move and resize; geometry() would
    // leave out the offset of a frame.
    EXPECT_EQ(QRect(pmg2.Form->pos(), pmg2.Form->size()), QRect(300, 200, 250, 180));
    EXPECT_EQ(lines[0], "[Settings]") << "other lines stay";
}

TEST_F(Docking, FullScreenIsStoredWithTheBoundsItReplaced)
{
    Main.move(70, 80);
    Main.resize(600, 400);
    const QRect normal(Main.pos(), Main.size());
    // The result is the new state: true on entering full screen, false on leaving.
    EXPECT_TRUE(Manager->ToggleFullScreen(&Main));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Main.isFullScreen());
    std::vector<std::string> lines;
    // Saved while full screen, so the stored bounds must be those the window had before: 70 + 600
    // = 670 and 80 + 400 = 480 as right and bottom.
    Manager->SavePositions(lines, &Main);
    const TMainWindowPlacement saved = ReadMainWindowPlacement(lines);
    EXPECT_TRUE(saved.FullScreen);
    EXPECT_EQ(saved.Bounds, (TRect{70, 80, 670, 480}));
    EXPECT_FALSE(Manager->ToggleFullScreen(&Main));
    QCoreApplication::processEvents();
    EXPECT_EQ(QRect(Main.pos(), Main.size()), normal);

    const std::filesystem::path file = FFolder / "orvik.ini";
    WriteTextFile(file, JoinLines(lines, "\n"), false);
    QWidget main2;
    TMainWindowCoordinator manager2;
    manager2.LoadPositions(file);
    manager2.RestoreMainWindow(&main2);
    main2.show();
    EXPECT_TRUE(manager2.FullScreen());
    EXPECT_TRUE(main2.isFullScreen());
    // Loading has to bring the normal bounds along with the mode, or leaving full screen here
    // would have no size to return to.
    EXPECT_FALSE(manager2.ToggleFullScreen(&main2));
    EXPECT_EQ(main2.size(), normal.size());
}

TEST_F(Docking, AvailabilityHidesAndBringsBackFloatingWindowsOnly)
{
    Register(wwThumbnail, Thumbnail);
    Register(wwCharacterPreview, Preview);
    ShowFloating(wwThumbnail);
    Manager->DockWindow(wwCharacterPreview, deRight, -1);
    // Unavailable is separate from hidden: what was on screen comes back with it, the floating
    // window as a form and the docked one in its site.
    Manager->SetWindowAvailable(wwThumbnail, false);
    Manager->SetWindowAvailable(wwCharacterPreview, false);
    EXPECT_FALSE(Thumbnail.Form->isVisible());
    EXPECT_FALSE(Host->GetSiteVisible(deRight)) << "the site of an unavailable window goes";
    EXPECT_EQ(Manager->Docking().GetSiteState(deRight).Extent, 320) << "the model keeps its extent";
    Manager->SetWindowAvailable(wwThumbnail, true);
    Manager->SetWindowAvailable(wwCharacterPreview, true);
    EXPECT_TRUE(Thumbnail.Form->isVisible());
    EXPECT_TRUE(Host->GetSiteVisible(deRight));
    EXPECT_FALSE(Preview.Form->isVisible()) << "a docked window stays docked";

    // Hidden by the program, it stays hidden when available again; closed by the user, it is
    // marked hidden and comes back floating.
    Manager->HideWindow(wwThumbnail, false);
    EXPECT_EQ(State(wwThumbnail).State, TDockWindowStateKind::dwsFloating);
    Manager->SetWindowAvailable(wwThumbnail, false);
    Manager->SetWindowAvailable(wwThumbnail, true);
    EXPECT_FALSE(Thumbnail.Form->isVisible());
    Manager->WindowClosed(wwThumbnail);
    EXPECT_EQ(State(wwThumbnail).State, TDockWindowStateKind::dwsHidden);
    ShowFloating(wwThumbnail);
    EXPECT_EQ(State(wwThumbnail).State, TDockWindowStateKind::dwsFloating);
    EXPECT_TRUE(Thumbnail.Form->isVisible());
}

// A window the program shows by itself (while a TQuietShows lives, or back because the workspace
// allows it again) shows without activating; one asked for takes the keyboard as before.
TEST_F(Docking, WindowsTheProgramShowsByItselfLeaveTheKeyboardWhereItIs)
{
    std::vector<bool> quiet;
    // Registered with callbacks of its own instead of through Register, so that the attribute is
    // read at the moment of showing; afterwards it has been put back.
    Manager->RegisterWindow(wwThumbnail, Thumbnail.Form.get(), [&](QWidget*) {
        quiet.push_back(Thumbnail.Form->testAttribute(Qt::WA_ShowWithoutActivating));
        Thumbnail.Form->show();
    }, [&] { Thumbnail.Form->hide(); }, true, Thumbnail.Content);
    ShowFloating(wwThumbnail);
    {
        // The quiet mode lasts as long as this object, so the braces end it before the next shows.
        const TQuietShows byTheProgram(*Manager);
        ShowFloating(wwThumbnail);
    }
    Manager->SetWindowAvailable(wwThumbnail, false);
    Manager->SetWindowAvailable(wwThumbnail, true);
    ShowFloating(wwThumbnail);
    // One entry per show: asked for, asked for under TQuietShows, brought back by availability,
    // asked for again.
    EXPECT_EQ(quiet, (std::vector<bool>{false, true, true, false}));
    EXPECT_FALSE(Thumbnail.Form->testAttribute(Qt::WA_ShowWithoutActivating)) << "the window's own setting is back";
}

// Every key of a registered window, floating or docked, that the window left reaches the manager's
// handler before the window's controls, and once more when no control used it.
TEST_F(Docking, KeysTheWindowLeftReachTheHandlerBeforeAndAfterItsControls)
{
    // Part of the content, so it moves with it into the dock and the second pass types into the
    // same field.
    auto* field = new QLineEdit(Pmg.Content);
    Pmg.Content->layout()->addWidget(field);
    Register(wwPmg, Pmg);
    std::vector<std::string> heard;
    Manager->SetWindowKeyHandler([&](const TKeyInput& AKey, bool ABeforeControls) {
        heard.push_back(std::string(ABeforeControls ? "before " : "unused ") + std::to_string(AKey.Key));
        // True for Q means the key is used up: it reaches neither the controls nor a further
        // handler, so it is heard once even while floating.
        return AKey.Key == 'Q';
    });
    for (const bool docked : {false, true}) {
        SCOPED_TRACE(docked);
        if (docked) ASSERT_TRUE(Manager->DockWindow(wwPmg, deLeft, -1));
        else ShowFloating(wwPmg);
        heard.clear();
        field->clear();
        // 55 is the 7 key, which the field takes, so no unused call follows. 114 is F3, which the
        // list does not use, so it is heard again. 81 is Q.
        QTest::keyClick(field, Qt::Key_7);
        QTest::keyClick(Pmg.List, Qt::Key_F3);
        QTest::keyClick(Pmg.List, Qt::Key_Q);
        EXPECT_EQ(field->text().toStdString(), "7");
        // The content's handler speaks first; floating, the form's would speak next.
        const std::vector<std::string> expected =
            docked ? std::vector<std::string>{"before 55", "before 114", "unused 114", "before 81"}
                   : std::vector<std::string>{"before 55", "before 55", "before 114", "before 114", "unused 114",
                                              "unused 114", "before 81"};
        EXPECT_EQ(heard, expected);
    }
    // Manager outlives this body, while the handler refers to the local heard.
    Manager->SetWindowKeyHandler({});
}

TEST_F(Docking, RegistrationRules)
{
    Register(wwThumbnail, Thumbnail);
    const auto adapter = Manager->GetWindow(wwThumbnail).Dockable;
    ASSERT_NE(adapter, nullptr);
    // A registered id accepts neither another form nor, for the same form, another content.
    EXPECT_THROW(Manager->RegisterWindow(wwThumbnail, Preview.Form.get(), {}, {}, true, Preview.Content), EInvalidOperation);
    EXPECT_THROW(Manager->RegisterWindow(wwThumbnail, Thumbnail.Form.get(), {}, {}, true, Preview.Content),
                 EInvalidOperation);
    int shown = 0;
    // Registering the same form and content again is allowed and replaces the callbacks.
    Manager->RegisterWindow(wwThumbnail, Thumbnail.Form.get(), [&](QWidget*) { ++shown; }, {}, true, Thumbnail.Content);
    EXPECT_EQ(Manager->GetWindow(wwThumbnail).Dockable, adapter) << "the same form keeps its adapter";
    ShowFloating(wwThumbnail);
    EXPECT_EQ(shown, 1) << "the new callbacks";

    // The map list does not dock; without a host nothing docks and a docked window shows floating.
    Manager->RegisterWindow(wwMapList, Pmg.Form.get(), {}, {}, true, Pmg.Content);
    EXPECT_FALSE(Manager->SupportsDocking(wwMapList));
    EXPECT_FALSE(Manager->DockWindow(wwMapList, deLeft, -1));
    Manager->DockWindow(wwThumbnail, deLeft, -1);
    Manager->DetachDockHost();
    EXPECT_FALSE(Manager->DockWindow(wwThumbnail, deTop, -1));
    // A null form unregisters the id. The window was docked before the host was detached, and its
    // content must end up in its own form.
    Manager->RegisterWindow(wwThumbnail, nullptr, {}, {}, false);
    EXPECT_FALSE(Manager->IsRegistered(wwThumbnail));
    EXPECT_EQ(Thumbnail.Content->parentWidget(), Thumbnail.Form.get()) << "unregistering takes the content back";
}

TEST(DockableWorkWindow, ArgumentsAndMovesThatChangeNothing)
{
    TSampleWindow window("Okno", false);
    QWidget orphan;
    // With both arguments null the form is reported, so it is checked first; the message is the
    // name of the argument.
    for (auto [form, content, message] : {std::tuple<QWidget*, QWidget*, const char*>{nullptr, nullptr, "AFloatingForm"},
                                          {window.Form.get(), nullptr, "AContentControl"}}) {
        try {
            TDockableWorkWindowAdapter(form, content, {}, {}, {});
            ADD_FAILURE() << message;
        } catch (const EArgumentNilException& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
    // The content must lie inside the form; a widget without a parent is refused.
    EXPECT_THROW(TDockableWorkWindowAdapter(window.Form.get(), &orphan, {}, {}, {}), EArgumentException);

    int reparents = 0, refreshes = 0;
    TDockableWorkWindowAdapter adapter(window.Form.get(), window.Content, {}, [&] { ++refreshes; },
                                       [&] { ++reparents; });
    EXPECT_THROW(adapter.AttachToDock(nullptr), EArgumentNilException);
    QWidget pane, other;
    adapter.AttachToDock(&pane);
    EXPECT_TRUE(adapter.IsDocked());
    EXPECT_EQ(reparents, 1);
    adapter.AttachToDock(&pane);
    EXPECT_EQ(reparents, 1) << "the same target again only refreshes";
    EXPECT_EQ(refreshes, 2);
    // A move from one dock parent to another needs no detaching in between, and the bounds given
    // back later are still those from before the first docking.
    adapter.AttachToDock(&other);
    EXPECT_EQ(window.Content->parentWidget(), &other);
    adapter.DetachFromDock();
    EXPECT_EQ(window.Content->parentWidget(), window.Form.get());
    EXPECT_EQ(window.Content->geometry(), QRect(5, 7, 200, 150)) << "placed by hand: back at its bounds";

    // Moved away by someone else: detaching only forgets the dock parent.
    adapter.AttachToDock(&pane);
    // Bypasses the adapter, so its remembered dock parent no longer matches. Detaching must not
    // pull the content away from its new parent.
    window.Content->setParent(&other);
    adapter.DetachFromDock();
    EXPECT_EQ(adapter.GetDockParent(), nullptr);
    EXPECT_EQ(window.Content->parentWidget(), &other);
}

} // namespace
} // namespace orvik::docking_tests
