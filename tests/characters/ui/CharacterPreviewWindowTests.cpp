// The character-set preview window on its real widgets: mouse gestures on the grid, keys through
// the form's key preview, the menus and the set commands with their message boxes answered.
#include "characters/ui/CharacterPreviewWindow.h"

#include "characters/ui/CharacterPreviewEvents.h"
#include "model/CharacterGraphics.h"
#include "model/files/CharacterFileSet.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "platform/TestFolder.h"
#include "platform/qt/AppMessageBox.h"
#include "platform/qt/VirtualKeys.h"
#include "shell/AppTextCatalog.h"
#include "shell/ShortcutProfiles.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"
#include "support/ModalAnswer.h"
#include "support/Palettes.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvik::character_preview_window_tests {
namespace {

using enum TCharacterRangeLayoutMode;

// Sets every byte of the tile to the low eight bits of AValue, so one number identifies a whole
// tile in the comparisons.
TCharacterTile Filled(int AValue)
{
    TCharacterTile tile;
    tile.Data.fill(static_cast<std::uint8_t>(AValue));
    return tile;
}

// Holds a document of three sets and a window whose callbacks only count or record. A test calls
// Open, acts through real mouse, key and menu events, then compares the document, the window's
// selection and the records. The counters run on through a test unless it resets them.
class CharacterPreviewWindow : public ::testing::Test {
protected:
    // The texts and the message box adapter are set up before any window exists. Tile k of set i
    // is filled with i * 64 + k, so set 0 holds 0 to 39, set 1 holds 64 to 103 and set 2 holds 128
    // to 167. No value occurs twice, so a tile found anywhere tells which set and place it came
    // from.
    CharacterPreviewWindow()
    {
        CreateAppTexts(FFolder / "orvik.text-overrides.json", {});
        InstallAppMessageBoxAdapter();
        FDocument.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        FDocument.Screen().Resize(40, 6);
        for (int i = 0; i < 3; ++i) {
            TCharacterSet& set = FDocument.AddCharacterSet();
            for (int k = 0; k < 40; ++k) set.SetTile(k, Filled(i * 64 + k));
        }
    }
    // The window goes first, while the texts, the profile and the document it was given still
    // exist. The active profile is then cleared because it points at FProfile, a member that dies
    // right after this body.
    ~CharacterPreviewWindow() override
    {
        FWindow.reset();
        SetActiveShortcutProfile(nullptr);
        FreeAppTextLocalizer();
        FreeAppTexts();
    }

    // Builds and shows a new window on the fixture's document, with its callbacks tied to the
    // members below. Grid, List, Ev, Key and the other helpers dereference FWindow, so they may be
    // used only after a window has been built.
    TCharacterPreviewWindow& Open()
    {
        TCharacterPreviewWindowEvents events;
        events.OnBeforeChange = [this] { ++FBefore; };
        events.OnChanged = [this](const TCharacterSelection& AChanges) { FChanged.push_back(AChanges); };
        events.OnSelectionChanged = [this] { ++FSelectionChanged; };
        events.OnClose = [this] { ++FClosed; };
        // The question is recorded before it is answered, so FAsked also lists the sets whose
        // deletion was refused.
        events.CanDeleteCharacterSet = [this](int ASet) {
            FAsked.push_back(ASet);
            return FAllowDelete;
        };
        // Stands in for the file dialog: the request is kept for inspection and FChosenFile is the
        // answer, which a test sets beforehand.
        events.ChooseCharacterSetFile = [this](const TCharacterSetFileRequest& ARequest) {
            FFileRequests.push_back(ARequest);
            return FChosenFile;
        };
        events.ShowCharacterStudio = [this](const TCharacterStudioOpenRequest& ARequest) {
            FStudioOpened.push_back(ARequest.CharacterIndices);
        };
        FWindow = std::make_unique<TCharacterPreviewWindow>(nullptr, false, events);
        FWindow->UpdateDocument(&FDocument, &FPalette, false);
        FWindow->ShowNear(nullptr);
        // The interval is read through the lambda when needed, so a test can change
        // FDoubleClickTime while the window is open.
        FWindow->Events()->SetDoubleClickInterval([this] { return FDoubleClickTime; });
        // Notifications sent while the window was being opened must not count as choices made by
        // the test.
        FSelectionChanged = 0;
        return *FWindow;
    }

    TCharacterPreviewEvents& Ev() const { return *FWindow->Events(); }
    // Found by object name below the content control, not below the form, so the lookup still
    // works when the content is docked in another parent.
    QWidget* Grid() const { return FWindow->ContentControl()->findChild<QWidget*>("CharacterPreviewPaintBox"); }
    QTreeWidget* List() const { return FWindow->ContentControl()->findChild<QTreeWidget*>("CharacterPreviewListView"); }
    // The middle of the character's image, taken from the window's current geometry, so the tests
    // hold no pixel positions of their own.
    QPoint At(int ACharacter) const
    {
        const TRect r = Ev().Geometry().ImageRect(ACharacter);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    void Click(int ACharacter, Qt::KeyboardModifiers AModifiers = Qt::NoModifier, Qt::MouseButton AButton = Qt::LeftButton)
    {
        QTest::mouseClick(Grid(), AButton, AModifiers, At(ACharacter));
    }
    // The rectangle runs between the two characters as opposite corners. The modifiers go with the
    // press and the release, the move carries none.
    void Drag(int AFrom, int ATo, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        QTest::mousePress(Grid(), Qt::LeftButton, AModifiers, At(AFrom));
        QTest::mouseMove(Grid(), At(ATo));
        QTest::mouseRelease(Grid(), Qt::LeftButton, AModifiers, At(ATo));
    }
    // As the platform delivers it: the second press arrives as a double click.
    void DoubleClick(int ACharacter)
    {
        QTest::mouseClick(Grid(), Qt::LeftButton, Qt::NoModifier, At(ACharacter));
        QMouseEvent dbl(QEvent::MouseButtonDblClick, At(ACharacter), Grid()->mapToGlobal(At(ACharacter)),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Grid(), &dbl);
        QTest::mouseRelease(Grid(), Qt::LeftButton, Qt::NoModifier, At(ACharacter));
    }
    // Sent to the form and not to the grid, so the form's key preview decides whether the grid
    // reacts.
    void Key(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        QTest::keyClick(FWindow->Form(), AKey, AModifiers);
    }
    // Lets a test trigger a command without opening its menu. It returns null for an unknown name,
    // so a renamed action crashes the test at trigger().
    QAction* MenuItem(const char* AName) const { return FWindow->Form()->findChild<QAction*>(AName); }
    // Binds Ctrl+C, Ctrl+V and plain Escape. SetActiveShortcutProfile gets the address of
    // FProfile, which is why the destructor clears it again.
    void UseEditShortcuts()
    {
        FProfile.SetSingleBinding(TShortcutAction::saEditCopy,
                                  TShortcutBinding::Create(VirtualKeyFromQtKey(Qt::Key_C), {TShortcutModifier::smCtrl}));
        FProfile.SetSingleBinding(TShortcutAction::saCloseToolWindow,
                                  TShortcutBinding::Create(VirtualKeyFromQtKey(Qt::Key_Escape), {}));
        FProfile.SetSingleBinding(TShortcutAction::saEditPaste,
                                  TShortcutBinding::Create(VirtualKeyFromQtKey(Qt::Key_V), {TShortcutModifier::smCtrl}));
        SetActiveShortcutProfile(&FProfile);
    }
    std::string Status() const
    {
        return FWindow->ContentControl()->findChild<QLabel*>("CharacterPreviewStatusBar")->text().toStdString();
    }
    // Answers every message box with AButton and records its text.
    TModalAnswer Answer(QMessageBox::StandardButton AButton)
    {
        // Keep the returned object in a local for as long as boxes are expected; the tests give it
        // a block of its own around the command. The text is read before the click, since the
        // click closes the box. A window that is no message box fails the test.
        return TModalAnswer([this, AButton](QWidget& AWindow) {
            auto* box = qobject_cast<QMessageBox*>(&AWindow);
            ASSERT_NE(box, nullptr);
            FBoxes.push_back(box->text().toStdString());
            box->button(AButton)->click();
        });
    }

    test::TTestFolder FFolder;
    TAtariPalette FPalette = test::PaletteOf([](int ACode) { return test::Grey(ACode); });
    TCharacterDocument FDocument;
    TShortcutProfile FProfile{"default", "Domyslny", true};
    std::unique_ptr<TCharacterPreviewWindow> FWindow;
    // Counts the calls made before a change, one for each undo step. A cancelled or refused
    // command must leave it alone.
    int FBefore = 0;
    std::vector<TCharacterSelection> FChanged;
    int FSelectionChanged = 0;
    int FClosed = 0;
    bool FAllowDelete = true;
    std::vector<int> FAsked;
    std::string FChosenFile;
    std::vector<TCharacterSetFileRequest> FFileRequests;
    std::vector<TCharacterIndexArray> FStudioOpened;
    std::vector<std::string> FBoxes;
    // In milliseconds. Ten seconds keeps a pending single click from expiring during a slow run; a
    // test that wants it to expire lowers the value.
    int FDoubleClickTime = 10000;
};

TEST_F(CharacterPreviewWindow, MouseAndKeySelection)
{
    Open();
    EXPECT_EQ(0, FWindow->SelectedCharacterSetIndex());
    EXPECT_EQ((TCharacterIndexArray{0}), FWindow->SelectedCharacterIndices());

    // The grid has 16 columns, so 3 is row 0, column 3 and 34 is row 2, column 2. The rectangle
    // covers columns 2 to 3 of rows 0 to 2, six characters.
    Drag(3, 34);
    EXPECT_EQ((TCharacterIndexArray{2, 3, 18, 19, 34, 35}), FWindow->SelectedCharacterIndices());
    EXPECT_GT(FSelectionChanged, 0);

    // Ctrl-drag toggles the rectangle against the selection at the press.
    Drag(2, 19, Qt::ControlModifier);
    EXPECT_EQ((TCharacterIndexArray{34, 35}), FWindow->SelectedCharacterIndices());
    // The drag ended on 19, which the toggle has just removed, so the current character must be
    // one of those still selected.
    EXPECT_EQ(34, FWindow->SelectedCharacterIndex()) << "the current character left the selection";

    Click(5);
    // Shift selects by number and not by rectangle: 5 to 20 is 16 characters, while the rectangle
    // between those corners would hold only 4.
    Click(20, Qt::ShiftModifier);
    EXPECT_EQ(16u, FWindow->SelectedCharacterIndices().size());
    EXPECT_EQ(20, FWindow->SelectedCharacterIndex());
    Click(100);
    Click(5, Qt::ControlModifier);
    // Ctrl with Shift adds the run from 5, the last character clicked, to 7 and keeps 100; Shift
    // alone would have dropped it.
    Click(7, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ((TCharacterIndexArray{5, 6, 7, 100}), FWindow->SelectedCharacterIndices());

    // The range for the stamp: places kept, 16 source columns.
    const auto range = FWindow->BuildSelectedRange(false);
    ASSERT_NE(range, nullptr);
    // 5, 6 and 7 stand in row 0, columns 5 to 7, and 100 in row 6, column 4. The bounds are
    // therefore columns 4 to 7 and rows 0 to 6, a range of 4 by 7.
    EXPECT_EQ(4, range->Width());
    EXPECT_EQ(7, range->Height());

    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(128u, FWindow->SelectedCharacterIndices().size());

    // Choosing a set in the list selects its character 0 and makes the grid deaf to keys.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      List()->visualItemRect(List()->topLevelItem(2)).center());
    EXPECT_EQ(2, FWindow->SelectedCharacterSetIndex());
    EXPECT_EQ((TCharacterIndexArray{0}), FWindow->SelectedCharacterIndices());
    Key(Qt::Key_A, Qt::ControlModifier);
    // Still one character: the same Ctrl+A that selected 128 above is now ignored.
    EXPECT_EQ(1u, FWindow->SelectedCharacterIndices().size());

    // A right press on another row selects it first, so its menu acts on that set.
    QTest::mousePress(List()->viewport(), Qt::RightButton, Qt::NoModifier,
                      List()->visualItemRect(List()->topLevelItem(0)).center());
    EXPECT_EQ(0, FWindow->SelectedCharacterSetIndex());

    // A value set by the program is no user's choice.
    FSelectionChanged = 0;
    // Character 200 does not exist, so the last one, 127, is taken. The owner is not told, which
    // keeps a selection set by code from coming back as a user's choice.
    FWindow->SelectCharacter(1, 200);
    EXPECT_EQ(1, FWindow->SelectedCharacterSetIndex());
    EXPECT_EQ(127, FWindow->SelectedCharacterIndex());
    EXPECT_EQ(0, FSelectionChanged);
}

// A key that moves in the list chooses its row's set as a click does: character 0 alone, the grid
// deaf to keys, the status line and the owner told.
TEST_F(CharacterPreviewWindow, KeysInTheListChooseTheSet)
{
    // Brings the document to 40 sets, so that the paging keys have rows to move over.
    for (int i = 3; i < 40; ++i) FDocument.AddCharacterSet();
    Open();
    List()->setFocus();
    struct TStep {
        Qt::Key Key;
        int Set;
    };
    // End first: the row a person sees highlighted must be the set the window works on.
    constexpr int PageDown = -1, PageUp = -2;
    // The steps build on each other: End goes to 39, Up to 38, Home to 0 and Down to 1. How far a
    // page reaches depends on the list's height, so for the two page keys only the direction is
    // checked, marked by a negative number.
    const TStep steps[] = {{Qt::Key_End, 39}, {Qt::Key_Up, 38}, {Qt::Key_Home, 0}, {Qt::Key_Down, 1},
                           {Qt::Key_PageDown, PageDown}, {Qt::Key_PageUp, PageUp}};
    for (const TStep& step : steps) {
        SCOPED_TRACE(QKeySequence(step.Key).toString().toStdString());
        // Gives the grid four selected characters, 9 to 12, and the keyboard again, so every step
        // has to undo both.
        Click(9);
        Click(12, Qt::ShiftModifier);
        FSelectionChanged = 0;
        const int before = FWindow->SelectedCharacterSetIndex();
        QTest::keyClick(List(), step.Key);
        const int set = FWindow->SelectedCharacterSetIndex();
        if (step.Set == PageDown) EXPECT_GT(set, before);
        else if (step.Set == PageUp) EXPECT_LT(set, before);
        else EXPECT_EQ(set, step.Set);
        EXPECT_EQ(List()->indexOfTopLevelItem(List()->currentItem()), set) << "the row highlighted";
        EXPECT_EQ((TCharacterIndexArray{0}), FWindow->SelectedCharacterIndices());
        // Exactly one notification: the key press and the change of the current row must not both
        // report the same choice.
        EXPECT_EQ(FSelectionChanged, 1);
        EXPECT_NE(Status().find(Format("Aktywny: set %d, znak 0 | Zaznaczone: 1", {set})), std::string::npos)
            << Status();
        Key(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(1u, FWindow->SelectedCharacterIndices().size()) << "the grid takes no keys after a set is chosen";
    }
    // A click on the row already chosen chooses it again; a click on another chooses that, once.
    Click(9);
    FSelectionChanged = 0;
    // The current row does not change here, only the grid's selection goes from 9 back to 0. A
    // handler that listened to row changes alone would miss this click.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, List()->visualItemRect(List()->currentItem()).center());
    EXPECT_EQ((TCharacterIndexArray{0}), FWindow->SelectedCharacterIndices());
    EXPECT_EQ(FSelectionChanged, 1);
    // The next row exists: the last step was Page Up, which moved to a smaller number, so the set
    // is at most 38 of 39.
    const int other = FWindow->SelectedCharacterSetIndex() + 1;
    FSelectionChanged = 0;
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      List()->visualItemRect(List()->topLevelItem(other)).center());
    EXPECT_EQ(FWindow->SelectedCharacterSetIndex(), other);
    EXPECT_EQ(FSelectionChanged, 1);
}

// The number column shows every set number whole in the list's own font, up to the last of the
// most sets a document holds; its designed width stays where the numbers are short.
TEST_F(CharacterPreviewWindow, SetNumbersShowWhole)
{
    Open();
    // Asks the list's own delegate how wide the number cell in ARow wants to be in the list's
    // present font. Comparing that with the column shows whether the number is cut off, without
    // painting anything.
    const auto needed = [this](int ARow) {
        QStyleOptionViewItem option;
        option.initFrom(List());
        option.widget = List();
        option.font = List()->font();
        option.fontMetrics = QFontMetrics(List()->font());
        const QModelIndex index = List()->model()->index(ARow, 1);
        return List()->itemDelegate()->sizeHint(option, index).width();
    };
    EXPECT_EQ(List()->columnWidth(1), 46);
    EXPECT_LE(needed(2), List()->columnWidth(1));

    while (FDocument.CharacterSetCount() < MaxDocumentCharacterSets) FDocument.AddCharacterSet();
    FWindow->UpdateDocument(&FDocument, &FPalette, false);
    const int last = MaxDocumentCharacterSets - 1;
    // Numbers start at 0, so the last of 65,535 sets is #65534, as wide as a set number gets.
    ASSERT_EQ(List()->topLevelItem(last)->text(1).toStdString(), "#65534");
    EXPECT_LE(needed(last), List()->columnWidth(1));

    // A larger font widens the column again.
    const QFont font = List()->font();
    QFont larger = font;
    larger.setPointSizeF(larger.pointSizeF() * 2);
    List()->setFont(larger);
    // No UpdateDocument call stands between the new font and this check, so the font change by
    // itself has to adjust the column.
    EXPECT_LE(needed(last), List()->columnWidth(1));

    while (FDocument.CharacterSetCount() > 3) FDocument.DeleteCharacterSet(FDocument.CharacterSetCount() - 1);
    List()->setFont(font);
    FWindow->UpdateDocument(&FDocument, &FPalette, false);
    // Few sets and the first font again: the width must come back down to 46 and not stay at the
    // widest it has been.
    EXPECT_EQ(List()->columnWidth(1), 46);
}

TEST_F(CharacterPreviewWindow, SingleClickOnASelectedCharacterWaitsForTheDoubleClickTime)
{
    Open();
    // Selects 2, 3, 18 and 19, columns 2 to 3 of rows 0 and 1.
    Drag(2, 19);
    ASSERT_EQ(4u, FWindow->SelectedCharacterIndices().size());

    // The first click of the pair must not reduce the selection to 18, or the studio would open
    // with one character and not all four.
    DoubleClick(18);
    ASSERT_EQ(1u, FStudioOpened.size());
    EXPECT_EQ((TCharacterIndexArray{2, 3, 18, 19}), FStudioOpened[0]);

    // Without a second click the pending click selects its character alone, after the interval.
    FDoubleClickTime = 30;
    // The interval is now short, but the click must still hold back: the four characters stay
    // selected until the 30 ms are over.
    Click(18);
    EXPECT_EQ(4u, FWindow->SelectedCharacterIndices().size());
    EXPECT_TRUE(Ev().PendingSingleSelection());
    QTest::qWait(5);
    EXPECT_EQ(4u, FWindow->SelectedCharacterIndices().size());
    // Polls for up to two seconds rather than waiting a fixed 30 ms, so a busy machine does not
    // fail the test.
    EXPECT_TRUE(QTest::qWaitFor([this] { return FWindow->SelectedCharacterIndices().size() == 1; }, 2000));
    EXPECT_EQ(18, FWindow->SelectedCharacterIndex());

    // A drag from a selected character selects the dragged rectangle alone.
    Drag(16, 33);
    // The first drag selected 16, 17, 32 and 33, so this one starts on a selected character. It
    // must neither wait like a click nor keep 32 and 33.
    Drag(17, 16);
    EXPECT_EQ((TCharacterIndexArray{16, 17}), FWindow->SelectedCharacterIndices());
}

TEST_F(CharacterPreviewWindow, CopyPasteAndCut)
{
    UseEditShortcuts();
    Open();
    // 0, 1 and 17 span two columns and two rows. The fourth cell, where 16 would be, is a hole in
    // the copied block.
    Click(0);
    Click(1, Qt::ControlModifier);
    Click(17, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(Ev().Clipboard().Valid());

    // The preview follows the pointer; the status line names the paste position and block.
    Click(15);
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(Ev().PastePreviewActive());
    EXPECT_NE(std::string::npos, Status().find(" | Wklej: pozycja 15, blok 2x2")) << Status();
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Ev().PastePreviewActive());
    EXPECT_TRUE(FWindow->Visible()) << "Esc ended the paste preview only";
    EXPECT_EQ(std::string::npos, Status().find("Wklej")) << Status();
    Key(Qt::Key_V, Qt::ControlModifier);
    // A right click ends the preview just as Esc does; it does not place the block at 60.
    Click(60, Qt::NoModifier, Qt::RightButton);
    EXPECT_FALSE(Ev().PastePreviewActive());
    EXPECT_EQ(0, FBefore) << "a cancelled paste changes nothing";
    EXPECT_EQ(Filled(15), FDocument.GetCharacterSet(0).TileAt(15));

    // Original block at 15: only slot 15, the cells past the right edge are dropped.
    Key(Qt::Key_V, Qt::ControlModifier);
    QTest::mouseMove(Grid(), At(15));
    // This click places the block. With its corner at 15, the last column, only the cell of
    // character 0 fits; those of 1 and 17 would need a column 16. They must not wrap into the next
    // row, so 16 keeps its own tile.
    Click(15);
    EXPECT_FALSE(Ev().PastePreviewActive());
    EXPECT_EQ(Filled(0), FDocument.GetCharacterSet(0).TileAt(15));
    EXPECT_EQ(Filled(16), FDocument.GetCharacterSet(0).TileAt(16));
    EXPECT_EQ((TCharacterIndexArray{15}), FWindow->SelectedCharacterIndices());
    EXPECT_EQ(1, FBefore);
    ASSERT_EQ(1u, FChanged.size());
    EXPECT_TRUE(FChanged[0].empty()) << "an edit of the window reports no studio changes";
    EXPECT_EQ(std::string::npos, Status().find("Wklej"));

    // Sequentially at 126 writes 126 and 127 only; the click places it.
    Click(126);
    MenuItem("CharacterPreviewPasteSequentialMenuItem")->trigger();
    // Pasted in sequence, the three characters would need 126, 127 and 128. The set ends at 127,
    // so the one copied from 17 is dropped, and the last one written becomes current.
    Click(126);
    EXPECT_EQ(Filled(0), FDocument.GetCharacterSet(0).TileAt(126));
    EXPECT_EQ(Filled(1), FDocument.GetCharacterSet(0).TileAt(127));
    EXPECT_EQ((TCharacterIndexArray{126, 127}), FWindow->SelectedCharacterIndices());
    EXPECT_EQ(127, FWindow->SelectedCharacterIndex());

    // Cut past the used characters clears them and grows the used count.
    Click(100);
    MenuItem("CharacterPreviewCutMenuItem")->trigger();
    EXPECT_EQ(TCharacterTile{}, FDocument.GetCharacterSet(0).TileAt(100));
    EXPECT_EQ(128, FDocument.GetCharacterSet(0).Count());
    // Three undo steps so far: the block paste, the sequential paste and the cut. The two
    // cancelled previews added none.
    EXPECT_EQ(3, FBefore);
    EXPECT_TRUE(Ev().Modified());

    // Without a paste preview Esc closes the window, which only hides.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(FWindow->Visible());
    EXPECT_EQ(1, FClosed);
}

TEST_F(CharacterPreviewWindow, SetCommands)
{
    // The rows use the sets 0, 1, 2, 0, 1, 2, so every set has two rows.
    for (int row = 0; row < 6; ++row) FDocument.Screen().SetLineCharacterSet(row, static_cast<std::uint16_t>(row % 3));
    Open();

    // Deleting set 1 of 3: its rows go to set 0, those of set 2 move down; the former set 2 is selected.
    FWindow->SelectCharacter(1, 0);
    {
        TModalAnswer answer = Answer(QMessageBox::Yes);
        FWindow->DeleteSelectedCharacterSet();
    }
    ASSERT_EQ(1u, FBoxes.size());
    // The count of 2 stands for rows 1 and 4, which use set 1. The question names set 0 as their
    // new set, so the user knows before answering.
    EXPECT_EQ("Usunac zestaw 1? Linie korzystajace z tego zestawu: 2. Zostana przypisane do zestawu 0.", FBoxes[0]);
    EXPECT_EQ((std::vector<int>{1}), FAsked);
    ASSERT_EQ(2, FDocument.CharacterSetCount());
    // 2 * 64 + 0 = 128 is the first tile of the former set 2, now found at index 1.
    EXPECT_EQ(Filled(128), FDocument.GetCharacterSet(1).TileAt(0));
    // Rows 1 and 4 went from the deleted set to 0, rows 2 and 5 followed their set from 2 to 1.
    // Without that second step they would point past the last set.
    EXPECT_EQ((std::vector<int>{0, 0, 1, 0, 0, 1}), [this] {
        std::vector<int> rows;
        for (int row = 0; row < 6; ++row) rows.push_back(FDocument.Screen().GetLineCharacterSet(row));
        return rows;
    }());
    EXPECT_EQ(1, FWindow->SelectedCharacterSetIndex());
    EXPECT_EQ(2, List()->topLevelItemCount());
    EXPECT_EQ(1, FBefore);

    // Refused by the owner, or answered No: nothing happens.
    FAllowDelete = false;
    // No answer is prepared here, so an opened message box would have nobody to close it. The
    // owner's refusal has to come before the question.
    FWindow->DeleteSelectedCharacterSet();
    FAllowDelete = true;
    {
        TModalAnswer answer = Answer(QMessageBox::No);
        FWindow->DeleteSelectedCharacterSet();
        // Clearing asks first as well. Set 1 is still selected, so its tile 0 would be empty below
        // if the No were ignored.
        FWindow->ClearSelectedCharacterSet();
    }
    EXPECT_EQ(2, FDocument.CharacterSetCount());
    EXPECT_EQ(Filled(128), FDocument.GetCharacterSet(1).TileAt(0));
    // The undo step is taken only after a Yes, so two declined commands leave no empty step
    // behind.
    EXPECT_EQ(1, FBefore);

    // A new set is protected and selected.
    MenuItem("CharacterPreviewNewSetMenuItem")->trigger();
    ASSERT_EQ(3, FDocument.CharacterSetCount());
    EXPECT_TRUE(FDocument.GetCharacterSet(2).PreserveOnOptimization());
    EXPECT_EQ("*", List()->topLevelItem(2)->text(0).toStdString());
    EXPECT_EQ("#2", List()->topLevelItem(2)->text(1).toStdString());
    EXPECT_EQ(2, FWindow->SelectedCharacterSetIndex());
    FWindow->ToggleSelectedCharacterSetProtection();
    EXPECT_FALSE(FWindow->SelectedCharacterSetProtected());
    EXPECT_TRUE(List()->topLevelItem(2)->text(0).isEmpty());

    // The only set cannot go.
    FBoxes.clear();
    while (FDocument.CharacterSetCount() > 1) FDocument.DeleteCharacterSet(1);
    // The sets were removed from the document directly, so the window has to be told before its
    // list and selection fit again.
    FWindow->UpdateDocument(&FDocument, &FPalette, false);
    {
        TModalAnswer answer = Answer(QMessageBox::Ok);
        FWindow->DeleteSelectedCharacterSet();
    }
    EXPECT_EQ((std::vector<std::string>{"Nie mozna usunac ostatniego zestawu znakow. Mozna go wyczyscic."}), FBoxes);
    EXPECT_EQ(1, FDocument.CharacterSetCount());
}

TEST_F(CharacterPreviewWindow, SetFilesGoThroughTheOwnersFileChoice)
{
    // Only row 4 uses set 2; it alone stands in the way of the smaller file below.
    for (int row = 0; row < 6; ++row) FDocument.Screen().SetLineCharacterSet(row, row == 4 ? 2 : 0);
    TCharacterDocument two;
    // The value 7 in tile 0 marks the file's first set, so it can be recognised after loading.
    two.AddCharacterSet().SetTile(0, Filled(7));
    two.AddCharacterSet();
    const std::string twoSets = (FFolder / "two.fnt").string();
    SaveCharacterSetsFile(twoSets, &two);
    Open();
    FWindow->SelectCharacter(2, 0);

    // Cancelled: nothing asked, nothing written.
    FWindow->SaveSelectedCharacterSet();
    ASSERT_EQ(1u, FFileRequests.size());
    EXPECT_TRUE(FFileRequests[0].Save);
    // The suggested name carries the number of the selected set.
    EXPECT_EQ("charset-2.fnt", FFileRequests[0].SuggestedName);
    EXPECT_EQ("dialog.charset.save_selected.title", FFileRequests[0].TitleKey);

    // Replacing with a file of 2 sets while row 4 uses set 2 is refused.
    FChosenFile = twoSets;
    {
        TModalAnswer answer = Answer(QMessageBox::Ok);
        FWindow->LoadCharacterSets();
    }
    EXPECT_EQ((std::vector<std::string>{"Linia znakowa 4 korzysta z zestawu 2, ale plik zawiera tylko 2 zestawow."}),
              FBoxes);
    EXPECT_EQ(3, FDocument.CharacterSetCount());
    // The owner is not asked about deleting sets either: the file is checked against the rows
    // before anything is given up.
    EXPECT_TRUE(FAsked.empty());
    EXPECT_EQ(0, FBefore);

    // Adding appends the file's sets, protected, and selects the first of them.
    FWindow->AppendCharacterSets();
    ASSERT_EQ(5, FDocument.CharacterSetCount());
    // The document had sets 0 to 2, so the file's first set arrives as number 3 and its second as
    // 4.
    EXPECT_EQ(Filled(7), FDocument.GetCharacterSet(3).TileAt(0));
    EXPECT_TRUE(FDocument.GetCharacterSet(3).PreserveOnOptimization());
    EXPECT_EQ("two.fnt", List()->topLevelItem(3)->text(3).toStdString());
    EXPECT_EQ(3, FWindow->SelectedCharacterSetIndex());
    EXPECT_EQ(1, FBefore);

    // A file that cannot be read shows its error and changes nothing.
    FBoxes.clear();
    FChosenFile = (FFolder / "missing.fnt").string();
    {
        TModalAnswer answer = Answer(QMessageBox::Ok);
        FWindow->AppendCharacterSets();
    }
    EXPECT_EQ(1u, FBoxes.size());
    EXPECT_EQ(5, FDocument.CharacterSetCount());
    // Still the one step of the successful append: the file must be read before the undo step is
    // taken, or a failed read would leave a step that undoes nothing.
    EXPECT_EQ(1, FBefore);
}

// A document holds at most 65,535 sets (the file counts them in 16 bits). New set and Load
// charset add sets only while there is room; otherwise they say so before the undo step, naming
// the limit, the sets held and the way back, and the document stays as it was. A full document is
// refused before the file is even chosen.
TEST_F(CharacterPreviewWindow, SetsAreAddedOnlyWhileTheDocumentHasRoom)
{
    TCharacterDocument two;
    two.AddCharacterSet();
    two.AddCharacterSet();
    const std::string twoSets = (FFolder / "two.fnt").string();
    SaveCharacterSetsFile(twoSets, &two);
    struct TCase {
        const char* Name;
        int Held;
        bool Load;
        // Sets added; 0: refused.
        int Added;
        bool FileChosen;
    };
    // With room for 65,535 sets, 65,533 + 2 just fits and 65,534 + 2 is one too many. In that
    // refused case the file is still chosen, because only its contents tell how many sets it would
    // add.
    const TCase cases[] = {
        {"new set, the last one", MaxDocumentCharacterSets - 1, false, 1, false},
        {"new set, none left", MaxDocumentCharacterSets, false, 0, false},
        {"two from a file, the last two", MaxDocumentCharacterSets - 2, true, 2, true},
        {"two from a file, one left", MaxDocumentCharacterSets - 1, true, 0, true},
        {"from a file, none left", MaxDocumentCharacterSets, true, 0, false},
    };
    // One window serves all the cases. Each case brings the document to its own number of sets,
    // refreshes the window and empties the records, so nothing carries over.
    Open();
    FChosenFile = twoSets;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        while (FDocument.CharacterSetCount() < c.Held) FDocument.AddCharacterSet();
        while (FDocument.CharacterSetCount() > c.Held) FDocument.DeleteCharacterSet(FDocument.CharacterSetCount() - 1);
        FWindow->UpdateDocument(&FDocument, &FPalette, false);
        FBefore = 0;
        FBoxes.clear();
        FFileRequests.clear();
        {
            // Prepared for the cases that succeed too; there FBoxes has to stay empty.
            TModalAnswer answer = Answer(QMessageBox::Ok);
            if (c.Load)
                MenuItem("CharacterPreviewLoadSetMenuItem")->trigger();
            else
                MenuItem("CharacterPreviewNewSetMenuItem")->trigger();
        }
        EXPECT_EQ(FFileRequests.size(), c.FileChosen ? 1u : 0u);
        EXPECT_EQ(FDocument.CharacterSetCount(), c.Held + c.Added);
        EXPECT_EQ(List()->topLevelItemCount(), c.Held + c.Added);
        if (c.Added > 0) {
            EXPECT_EQ(FBefore, 1);
            EXPECT_TRUE(FBoxes.empty());
            continue;
        }
        EXPECT_EQ(FBefore, 0);
        const std::string expected = Format(
            "Krok \"%s\" nie zostal wykonany: dokument znakowy moze miec najwyzej %s zestawow znakow, ma ich %s, a "
            "krok dodaje %s.\nUsun zbedne zestawy znakow w podgladzie charsetow albo cofnij krok, ktory je dodal.",
            {c.Load ? "Wczytanie charsetu" : "Nowy charset", AppNumberText(MaxDocumentCharacterSets),
             AppNumberText(c.Held), AppNumberText(c.FileChosen ? 2 : 1)});
        EXPECT_EQ(FBoxes, std::vector<std::string>{expected});
    }
}

TEST_F(CharacterPreviewWindow, UpdateDocumentRepaintsOnlyWhatChanged)
{
    Open();
    // A window not yet on the screen gets no paint events, so every area measured below would be
    // empty.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow->Form()));
    // Every repainted area of the grid, as the platform asks for it.
    QRect painted;
    class TPaintSpy : public QObject {
    public:
        explicit TPaintSpy(QRect& AArea) : FArea(AArea) {}
        bool eventFilter(QObject*, QEvent* AEvent) override
        {
            // Unites the rectangles, so several small repaints count as the area that encloses
            // them. Returning false below lets the grid paint as usual.
            if (AEvent->type() == QEvent::Paint) FArea |= static_cast<QPaintEvent*>(AEvent)->rect();
            return false;
        }

    private:
        QRect& FArea;
    } spy(painted);
    Grid()->installEventFilter(&spy);
    // Runs AChange, updates the window and returns the area repainted for it. Paints still waiting
    // are handled before the area is reset, so they are not counted as part of the change. The
    // area is read only after the event loop has run, because update requests are delivered from
    // there.
    const auto paintAfter = [&](const std::function<void()>& AChange) {
        QApplication::processEvents();
        painted = QRect();
        AChange();
        FWindow->UpdateDocument(&FDocument, &FPalette, false);
        QApplication::processEvents();
        QTest::qWait(1);
        return painted;
    };
    // Byte 37 * 8 is the first byte of character 37. The repainted area must equal that
    // character's rectangle exactly, so a full repaint fails as surely as none.
    const TRect one = Ev().Geometry().RepaintRect(37);
    EXPECT_EQ(QRect(one.Left, one.Top, one.Width(), one.Height()),
              paintAfter([this] { FDocument.GetCharacterSet(0).SetByte(37 * 8, 0xAA); }));
    EXPECT_TRUE(paintAfter([this] { FDocument.GetCharacterSet(1).SetByte(5 * 8, 0xAA); }).isEmpty())
        << "another set is not on the grid";
}

// Docked, the window is never a top-level form of its own: it comes translated as it is built.
TEST_F(CharacterPreviewWindow, ComesInTheChosenLanguage)
{
    // Loaded before the window is built, since the window takes its texts during construction. The
    // keys name the form and its controls in lower case.
    AppTextCatalogInstance()->LoadLanguageFromJsonText(
        R"({"ui.form_podglad_charsetow.form.caption": "Character sets",
            "ui.form_podglad_charsetow.characterpreviewoptimizecheck.caption": "Optimise",
            "ui.form_podglad_charsetow.characterpreviewcompactcheck.caption": "Compact"})");
    // Built, never shown on its own.
    FWindow = std::make_unique<TCharacterPreviewWindow>(nullptr, false, TCharacterPreviewWindowEvents{});
    EXPECT_EQ(FWindow->Form()->windowTitle().toStdString(), "Character sets");
    const std::vector<std::pair<const char*, const char*>> checks = {
        {"CharacterPreviewOptimizeCheck", "Optimise"}, {"CharacterPreviewCompactCheck", "Compact"}};
    for (const auto& [name, text] : checks) {
        auto* check = FWindow->Form()->findChild<QAbstractButton*>(name);
        ASSERT_NE(check, nullptr) << name;
        EXPECT_EQ(check->text().toStdString(), text);
    }
}

TEST_F(CharacterPreviewWindow, LayoutPutsTheListAboveANarrowGridAndCloseOnlyHides)
{
    Open();
    QWidget* content = FWindow->ContentControl();
    // The grid lies two levels inside the widget that is laid out beside the list. geometry() is
    // relative to the parent, so the comparison needs that outer widget and not the grid itself.
    EXPECT_LT(List()->geometry().right(), Grid()->parentWidget()->parentWidget()->geometry().left())
        << "wide: the list stands left of the grid";
    EXPECT_LE(List()->width(), 280);
    // Docked in a narrow pane.
    QWidget pane;
    pane.resize(500, 500);
    // Moves only the content into the pane, as docking does; the form stays behind without it. At
    // 500 pixels wide the layout has to change to the stacked arrangement.
    content->setParent(&pane);
    content->setGeometry(0, 0, 500, 500);
    content->show();
    pane.show();
    QApplication::processEvents();
    EXPECT_LT(List()->geometry().bottom(), Grid()->parentWidget()->parentWidget()->geometry().top())
        << "narrow: the list stands above the grid";

    // The content goes back to the form before the pane is destroyed at the end of the test,
    // because a Qt widget deletes its children with it.
    content->setParent(FWindow->Form());
    FWindow->Form()->layout()->addWidget(content);
    // Closing the form must not destroy the window: FWindow is still used right after, hidden,
    // with the owner told once.
    FWindow->Form()->close();
    EXPECT_FALSE(FWindow->Visible());
    EXPECT_EQ(1, FClosed);
}

} // namespace
} // namespace orvik::character_preview_window_tests
