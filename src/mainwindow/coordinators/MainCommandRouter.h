#pragma once
// Every shortcut and every icon-bar click of the main window is one shortcut action. These pure
// functions say which kind of command an action is, which icon button or options popup it
// belongs to, and back, so that keys and clicks take the same road.
#include "canvas/EditorKeyAction.h"
#include "model/DrawingTools.h"
#include "shell/IconLayout.h"
#include "shell/KeyboardShortcuts.h"

#include <cstdint>

namespace orvik {

enum class TMainCommandKind : std::uint8_t { mckButton, mckOption, mckPmg, mckDli, mckDock };

struct TMainCommandRoute {
    TShortcutAction Action = TShortcutAction::saAppHelp;
    TMainCommandKind Kind = TMainCommandKind::mckButton;
    TIconButtonId ButtonId = TIconButtonId::ibNew;
    // The action opens the button's options popup instead of pressing it.
    bool IsExtension = false;
    // 0..7 for a player or missile, else -1.
    std::int32_t PmgIndex = -1;

    bool operator==(const TMainCommandRoute&) const = default;
};

struct TIconCommandInfo {
    TIconButtonId ButtonId = TIconButtonId::ibNew;
    bool HasAction = false;
    TShortcutAction Action = TShortcutAction::saAppHelp;
    bool HasExtension = false;
    TShortcutAction ExtensionAction = TShortcutAction::saAppHelp;
    bool HasOptions = false;

    bool operator==(const TIconCommandInfo&) const = default;
};

// The groups of the options popups' entries.
enum class TMainOptionGroup : std::uint8_t {
    mogZoom, mogGraphicsMode, mogOverscanOff, mogCharacterSet, mogMaskOverlayOff, mogClear, mogCharacterAttribute,
    mogStampSource, mogShapeFill, mogTileSet, mogScreen, mogWorldMap, mogBrushShape, mogBrushPattern, mogBrushAnchor,
    mogBrushLibrary
};

bool IsOptionCommand(TShortcutAction AAction);
bool IsPmgCommand(TShortcutAction AAction);
bool IsDliCommand(TShortcutAction AAction);
bool IsDockCommand(TShortcutAction AAction);

// False for an action that no button, popup or feature takes (colours, cursor keys and the like).
bool RouteCommand(TShortcutAction AAction, TMainCommandRoute& ARoute);
// The icon button an action presses or whose popup it opens (AExtension).
bool CommandButton(TShortcutAction AAction, TIconButtonId& AButtonId, bool& AExtension);
// The inverse: the button's plain action, or with AExtension the action that opens its popup.
bool IconButtonCommand(TIconButtonId AButtonId, bool AExtension, TShortcutAction& AAction);
TIconCommandInfo IconCommandInfo(TIconButtonId AButtonId);

// The button whose options popup holds an option action.
bool OptionCommandButton(TShortcutAction AAction, TIconButtonId& AButtonId);
// AIndex counts from the group's first action.
bool OptionCommandGroup(TShortcutAction AAction, TMainOptionGroup& AGroup, int& AIndex);

// False for an action that a canvas does not handle itself; AKeyAction is reset in any case.
bool EditorKeyActionForShortcut(TShortcutAction AAction, bool ADrawWhileMoving, TEditorKeyAction& AKeyAction);

// The drawing tool a tool button selects; the filled shapes select the plain shape tools.
bool ToolForIconButton(TIconButtonId AButtonId, TDrawTool& ATool);

} // namespace orvik
