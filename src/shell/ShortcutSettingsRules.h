#pragma once
// The rules behind the shortcuts page of the settings window, apart from its controls: the
// filtered list of actions by category, which captured keys an action may take, and moving a key
// from the actions that hold it.
#include "platform/Color.h"
#include "shell/KeyboardShortcuts.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class TShortcutProfile;
class TShortcutProfileManager;

// The category as shown: the catalogue's text for the known Polish categories, else the category.
std::string ShortcutCategoryText(std::string_view category);

struct TShortcutActionRow {
    TShortcutAction Action{};
    std::string Name;     // the function's name as shown
    std::string Bindings; // the profile's bindings joined with ", ", or "(brak)"
};

struct TShortcutCategoryRows {
    std::string Text;
    std::vector<TShortcutActionRow> Actions;
};

// Every action in enumeration order under its category (categories in the order of their first
// listed action). A filter, trimmed, keeps the actions whose category, name or bindings contain it
// without regard to case.
std::vector<TShortcutCategoryRows> BuildShortcutActionTree(const TShortcutProfile* profile, std::string_view filter);

// The colours of an action row in the list: its background, its texts and the line between the
// name and the keys.
struct TShortcutRowColors {
    TColor Background = 0;
    TColor Text = 0;
    TColor Separator = 0;
    bool operator==(const TShortcutRowColors&) const = default;
};
// A style's colours may leave the texts unreadable on its rows: under a visual style a text too near
// its background in luminance becomes white on a dark row or black on a light one, and the
// separator (the style's disabled text colour) too near the background becomes the mean of
// background and text. Without a style the colours stay as given (ASeparator: the button shadow).
TShortcutRowColors ShortcutRowColors(bool AStyled, TColor ABackground, TColor AText, TColor ASeparator);

enum class TShortcutCaptureRefusal : std::uint8_t { scrNone, scrHoldNeedsModifier, scrReserved };
// A held action works only with Shift, Ctrl or Alt; the system's own combinations are never taken.
TShortcutCaptureRefusal CheckCapturedShortcut(TShortcutAction action, const TShortcutBinding& binding);

// The other actions, in enumeration order, that hold the binding where the action works too.
std::vector<TShortcutAction> FindShortcutConflicts(const TShortcutProfile& profile, TShortcutAction action,
                                                   const TShortcutBinding& binding);
// Asks about every conflict first; one refusal leaves the profile exactly as it was (false). Then the
// binding leaves the other actions and is added (alternative) or replaces the action's bindings.
bool AssignShortcut(TShortcutProfile& profile, TShortcutAction action, const TShortcutBinding& binding,
                    bool alternative, const std::function<bool(TShortcutAction conflicting)>& confirmMove);

// Whether another profile than except already has this name (both trimmed, without regard to case).
bool ShortcutProfileNameTaken(const TShortcutProfileManager& profiles, std::string_view name,
                              const TShortcutProfile* except = nullptr);

} // namespace orvik
