/*
 * Translates shortcut actions into command kinds, icon buttons and option groups, and icon buttons
 * back into actions, using two constant tables and comparisons of enum positions. RouteCommand
 * tests the contiguous blocks for options, PMG, DLI and docking first and falls back to the button
 * table through CommandButton. IconCommandInfo reads that same table the other way through
 * IconButtonCommand, so one row serves keys and clicks alike. Nothing here keeps state between
 * calls: answers go into reference parameters or a returned struct, and where a function returns
 * bool, the caller must test it before relying on the output.
 */
#include "mainwindow/coordinators/MainCommandRouter.h"

#include <array>

namespace orvik {

namespace {

using enum TShortcutAction;
using enum TIconButtonId;

constexpr int Ordinal(TShortcutAction AAction) { return static_cast<int>(AAction); }

// The ranges below lean on the enumeration's order.
static_assert(Ordinal(saPmgPlayer0) == 62 && Ordinal(saPmgSolo) == 70);
static_assert(Ordinal(saDliToggleWindow) == 71 && Ordinal(saDliToggleOverlay) == 73);
// The option block 124..195 encloses the tile set, screen and world map blocks checked below,
// which follow each other without a gap: 160..164, 165..171, 172..179. An enumerator inserted
// ahead of them shifts their numbers and stops the build here, instead of silently sending actions
// to the wrong group.
static_assert(Ordinal(saOptionZoom1x) == 124 && Ordinal(saOptionBrushEditLibrary) == 195);
static_assert(Ordinal(saOptionTileSetNew) == 160 && Ordinal(saOptionTileSetSave) == 164);
static_assert(Ordinal(saOptionScreenNew) == 165 && Ordinal(saOptionScreenDelete) == 171);
static_assert(Ordinal(saOptionWorldMapLoad) == 172 && Ordinal(saOptionWorldMapDelete) == 179);
static_assert(Ordinal(saDockWindowLeft) == 222 && Ordinal(saDockWindowFloat) == 226);

// Both ends are included, so a range whose first and last action are the same matches exactly that
// one action, as the overscan and mask "off" rows need.
bool InRange(TShortcutAction AAction, TShortcutAction AFirst, TShortcutAction ALast)
{
    return Ordinal(AAction) >= Ordinal(AFirst) && Ordinal(AAction) <= Ordinal(ALast);
}

// One link between an action and a button. A button with a popup has two rows: ibZoom is reached
// by saAppZoom with Extension false and by saExtensionZoom with Extension true.
struct TButtonEntry {
    TShortcutAction Action;
    TIconButtonId Button;
    bool Extension;
};

// Searched by Action in one direction and by the pair Button and Extension in the other, so both
// keys must stay unique: the scans stop at the first match and a later duplicate would be
// unreachable. Keep the array size equal to the number of rows, since too few rows still compile
// and leave zero-initialised entries at the end.
constexpr std::array<TButtonEntry, 83> ButtonTable{{
    {saAppHelp, ibHelp, false},
    {saAppNew, ibNew, false},
    {saAppOpen, ibOpen, false},
    {saAppSave, ibSave, false},
    {saAppResize, ibResizeCanvas, false},
    {saAppZoom, ibZoom, false},
    {saAppGraphicsMode, ibGraphicsMode, false},
    {saAppCharacterPreview, ibCharacterPreview, false},
    {saAppThumbnail, ibThumbnail, false},
    {saAppPixelGrid, ibPixelGrid, false},
    {saAppFullScreen, ibFullScreen, false},
    {saAppSettings, ibSettings, false},
    {saAppTileGrid, ibTileGrid, false},
    {saAppCanvasGuides, ibCanvasGuides, false},
    {saAppEditMode, ibEditMode, false},
    {saAppViewMode, ibViewMode, false},
    {saAppMaskOverlay, ibMaskOverlay, false},
    {saEditUndo, ibUndo, false},
    {saEditRedo, ibRedo, false},
    {saEditCut, ibCut, false},
    {saEditCopy, ibCopy, false},
    {saEditPaste, ibPaste, false},
    {saToolSelect, ibToolSelect, false},
    {saToolMove, ibToolMove, false},
    {saToolPoint, ibToolPoint, false},
    {saToolLine, ibToolLine, false},
    {saToolRectangle, ibToolRectangle, false},
    {saToolEllipse, ibToolEllipse, false},
    {saToolFill, ibToolFill, false},
    {saToolBrush, ibToolBrush, false},
    {saToolSpray, ibToolSpray, false},
    {saDliToggleWindow, ibDliColors, false},
    {saAppAbout, ibAbout, false},
    {saViewOverscan, ibOverscan, false},
    {saToolCharacterStamp, ibToolCharacterCell, false},
    {saEditMirrorHorizontal, ibMirrorH, false},
    {saEditMirrorVertical, ibMirrorV, false},
    {saEditRollLeft, ibRollLeft, false},
    {saEditRollRight, ibRollRight, false},
    {saEditRollUp, ibRollUp, false},
    {saEditRollDown, ibRollDown, false},
    {saEditRotateLeft, ibRotateLeft, false},
    {saEditRotateRight, ibRotateRight, false},
    {saEditInvertMask, ibInvertMask, false},
    {saEditClear, ibClearMask, false},
    {saEditAutoMask, ibAutoMask, false},
    {saEditRemapColors, ibRemapColors, false},
    {saEditCharacterAttribute, ibCharacterAttribute, false},
    {saWindowGtiaRegisters, ibGtiaRegisters, false},
    {saWindowPmgSettings, ibPmgSettings, false},
    {saWindowTileEditor, ibTileEditor, false},
    {saWindowScreenList, ibScreenList, false},
    {saViewScreenGraphics, ibScreenGraphicsView, false},
    {saViewScreenLayout, ibScreenLayoutView, false},
    {saWindowWorldMap, ibMapEditor, false},
    {saToolFilledRectangle, ibToolFilledRectangle, false},
    {saToolFilledEllipse, ibToolFilledEllipse, false},
    {saToolScalpel, ibToolScalpel, false},
    {saToolText, ibToolText, false},
    {saExtensionSaveExport, ibSave, true},
    {saExtensionUndoHistory, ibUndo, true},
    {saExtensionRedoHistory, ibRedo, true},
    {saExtensionZoom, ibZoom, true},
    {saExtensionGraphicsMode, ibGraphicsMode, true},
    {saExtensionOverscan, ibOverscan, true},
    {saExtensionCharacterPreview, ibCharacterPreview, true},
    {saExtensionThumbnail, ibThumbnail, true},
    {saExtensionTileGrid, ibTileGrid, true},
    {saExtensionCanvasGuides, ibCanvasGuides, true},
    {saExtensionViewMode, ibViewMode, true},
    {saExtensionMaskOverlay, ibMaskOverlay, true},
    {saExtensionAutoMask, ibAutoMask, true},
    {saExtensionRollStep, ibRollLeft, true},
    {saExtensionClear, ibClearMask, true},
    {saExtensionCharacterAttribute, ibCharacterAttribute, true},
    {saExtensionStampSource, ibToolCharacterCell, true},
    {saExtensionRectangle, ibToolRectangle, true},
    {saExtensionEllipse, ibToolEllipse, true},
    {saExtensionBrush, ibToolBrush, true},
    {saExtensionSpray, ibToolSpray, true},
    {saExtensionTileEditor, ibTileEditor, true},
    {saExtensionScreenList, ibScreenList, true},
    {saExtensionWorldMap, ibMapEditor, true},
}};

// A run of consecutive option actions that form one group in a button's popup. The distance from
// First is the entry's index inside the group, so the order of the enumerators is part of the
// meaning.
struct TOptionRange {
    TShortcutAction First;
    TShortcutAction Last;
    TMainOptionGroup Group;
    TIconButtonId Button;
};

using enum TMainOptionGroup;

// Ranges must not overlap, because the first hit wins. Several groups may share a button, as the
// four brush groups do with ibToolBrush, so a button alone does not identify a group.
constexpr std::array<TOptionRange, 16> OptionRanges{{
    {saOptionZoom1x, saOptionZoom32x, mogZoom, ibZoom},
    {saOptionModeMonoHires, saOptionModeHiresChar, mogGraphicsMode, ibGraphicsMode},
    {saOptionOverscanOff, saOptionOverscanOff, mogOverscanOff, ibOverscan},
    {saOptionCharsetNew, saOptionCharsetToggleProtection, mogCharacterSet, ibCharacterPreview},
    {saOptionMaskOverlayOff, saOptionMaskOverlayOff, mogMaskOverlayOff, ibMaskOverlay},
    {saOptionClearImage, saOptionClearAll, mogClear, ibClearMask},
    {saOptionCharacterAttributeSet, saOptionCharacterAttributeInvert, mogCharacterAttribute, ibCharacterAttribute},
    {saOptionStampCharacter, saOptionStampTile, mogStampSource, ibToolCharacterCell},
    {saOptionShapeOutline, saOptionShapeFilled, mogShapeFill, ibToolRectangle},
    {saOptionTileSetNew, saOptionTileSetSave, mogTileSet, ibTileEditor},
    {saOptionScreenNew, saOptionScreenDelete, mogScreen, ibScreenList},
    {saOptionWorldMapLoad, saOptionWorldMapDelete, mogWorldMap, ibMapEditor},
    {saOptionBrushShapeCircle, saOptionBrushShapeCustom, mogBrushShape, ibToolBrush},
    {saOptionBrushPatternSolid, saOptionBrushPatternCustom, mogBrushPattern, ibToolBrush},
    {saOptionBrushAnchorCanvas, saOptionBrushAnchorStroke, mogBrushAnchor, ibToolBrush},
    {saOptionBrushEditLibrary, saOptionBrushEditLibrary, mogBrushLibrary, ibToolBrush},
}};

// The returned pointer refers to the constant table, so it stays valid for the whole run; null
// means that no group holds the action.
const TOptionRange* FindOptionRange(TShortcutAction AAction)
{
    for (const TOptionRange& range : OptionRanges)
        if (InRange(AAction, range.First, range.Last))
            return &range;
    return nullptr;
}

} // namespace

bool IsOptionCommand(TShortcutAction AAction) { return InRange(AAction, saOptionZoom1x, saOptionBrushEditLibrary); }
bool IsPmgCommand(TShortcutAction AAction) { return InRange(AAction, saPmgPlayer0, saPmgSolo); }
bool IsDliCommand(TShortcutAction AAction) { return InRange(AAction, saDliToggleWindow, saDliToggleOverlay); }
bool IsDockCommand(TShortcutAction AAction) { return InRange(AAction, saDockWindowLeft, saDockWindowFloat); }

bool RouteCommand(TShortcutAction AAction, TMainCommandRoute& ARoute)
{
    using enum TMainCommandKind;
    // Clears whatever the caller's route held before, so that fields which a branch below does not
    // set have their defaults, such as PmgIndex -1.
    ARoute = TMainCommandRoute{};
    ARoute.Action = AAction;
    if (IsOptionCommand(AAction)) {
        ARoute.Kind = mckOption;
        ARoute.IsExtension = true;
        OptionCommandButton(AAction, ARoute.ButtonId);
        return true;
    }
    if (IsPmgCommand(AAction)) {
        ARoute.Kind = mckPmg;
        // Actions 62..69 become indexes 0..7. saPmgSolo, at 70, belongs to the PMG block but names
        // no single object, so it keeps -1.
        if (AAction != saPmgSolo)
            ARoute.PmgIndex = Ordinal(AAction) - Ordinal(saPmgPlayer0);
        return true;
    }
    // Must come before the table lookup: saDliToggleWindow also has a row in ButtonTable, and
    // reaching that row first would report mckButton instead of mckDli.
    if (IsDliCommand(AAction)) {
        ARoute.Kind = mckDli;
        ARoute.ButtonId = ibDliColors;
        return true;
    }
    if (IsDockCommand(AAction)) {
        ARoute.Kind = mckDock;
        return true;
    }
    // Kind is still mckButton from the reset. On false the route carries the action with default
    // fields and must not be carried out.
    return CommandButton(AAction, ARoute.ButtonId, ARoute.IsExtension);
}

// Leaves both outputs untouched when the action has no row, so callers must set them beforehand or
// test the result.
bool CommandButton(TShortcutAction AAction, TIconButtonId& AButtonId, bool& AExtension)
{
    for (const TButtonEntry& entry : ButtonTable)
        if (entry.Action == AAction) {
            AButtonId = entry.Button;
            AExtension = entry.Extension;
            return true;
        }
    return false;
}

// For example, ibRollUp without AExtension gives saEditRollUp, but with it the id is first
// replaced by ibRollLeft and the answer is saExtensionRollStep. The replacement changes just the
// local copy of the id. AAction is left as it was when nothing matches.
bool IconButtonCommand(TIconButtonId AButtonId, bool AExtension, TShortcutAction& AAction)
{
    // One roll-step popup serves all four roll buttons.
    if (AExtension && (AButtonId == ibRollRight || AButtonId == ibRollUp || AButtonId == ibRollDown))
        AButtonId = ibRollLeft;
    for (const TButtonEntry& entry : ButtonTable)
        if (entry.Button == AButtonId && entry.Extension == AExtension) {
            AAction = entry.Action;
            return true;
        }
    return false;
}

TIconCommandInfo IconCommandInfo(TIconButtonId AButtonId)
{
    TIconCommandInfo info;
    info.ButtonId = AButtonId;
    // When a lookup fails, its action field keeps the default saAppHelp, so read Action and
    // ExtensionAction only after checking HasAction and HasExtension.
    info.HasAction = IconButtonCommand(AButtonId, false, info.Action);
    info.HasExtension = IconButtonCommand(AButtonId, true, info.ExtensionAction);
    info.HasOptions = IconButtonHasOptions(AButtonId);
    return info;
}

bool OptionCommandButton(TShortcutAction AAction, TIconButtonId& AButtonId)
{
    const TOptionRange* range = FindOptionRange(AAction);
    if (range == nullptr)
        return false;
    AButtonId = range->Button;
    return true;
}

bool OptionCommandGroup(TShortcutAction AAction, TMainOptionGroup& AGroup, int& AIndex)
{
    const TOptionRange* range = FindOptionRange(AAction);
    if (range == nullptr)
        return false;
    AGroup = range->Group;
    // saOptionTileSetSave is 164 and its group starts at 160, so it gets index 4.
    AIndex = Ordinal(AAction) - Ordinal(range->First);
    return true;
}

// Tries the two contiguous blocks, tools and colours, by arithmetic and then the single actions by
// switch. On false, Command keeps its default while DrawWhileMoving already holds the caller's
// value.
bool EditorKeyActionForShortcut(TShortcutAction AAction, bool ADrawWhileMoving, TEditorKeyAction& AKeyAction)
{
    using enum TEditorKeyCommand;
    AKeyAction = TEditorKeyAction{};
    AKeyAction.DrawWhileMoving = ADrawWhileMoving;
    if (InRange(AAction, saToolSelect, saToolSpray)) {
        AKeyAction.Command = ekcSelectTool;
        // The offset goes into the same field that takes TDrawTool values for the scalpel and text
        // below, so the actions from saToolSelect to saToolSpray must keep the order of TDrawTool,
        // starting at zero.
        AKeyAction.ToolIndex = Ordinal(AAction) - Ordinal(saToolSelect);
        return true;
    }
    if (InRange(AAction, saColor0, saColor15)) {
        AKeyAction.Command = ekcSelectColor;
        AKeyAction.ColorSlot = Ordinal(AAction) - Ordinal(saColor0);
        return true;
    }
    switch (AAction) {
    case saEditUndo: AKeyAction.Command = ekcUndo; return true;
    case saEditCut: AKeyAction.Command = ekcCut; return true;
    case saEditCopy: AKeyAction.Command = ekcCopy; return true;
    case saEditPaste: AKeyAction.Command = ekcPaste; return true;
    // These two tool actions are handled apart from the block above, so their index is taken from
    // the enum value instead of an offset.
    case saToolScalpel:
        AKeyAction.Command = ekcSelectTool;
        AKeyAction.ToolIndex = static_cast<int>(TDrawTool::dtScalpel);
        return true;
    case saToolText:
        AKeyAction.Command = ekcSelectTool;
        AKeyAction.ToolIndex = static_cast<int>(TDrawTool::dtText);
        return true;
    // Moves are one step along one axis, with y growing downwards, so up is -1.
    case saCursorLeft: AKeyAction.Command = ekcMoveCursor; AKeyAction.MoveDelta = {-1, 0}; return true;
    case saCursorRight: AKeyAction.Command = ekcMoveCursor; AKeyAction.MoveDelta = {1, 0}; return true;
    case saCursorUp: AKeyAction.Command = ekcMoveCursor; AKeyAction.MoveDelta = {0, -1}; return true;
    case saCursorDown: AKeyAction.Command = ekcMoveCursor; AKeyAction.MoveDelta = {0, 1}; return true;
    case saDrawAtCursor: AKeyAction.Command = ekcDrawAtCursor; return true;
    case saDeleteAtCursor: AKeyAction.Command = ekcDeleteAtCursor; return true;
    case saCancelOperation: AKeyAction.Command = ekcCancel; return true;
    default: return false;
    }
}

// Several buttons can give the same tool, so the mapping cannot be reversed, and a caller that
// needs to know whether the shape is filled must look at the button id. ATool is not written for a
// button that selects no tool.
bool ToolForIconButton(TIconButtonId AButtonId, TDrawTool& ATool)
{
    using enum TDrawTool;
    switch (AButtonId) {
    case ibToolSelect: ATool = dtSelect; return true;
    case ibToolMove: ATool = dtMove; return true;
    case ibToolPoint: ATool = dtPoint; return true;
    case ibToolLine: ATool = dtLine; return true;
    case ibToolRectangle:
    case ibToolFilledRectangle: ATool = dtRectangle; return true;
    case ibToolEllipse:
    case ibToolFilledEllipse: ATool = dtEllipse; return true;
    case ibToolFill: ATool = dtFill; return true;
    case ibToolBrush: ATool = dtBrush; return true;
    case ibToolSpray: ATool = dtSpray; return true;
    case ibToolCharacterCell: ATool = dtCharacterCell; return true;
    case ibToolScalpel: ATool = dtScalpel; return true;
    case ibToolText: ATool = dtText; return true;
    default: return false;
    }
}

} // namespace orvik
