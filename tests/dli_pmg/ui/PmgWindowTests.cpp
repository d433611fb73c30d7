// The PMG window on its real widgets, driven by clicks, keys and typed text, with a small fake
// owner in place of the feature coordinator that records the change events.
#include "dli_pmg/ui/PmgWindow.h"

#include "dli_pmg/PmgWindowEditing.h"
#include "dli_pmg/ui/DliControls.h"
#include "dli_pmg/ui/PmgObjectControls.h"
#include "dli_pmg/ui/StatusLine.h"
#include "model/AtariPalette.h"
#include "model/PmgGraphics.h"
#include "platform/TestFolder.h"
#include "shell/AppTextCatalog.h"
#include "shell/ui/DockableWorkWindow.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/PalettePicker.h"
#include "shell/ui/PickerGrid.h"
#include "support/ModalAnswer.h"
#include "support/Palettes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvik::pmg_window_tests {
namespace {

// Opens the window on a palette and a document owned by the fixture and records what the window
// reports. The window edits that document in place, so tests act on the widgets and then read
// FPmg, the two counters and FChanged.
class PmgWindow : public ::testing::Test {
protected:
    PmgWindow() { CreateAppTexts(FFolder / "orvik.text-overrides.json", {}); }
    ~PmgWindow() override
    {
        // The window has to go while the texts still exist. Left to the member destructors, it
        // would be destroyed only after this body, when the texts are already freed.
        FWindow.reset();
        FreeAppTextLocalizer();
        FreeAppTexts();
    }

    TPmgWindow& Open()
    {
        // The callbacks stand in for the owner: they count and record but never act on the window,
        // so whatever else changes in a test was done by the window itself.
        TPmgWindowEvents events;
        events.OnBeforeChange = [this] { ++FBefore; };
        events.OnChanged = [this](bool APreviewOnly) { FChanged.push_back(APreviewOnly); };
        events.OnClose = [this] { ++FClosed; };
        FWindow = std::make_unique<TPmgWindow>(nullptr, &FPalette, &FPmg, events);
        FWindow->ShowNear(nullptr);
        return *FWindow;
    }

    TPmgDialogController& Ctl() const { return FWindow->Controller(); }
    template <typename T = QWidget>
    T* Find(const std::string& AName) const
    {
        // The search starts at the content and not at the form, so names are still found when the
        // content has moved into a dock. A missing widget is reported here, but the null pointer
        // is still returned.
        T* widget = FWindow->ContentControl()->findChild<T*>(QString::fromStdString(AName));
        EXPECT_NE(widget, nullptr) << AName;
        return widget;
    }
    static void Type(QLineEdit* AEdit, const QString& AText)
    {
        AEdit->setFocus();
        AEdit->selectAll();
        // Typing an empty string would send no key at all, so the selected text is removed with
        // Delete instead.
        if (AText.isEmpty())
            QTest::keyClick(AEdit, Qt::Key_Delete);
        else
            QTest::keyClicks(AEdit, AText);
    }
    // Shows the page that holds the control, as a user would before clicking on it.
    void ShowPageOf(QWidget* AControl) const
    {
        // A control that lies on neither page, such as the check that turns PMG on, matches no tab
        // and leaves the current page alone.
        QTabWidget* pages = Ctl().ObjectPageControl;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(AControl)) QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {},
                                                                             pages->tabBar()->tabRect(i).center());
    }
    void ClickOn(QWidget* AControl) const
    {
        ShowPageOf(AControl);
        // The click lands near the left edge, where a check box or radio button has its indicator.
        // The middle of a wide one can lie beyond its text, where a click does nothing.
        QTest::mouseClick(AControl, Qt::LeftButton, {}, QPoint(6, AControl->height() / 2));
    }
    // Lets a test with a table of cases judge each row by its own events, without those of the
    // rows before it.
    void ResetCounts()
    {
        FBefore = 0;
        FChanged.clear();
        FClosed = 0;
    }

    test::TTestFolder FFolder;
    TAtariPalette FPalette = test::PaletteOf([](int ACode) { return RGBToColor(static_cast<std::uint8_t>(ACode), 0x20, 0x80); });
    TPmgDocument FPmg;
    std::unique_ptr<TPmgWindow> FWindow;
    int FBefore = 0, FClosed = 0;
    // One entry for each change event, holding its preview flag, so a single comparison checks
    // both how many events came and of which kind.
    std::vector<bool> FChanged;
};

TEST_F(PmgWindow, ValuesSetByTheProgramAreNeverEdits)
{
    TPmgWindow& window = Open();
    // Another screen's document with every control away from its default.
    TPmgDocument other;
    // The values are chosen to differ from those of a fresh document, so a control that was not
    // loaded shows up as a failed check.
    other.SetEnabled(true);
    other.SetCanvasEditEnabled(true);
    other.SetResolution(TPmgResolution::pmrSingleLine);
    // $24 combines layout bit $04 with the blend bit $20.
    other.SetPriority(0x24);
    other.SetActiveObjectKind(TPmgObjectKind::pokMissile);
    other.SetActiveObjectIndex(2);
    other.MissileHPos()[2] = 90;
    other.SetMissileSizeCode(2, 1);
    other.PlayerHPos()[1] = 120;
    other.PlayerSize()[1] = 3;
    other.PlayerColors()[2] = 0x46;
    other.MissileVisible()[2] = false;
    other.PlayerLocked()[3] = true;
    window.UpdateData(&FPalette, &other);

    EXPECT_TRUE(Ctl().EnabledCheck->isChecked());
    EXPECT_TRUE(Ctl().CanvasEditCheck->isChecked());
    EXPECT_EQ(Ctl().ResolutionCombo->currentIndex(), 1);
    EXPECT_EQ(Ctl().PriorityControl->Priority(), 0x24);
    EXPECT_EQ(Ctl().ObjectPageControl->currentWidget(), Ctl().MissilesTab);
    EXPECT_TRUE(Find<QRadioButton>("PmgM2Radio")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>("PmgP0Radio")->isChecked()) << "one active object over both tabs";
    EXPECT_EQ(Find<TPmgObjectSettingsControl>("PmgM2Settings")->HPosEdit()->text(), "90");
    // Missiles have no colour of their own here: missile 2 shows entry 2 of the player colours,
    // set to $46 above.
    EXPECT_EQ(Find<TPmgObjectSettingsControl>("PmgM2Settings")->ColorCode(), 0x46) << "a missile shows its player's colour";
    // Size code 3 is the third entry of the list, since code 2 has no entry of its own.
    EXPECT_EQ(Find<TPmgObjectSettingsControl>("PmgP1Settings")->WidthCombo()->currentIndex(), 2);
    EXPECT_FALSE(Find<QCheckBox>("PmgM2VisibleCheck")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("PmgP3LockedCheck")->isChecked());
    EXPECT_EQ(Ctl().InfoStatusBar->Line(), "Pamiec PMG: 2048 B   Missiles: $0300   P0: $0400");

    // An undo puts older values back into the same document.
    other = TPmgDocument();
    // The address is the same as in the previous call and only the contents differ, so the window
    // must read the values again and cannot rely on noticing a new pointer.
    window.UpdateData(&FPalette, &other);
    EXPECT_FALSE(Ctl().EnabledCheck->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("PmgP0Radio")->isChecked());
    EXPECT_EQ(Find<TPmgObjectSettingsControl>("PmgM2Settings")->HPosEdit()->text(), "128");
    EXPECT_TRUE(Find<QCheckBox>("PmgM2VisibleCheck")->isChecked());
    // And back to the first screen.
    window.UpdateData(&FPalette, &FPmg);
    // Three loads have moved nearly every control by now. A control that reported a loaded value
    // as an edit would have raised one of these counts or written into a document.
    EXPECT_EQ(FBefore, 0);
    EXPECT_TRUE(FChanged.empty());
    EXPECT_EQ(FPmg, TPmgDocument()) << "loading never writes the document";
}

TEST_F(PmgWindow, EveryUserEditAnnouncesItselfOnceAndOnlyTypedValuesArePreviews)
{
    Open();
    // Act performs the edit on the widgets, Done looks for its result in the document, and
    // PreviewOnly is the flag expected with the change event.
    struct TCase {
        const char* Name;
        std::function<void()> Act;
        std::function<bool()> Done;
        bool PreviewOnly;
    };
    auto* p1 = Find<TPmgObjectSettingsControl>("PmgP1Settings");
    auto* m3 = Find<TPmgObjectSettingsControl>("PmgM3Settings");
    // The rows run in order on one document that is not reset between them, so each starts from
    // the object the previous one left active. Object tags run from 0 to 3 for players and from 4
    // to 7 for missiles: missile 3 is tag 7. The position is typed as a single digit, one
    // keystroke, so that exactly one event can be expected.
    const std::vector<TCase> cases = {
        {"PMG on", [&] { ClickOn(Ctl().EnabledCheck); }, [&] { return FPmg.Enabled(); }, false},
        {"canvas edit", [&] { ClickOn(Ctl().CanvasEditCheck); }, [&] { return FPmg.CanvasEditEnabled(); }, false},
        {"typed HPOS", [&] { ShowPageOf(p1); Type(p1->HPosEdit(), "7"); },
         [&] {
             return FPmg.PlayerHPos()[1] == 7 && PmgActiveObjectTag(FPmg) == 1 &&
                    Find<QRadioButton>("PmgP1Radio")->isChecked();
         },
         true},
        {"width", [&] { ShowPageOf(m3); QTest::keyClick(m3->WidthCombo(), Qt::Key_End); },
         [&] { return FPmg.MissileSizeCode(3) == 3 && PmgActiveObjectTag(FPmg) == 7; }, true},
        {"radio", [&] { ClickOn(Find<QRadioButton>("PmgP2Radio")); }, [&] { return PmgActiveObjectTag(FPmg) == 2; }, false},
        {"visible", [&] { ClickOn(Find<QCheckBox>("PmgM1VisibleCheck")); },
         [&] { return !FPmg.MissileVisible()[1] && PmgActiveObjectTag(FPmg) == 5; }, false},
        {"locked", [&] { ClickOn(Find<QCheckBox>("PmgP3LockedCheck")); },
         [&] { return FPmg.PlayerLocked()[3] && PmgActiveObjectTag(FPmg) == 3; }, false},
        {"priority", [&] { ClickOn(Ctl().PriorityControl->FifthPlayerCheck()); },
         [&] { return FPmg.Priority() == 0x11; }, false},
    };
    for (const TCase& c : cases) {
        // The events are counted per row, although the document itself carries over.
        ResetCounts();
        c.Act();
        EXPECT_TRUE(c.Done()) << c.Name;
        EXPECT_EQ(FBefore, 1) << c.Name;
        // The braces build a list of one element, so a second event fails the check just as a
        // wrong flag does.
        EXPECT_EQ(FChanged, std::vector<bool>{c.PreviewOnly}) << c.Name;
    }
}

TEST_F(PmgWindow, FillAndClearTheTypedRangeOfTheActiveObject)
{
    Open();
    // Tag names the active object, 0 to 3 for a player and 4 to 7 for a missile. Top and Height
    // are texts because they are typed into the fields as they stand, readable or not.
    struct TCase {
        const char* Name;
        int Tag;
        bool SingleLine;
        const char* Top;
        const char* Height;
        std::function<bool(const TPmgDocument&)> Expected;
    };
    const std::vector<TCase> cases = {
        {"single line 250 + 128", 0, true, "250", "128",
         [](const TPmgDocument& APmg) {
             return APmg.GetPlayerByte(0, 249) == 0 && APmg.GetPlayerByte(0, 250) == 0xFF &&
                    APmg.GetPlayerByte(0, 255) == 0xFF && APmg.GetPlayerByte(1, 250) == 0;
         }},
        {"missile 2 keeps the others' bits", 6, false, "3", "2",
         [](const TPmgDocument& APmg) {
             return APmg.GetMissileLineByte(2) == 0x41 && APmg.GetMissileLineByte(3) == 0x71 &&
                    APmg.GetMissileLineByte(4) == 0x71 && APmg.GetMissileLineByte(5) == 0x41;
         }},
        {"unreadable height fills everything", 3, false, "0", "wys",
         [](const TPmgDocument& APmg) {
             // A double-line player has 128 lines, so 0 and 127 are its first and last.
             return APmg.GetPlayerByte(3, 0) == 0xFF && APmg.GetPlayerByte(3, 127) == 0xFF;
         }},
    };
    for (const TCase& c : cases) {
        // The new value goes into the same object the window already points to; the widgets follow
        // only at the UpdateData call below.
        FPmg = TPmgDocument();
        FPmg.SetResolution(c.SingleLine ? TPmgResolution::pmrSingleLine : TPmgResolution::pmrDoubleLine);
        // Gives missiles 0 and 3 some bits on the lines in and around the range, so that a fill
        // overwriting whole bytes would be noticed.
        for (int line = 2; line < 6; ++line) FPmg.SetMissileLineByte(line, 0x41);
        // Tag 6 is split into kind and index: not below 4, so a missile, and 6 % 4 = 2.
        FPmg.SetActiveObjectKind(c.Tag < 4 ? TPmgObjectKind::pokPlayer : TPmgObjectKind::pokMissile);
        FPmg.SetActiveObjectIndex(c.Tag % 4);
        FWindow->UpdateData(&FPalette, &FPmg);
        // Comes after loading, so that only the typing and the button are counted.
        ResetCounts();
        Type(Ctl().TopEdit, c.Top);
        Type(Ctl().HeightEdit, c.Height);
        EXPECT_EQ(FBefore, 0) << "typing a range changes nothing yet";
        QTest::mouseClick(Ctl().FillButton, Qt::LeftButton);
        EXPECT_TRUE(c.Expected(FPmg)) << c.Name;
        // A fresh document has PMG switched off, so the fill itself must have turned it on, and
        // the check box has to follow.
        EXPECT_TRUE(FPmg.Enabled()) << c.Name;
        EXPECT_TRUE(Ctl().EnabledCheck->isChecked()) << c.Name;
        EXPECT_EQ(FBefore, 1) << c.Name;
        EXPECT_EQ(FChanged, std::vector<bool>{false}) << c.Name;
    }
    // Clear empties the same range of the missile only.
    QTest::mouseClick(Ctl().ClearButton, Qt::LeftButton);
    // The state of the last row is still in place: player 3 is active and the fields hold the same
    // range. The counts were not reset either, so this second edit brings the total to 2.
    EXPECT_EQ(FPmg.GetPlayerByte(3, 0), 0);
    EXPECT_EQ(FBefore, 2);
}

TEST_F(PmgWindow, ChoosingSingleLineShowsItsMemoryLayout)
{
    Open();
    // A fresh document is double-line. Single-line doubles each figure: 1024 bytes become 2048,
    // $0180 becomes $0300 and $0200 becomes $0400.
    EXPECT_EQ(Ctl().InfoStatusBar->Line(), "Pamiec PMG: 1024 B   Missiles: $0180   P0: $0200");
    QTest::keyClick(Ctl().ResolutionCombo, Qt::Key_Down);
    EXPECT_EQ(FPmg.Resolution(), TPmgResolution::pmrSingleLine);
    EXPECT_EQ(Ctl().InfoStatusBar->Line(), "Pamiec PMG: 2048 B   Missiles: $0300   P0: $0400");
    EXPECT_EQ(FBefore, 1);
}

TEST_F(PmgWindow, PickedColourGoesToThePlayerAndACancelledPickerDoesNothing)
{
    Open();
    auto* m1 = Find<TPmgObjectSettingsControl>("PmgM1Settings");
    {
        // The inner block ends the life of this answer before the next one is set up, so each
        // click on the colour panel meets just one handler.
        TModalAnswer cancel([](QWidget& AWindow) { qobject_cast<TPalettePickerForm*>(&AWindow)->CancelButton()->click(); });
        ClickOn(m1->ColorPanel());
    }
    EXPECT_EQ(FBefore, 0);
    // Missile 1 was clicked, yet player 0 is still the active object: a cancelled pick does not
    // even select.
    EXPECT_EQ(PmgActiveObjectTag(FPmg), 0);
    {
        TModalAnswer pick([](QWidget& AWindow) {
            auto* picker = qobject_cast<TPalettePickerForm*>(&AWindow);
            ASSERT_NE(picker, nullptr);
            // Column 4 of row 9 is code 9 * 16 + 4 = 148, which is $94.
            QTest::mouseClick(picker->Grid(), Qt::LeftButton, {}, picker->Grid()->CellRect(4, 9).center());
            picker->OkButton()->click();
        });
        ClickOn(m1->ColorPanel());
    }
    EXPECT_EQ(FPmg.PlayerColors()[1], 0x94) << "missile 1 shares player 1's colour";
    // Tag 5 is missile 1 (4 + 1). The colour is stored with the player, but the object clicked on
    // becomes the active one.
    EXPECT_EQ(PmgActiveObjectTag(FPmg), 5);
    EXPECT_EQ(Find<TPmgObjectSettingsControl>("PmgP1Settings")->ColorCode(), 0x94);
    // Nothing was reset since the window opened, so this also confirms that the cancelled pick
    // added no event.
    EXPECT_EQ(FBefore, 1);
}

TEST_F(PmgWindow, CloseHidesTheWindowAndTellsTheOwner)
{
    TPmgWindow& window = Open();
    ASSERT_TRUE(window.Visible());
    // The window can be closed by its own button and, further down, by closing the form. Both ways
    // must hide it and report exactly once.
    QTest::mouseClick(Ctl().CloseButton, Qt::LeftButton);
    EXPECT_FALSE(window.Visible());
    EXPECT_EQ(FClosed, 1);
    window.Hide();
    EXPECT_EQ(FClosed, 1) << "a hidden floating window has nothing to report";
    // The window has to be shown again first, because hiding one that is already hidden reports
    // nothing.
    window.ShowNear(nullptr);
    window.Form()->close();
    EXPECT_FALSE(window.Visible());
    EXPECT_EQ(FClosed, 2);
    EXPECT_EQ(FBefore, 0);
}

// Floating, a window shorter than its rows keeps the test range and the buttons whole under them,
// above the status line, and the rows scroll; in a larger font every caption there and the
// status line grow to their texts and nothing overlaps.
TEST_F(PmgWindow, AShortWindowKeepsItsButtonsWholeInTheFontInUse)
{
    TPmgWindow& window = Open();
    // Visible regions are empty until the window is on screen, so measuring sooner would make
    // every control look cut.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.Form()));
    for (const int pointSize : {9, 15}) {
        SCOPED_TRACE(pointSize);
        QFont font = window.Form()->font();
        font.setPointSize(pointSize);
        // A font set on the form passes down to its children, unless they have a font of their
        // own.
        window.Form()->setFont(font);
        window.Form()->resize(444, 300);
        // Lets the pending layout and resize events run; the sizes read below would otherwise be
        // the old ones.
        QApplication::processEvents();
        auto* status = Find<TStatusLine>("PmgInfoStatusBar");
        EXPECT_GE(status->height(), status->sizeHint().height());
        // Global coordinates make rectangles comparable between controls that have different
        // parents.
        const auto onScreen = [](const QWidget* AControl) {
            return QRect(AControl->mapToGlobal(QPoint(0, 0)), AControl->size());
        };
        const std::vector<QWidget*> row = {Ctl().TestRangeLabel, Ctl().LineLabel,   Ctl().TopEdit,
                                           Ctl().HeightLabel,    Ctl().HeightEdit,  Ctl().FillButton,
                                           Ctl().ClearButton,    Ctl().CloseButton};
        for (std::size_t i = 0; i < row.size(); ++i) {
            QWidget* control = row[i];
            const std::string name = control->objectName().toStdString();
            // What is left of the control's rectangle after taking away its visible region is the
            // part cut off by a parent, so nothing may be left.
            EXPECT_TRUE((QRegion(control->rect()) - control->visibleRegion()).isEmpty()) << name << " is cut";
            EXPECT_FALSE(onScreen(control).intersects(onScreen(status))) << name;
            // Line edits are left out because their size hint is a general width, not that of the
            // text they hold. For labels and buttons the hint does cover the caption.
            if (qobject_cast<QLineEdit*>(control) == nullptr) {
                EXPECT_GE(control->width(), control->sizeHint().width()) << name;
            }
            // Comparing only with earlier entries takes each pair once and never sets a control
            // against itself.
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(onScreen(control).intersects(onScreen(row[j])))
                    << name << " over " << row[j]->objectName().toStdString();
        }
        // A scroll range above zero means the rows are taller than the space left for them.
        EXPECT_GT(Find<QScrollArea>("PmgContentScrollBox")->verticalScrollBar()->maximum(), 0) << "the rows scroll";
    }
}

TEST_F(PmgWindow, ObjectsStandInOneColumnFloatingAndInFourDockedWide)
{
    TPmgWindow& window = Open();
    // Positions are relative to the parent widget, which is enough to tell a column from a row
    // among neighbouring settings.
    const auto top = [&](const char* AName) { return Find<QWidget>(AName)->y(); };
    const auto left = [&](const char* AName) { return Find<QWidget>(AName)->x(); };
    EXPECT_EQ(window.ObjectColumns(), 1);
    EXPECT_LT(top("PmgP0Settings"), top("PmgP1Settings"));
    EXPECT_EQ(left("PmgP0Settings"), left("PmgP3Settings"));
    EXPECT_GT(Ctl().PriorityControl->y(), Ctl().ObjectPageControl->geometry().bottom());

    // The pane stands in for the dock area. It needs a layout to size what is put into it, and
    // with no margins the content can use the full width.
    QWidget pane;
    pane.setLayout(new QVBoxLayout);
    pane.layout()->setContentsMargins(0, 0, 0, 0);
    pane.resize(2000, 400);
    pane.show();
    // Declared after the pane, so it is destroyed before it. Its first callback hides the window;
    // the other two do nothing here.
    TDockableWorkWindowAdapter dock(window.Form(), window.ContentControl(),
                                    [&] { window.Hide(); }, [] {}, [] {});
    dock.AttachToDock(&pane);
    QApplication::processEvents();
    ASSERT_TRUE(window.Docked());
    EXPECT_TRUE(window.WideLayout());
    EXPECT_EQ(window.ObjectColumns(), 4);
    EXPECT_EQ(top("PmgP0Settings"), top("PmgP3Settings"));
    EXPECT_LT(left("PmgP2Settings"), left("PmgP3Settings"));
    EXPECT_GT(Ctl().PriorityControl->x(), Ctl().ObjectPageControl->geometry().right()) << "beside the objects";

    // A narrow dock keeps the floating arrangement and scrolls.
    pane.resize(300, 400);
    // The change of arrangement follows from the resize events, so these have to be handled before
    // the columns are counted.
    QApplication::processEvents();
    EXPECT_FALSE(window.WideLayout());
    EXPECT_EQ(window.ObjectColumns(), 1);
    // The place is still reckoned from a width of 444: the button stands at x = 316, beyond the
    // 300 pixels of the pane, which is why the content has to scroll.
    EXPECT_EQ(Ctl().FillButton->x(), 444 - 128);

    // Hidden while docked, the owner still learns that the window went away.
    window.Hide();
    EXPECT_EQ(FClosed, 1);
    dock.DetachFromDock();
    QApplication::processEvents();
    EXPECT_FALSE(window.Docked());
    EXPECT_EQ(window.ObjectColumns(), 1);
    // Docking, resizing and hiding rearrange the widgets but must not look like edits of the
    // document.
    EXPECT_EQ(FBefore, 0);
}

} // namespace
} // namespace orvik::pmg_window_tests
