// The screen and world-map popups through their widgets: the selection they start with, clicks,
// double clicks and the context menu on the list, which commands are offered, and that a command
// runs while the popup is still open.
#include "workspaces/ui/ScreenListPopups.h"
#include "workspaces/ui/WorldMapWindows.h"

#include "platform/qt/PopupForm.h"
#include "shell/ui/FormComponents.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace orvik::screen_world_popups_tests {
namespace {

// A missing child is recorded as a failure and still returned as null, so the message names the
// widget before a caller goes on to use it. The search covers nested children, not only direct
// ones.
template <typename T>
T* Child(QWidget& AWindow, const QString& AName)
{
    T* child = AWindow.findChild<T*>(AName);
    if (child == nullptr) ADD_FAILURE() << "no " << AName.toStdString();
    return child;
}

// Takes the first tree it finds, whatever its name, and dereferences it unchecked, so it is only
// for popups that hold a list. The reference is good only as long as the popup.
QTreeWidget& List(QWidget& APopup) { return *APopup.findChild<QTreeWidget*>(); }

// The rectangle is in viewport coordinates, so the point must be sent to the list's viewport, not
// to the tree or the popup. ARow has to be an existing top-level row.
QPoint RowCentre(QWidget& APopup, int ARow)
{
    QTreeWidget& list = List(APopup);
    return list.visualItemRect(list.topLevelItem(ARow)).center();
}

// The label's name is built from the popup's own object name, so renaming a popup without its
// status label breaks this lookup.
QString Status(QWidget& APopup) { return Child<QLabel>(APopup, APopup.objectName() + "StatusBar")->text(); }

// Sends the event straight to the viewport, so the popup has handled it by the time this returns.
// The reason is passed on because a mouse event moves the selection and a keyboard event does not.
void ContextMenu(QWidget& APopup, QContextMenuEvent::Reason AReason, QPoint APosition)
{
    QWidget* viewport = List(APopup).viewport();
    QContextMenuEvent event(AReason, APosition, viewport->mapToGlobal(APosition));
    QApplication::sendEvent(viewport, &event);
}

// Names of the menu's enabled items, after the menu opened.
std::vector<std::string> EnabledItems(QWidget& APopup)
{
    std::vector<std::string> names;
    // Separators are actions too and have to be filtered out. The names keep the menu's order, so
    // comparing the result also checks the order of the items.
    for (QAction* action : APopup.findChild<QMenu*>()->actions())
        if (!action->isSeparator() && action->isEnabled()) names.push_back(action->objectName().toStdString());
    return names;
}
// Lists button texts in the order findChildren gives. Only the enabled state counts, not
// visibility, so this also works on a popup that was never shown.
std::vector<std::string> EnabledButtons(QWidget& APopup)
{
    std::vector<std::string> texts;
    for (QPushButton* button : APopup.findChildren<QPushButton*>())
        if (button->isEnabled()) texts.push_back(button->text().toStdString());
    return texts;
}

// Looks up by object name, so a changed caption does not matter. A disabled item is returned as
// well; use EnabledItems to check what is offered.
QAction* MenuItem(QWidget& APopup, const char* AName)
{
    for (QAction* action : APopup.findChild<QMenu*>()->actions())
        if (action->objectName() == QLatin1String(AName)) return action;
    ADD_FAILURE() << "no " << AName;
    return nullptr;
}

// Each test gets a fresh fixture, so the project, the ids and the recorded calls never carry over
// from one test to the next.
class ScreenWorldPopups : public ::testing::Test {
protected:
    ScreenWorldPopups()
    {
        // The order matters: Ids[i] belongs to the screen in list row i, and several tests write
        // the ids out as 1, 2 and 3.
        for (const char* name : {"Tytul", "Poziom", "Koniec"}) Ids.push_back(Project.AddScreen(name, 160, 96).Id());
        TWorldMap& map = Project.AddMap("Swiat", 3, 2);
        // The second screen is placed twice on the same map. That gives the "mapy: 2" expected for
        // list row 1, and 3 * 2 - 2 = 4 empty cells on the map.
        Project.PlaceScreen(&map, 0, 0, Ids[1]);
        Project.PlaceScreen(&map, 2, 1, Ids[1]);
        // A braced list is evaluated from left to right, so the first map's id is read before the
        // second map is added.
        MapIds = {map.Id(), Project.AddMap("Podziemia", 2, 2).Id()};
    }

    // Shown as RunPopupModal would, without its loop.
    static void Show(TRetroPopupForm& APopup)
    {
        // Nothing here hides the popup once it has a result, so a test can still inspect it after
        // a command. The assertion leaves only this function, not the calling test.
        APopup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&APopup));
    }

    TScreenWorldProject Project;
    std::vector<std::uint32_t> Ids;
    std::vector<std::uint32_t> MapIds;
    // Handler calls in the order they came, as "name id", or the name alone for commands that take
    // no id.
    std::vector<std::string> Calls;

    TScreenListHandlers ScreenHandlers()
    {
        // Keeps the bare name pointer, which is fine for string literals because they last as long
        // as the program. The popup must not outlive the fixture, as the handlers write to its
        // Calls.
        const auto note = [this](const char* AName) {
            return [this, AName](std::uint32_t AId) { Calls.push_back(std::string(AName) + " " + std::to_string(AId)); };
        };
        // The handlers are matched by position. Many share one signature, so swapping two of them
        // still compiles and shows up only as a wrong name in Calls.
        return {note("selection"), note("open"), [this] { Calls.push_back("new"); }, [this] { Calls.push_back("load"); },
                note("duplicate"), note("properties"), note("rename"), note("save"), note("delete"),
                [this] { Calls.push_back("map editor"); }};
    }
};

TEST_F(ScreenWorldPopups, TheScreenListStartsOnAnExistingScreenAndTellsIt)
{
    // Ids 2 and 3 select their own rows; 99 and 0 name no screen and fall back to row 0.
    const struct {
        std::uint32_t Given;
        int Row;
    } cases[] = {{2, 1}, {3, 2}, {99, 0}, {0, 0}};
    for (const auto& c : cases) {
        auto popup = CreateScreenListPopup(nullptr, &Project, c.Given, ScreenHandlers());
        QTreeWidget& list = List(*popup);
        ASSERT_EQ(list.topLevelItemCount(), 3);
        EXPECT_EQ(list.indexOfTopLevelItem(list.currentItem()), c.Row) << c.Given;
        // GetScreen takes an index, not an id, and rows follow the project's order, so the row
        // number serves for both.
        const TScreenDocument& screen = Project.GetScreen(c.Row);
        EXPECT_EQ(Status(*popup), QString::fromStdString("Ekran: " + screen.Name() + " | Id: " +
                                                         std::to_string(screen.Id()) + " | 160x96 pikseli | mapy: " +
                                                         (c.Row == 1 ? "2" : "0")));
    }
    // The temporary popup lives until the end of the whole statement, so the list reference stays
    // valid while the text is read.
    EXPECT_EQ(List(*CreateScreenListPopup(nullptr, &Project, 2, {})).topLevelItem(1)->text(1), "4 kolory, piksel 2x");
    TScreenWorldProject empty;
    EXPECT_EQ(Status(*CreateScreenListPopup(nullptr, &empty, 0, {})), QStringLiteral("Brak ekranu"));
    // The popups in the loop had recording handlers, so an initial selection that notified would
    // have left entries here.
    EXPECT_TRUE(Calls.empty()) << "a selection made by the program raised an event";
}

TEST_F(ScreenWorldPopups, ClickingAndDoubleClickingRows)
{
    auto popup = CreateScreenListPopup(nullptr, &Project, Ids[0], ScreenHandlers());
    Show(*popup);
    QWidget* viewport = List(*popup).viewport();
    // Row 0 is already current, so this click changes nothing and must not be reported.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, RowCentre(*popup, 0));
    EXPECT_TRUE(Calls.empty()) << "clicking the selected screen";
    QTest::mouseClick(viewport, Qt::LeftButton, {}, RowCentre(*popup, 2));
    EXPECT_TRUE(Status(*popup).startsWith("Ekran: Koniec"));
    EXPECT_EQ(popup->ModalResult(), mrNone);
    // The row was selected by the click before, so the double click adds only "open 3" and no
    // second selection. Unlike the single click, it also closes the popup.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, RowCentre(*popup, 2));
    EXPECT_EQ(Calls, (std::vector<std::string>{"selection 3", "open 3"}));
    EXPECT_EQ(popup->ModalResult(), mrOk);
}

TEST_F(ScreenWorldPopups, ARightClickSelectsItsRowBeforeTheMenuAndTheKeyboardKeepsTheSelection)
{
    auto popup = CreateScreenListPopup(nullptr, &Project, Ids[0], ScreenHandlers());
    Show(*popup);
    // The position lies over row 2 on purpose: a keyboard request must ignore it and leave row 0
    // selected.
    ContextMenu(*popup, QContextMenuEvent::Keyboard, RowCentre(*popup, 2));
    EXPECT_TRUE(Calls.empty());
    popup->findChild<QMenu*>()->hide();
    ContextMenu(*popup, QContextMenuEvent::Mouse, RowCentre(*popup, 1));
    EXPECT_EQ(Calls, std::vector<std::string>{"selection 2"});
    // ContextMenu has already returned, so the menu must open without blocking its caller.
    EXPECT_TRUE(popup->findChild<QMenu*>()->isVisible());
    popup->findChild<QMenu*>()->hide();

    // The handler runs while the popup is open, with the row's screen; then the popup closes.
    bool openDuringHandler = false;
    TScreenListHandlers handlers = ScreenHandlers();
    // Declared before the handler that captures it by reference. The handler reads it only when
    // the item is triggered, after the popup has been assigned.
    std::unique_ptr<TRetroPopupForm> second;
    handlers.OnRenameScreen = [&](std::uint32_t AId) {
        openDuringHandler = second->isVisible() && second->ModalResult() == mrNone;
        Calls.push_back("rename " + std::to_string(AId));
    };
    second = CreateScreenListPopup(nullptr, &Project, Ids[0], handlers);
    Show(*second);
    // The popup opened on screen 1. This right click moves the selection to row 2, which is why
    // the handler gets id 3; "selection 3" is recorded first, so only the last call is compared.
    ContextMenu(*second, QContextMenuEvent::Mouse, RowCentre(*second, 2));
    MenuItem(*second, "ScreenListRenameMenuItem")->trigger();
    EXPECT_TRUE(openDuringHandler);
    EXPECT_EQ(Calls.back(), "rename 3");
    EXPECT_EQ(second->ModalResult(), mrOk);
}

TEST_F(ScreenWorldPopups, ScreenCommandsOfferedFollowTheSelectionAndTheScreenCount)
{
    const std::vector<std::string> all = {"ScreenListNewMenuItem",     "ScreenListLoadMenuItem",
                                          "ScreenListDuplicateMenuItem", "ScreenListPropertiesMenuItem",
                                          "ScreenListRenameMenuItem",  "ScreenListSaveMenuItem",
                                          "ScreenListDeleteMenuItem"};
    EXPECT_EQ(EnabledItems(*CreateScreenListPopup(nullptr, &Project, Ids[1], {})), all);
    EXPECT_EQ(EnabledButtons(*CreateScreenOptionsPopup(nullptr, &Project, Ids[1], {})),
              (std::vector<std::string>{"Nowy ekran...", "Wczytaj ekran...", "Duplikuj ekran...",
                                        "Parametry ekranu...", "Zmien nazwe...", "Zapisz ekran...", "Edytor ekranow i map",
                                        "Usun ekran..."}));

    TScreenWorldProject single;
    const std::uint32_t only = single.AddScreen("Jedyny", 160, 96).Id();
    // Drops the last name, so the delete item has to stay at the end of the full list. A project's
    // only screen cannot be deleted.
    std::vector<std::string> withoutDelete(all.begin(), all.end() - 1);
    EXPECT_EQ(EnabledItems(*CreateScreenListPopup(nullptr, &single, only, {})), withoutDelete);
    // Eight buttons less delete.
    EXPECT_EQ(EnabledButtons(*CreateScreenOptionsPopup(nullptr, &single, only, {})).size(), 7u);
    // The options popup is given an id that names no screen: only new, load and the editor.
    EXPECT_EQ(EnabledButtons(*CreateScreenOptionsPopup(nullptr, &Project, 99, {})),
              (std::vector<std::string>{"Nowy ekran...", "Wczytaj ekran...", "Edytor ekranow i map"}));
}

TEST_F(ScreenWorldPopups, AnOptionsButtonRunsItsHandlerWithTheSelectedScreenThenCloses)
{
    // The number in a button's name is not its place in the EnabledButtons list: TButton_6 deletes
    // and TButton_7 opens the editor, while the list has the editor before delete.
    const struct {
        int Button;
        std::string Call;
    } cases[] = {{0, "new"}, {1, "load"}, {2, "duplicate 2"}, {3, "properties 2"},
                 {4, "rename 2"}, {5, "save 2"}, {6, "delete 2"}, {7, "map editor"}};
    for (const auto& c : cases) {
        Calls.clear();
        // A new popup for each button, because the previous one already holds a result. Comparing
        // all of Calls also proves that opening on screen 2 reported no selection.
        auto popup = CreateScreenOptionsPopup(nullptr, &Project, Ids[1], ScreenHandlers());
        Show(*popup);
        QTest::mouseClick(Child<QPushButton>(*popup, "TButton_" + QString::number(c.Button)), Qt::LeftButton);
        EXPECT_EQ(Calls, std::vector<std::string>{c.Call});
        EXPECT_EQ(popup->ModalResult(), mrOk);
    }
    // Empty handlers are skipped.
    auto popup = CreateScreenOptionsPopup(nullptr, &Project, Ids[1], {});
    Show(*popup);
    QTest::mouseClick(Child<QPushButton>(*popup, "TButton_2"), Qt::LeftButton);
    EXPECT_EQ(popup->ModalResult(), mrOk);
}

TEST_F(ScreenWorldPopups, TheWorldMapListTellsTheSelectedMapAndOffersCommandsByIt)
{
    // No map has id 77, so the first one is selected, and the status line describes it.
    auto popup = CreateWorldMapListPopup(nullptr, &Project, 77, {});
    QTreeWidget& list = List(*popup);
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.topLevelItem(0)->text(1), "3x2");
    EXPECT_EQ(list.topLevelItem(0)->text(2), "2");
    EXPECT_EQ(list.topLevelItem(1)->text(3), "#2");
    EXPECT_EQ(Status(*popup), QStringLiteral("Mapa: Swiat | 3x2 ekranow | zajete: 2 | puste: 4"));
    EXPECT_EQ(EnabledItems(*popup).size(), 8u);

    TScreenWorldProject empty;
    auto none = CreateWorldMapListPopup(nullptr, &empty, 0, {});
    EXPECT_EQ(Status(*none), QStringLiteral("Brak mapy swiata"));
    // Loading comes before creating here, the reverse of the screen list.
    EXPECT_EQ(EnabledItems(*none), (std::vector<std::string>{"WorldMapListLoadMenuItem", "WorldMapListNewMenuItem"}));
    EXPECT_EQ(EnabledButtons(*CreateWorldMapOptionsPopup(nullptr, &empty, 0, {})),
              (std::vector<std::string>{"Wczytaj mape...", "Nowa mapa swiata..."}));
    EXPECT_EQ(EnabledButtons(*CreateWorldMapOptionsPopup(nullptr, &Project, MapIds[1], {})).size(), 8u);
}

TEST_F(ScreenWorldPopups, AWorldMapCommandClosesTheListOnlyWhenCarriedOut)
{
    std::vector<std::pair<TWorldMapCommand, std::uint32_t>> commands;
    // Captured by reference, so the same handler can refuse one command and carry out the next.
    bool carriedOut = false;
    TWorldMapListHandlers handlers;
    handlers.OnSelectionChanged = [this](std::uint32_t AId) { Calls.push_back("selection " + std::to_string(AId)); };
    handlers.OnOpenMap = [this](std::uint32_t AId) { Calls.push_back("open " + std::to_string(AId)); };
    handlers.OnCommand = [&](TWorldMapCommand ACommand, std::uint32_t AId) {
        commands.emplace_back(ACommand, AId);
        return carriedOut;
    };
    auto popup = CreateWorldMapListPopup(nullptr, &Project, MapIds[0], handlers);
    Show(*popup);
    // Selects the second map, the only selection change in this test before the final popup. Both
    // commands below therefore get id 2.
    ContextMenu(*popup, QContextMenuEvent::Mouse, RowCentre(*popup, 1));
    MenuItem(*popup, "WorldMapListResizeMenuItem")->trigger();
    EXPECT_EQ(popup->ModalResult(), mrNone) << "a cancelled command keeps the list open";
    carriedOut = true;
    // Triggered without opening the menu again: the refused command left both the popup and its
    // selection as they were.
    MenuItem(*popup, "WorldMapListDeleteMenuItem")->trigger();
    EXPECT_EQ(popup->ModalResult(), mrOk);
    popup->findChild<QMenu*>()->hide();
    using enum TWorldMapCommand;
    EXPECT_EQ(commands, (std::vector<std::pair<TWorldMapCommand, std::uint32_t>>{{wmcResize, 2}, {wmcDelete, 2}}));
    EXPECT_EQ(Calls, std::vector<std::string>{"selection 2"});

    // The options popup closes whatever the command did.
    carriedOut = false;
    auto options = CreateWorldMapOptionsPopup(nullptr, &Project, MapIds[0], handlers);
    Show(*options);
    QTest::mouseClick(Child<QPushButton>(*options, "TButton_10"), Qt::LeftButton);
    EXPECT_EQ(commands.back(), std::make_pair(wmcDelete, MapIds[0]));
    EXPECT_EQ(options->ModalResult(), mrOk);

    // RunPopupModal hides a popup that has a result.
    popup->hide();
    options->hide();
    auto again = CreateWorldMapListPopup(nullptr, &Project, MapIds[0], handlers);
    Show(*again);
    QTest::mouseClick(List(*again).viewport(), Qt::LeftButton, {}, RowCentre(*again, 0));
    QTest::mouseDClick(List(*again).viewport(), Qt::LeftButton, {}, RowCentre(*again, 0));
    // Only the last call is compared, as Calls still holds the selection from the first popup.
    EXPECT_EQ(Calls.back(), "open 1");
    EXPECT_EQ(again->ModalResult(), mrOk);
}

} // namespace
} // namespace orvik::screen_world_popups_tests
