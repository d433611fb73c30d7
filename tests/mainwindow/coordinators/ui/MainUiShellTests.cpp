// The main window's icon bars on real widgets: a layout built with the icon-bar shell, clicked,
// dragged and right-clicked as a user would, in and outside developer mode.
#include "mainwindow/coordinators/ui/MainUiShell.h"

#include "mainwindow/coordinators/MainStatusText.h"
#include "model/DrawingToolPatterns.h"
#include "platform/TestFolder.h"
#include "platform/TextFiles.h"
#include "platform/qt/AppMessageBox.h"
#include "shell/ShortcutProfiles.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/IconPicker.h"
#include "shell/ui/PickerGrid.h"
#include "shell/ui/VisualStyles.h"
#include "support/ModalAnswer.h"

#include <QAbstractItemView>
#include <QAction>
#include <QHelpEvent>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

namespace orvik::main_ui_shell_tests {
namespace {

using enum TIconButtonId;
using enum TDrawTool;

// A window with the whole layout, its shell configured as the main window does it, and a log of
// what the shell announced.
class TBuiltWindow {
public:
    // The order matters: the stored layout is loaded and copied into Context first, then adjust
    // may overwrite places there, and BuildMainFormLayout reads the result. The shell takes the
    // finished widgets back through AcceptLayoutContext before anything is clicked.
    explicit TBuiltWindow(bool developerMode, int width = 1024,
                          const std::function<void(TMainFormLayoutContext&)>& adjust = {})
        : Shell(developerMode)
    {
        Form = std::make_unique<QWidget>();
        Form->resize(width, 760);
        TMainUiInteractionEvents interactions;
        // This and the handlers below keep a pointer to this object, so it has to stay at its
        // address as long as the widgets can fire.
        interactions.OnExecute = [this](TSpeedButton* b) { Executed.push_back(IdOf(b)); };
        interactions.OnShowExtension = [this](TSpeedButton* b) { Extensions.push_back(IdOf(b)); };
        interactions.OnStatusText = [this](const std::string& text) { StatusTexts.push_back(text); };
        interactions.OnStatusReset = [this] { ++StatusResets; };
        interactions.OnConfigChanged = [this] { ++ConfigChanges; };
        interactions.OnAppearanceChanged = [this](TSpeedButton* b) { AppearanceChanged.push_back(IdOf(b)); };
        // New has a main action alone and zoom has a main and an extension action. Other buttons
        // get the default value, which is how the hint test obtains a button with no known action.
        interactions.IconCommandActions = [](TIconButtonId id) {
            TIconCommandActions actions;
            if (id == ibNew) actions = {true, TShortcutAction::saAppNew, false, {}};
            if (id == ibZoom) actions = {true, TShortcutAction::saAppZoom, true, TShortcutAction::saExtensionZoom};
            return actions;
        };
        Shell.ConfigureInteractions(Form.get(), {}, interactions);
        // The folder is new, so there is no stored layout yet; a file found there later was
        // written by the shell during the test.
        Shell.LoadConfig(LayoutFile());
        Shell.PrepareLayoutContext(Context);
        if (adjust) adjust(Context);
        Shell.AssignLayoutEvents(Events);
        // The counters are set after the shell has filled in its own events and before the build,
        // so they are the handlers in place when the layout is made.
        Events.ZoomChange = [this] { ++Changes["zoom"]; };
        Events.ToolChange = [this] { ++Changes["tool"]; };
        Events.MaskOpacityChange = [this] { ++Changes["mask opacity"]; };
        Events.FillShapeClick = [this] { ++Changes["fill shape"]; };
        BuildMainFormLayout(Form.get(), Context, Events);
        Shell.AcceptLayoutContext(Context);
        Form->show();
        // Mouse and key events need a window that is really on screen. EXPECT is used because a
        // fatal assertion returns from its function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }

    // A button carries its id as a number in its Tag, so the handlers can log ids in place of
    // pointers.
    static TIconButtonId IdOf(const TSpeedButton* button) { return static_cast<TIconButtonId>(button->Tag()); }
    std::filesystem::path LayoutFile() const { return Folder / "Orvik.icons.ini"; }
    TSpeedButton* Button(TIconButtonId id) const { return Shell.GetButton(id); }
    void Click(TIconButtonId id, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton mouse = Qt::LeftButton)
    {
        QTest::mouseClick(Button(id), mouse, modifiers);
    }

    // Members are destroyed from the last to the first: the shell goes before the form whose
    // buttons it refers to, and the folder goes after both.
    test::TTestFolder Folder;
    std::unique_ptr<QWidget> Form;
    TMainUiShell Shell;
    TMainFormLayoutContext Context;
    TMainFormLayoutEvents Events;
    std::vector<TIconButtonId> Executed;
    std::vector<TIconButtonId> Extensions;
    std::vector<std::string> StatusTexts;
    int StatusResets = 0;
    int ConfigChanges = 0;
    std::vector<TIconButtonId> AppearanceChanged;
    // Indexing with a name not seen before creates a count of 0, so a test can ask about a handler
    // that has not run.
    std::map<std::string, int> Changes;
};

TEST(MainUiShell, ClicksExecuteAndRightClicksOpenOnlyExtensionsThatExist)
{
    struct TCase {
        const char* Name;
        TIconButtonId Id;
        Qt::KeyboardModifiers Modifiers;
        Qt::MouseButton Mouse;
        std::vector<TIconButtonId> Executed;
        std::vector<TIconButtonId> Extensions;
    };
    // Each row gives one click and the complete contents of both logs after it, so an extra event
    // fails as surely as a missing one.
    const TCase cases[] = {
        {"a click executes", ibNew, {}, Qt::LeftButton, {ibNew}, {}},
        {"a tool click executes", ibToolLine, {}, Qt::LeftButton, {ibToolLine}, {}},
        {"Ctrl+click outside developer mode does nothing", ibNew, Qt::ControlModifier, Qt::LeftButton, {}, {}},
        {"Ctrl+Shift+click outside developer mode does nothing",
         ibToolBrush,
         Qt::ControlModifier | Qt::ShiftModifier,
         Qt::LeftButton,
         {},
         {}},
        {"right click on a button with options", ibZoom, {}, Qt::RightButton, {}, {ibZoom}},
        {"right click on a button without options", ibNew, {}, Qt::RightButton, {}, {}},
        {"Ctrl+right click", ibZoom, Qt::ControlModifier, Qt::RightButton, {}, {}},
    };
    // Counts across all the rows and is not reset, so it must still be 0 after the last one.
    // Closing an unexpected dialog keeps the test from waiting on it.
    int dialogs = 0;
    TModalAnswer noDialog([&](QWidget& dialog) {
        ++dialogs;
        dialog.close();
    });
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new window for each row keeps the logs and the pressed state of one click out of the
        // next.
        TBuiltWindow window(false);
        window.Click(c.Id, c.Modifiers, c.Mouse);
        EXPECT_EQ(dialogs, 0);
        EXPECT_EQ(window.Executed, c.Executed);
        EXPECT_EQ(window.Extensions, c.Extensions);
        EXPECT_EQ(window.ConfigChanges, 0);
        EXPECT_FALSE(std::filesystem::exists(window.LayoutFile()));
    }
}

TEST(MainUiShell, GroupedButtonsGoDownOnlyForClicksThatExecute)
{
    TBuiltWindow window(false);
    TSpeedButton* point = window.Shell.GetToolButton(dtPoint);
    TSpeedButton* line = window.Shell.GetToolButton(dtLine);
    ASSERT_TRUE(point->Down());
    // Checked before the plain click, because a button that went down here would make the later
    // expectations pass for the wrong reason.
    window.Click(ibToolLine, Qt::ControlModifier);
    EXPECT_TRUE(point->Down());
    EXPECT_FALSE(line->Down()) << "a Ctrl+click leaves the buttons as they are";
    window.Click(ibToolLine);
    EXPECT_TRUE(line->Down());
    EXPECT_FALSE(point->Down()) << "tools are one radio group";

    // Thumbnail and guides each keep their own state.
    window.Click(ibThumbnail);
    // Pressed while the thumbnail button is down. Both staying down shows that the two are not in
    // one group.
    window.Click(ibCanvasGuides);
    EXPECT_TRUE(window.Button(ibThumbnail)->Down());
    EXPECT_TRUE(window.Button(ibCanvasGuides)->Down());
    window.Click(ibThumbnail);
    EXPECT_FALSE(window.Button(ibThumbnail)->Down()) << "a toggle may go up again";

    // The workspace views: one is always down once chosen.
    window.Click(ibTileEditor);
    // The first click moves the choice from the tile editor to the map editor; the second lands on
    // the button already down and must not raise it.
    window.Click(ibMapEditor);
    window.Click(ibMapEditor);
    EXPECT_TRUE(window.Button(ibMapEditor)->Down());
    EXPECT_FALSE(window.Button(ibTileEditor)->Down());
    // Asks in code for what the second click tried with the mouse, and gets the same refusal.
    window.Shell.SetButtonDown(ibMapEditor, false, ibMapEditor);
    EXPECT_TRUE(window.Button(ibMapEditor)->Down()) << "a radio button without all-up stays down";
}

TEST(MainUiShell, AGlyphFollowsTheStyleOfThePanelItIsSeenOn)
{
    // A style switch changes the panels under unchanged buttons: the outline of a drawing tool,
    // lightened on the retro look's dark panels, is dark again on the system style's light ones.
    struct TStyleBack {
        // The style is shared by the whole process, so the destructor puts it back even when a
        // failed assertion leaves the test early.
        ~TStyleBack() { SetActiveAppStyle("system"); }
    } styleBack;
    // Refreshes after the switch and returns the picture the button then shows, as an image that
    // can be compared pixel by pixel.
    const auto glyphIn = [](const char* AStyle, TBuiltWindow& AWindow) {
        SetActiveAppStyle(AStyle);
        AWindow.Shell.RefreshAll({});
        return AWindow.Button(ibToolRectangle)->icon().pixmap(IconCellSize, IconCellSize).toImage();
    };
    // Reference pictures, each taken from a window that has been through glyphIn just once and so
    // has no glyph left from an earlier call.
    QImage freshSystem, freshRetro;
    {
        TBuiltWindow fresh(false);
        freshSystem = glyphIn("system", fresh);
    }
    {
        TBuiltWindow fresh(false);
        freshRetro = glyphIn("Atari ST GEM", fresh);
    }
    // If the two styles drew the same glyph, the comparisons below would pass without proving
    // anything.
    ASSERT_NE(freshRetro, freshSystem);

    // One window goes from system to retro and back. A glyph kept from the step before would equal
    // the other reference and fail.
    TBuiltWindow window(false);
    EXPECT_EQ(glyphIn("system", window), freshSystem);
    EXPECT_EQ(glyphIn("Atari ST GEM", window), freshRetro);
    EXPECT_EQ(glyphIn("system", window), freshSystem);
}

TEST(MainUiShell, TheGlyphIsPaintedOncePerChange)
{
    TBuiltWindow window(false);
    TSpeedButton* button = window.Button(ibSave);
    // The counter is a running total that already includes work done while the window was built,
    // so the test compares differences.
    const int before = window.Shell.GlyphPaintCount();
    window.Shell.RefreshButton(button);
    window.Shell.RefreshButton(button);
    // Two refreshes give one paint: the first brings the glyph up to date and the second finds
    // nothing changed.
    EXPECT_EQ(window.Shell.GlyphPaintCount(), before + 1);

    // The new appearance makes each glyph out of date. Save and open are refreshed once each,
    // which takes the total from before + 1 to before + 3.
    window.Shell.SetAppearance(TIconColorMode::icmLight, RGBToColor(255, 255, 255));
    window.Shell.RefreshButton(button);
    window.Shell.RefreshButton(window.Button(ibOpen));
    EXPECT_EQ(window.Shell.GlyphPaintCount(), before + 3) << "a new colour mode repaints every button once";
    window.Shell.SetAppearance(TIconColorMode::icmLight, RGBToColor(255, 255, 255));
    window.Shell.RefreshButton(button);
    EXPECT_EQ(window.Shell.GlyphPaintCount(), before + 3) << "the same appearance again changes nothing";

    // The button is down at first. Raising it and refreshing it together cost a single paint,
    // giving before + 4.
    window.Shell.SetButtonDown(ibPixelGrid, false, ibPixelGrid);
    window.Shell.RefreshButton(window.Button(ibPixelGrid));
    EXPECT_EQ(window.Shell.GlyphPaintCount(), before + 4) << "going up repaints once";
    TModeControlInputs in;
    in.GraphicsWorkspace = true;
    in.PmgCanvasEditing = true;
    window.Shell.ApplyModeControlState(ComputeModeControlState(in), window.Context.ToolCombo);
    // How many buttons the mode disables is left open; the total is noted so that the repeated
    // call can be held to exactly no paints.
    const int disabled = window.Shell.GlyphPaintCount();
    EXPECT_GT(disabled, before + 4) << "the buttons a mode disables are repainted";
    window.Shell.ApplyModeControlState(ComputeModeControlState(in), window.Context.ToolCombo);
    EXPECT_EQ(window.Shell.GlyphPaintCount(), disabled) << "the same state again paints nothing";
}

TEST(MainUiShell, HintsFollowTheLiveProfile)
{
    test::TTestFolder folder;
    // Profiles are kept in a folder of this test's own, so the bindings start from the defaults
    // and no other profile is touched.
    TShortcutProfileManager profiles(folder.Path().string());
    TShortcutProfile* profile = profiles.CreateProfile("Test", nullptr);
    TBuiltWindow window(false);
    // The quick buttons have to exist before the hints are updated, because the P0 button's hint
    // is checked too.
    window.Shell.CreatePmgQuickControls(window.Form.get(), window.Context.PalettePanel, {}, {});
    const auto hint = [&](TIconButtonId id) { return window.Button(id)->toolTip().toStdString(); };

    window.Shell.UpdateShortcutHints(&profiles);
    EXPECT_EQ(hint(ibNew), "Nowy obraz [F2]");
    EXPECT_EQ(hint(ibZoom), "Skala widoku edytora [F6]") << "no extension binding, no extension part";
    // The binding text is taken from the profile instead of being written out, so this checks the
    // wording around it and not which key is the default.
    EXPECT_EQ(window.Shell.PmgEditButton(0)->toolTip().toStdString(),
              "Szybkie wlacz/wylacz edycje na plotnie dla P0 [" +
                  TShortcutProfile::GetBindingsText(profile, TShortcutAction::saPmgPlayer0) + "]");

    // Key code 114 is shown as F3 and 117 as F6. The new binding replaces the old one, so F2 is
    // gone from the hint below.
    profile->SetSingleBinding(TShortcutAction::saAppNew, TShortcutBinding::Create(114, {}));
    profile->SetSingleBinding(TShortcutAction::saExtensionZoom,
                              TShortcutBinding::Create(117, {TShortcutModifier::smShift}));
    // Changing a profile does not touch the tooltips by itself in this test; each edit is followed
    // by a call that rebuilds them.
    window.Shell.UpdateShortcutHints(&profiles);
    EXPECT_EQ(hint(ibNew), "Nowy obraz [F3]");
    EXPECT_EQ(hint(ibZoom), "Skala widoku edytora [F6] | Rozszerzenie [Shift+F6]");
    // With no binding left, the brackets go as well, not just the key name between them.
    profile->ClearBindings(TShortcutAction::saAppNew);
    window.Shell.UpdateShortcutHints(&profiles);
    EXPECT_EQ(hint(ibNew), "Nowy obraz");
    EXPECT_EQ(hint(ibOpen), "Otworz projekt, dane obrazu, SPR albo maske [F3]") << "no known action: the default stays";

    // A null profile is accepted and leaves the bare description.
    window.Shell.UpdateShortcutHints(nullptr);
    EXPECT_EQ(hint(ibNew), "Nowy obraz");
}

TEST(MainUiShell, DeveloperCtrlClickPicksAnIconAndSavesTheLayout)
{
    TBuiltWindow window(true);
    TSpeedButton* button = window.Button(ibNew);
    // The cache key of an icon changes when its contents are replaced, so it shows a repaint
    // without comparing pixels.
    const qint64 glyphBefore = button->icon().cacheKey();
    // Picks an index that differs from the current one: 5 normally, 6 if the button already has 5.
    // Otherwise the choice would be no change and nothing could be checked.
    const int chosen = window.Shell.GetIconIndex(ibNew) == 5 ? 6 : 5;
    int shown = 0;
    {
        // The block limits how long this answer stays in place, so the cancelling one below meets
        // the second dialog alone.
        TModalAnswer answer([&](QWidget& dialog) {
            ++shown;
            auto* picker = qobject_cast<TIconPickerForm*>(&dialog);
            // A fatal assertion inside a lambda leaves just the lambda; the checks after the click
            // still run.
            ASSERT_NE(picker, nullptr);
            // The grid has 16 cells in a row, so index 5 is column 5 in row 0.
            const QRect cell = picker->Grid()->CellRect(chosen % 16, chosen / 16);
            QTest::mouseClick(picker->Grid(), Qt::LeftButton, {}, cell.center());
            picker->OkButton()->click();
        });
        window.Click(ibNew, Qt::ControlModifier);
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(window.Shell.GetIconIndex(ibNew), chosen);
    EXPECT_NE(button->icon().cacheKey(), glyphBefore);
    EXPECT_TRUE(window.Executed.empty());
    EXPECT_EQ(window.ConfigChanges, 1);
    EXPECT_EQ(window.AppearanceChanged, std::vector<TIconButtonId>{ibNew});
    // The newline in front ties the key to the start of a line, so a longer key that merely ends
    // in "new" does not match.
    EXPECT_NE(ReadTextFile(window.LayoutFile()).Text.find("\nnew=" + std::to_string(chosen)), std::string::npos);

    {
        TModalAnswer cancel([&](QWidget& dialog) {
            ++shown;
            qobject_cast<TIconPickerForm*>(&dialog)->CancelButton()->click();
        });
        // The second click finds the icon already changed, so a cancel that put back the original
        // index would be noticed as well.
        window.Click(ibNew, Qt::ControlModifier);
    }
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(window.ConfigChanges, 1) << "a cancelled pick changes nothing";
    EXPECT_EQ(window.Shell.GetIconIndex(ibNew), chosen);
}

TEST(MainUiShell, DeveloperCtrlShiftClicksSwapButtonsOfOneBarOnly)
{
    TBuiltWindow window(true);
    TSpeedButton* point = window.Button(ibToolPoint);
    TSpeedButton* brush = window.Button(ibToolBrush);
    // Taken before any click, since the swap is checked by each button standing where the other
    // one stood.
    const QPoint pointAt = point->pos(), brushAt = brush->pos();
    const auto swap = Qt::ControlModifier | Qt::ShiftModifier;

    // The first click just marks the button and says so in the status bar. Nothing moves or is
    // saved until a second button is chosen.
    window.Click(ibToolPoint, swap);
    ASSERT_EQ(window.StatusTexts.size(), 1u);
    EXPECT_EQ(window.StatusTexts[0], "Wybrano ikone do zamiany. CTRL+SHIFT+kliknij druga ikone w tym samym pasku.");
    window.Click(ibToolBrush, swap);
    EXPECT_EQ(point->pos(), brushAt);
    EXPECT_EQ(brush->pos(), pointAt);
    EXPECT_EQ(window.ConfigChanges, 1);
    // The reset removes the prompt once the pair is complete. Together with the single config
    // change it shows that a swap is one edit, not one for each button.
    EXPECT_EQ(window.StatusResets, 1);
    EXPECT_TRUE(std::filesystem::exists(window.LayoutFile()));
    EXPECT_TRUE(window.Executed.empty());

    int boxes = 0;
    std::string boxText;
    // Turns the application's messages into real message boxes, which the answer below can find
    // and press.
    InstallAppMessageBoxAdapter();
    {
        TModalAnswer answer([&](QWidget& dialog) {
            ++boxes;
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            ASSERT_NE(box, nullptr);
            boxText = box->text().toStdString();
            box->button(QMessageBox::Ok)->click();
        });
        // Marks a tool again, this time followed by a button of another bar.
        window.Click(ibToolPoint, swap);
        window.Click(ibInvertMask, swap);
    }
    // The handler belongs to the process, so it is taken away before other tests run.
    SetAppMessageBoxHandler({});
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(boxText, "Ikony mozna zamieniac tylko w obrebie tego samego paska.");
    EXPECT_EQ(point->pos(), brushAt) << "both stay";
    EXPECT_EQ(window.Button(ibInvertMask)->x(), 8);
    EXPECT_EQ(window.ConfigChanges, 1);
    // A refused swap also ends the selection: the status text is reset a second time while the
    // config count stays at 1.
    EXPECT_EQ(window.StatusResets, 2);
}

TEST(MainUiShell, DeveloperCtrlAltDragSnapsToTheGridInsideTheColumn)
{
    TBuiltWindow window(true);
    TSpeedButton* brush = window.Button(ibToolBrush);
    QWidget* panel = window.Context.SideIconPanel;
    // With the button at the left edge, the horizontal distance dragged equals the position before
    // snapping, which makes the numbers below easy to follow.
    brush->move(0, brush->y());
    const QPoint grip(5, 5);
    // The grip is the point inside the button that was pressed. Adding it to the button's corner
    // gives the mouse's starting point in the panel.
    const QPoint start = brush->pos() + grip;
    QTest::mousePress(brush, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, grip);
    // The drag begins with the press itself, before the mouse has moved.
    ASSERT_TRUE(window.Shell.MoveActive());
    // The pressed button gets the moves and the release, wherever the mouse is.
    const auto at = [&](int dx) { return brush->mapFromGlobal(panel->mapToGlobal(start + QPoint(dx, 0))); };
    const auto dragTo = [&](int dx) {
        QTest::mouseMove(brush, at(dx));
        return brush->x();
    };
    // Positions go to the nearest multiple of 4: 6 lies halfway between 4 and 8 and goes up to 8,
    // 5 goes to 4 and 1 to 0.
    EXPECT_EQ(dragTo(6), 8);
    EXPECT_EQ(dragTo(5), 4);
    EXPECT_EQ(dragTo(1), 0);
    // Far past the right edge the button stops flush with the panel, and far past the left one it
    // stops at 0.
    EXPECT_EQ(dragTo(5000), panel->width() - brush->width());
    EXPECT_EQ(dragTo(-300), 0);
    // A move that reaches another widget is followed too.
    QMouseEvent stray(QEvent::MouseMove, QPointF(1, 1), QPointF(panel->mapToGlobal(start + QPoint(13, 0))),
                      Qt::NoButton, Qt::LeftButton, {});
    // Sent to the form and not to the button. Its global position is 13 to the right of the start,
    // which snaps to 12; the local point of 1, 1 plays no part.
    QCoreApplication::sendEvent(window.Form.get(), &stray);
    EXPECT_EQ(brush->x(), 12);
    EXPECT_EQ(dragTo(9), 8);
    // The moves are purely horizontal, so this one height appears in each of the status texts.
    const int topDuring = brush->y();
    // Released without the modifier keys: once started, the drag ends properly even if they were
    // let go first.
    QTest::mouseRelease(brush, Qt::LeftButton, {}, at(9));
    // Lets work that was queued by the release run before the final state is read.
    QCoreApplication::processEvents();

    EXPECT_FALSE(window.Shell.MoveActive());
    EXPECT_TRUE(window.Executed.empty()) << "the click that ends a drag does nothing";
    EXPECT_FALSE(brush->Down());
    EXPECT_FALSE(brush->isDown()) << "the button let go of its pressed look";
    // The shell's own record of positions is brought up to date along with the widget and the
    // file.
    EXPECT_EQ(window.Shell.Lefts()[static_cast<std::size_t>(ibToolBrush)], 8);
    EXPECT_EQ(window.ConfigChanges, 1);
    EXPECT_NE(ReadTextFile(window.LayoutFile()).Text.find("tool_brush.left=8"), std::string::npos);
    // One prompt at the press, then one text for each of the seven moves, in order. Each of those
    // moves changed the position.
    const std::vector<std::string> expectedTexts = {
        "Przesuwanie ikony: przyciaganie do siatki 4x4, pusc mysz aby zapisac.",
        "Ikona: X=8, Y=" + std::to_string(topDuring),
        "Ikona: X=4, Y=" + std::to_string(topDuring),
        "Ikona: X=0, Y=" + std::to_string(topDuring),
        "Ikona: X=" + std::to_string(panel->width() - brush->width()) + ", Y=" + std::to_string(topDuring),
        "Ikona: X=0, Y=" + std::to_string(topDuring),
        "Ikona: X=12, Y=" + std::to_string(topDuring),
        "Ikona: X=8, Y=" + std::to_string(topDuring)};
    EXPECT_EQ(window.StatusTexts, expectedTexts);
    EXPECT_EQ(window.StatusResets, 1);

    // Ignoring the click that ends a drag must not last longer than that click.
    window.Click(ibToolBrush);
    EXPECT_EQ(window.Executed, std::vector<TIconButtonId>{ibToolBrush}) << "the next click works again";

    TBuiltWindow plain(false);
    QTest::mousePress(plain.Button(ibToolBrush), Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, grip);
    EXPECT_FALSE(plain.Shell.MoveActive()) << "no drag outside developer mode";
    QTest::mouseRelease(plain.Button(ibToolBrush), Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, grip);
    // Outside developer mode the same press and release neither drag the button nor count as an
    // ordinary click.
    EXPECT_TRUE(plain.Executed.empty());
}

TEST(MainUiShell, StatusMenuTogglesAnItemAndSavesAndRefreshesOnce)
{
    TBuiltWindow window(false);
    int saves = 0, refreshes = 0;
    std::vector<TStatusInfoItems> changes;
    // The callbacks arrive as refresh, save and changed items, followed by the items that are on
    // at the start.
    window.Shell.ConfigureStatusPopup(
        window.Form.get(), window.Context.StatusBar, [&] { ++refreshes; }, [&] { ++saves; },
        [&](TStatusInfoItems items) { changes.push_back(items); }, {TStatusInfoItem::siiSize});
    QMenu* menu = window.Shell.StatusPopup();
    ASSERT_NE(menu, nullptr);

    // Tried first, while the menu has not been opened yet.
    QTest::mouseClick(window.Context.StatusBar, Qt::LeftButton);
    EXPECT_FALSE(menu->isVisible()) << "only the right button opens the menu";

    // Opens the menu with a right click, finds the entry by its caption and clicks the middle of
    // it, as a user would. The entry is returned so that its check mark can be looked at
    // afterwards.
    const auto pick = [&](const QString& caption) {
        QTest::mouseClick(window.Context.StatusBar, Qt::RightButton);
        EXPECT_TRUE(menu->isVisible());
        QAction* found = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == caption) found = action;
        EXPECT_NE(found, nullptr);
        // The cast gives both returns the type QAction*, which a lambda without a stated return
        // type requires.
        if (found == nullptr) return static_cast<QAction*>(nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(found).center());
        return found;
    };
    QAction* signs = pick("Znaki");
    ASSERT_NE(signs, nullptr);
    const TStatusInfoItems both{TStatusInfoItem::siiSize, TStatusInfoItem::siiCharacterSigns};
    EXPECT_EQ(window.Shell.StatusItems(), both);
    EXPECT_TRUE(signs->isChecked());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(refreshes, 1);
    // The callback receives the complete new set, not just the item that was toggled.
    EXPECT_EQ(changes, std::vector<TStatusInfoItems>{both});

    // Picking the same entry again takes the item out and leaves the one that was on from the
    // start.
    pick("Znaki");
    EXPECT_EQ(window.Shell.StatusItems(), TStatusInfoItems{TStatusInfoItem::siiSize});
    EXPECT_FALSE(signs->isChecked());
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(refreshes, 2);
    int separators = 0;
    for (QAction* action : menu->actions()) separators += action->isSeparator() ? 1 : 0;
    EXPECT_EQ(separators, 1);
    // Twelve entries with the separator counted, so eleven that can be picked.
    EXPECT_EQ(menu->actions().size(), 12);
}

// A status line longer than the bar stays one line in the bar's own height, with its end cut to an
// ellipsis, and the bar's tooltip shows all of it.
TEST(MainUiShell, ALongStatusLineStaysOneLineWithAllOfItInTheTooltip)
{
    TBuiltWindow window(false, 640);
    TStatusBar* bar = window.Context.StatusBar;
    window.Shell.ConfigureStatusPopup(window.Form.get(), bar, {}, {}, {}, {TStatusInfoItem::siiSize});
    QWidget* panel = window.Context.BottomPanel;
    // Noted before the long text is set, to show that the text does not make the panel grow.
    const int panelHeight = panel->height();
    std::string line;
    for (int i = 0; i < 12; ++i) AppendStatusPart(line, "Komorka: " + std::to_string(i) + ",3 + 1,6");
    // Makes sure the text really is wider than the bar; if it fitted, nothing would have to be
    // cut.
    ASSERT_GT(QFontMetrics(bar->font()).horizontalAdvance(QString::fromStdString(line)), bar->width());
    window.Shell.SetStatusText(line);
    QCoreApplication::processEvents();

    EXPECT_EQ(bar->height(), 24);
    EXPECT_EQ(panel->height(), panelHeight) << "the bottom panel keeps still as the line changes";
    // Points at the middle of the bar, 10 pixels down, which is inside its height of 24. Sending
    // the event directly avoids waiting for the hover delay.
    QHelpEvent hover(QEvent::ToolTip, QPoint(bar->width() / 2, 10), bar->mapToGlobal(QPoint(bar->width() / 2, 10)));
    QCoreApplication::sendEvent(bar, &hover);
    EXPECT_EQ(QToolTip::text().toStdString(), line);
    // The tooltip is shared by the whole application and would otherwise stay up during the next
    // checks.
    QToolTip::hideText();

    // A text that fits also replaces the tooltip, so the long line does not linger there.
    window.Shell.SetStatusText("Rozmiar: 160x192 px");
    EXPECT_EQ(bar->toolTip(), QStringLiteral("Rozmiar: 160x192 px"));
}

TEST(MainUiShell, HiddenStateControlsKeepTheirChangeRules)
{
    TBuiltWindow window(false);
    TMainFormLayoutContext& c = window.Context;
    std::map<std::string, int>& changes = window.Changes;

    // The combo boxes tell a program's change from a user's. The index is set in code first, and
    // the key press then moves it from 5 to 6.
    c.ZoomCombo->setCurrentIndex(5);
    c.ToolCombo->setCurrentIndex(3);
    EXPECT_EQ(changes["zoom"], 0) << "an index set by the program announces nothing";
    EXPECT_EQ(changes["tool"], 0);
    QTest::keyClick(c.ZoomCombo, Qt::Key_Down);
    EXPECT_EQ(c.ZoomCombo->currentIndex(), 6);
    EXPECT_EQ(changes["zoom"], 1) << "the user's pick announces once";
    // The first End goes to the last item and the second finds it already chosen, so the count
    // rises by one, from 1 to 2.
    QTest::keyClick(c.ZoomCombo, Qt::Key_End);
    QTest::keyClick(c.ZoomCombo, Qt::Key_End);
    EXPECT_EQ(changes["zoom"], 2);
    // The box is hidden in the finished layout and has to be visible for its list to open under
    // it.
    c.ZoomCombo->show();
    const auto pickInList = [&](int row) {
        c.ZoomCombo->showPopup();
        QAbstractItemView* list = c.ZoomCombo->view();
        const QRect item = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    };
    // End left the box on row 7, so this picks the current item from the list.
    pickInList(7);
    EXPECT_EQ(changes["zoom"], 2) << "picking the same item again is no change";
    pickInList(1);
    EXPECT_EQ(c.ZoomCombo->currentIndex(), 1);
    EXPECT_EQ(changes["zoom"], 3);

    // Unlike the combo boxes, the slider also announces a value set in code, but setting 60 a
    // second time is no change.
    c.MaskOpacityTrack->setValue(60);
    c.MaskOpacityTrack->setValue(60);
    EXPECT_EQ(changes["mask opacity"], 1) << "a position set by the program announces once";
    QTest::keyClick(c.MaskOpacityTrack, Qt::Key_Right);
    EXPECT_EQ(changes["mask opacity"], 2);

    c.FillShapeCheck->setChecked(true);
    c.FillShapeCheck->setChecked(true);
    EXPECT_EQ(changes["fill shape"], 1) << "a check set by the program clicks once";
    c.FillShapeCheck->show();
    // Clicks near the left edge, on the box itself. The check was on, so this turns it off and
    // counts as the second change.
    QTest::mouseClick(c.FillShapeCheck, Qt::LeftButton, {}, QPoint(4, c.FillShapeCheck->height() / 2));
    EXPECT_FALSE(c.FillShapeCheck->isChecked());
    EXPECT_EQ(changes["fill shape"], 2);
}

TEST(MainUiShell, ModeStatesShowHideAndReleaseButtons)
{
    TBuiltWindow window(false);
    TModeControlInputs in;
    in.GraphicsWorkspace = true;
    in.Tool = dtLine;
    // The result tells whether any button was shown or hidden. Here states and the chosen tool
    // change but visibility does not, so it is false.
    EXPECT_FALSE(window.Shell.ApplyModeControlState(ComputeModeControlState(in), window.Context.ToolCombo));
    EXPECT_EQ(window.Context.ToolCombo->currentIndex(), static_cast<int>(dtLine));
    EXPECT_TRUE(window.Shell.GetToolButton(dtLine)->Down());
    // The inputs leave character mode off, so the character cell tool is visible but cannot be
    // used.
    EXPECT_FALSE(window.Shell.GetToolButton(dtCharacterCell)->isEnabled());

    in.PmgCanvasEditing = true;
    EXPECT_TRUE(window.Shell.ApplyModeControlState(ComputeModeControlState(in), window.Context.ToolCombo))
        << "the four special buttons and most tools disappear";
    for (TIconButtonId id : {ibAutoMask, ibRemapColors, ibGtiaRegisters, ibCharacterAttribute})
        EXPECT_TRUE(window.Button(id)->isHidden()) << IconButtonKey(id);
    // The inputs still ask for the line tool. It is not offered in this mode, so the point tool
    // takes its place both in the box and on the buttons.
    EXPECT_EQ(window.Context.ToolCombo->currentIndex(), static_cast<int>(dtPoint));
    EXPECT_TRUE(window.Shell.GetToolButton(dtPoint)->Down());
    EXPECT_TRUE(window.Shell.GetToolButton(dtLine)->isHidden());
    EXPECT_FALSE(window.Shell.GetLogicalEnabled(ibToolLine));
    // The tool was switched twice by the program, yet no change was announced; otherwise a mode
    // update could set off another one.
    EXPECT_EQ(window.Changes["tool"], 0);
    EXPECT_FALSE(window.Shell.ApplyModeControlState(ComputeModeControlState(in), window.Context.ToolCombo))
        << "the same state again shows and hides nothing";

    // The shown buttons of the column close up: the point tool stays above the select tool.
    EXPECT_LT(window.Shell.GetToolButton(dtSelect)->y() - window.Shell.GetToolButton(dtPoint)->y(), 150);

    // A workspace view, which may not go up by a click, is released when a mode disables it.
    in = {};
    in.GraphicsWorkspace = true;
    in.CharacterMode = true;
    window.Shell.ApplyModeControlState(ComputeModeControlState(in), window.Context.ToolCombo);
    // Possible just now, because the tile editor is enabled while character mode is on.
    window.Click(ibTileEditor);
    ASSERT_TRUE(window.Button(ibTileEditor)->Down());
    in.CharacterMode = false;
    // Turning character mode off takes the view away while its button is down, and the button must
    // not stay pressed when it can no longer be clicked.
    window.Shell.ApplyModeControlState(ComputeModeControlState(in), window.Context.ToolCombo);
    EXPECT_FALSE(window.Button(ibTileEditor)->isEnabled());
    EXPECT_FALSE(window.Button(ibTileEditor)->Down());
    EXPECT_FALSE(window.Shell.ButtonAvailable(ibTileEditor));
}

TEST(MainUiShell, QuickControlsFollowTheTool)
{
    TBuiltWindow window(false);
    // The controls receive the addresses of both objects and work on them directly, so the test
    // can read the user's choice from its own variables.
    TBrushDefinition brush;
    TDrawingToolPatternState pattern;
    std::vector<QObject*> changed;
    int saves = 0;
    std::vector<std::string> opened;
    TMainUiBrushHooks hooks;
    // The hooks read this through a reference, so the test can change the editors' answer from
    // cancelled to accepted between clicks.
    bool accept = false;
    // The stubs for the two library editors leave the callback they are given uncalled; just their
    // result tells the shell whether something changed.
    hooks.EditBrushLibraryPatterns = [&](QWidget*, TBrushDefinition&, const TBrushPreviewPalette&,
                                         const std::function<void()>&) {
        opened.push_back("patterns");
        return accept;
    };
    hooks.EditBrushLibraryShapes = [&](QWidget*, TBrushDefinition&, const TBrushPreviewPalette&,
                                       const std::function<void()>&) {
        opened.push_back("shapes");
        return accept;
    };
    // Stands in for a user who picks the diamond: it changes the brush it is given and reports
    // success.
    hooks.ShowQuickBrushShapePopup = [&](QWidget*, QWidget*, TBrushDefinition& b, const TBrushPreviewPalette&) {
        opened.push_back("quick shapes");
        b.SetShapeKind(TBrushShapeKind::bskDiamond);
        return true;
    };
    window.Shell.SetBrushHooks(hooks);
    window.Shell.CreateBrushQuickControls(
        window.Form.get(), window.Context.PalettePanel, &brush, &pattern, {},
        [&](QObject* sender) { changed.push_back(sender); }, [&] { ++saves; });
    TRetroPaintBox* shape = window.Shell.BrushShapePreview();
    TRetroPaintBox* patternBox = window.Shell.BrushPatternPreview();
    QComboBox* anchor = window.Shell.DrawingPatternAnchorCombo();
    QLabel* info = window.Shell.TextToolInfoLabel();
    ASSERT_TRUE(shape && patternBox && anchor && info);

    // Tries four tools with and without patterns, eight combinations. The widgets are compared
    // with what the planning functions return, so this checks that the plan is carried out and not
    // whether its numbers are right.
    for (TDrawTool tool : {dtLine, dtBrush, dtText, dtPoint}) {
        for (bool patterns : {true, false}) {
            SCOPED_TRACE(std::to_string(int(tool)) + (patterns ? " with patterns" : " without"));
            const TBrushQuickControlsPlan plan = PlanBrushQuickControls(tool, true, patterns);
            const int base = PaletteSlotBaseLeft(tool, true, patterns);
            window.Shell.UpdateBrushQuickControls(tool, true, base, window.Context.SlotPanels,
                                                  window.Context.PaletteLabel, patterns);
            EXPECT_EQ(!shape->isHidden(), plan.ShapePreviewVisible);
            EXPECT_EQ(!patternBox->isHidden(), plan.PatternPreviewVisible);
            EXPECT_EQ(patternBox->x(), plan.PatternPreviewLeft);
            EXPECT_EQ(!anchor->isHidden(), plan.AnchorComboVisible);
            EXPECT_EQ(!info->isHidden(), plan.TextInfoVisible);
            EXPECT_EQ(window.Context.PaletteLabel->x(), plan.PaletteLabelLeft);
            EXPECT_EQ(window.Context.SlotPanels[0]->x(), base);
            // The distance between neighbouring slots stays 26 wherever the row begins.
            EXPECT_EQ(window.Context.SlotPanels[3]->x() - window.Context.SlotPanels[2]->x(), 26);
        }
    }
    EXPECT_TRUE(changed.empty()) << "updating the controls announces nothing";
    EXPECT_EQ(saves, 0);

    // Puts the controls back into the brush state, since the loop ended with the point tool and
    // the boxes to be clicked have to be visible.
    window.Shell.UpdateBrushQuickControls(dtBrush, true, 278, window.Context.SlotPanels, window.Context.PaletteLabel,
                                          true);
    QTest::mouseClick(patternBox, Qt::RightButton);
    EXPECT_EQ(opened, std::vector<std::string>{"patterns"});
    EXPECT_TRUE(changed.empty()) << "a cancelled library editor fires nothing";
    EXPECT_EQ(saves, 0);
    accept = true;
    // The right button opens the library editor and the left one the quick popup. Both are
    // accepted, which makes two saves, but just one entry is added to the list of changes.
    QTest::mouseClick(shape, Qt::RightButton);
    EXPECT_EQ(opened.back(), "shapes");
    EXPECT_EQ(saves, 1);
    QTest::mouseClick(shape, Qt::LeftButton);
    EXPECT_EQ(opened.back(), "quick shapes");
    EXPECT_EQ(changed, std::vector<QObject*>{shape});
    EXPECT_EQ(saves, 2);
    // The brush already holds the diamond; the update is what carries its name into the tooltip.
    window.Shell.UpdateBrushQuickControls(dtBrush, true, 278, window.Context.SlotPanels, window.Context.PaletteLabel,
                                          true);
    EXPECT_EQ(shape->toolTip(), "Ksztalt: Romb");

    window.Shell.UpdateBrushQuickControls(dtLine, true, 266, window.Context.SlotPanels, window.Context.PaletteLabel,
                                          true);
    // Moves the box from the first entry to the second, and the choice goes straight into the
    // pattern object.
    QTest::keyClick(anchor, Qt::Key_Down);
    EXPECT_EQ(pattern.Anchor(), TBrushPatternAnchor::bpaStroke);
    EXPECT_EQ(changed.back(), anchor);
    EXPECT_EQ(saves, 3);
    // Reads the anchor back from the pattern and sets the box to it. The save count stays at 3, so
    // this does not count as a user's choice.
    window.Shell.UpdateBrushQuickControls(dtLine, true, 266, window.Context.SlotPanels, window.Context.PaletteLabel,
                                          true);
    EXPECT_EQ(anchor->currentIndex(), 1);
    EXPECT_EQ(saves, 3);

    window.Shell.SetTextToolQuickInfo("Atari 8 | 2x");
    EXPECT_EQ(info->toolTip(), "Atari 8 | 2x");
    // An empty text clears the old tooltip instead of leaving it in place.
    window.Shell.SetTextToolQuickInfo("");
    EXPECT_TRUE(info->toolTip().isEmpty());
}

TEST(MainUiShell, PmgQuickButtonsPickObjectsAndSolo)
{
    TBuiltWindow window(false);
    std::vector<int> objects;
    int solos = 0;
    window.Shell.CreatePmgQuickControls(
        window.Form.get(), window.Context.PalettePanel, [&] { ++solos; }, [&](int index) { objects.push_back(index); });
    // Colours start at zero and just the entry for object 2 is set, so the indicator shows which
    // entry its button was given.
    std::array<TColor, 8> colors{};
    colors[2] = RGBToColor(200, 0, 0);
    // The arguments are the chosen object, the eight colours, whether solo is on and whether the
    // buttons can be used.
    window.Shell.UpdatePmgQuickControls(2, colors, false, true);
    // The buttons are shown by hand because a mouse click needs a visible widget.
    window.Shell.PmgEditButton(2)->show();
    window.Shell.PmgEditButton(5)->show();
    window.Shell.PmgSoloButton()->show();
    EXPECT_TRUE(window.Shell.PmgEditButton(2)->Down());
    EXPECT_EQ(window.Shell.PmgEditButton(2)->IndicatorColor(), RGBToColor(200, 0, 0));

    QTest::mouseClick(window.Shell.PmgEditButton(5), Qt::LeftButton);
    QTest::mouseClick(window.Shell.PmgSoloButton(), Qt::LeftButton);
    EXPECT_EQ(objects, std::vector<int>{5});
    EXPECT_EQ(solos, 1);
    // The click itself moves the pressed state from 2 to 5, with no update call in between.
    EXPECT_TRUE(window.Shell.PmgEditButton(5)->Down());
    EXPECT_FALSE(window.Shell.PmgEditButton(2)->Down());

    // The last two arguments are now the other way round: solo is on and the object buttons are
    // disabled.
    window.Shell.UpdatePmgQuickControls(0, colors, true, false);
    EXPECT_TRUE(window.Shell.PmgSoloButton()->Down());
    EXPECT_FALSE(window.Shell.PmgEditButton(0)->isEnabled());
}

TEST(MainUiShell, StatusPanelCutsOnlyTextsThatDoNotFit)
{
    // The panel as the status bar paints it, against cutting the text to the width first and
    // drawing what is left.
    TMainUiShell shell(false);
    // Neither the bar nor the shell needs a main window here, since DrawStatusPanel is given the
    // bar, the painter and the area.
    TStatusBar bar;
    bar.setFont(QFont("Consolas", 9)); // as the main window sets it
    const QString longAscii = QString("x: 123 y: 45 ").repeated(20);
    const struct {
        const char* Name;
        QString Text;
        int Width;
    } cases[] = {
        {"short", "x: 12 y: 7  Pedzel 3", 600},       {"long", longAscii, 600},
        {"exactly the full width", "WWWW", 0},          {"empty", "", 300},
        {"as wide as its widest letters", QString("x: 12 y: 7 ").repeated(4), -1},
        {"accents", QString::fromUtf8("Pędzel żółty x: 12"), 600},
        {"long with accents", QString::fromUtf8("Pędzel żółty ").repeated(30), 600},
        {"wide script", QString::fromUtf8("画笔 ").repeated(12), 200},
        // Letters the panel's font lacks come from another font, wider than its widest.
        {"letters from another font", QString::fromUtf8("ǄǄǄǄǄǄ"), -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QFontMetrics metrics(bar.font());
        // 0: just wide enough for the text; -1: as wide as its length times the font's widest
        // letter rounded down, -2: half as wide again as that.
        const auto estimate = static_cast<qreal>(c.Text.size()) * QFontMetricsF(bar.font()).maxWidth();
        // The 12 pixels are the two margins of 6 beside the text. The exact-fit case leaves no
        // room to spare, and the -1 case has one pixel more than the margins need.
        const int width = c.Width > 0     ? c.Width
                          : c.Width == 0  ? metrics.horizontalAdvance(c.Text) + 12
                          : c.Width == -1 ? static_cast<int>(c.Text.size()) * metrics.maxWidth() + 13
                                          : static_cast<int>(estimate * 1.5) + 12;
        const QRect panel(0, 0, width, 22);
        bar.SetPanelText(c.Text);
        // Both images begin as one shared buffer and separate on the first drawing. Their first
        // contents do not matter as long as the background covers the whole area.
        QImage painted(width, 22, QImage::Format_RGB32), expected = painted;
        {
            // The block ends the painter, so drawing is finished before the images are compared.
            QPainter painter(&painted);
            shell.DrawStatusPanel(&bar, painter, panel);
        }
        {
            QPainter painter(&expected);
            painter.fillRect(panel, QColor(32, 32, 32));
            painter.setFont(bar.font());
            painter.setPen(QColor(240, 240, 240));
            // The same margins as in the width above, so the text is cut to exactly the room it is
            // drawn in.
            const QRect text = panel.adjusted(6, 0, -6, 0);
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             metrics.elidedText(c.Text, Qt::ElideRight, text.width()));
        }
        // Compares pixel by pixel, so a shortcut that skips measuring has to give the same picture
        // as the full way.
        EXPECT_EQ(painted, expected);
    }
}

// The widths of a line's parts are kept between paints, for the font they were measured in: a
// larger font fits the same line anew.
TEST(MainUiShell, TheStatusLineFitsAnewInAnotherFont)
{
    TStatusBar bar;
    bar.setFont(QFont("DejaVu Sans", 8));
    using enum TStatusPartRank;
    // Letters beyond ASCII are measured whatever the room.
    const TStatusLineParts line = {{"Pędzel okrągły 3", sprSeldom}, {"Kursor: 57,30", sprKept}};
    bar.SetPanelLine(line);
    // The whole line's width at size 8 with 4 pixels to spare, so it fits now but not in a larger
    // font.
    const int room = QFontMetrics(bar.font()).horizontalAdvance(bar.PanelText()) + 4;
    EXPECT_EQ(bar.ShownText(room), bar.PanelText());
    bar.setFont(QFont("DejaVu Sans", 11));
    // At size 11 the same room is too small: the seldom needed part becomes an ellipsis and the
    // part marked as kept survives. Widths remembered from size 8 would return the full line.
    EXPECT_EQ(bar.ShownText(room).toStdString(), "\u2026 | Kursor: 57,30");
}

TEST(MainFormLayout, StoredPlacesOutsideTheColumnsGoBackToDefaults)
{
    const auto at = [](TIconButtonId id) { return static_cast<std::size_t>(id); };
    // Three stored places are written over the loaded ones before the build: a left of 90 for a
    // tool, a left of 12 in the right column, and a top of 900 in a form 760 high.
    TBuiltWindow window(false, 1024, [&](TMainFormLayoutContext& c) {
        c.IconCustomPositions[at(ibToolLine)] = true;
        c.IconLefts[at(ibToolLine)] = 90;
        c.IconTops[at(ibToolLine)] = 60;
        c.IconCustomPositions[at(ibInvertMask)] = true;
        c.IconLefts[at(ibInvertMask)] = 12;
        c.IconTops[at(ibInvertMask)] = 8;
        c.IconCustomPositions[at(ibGtiaRegisters)] = true;
        c.IconLefts[at(ibGtiaRegisters)] = 8;
        c.IconTops[at(ibGtiaRegisters)] = 900;
    });
    EXPECT_EQ(window.Button(ibToolLine)->x(), FindDefaultIcon(ibToolLine)->Left);
    EXPECT_EQ(window.Button(ibInvertMask)->x(), 8) << "the right column always stands at 8";
    // Just the default height is checked for this button, since its stored left of 8 was valid.
    EXPECT_EQ(window.Button(ibGtiaRegisters)->y(), FindDefaultIcon(ibGtiaRegisters)->Top);
    for (TIconButtonId id : {ibToolLine, ibInvertMask}) {
        EXPECT_EQ(window.Button(id)->width(), SideIconButtonSize);
        // A button placed outside its panel would exist but could not be seen or clicked.
        EXPECT_TRUE(window.Button(id)->geometry().intersects(window.Button(id)->parentWidget()->rect()));
    }
}

TEST(MainFormLayout, SettingsHelpAndAboutDoNotOverlapInANarrowWindow)
{
    const auto at = [](TIconButtonId id) { return static_cast<std::size_t>(id); };
    // At 250 pixels there is little room for the three. Clearing their custom flags leaves the
    // placing to the layout's own rules and not to stored positions.
    TBuiltWindow window(false, 250, [&](TMainFormLayoutContext& c) {
        for (TIconButtonId id : {ibSettings, ibHelp, ibAbout}) c.IconCustomPositions[at(id)] = false;
    });
    const QRect settings = window.Button(ibSettings)->geometry();
    const QRect help = window.Button(ibHelp)->geometry();
    const QRect about = window.Button(ibAbout)->geometry();
    // Making room by pushing a button out past the left edge would not count as a solution.
    for (const QRect& r : {settings, help, about}) EXPECT_GE(r.left(), 0);
    EXPECT_FALSE(settings.intersects(help));
    EXPECT_FALSE(settings.intersects(about));
    EXPECT_FALSE(help.intersects(about));
}

TEST(MainFormLayout, WorkspaceComesFromTheHostFactoryWhenThereIsOne)
{
    QWidget* made = nullptr;
    QWidget* center = nullptr;
    TMainUiShell shell(false);
    TMainFormLayoutContext context;
    shell.PrepareLayoutContext(context);
    TMainFormLayoutEvents events;
    // The factory returns the host and the panel inside it. Each is created with a parent, so Qt
    // deletes them together with the form.
    events.CreateWorkspaceHost = [&](QWidget* parent) {
        made = new QWidget(parent);
        center = new QWidget(made);
        return TWorkspaceHostParts{made, center};
    };
    QWidget form;
    BuildMainFormLayout(&form, context, events);
    EXPECT_EQ(context.WorkspaceDockHost, made);
    EXPECT_EQ(context.WorkspaceCenterPanel, center);
    // The drawing area has to end up in the panel the factory named, not directly in the form or
    // the host.
    EXPECT_EQ(context.ScrollBox->parentWidget(), center);
    EXPECT_EQ(context.ThumbnailWindow, nullptr);

    TMainFormLayoutContext plain;
    shell.PrepareLayoutContext(plain);
    QWidget other;
    // With no factory the layout makes both parts itself and nests them in the same way.
    BuildMainFormLayout(&other, plain, {});
    ASSERT_NE(plain.WorkspaceCenterPanel, nullptr);
    EXPECT_EQ(plain.WorkspaceCenterPanel->parentWidget(), plain.WorkspaceDockHost);
    // A missing form is refused with an exception, even though the context given here is already
    // filled in.
    EXPECT_THROW(BuildMainFormLayout(nullptr, plain, {}), EArgumentNilException);
}

} // namespace
} // namespace orvik::main_ui_shell_tests
