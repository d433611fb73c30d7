/*
 * Checks the lookup functions that turn a shortcut action into a route, an icon button, an option
 * group, an editor key command or a draw tool, and back again where an inverse exists. The
 * functions keep no state, so the tests are independent and can run in any order. Tables of chosen
 * actions fix exact results, while sweeps over all action and button ordinals check that nothing
 * else matches and that the totals hold. Adding, removing or moving an action in the enum changes
 * the literal ranges and counts here, which have to be updated along with the routing.
 */
#include "mainwindow/coordinators/MainCommandRouter.h"
#include "workspaces/TilePreviewRules.h"

#include <gtest/gtest.h>

#include <set>

namespace orvik {
namespace {

using enum TShortcutAction;
using enum TIconButtonId;
using enum TMainCommandKind;
using enum TMainOptionGroup;

// Turns a loop counter into an action. The sweeps stay between 0 and ShortcutActionCount - 1,
// which relies on the enum having no gaps.
TShortcutAction ActionAt(int AOrdinal) { return static_cast<TShortcutAction>(AOrdinal); }
TIconButtonId ButtonAt(int AOrdinal) { return static_cast<TIconButtonId>(AOrdinal); }
std::string Name(TShortcutAction AAction) { return GetShortcutActionInfo(AAction).Id; }

TEST(MainCommandRouter, RangeTestsHoldExactlyForTheirOrdinals)
{
    struct TCase {
        const char* Name;
        bool (*Test)(TShortcutAction);
        int First;
        int Last;
    };
    // Both ends belong to the range, so the options from 124 to 195 are 72 actions. The tile set
    // list, 160 to 164, lies inside the option range, so those five actions pass both tests. An
    // action inserted earlier in the enum shifts every number after it.
    const TCase cases[] = {
        {"option", IsOptionCommand, 124, 195},
        {"pmg", IsPmgCommand, 62, 70},
        {"dli", IsDliCommand, 71, 73},
        {"dock", IsDockCommand, 222, 226},
        {"tile set list", IsTileSetListCommand, 160, 164},
    };
    // Tries every action against every range, which catches a range that is one too long as well
    // as one too short.
    for (const TCase& c : cases)
        for (int i = 0; i < ShortcutActionCount; ++i)
            EXPECT_EQ(c.Test(ActionAt(i)), i >= c.First && i <= c.Last) << c.Name << " " << i;
}

TEST(MainCommandRouter, RouteCommandByRange)
{
    struct TCase {
        TShortcutAction Action;
        TMainCommandKind Kind;
        TIconButtonId Button;
        bool Extension;
        int PmgIndex;
    };
    // In the PMG and dock rows ibNew only fills the field, because those kinds have no button of
    // their own. An index of -1 means no single PMG object, which includes solo. Options count as
    // extensions because they sit in the popup of the button named in the row.
    const TCase cases[] = {
        {saOptionZoom1x, mckOption, ibZoom, true, -1},
        {saOptionShapeFilled, mckOption, ibToolRectangle, true, -1},
        {saOptionBrushEditLibrary, mckOption, ibToolBrush, true, -1},
        {saPmgPlayer0, mckPmg, ibNew, false, 0},
        {saPmgMissile3, mckPmg, ibNew, false, 7},
        {saPmgSolo, mckPmg, ibNew, false, -1},
        {saDliToggleWindow, mckDli, ibDliColors, false, -1},
        {saDliToggleOverlay, mckDli, ibDliColors, false, -1},
        {saDockWindowLeft, mckDock, ibNew, false, -1},
        {saDockWindowFloat, mckDock, ibNew, false, -1},
        {saAppHelp, mckButton, ibHelp, false, -1},
        {saEditRedo, mckButton, ibRedo, false, -1},
        {saToolText, mckButton, ibToolText, false, -1},
        {saExtensionSaveExport, mckButton, ibSave, true, -1},
        {saExtensionRollStep, mckButton, ibRollLeft, true, -1},
    };
    for (const TCase& c : cases) {
        TMainCommandRoute route;
        ASSERT_TRUE(RouteCommand(c.Action, route)) << Name(c.Action);
        // Compares the complete route, so a field left over from a default or set for the wrong
        // kind fails too.
        EXPECT_EQ(route, (TMainCommandRoute{c.Action, c.Kind, c.Button, c.Extension, c.PmgIndex})) << Name(c.Action);
    }
}

TEST(MainCommandRouter, ActionsWithoutButtonOrFeatureDoNotRoute)
{
    const TShortcutAction unrouted[] = {
        saColor0, saColor15, saCursorLeft, saDrawAtCursor, saCancelOperation, saCharacterNext,
        saTileNext, saPointerSnapCharacterGrid, saCloseToolWindow, saCharacterStudioPicker, saTilePreviewDelete,
    };
    for (TShortcutAction action : unrouted) {
        TMainCommandRoute route;
        EXPECT_FALSE(RouteCommand(action, route)) << Name(action);
    }
    // Everything else routes: 72 options, 9 PMG, 3 DLI, 5 dock and 82 more button entries.
    int routed = 0;
    for (int i = 0; i < ShortcutActionCount; ++i) {
        TMainCommandRoute route;
        routed += RouteCommand(ActionAt(i), route) ? 1 : 0;
    }
    // The button table checked in the next test has 83 entries, 59 plain and 24 extensions. One of
    // them, the DLI window toggle, already counts among the three DLI commands, which leaves the
    // 82 named above.
    EXPECT_EQ(routed, 171);
}

TEST(MainCommandRouter, ButtonTableAndItsInverseAgree)
{
    int plain = 0;
    int extensions = 0;
    std::set<TIconButtonId> plainButtons;
    for (int i = 0; i < ShortcutActionCount; ++i) {
        // Has no value until CommandButton answers true, so it is read only after the check that
        // skips actions without a button.
        TIconButtonId button;
        bool extension = false;
        if (!CommandButton(ActionAt(i), button, extension))
            continue;
        (extension ? extensions : plain) += 1;
        if (!extension) {
            // Inserting fails for a button already seen. Two plain actions on one button would
            // leave the inverse lookup with no single answer.
            EXPECT_TRUE(plainButtons.insert(button).second) << "two actions press " << IconButtonKey(button);
        }
        TShortcutAction back;
        ASSERT_TRUE(IconButtonCommand(button, extension, back)) << Name(ActionAt(i));
        EXPECT_EQ(back, ActionAt(i));
    }
    EXPECT_EQ(plain, 59);
    EXPECT_EQ(extensions, 24);

    // Walks the other way, from each button to its action and back, which finds buttons that the
    // sweep over the actions did not reach.
    for (int b = 0; b < IconButtonCount; ++b)
        for (bool extension : {false, true}) {
            TShortcutAction action;
            if (!IconButtonCommand(ButtonAt(b), extension, action))
                continue;
            TIconButtonId button;
            bool foundExtension = false;
            ASSERT_TRUE(CommandButton(action, button, foundExtension));
            EXPECT_EQ(foundExtension, extension);
            // The roll step popup is the exception to the round trip: four buttons open it, but
            // the action leads back to roll left only. Starting at roll up gives the action and
            // then ibRollLeft, not ibRollUp.
            if (action != saExtensionRollStep) {
                EXPECT_EQ(button, ButtonAt(b)) << Name(action);
            }
        }
}

TEST(MainCommandRouter, AllFourRollButtonsOpenTheRollStepPopup)
{
    const TShortcutAction plain[] = {saEditRollLeft, saEditRollRight, saEditRollUp, saEditRollDown};
    const TIconButtonId buttons[] = {ibRollLeft, ibRollRight, ibRollUp, ibRollDown};
    // The same button has to give the shared popup when asked for its extension and its own
    // direction when asked for its plain command, so the two lookups must not be mixed up.
    for (int i = 0; i < 4; ++i) {
        TShortcutAction action;
        ASSERT_TRUE(IconButtonCommand(buttons[i], true, action));
        EXPECT_EQ(action, saExtensionRollStep);
        ASSERT_TRUE(IconButtonCommand(buttons[i], false, action));
        EXPECT_EQ(action, plain[i]);
    }
}

TEST(MainCommandRouter, IconCommandInfo)
{
    struct TCase {
        TIconButtonId Button;
        TIconCommandInfo Expected;
    };
    // Where a flag is false, the action after it is saAppHelp as a filler and means nothing by
    // itself; callers have to look at the flag first. Roll up shows a button with both a command
    // and a popup.
    const TCase cases[] = {
        {ibZoom, {ibZoom, true, saAppZoom, true, saExtensionZoom, true}},
        {ibRollUp, {ibRollUp, true, saEditRollUp, true, saExtensionRollStep, false}},
        {ibNew, {ibNew, true, saAppNew, false, saAppHelp, false}},
        {ibExportPng, {ibExportPng, false, saAppHelp, false, saAppHelp, false}},
        {ibFileDialogBack, {ibFileDialogBack, false, saAppHelp, false, saAppHelp, false}},
    };
    for (const TCase& c : cases) {
        TIconCommandInfo expected = c.Expected;
        // The expected value comes from IconButtonHasOptions, so the loop only checks that the two
        // functions agree. The check after the loop fixes the actual answer for zoom.
        expected.HasOptions = IconButtonHasOptions(c.Button);
        EXPECT_EQ(IconCommandInfo(c.Button), expected) << IconButtonKey(c.Button);
    }
    EXPECT_TRUE(IconCommandInfo(ibZoom).HasOptions);
}

TEST(MainCommandRouter, OptionGroupsIndexAndButton)
{
    struct TCase {
        TShortcutAction Action;
        TMainOptionGroup Group;
        int Index;
        TIconButtonId Button;
    };
    // The index counts from 0 within a group, so 32x is the eighth zoom entry with index 7.
    // Several groups can share one button: the brush button serves shapes, patterns, anchors and
    // the library. The overscan and mask overlay "off" entries stand in groups of their own, each
    // with index 0.
    const TCase cases[] = {
        {saOptionZoom1x, mogZoom, 0, ibZoom},
        {saOptionZoom32x, mogZoom, 7, ibZoom},
        {saOptionModeHiresChar, mogGraphicsMode, 6, ibGraphicsMode},
        {saOptionOverscanOff, mogOverscanOff, 0, ibOverscan},
        {saOptionCharsetToggleProtection, mogCharacterSet, 7, ibCharacterPreview},
        {saOptionMaskOverlayOff, mogMaskOverlayOff, 0, ibMaskOverlay},
        {saOptionClearAll, mogClear, 3, ibClearMask},
        {saOptionCharacterAttributeInvert, mogCharacterAttribute, 2, ibCharacterAttribute},
        {saOptionStampTile, mogStampSource, 1, ibToolCharacterCell},
        {saOptionShapeOutline, mogShapeFill, 0, ibToolRectangle},
        {saOptionTileSetSave, mogTileSet, 4, ibTileEditor},
        {saOptionScreenDelete, mogScreen, 6, ibScreenList},
        {saOptionWorldMapDelete, mogWorldMap, 7, ibMapEditor},
        {saOptionBrushShapeCustom, mogBrushShape, 5, ibToolBrush},
        {saOptionBrushPatternSolid, mogBrushPattern, 0, ibToolBrush},
        {saOptionBrushPatternCustom, mogBrushPattern, 6, ibToolBrush},
        {saOptionBrushAnchorStroke, mogBrushAnchor, 1, ibToolBrush},
        {saOptionBrushEditLibrary, mogBrushLibrary, 0, ibToolBrush},
    };
    for (const TCase& c : cases) {
        TMainOptionGroup group;
        int index = -1;
        TIconButtonId button;
        ASSERT_TRUE(OptionCommandGroup(c.Action, group, index)) << Name(c.Action);
        ASSERT_TRUE(OptionCommandButton(c.Action, button));
        EXPECT_EQ(group, c.Group) << Name(c.Action);
        EXPECT_EQ(index, c.Index) << Name(c.Action);
        EXPECT_EQ(button, c.Button) << Name(c.Action);
    }
}

TEST(MainCommandRouter, OptionGroupsCoverTheOptionRangeWithoutGaps)
{
    // The index of -1 sends the first option found to the branch that demands index 0, so the
    // starting value of the group is not compared with anything.
    TMainOptionGroup previous{};
    int previousIndex = -1;
    for (int i = 0; i < ShortcutActionCount; ++i) {
        const TShortcutAction action = ActionAt(i);
        TMainOptionGroup group;
        int index = -1;
        TIconButtonId button;
        const bool found = OptionCommandGroup(action, group, index);
        // A group must be found for exactly the actions in the option range, and a button for
        // exactly those with a group. An option added to the enum without a group fails here.
        EXPECT_EQ(found, IsOptionCommand(action)) << Name(action);
        EXPECT_EQ(OptionCommandButton(action, button), found) << Name(action);
        if (!found)
            continue;
        // Each group starts at index 0 and counts up by one action at a time.
        if (previousIndex >= 0 && group == previous)
            EXPECT_EQ(index, previousIndex + 1) << Name(action);
        else
            EXPECT_EQ(index, 0) << Name(action);
        previous = group;
        previousIndex = index;
    }
}

TEST(MainCommandRouter, EditorKeyActionForShortcut)
{
    using enum TEditorKeyCommand;
    struct TCase {
        TShortcutAction Action;
        TEditorKeyCommand Command;
        int ColorSlot;
        int ToolIndex;
        TPoint Delta;
    };
    // A value of -1 means that the command has no colour slot or no tool. Vertical steps count
    // downwards, so cursor up is {0, -1} and cursor down {0, 1}.
    const TCase cases[] = {
        {saEditUndo, ekcUndo, -1, -1, {}},
        {saEditCut, ekcCut, -1, -1, {}},
        {saEditCopy, ekcCopy, -1, -1, {}},
        {saEditPaste, ekcPaste, -1, -1, {}},
        {saToolSelect, ekcSelectTool, -1, 0, {}},
        {saToolFill, ekcSelectTool, -1, 6, {}},
        {saToolSpray, ekcSelectTool, -1, 8, {}},
        {saToolScalpel, ekcSelectTool, -1, 10, {}},
        {saToolText, ekcSelectTool, -1, 11, {}},
        {saColor0, ekcSelectColor, 0, -1, {}},
        {saColor15, ekcSelectColor, 15, -1, {}},
        {saCursorLeft, ekcMoveCursor, -1, -1, {-1, 0}},
        {saCursorRight, ekcMoveCursor, -1, -1, {1, 0}},
        {saCursorUp, ekcMoveCursor, -1, -1, {0, -1}},
        {saCursorDown, ekcMoveCursor, -1, -1, {0, 1}},
        {saDrawAtCursor, ekcDrawAtCursor, -1, -1, {}},
        {saDeleteAtCursor, ekcDeleteAtCursor, -1, -1, {}},
        {saCancelOperation, ekcCancel, -1, -1, {}},
    };
    // The drawing flag is passed through for every command, even those such as undo that do not
    // move the cursor, so it is tried both ways on each row.
    for (const TCase& c : cases)
        for (bool draw : {false, true}) {
            TEditorKeyAction keyAction;
            ASSERT_TRUE(EditorKeyActionForShortcut(c.Action, draw, keyAction)) << Name(c.Action);
            EXPECT_EQ(keyAction, (TEditorKeyAction{c.Command, c.ColorSlot, c.ToolIndex, c.Delta, draw}))
                << Name(c.Action);
        }

    const TShortcutAction others[] = {saEditRedo, saToolCharacterStamp, saToolFilledRectangle, saAppNew,
                                      saCharacterNext, saEditMirrorHorizontal};
    for (TShortcutAction action : others) {
        // Starts with values different from the expected ones, to prove that a refused action
        // still resets the output: no command, both numbers at -1, no movement, and the drawing
        // flag taken from the argument.
        TEditorKeyAction keyAction{TEditorKeyCommand::ekcCut, 3, 4, {1, 1}, false};
        EXPECT_FALSE(EditorKeyActionForShortcut(action, true, keyAction)) << Name(action);
        EXPECT_EQ(keyAction, (TEditorKeyAction{ekcNone, -1, -1, {}, true})) << Name(action);
    }
}

TEST(MainCommandRouter, ToolForIconButton)
{
    using enum TDrawTool;
    // Fourteen buttons lead to twelve tools, because the filled and outlined buttons of the
    // rectangle and the ellipse share a tool. The tool alone does not tell them apart; the fill is
    // a separate option.
    const std::pair<TIconButtonId, TDrawTool> cases[] = {
        {ibToolSelect, dtSelect},       {ibToolMove, dtMove},
        {ibToolPoint, dtPoint},         {ibToolLine, dtLine},
        {ibToolRectangle, dtRectangle}, {ibToolFilledRectangle, dtRectangle},
        {ibToolEllipse, dtEllipse},     {ibToolFilledEllipse, dtEllipse},
        {ibToolFill, dtFill},           {ibToolBrush, dtBrush},
        {ibToolSpray, dtSpray},         {ibToolCharacterCell, dtCharacterCell},
        {ibToolScalpel, dtScalpel},     {ibToolText, dtText},
    };
    int tools = 0;
    for (const auto& [button, expected] : cases) {
        TDrawTool tool;
        ASSERT_TRUE(ToolForIconButton(button, tool)) << IconButtonKey(button);
        EXPECT_EQ(tool, expected) << IconButtonKey(button);
    }
    // The table above proves that its 14 buttons have a tool, so a total of 14 over all buttons
    // proves that no other button has one.
    for (int b = 0; b < IconButtonCount; ++b) {
        TDrawTool tool;
        tools += ToolForIconButton(ButtonAt(b), tool) ? 1 : 0;
    }
    EXPECT_EQ(tools, 14);
}

} // namespace
} // namespace orvik
