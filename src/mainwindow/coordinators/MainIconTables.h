#pragma once
// The main window's icon buttons as built in: which bar each stands in, its default place and hint,
// the text keys its hint is looked up under, and the text rules that keep the bracketed key names of
// a hint in step with the live shortcut bindings.
#include "model/DrawingTools.h"
#include "shell/IconLayout.h"
#include "shell/KeyboardShortcuts.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orvik {

enum class TIconArea : std::uint8_t { iaTopFile, iaTopView, iaSideTool, iaSideFilledShape, iaSideEdit, iaRight };

struct TDefaultIconEntry {
    TIconButtonId Id;
    // n of the old hint key "ui.tmainform.tspeedbutton_<n>.hint"; 0 for none.
    std::int32_t LegacyKey;
    const char* Hint;
    std::int32_t Left;
    std::int32_t Top;
    // Only the tool buttons carry a tool.
    bool HasTool = false;
    TDrawTool Tool = TDrawTool::dtPoint;
};

// Each table in the order the layout creates the buttons.
std::span<const TDefaultIconEntry> DefaultIconTable(TIconArea area);
// The entry of a main-window button; nullptr for the buttons of the tool windows.
const TDefaultIconEntry* FindDefaultIcon(TIconButtonId id);
// The area of a main-window button; false for the others.
bool DefaultIconArea(TIconButtonId id, TIconArea& area);
// The tool button of a drawing tool (every tool has one).
TIconButtonId ToolIconButton(TDrawTool tool);

// The table's hint; empty for a button without one.
std::string DefaultIconHint(TIconButtonId id);
// "ui.tmainform.tspeedbutton_<n>.hint"; empty without an old key.
std::string LegacyIconHintKey(TIconButtonId id);
// The hint shown: the table's, through the old key and then "ui.tmainform.iconbutton_<key>.hint";
// developer mode appends what the modifier clicks do.
std::string IconButtonHint(TIconButtonId id, bool developerMode);

// Removes each "[...]" (a "[" without a closing "]" stays) and then the first " (Alt+...)".
std::string StripShortcutText(std::string_view hint);
// The stripped hint with " [bindings]" when there are any.
std::string AppendActionShortcutText(std::string_view hint, std::string_view bindingsText);
// The hint with " | Rozszerzenie [bindings]" when there are any; the hint itself stays as it is.
std::string AppendExtensionShortcutText(std::string_view hint, std::string_view bindingsText);

// The shortcut actions an icon button runs: its plain action and the one of its extension popup.
struct TIconCommandActions {
    bool HasAction = false;
    TShortcutAction Action = TShortcutAction::saAppHelp;
    bool HasExtension = false;
    TShortcutAction ExtensionAction = TShortcutAction::saAppHelp;
};

} // namespace orvik
