/*
 * Decides what the shortcuts page lists, how its rows are coloured and what happens to a captured
 * key, leaving the drawing and the dialogs to the caller. The list is built by walking the action
 * enumeration, turning each action into display texts and grouping the rows that pass the filter.
 * For a captured key, CheckCapturedShortcut says whether the action may take it at all, while
 * AssignShortcut finds the conflicts, has them confirmed and only then changes the profile.
 * AssignShortcut does not repeat the capture check, so a caller has to run that first. Nothing is
 * kept between calls; the profile passed in is the only thing changed.
 */
#include "shell/ShortcutSettingsRules.h"

#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/TextFiles.h"
#include "shell/RetroLook.h"
#include "shell/ShellText.h"
#include "shell/ShortcutProfiles.h"

#include <cstdlib>
#include <utility>

namespace orvik::shortcut_settings_rules_cpp {
namespace {

struct TCategoryKey {
    std::string_view Category;
    std::string_view Key;
};

// Category is matched against the category text stored with each action, so a changed spelling
// there must be changed here too, or the category loses its translation and is shown as stored.
constexpr TCategoryKey CategoryKeys[] = {
    {"Program i widok", "settings.shortcuts.category.app_view"},
    {"Edycja", "settings.shortcuts.category.edit"},
    {"Narzedzia", "settings.shortcuts.category.tools"},
    {"Kolory", "settings.shortcuts.category.colors"},
    {"Kursor i zrodla", "settings.shortcuts.category.cursor_sources"},
    {"PMG i DLI", "settings.shortcuts.category.pmg_dli"},
    {"Klawisze chwilowe", "settings.shortcuts.category.hold"},
    {"Okna", "settings.shortcuts.category.windows"},
    {"Okna i edytory", "settings.shortcuts.category.windows_editors"},
    {"Rozszerzenia ikon", "settings.shortcuts.category.icon_extensions"},
    {"Studio Znakow", "settings.shortcuts.category.character_studio"},
    {"Podglad tilesow", "settings.shortcuts.category.tile_preview"},
    {"Okna i dokowanie", "settings.shortcuts.category.windows_docking"},
};

// Only the text is lowered here, so the filter must arrive lowered already; a capital letter left
// in it would never match.
bool ContainsText(std::string_view text, const std::string& loweredFilter)
{
    return LowerAsciiText(text).find(loweredFilter) != std::string::npos;
}

} // namespace
} // namespace orvik::shortcut_settings_rules_cpp

namespace orvik {

using namespace shortcut_settings_rules_cpp;

// The category doubles as the fallback text for AppText, and one absent from the table comes back
// unchanged, so new categories still show up.
std::string ShortcutCategoryText(std::string_view category)
{
    for (const TCategoryKey& entry : CategoryKeys)
        if (SameText(entry.Category, category)) return AppText(entry.Key, category);
    return std::string(category);
}

std::vector<TShortcutCategoryRows> BuildShortcutActionTree(const TShortcutProfile* profile, std::string_view filter)
{
    const std::string lowered = LowerAsciiText(TrimBlanks(filter));
    std::vector<TShortcutCategoryRows> tree;
    // Runs parallel to tree: categoryIds[i] is the untranslated category of tree[i]. Grouping by
    // it keeps two categories apart even when their translations read the same.
    std::vector<std::string> categoryIds;
    for (int i = 0; i < ShortcutActionCount; ++i) {
        const auto action = static_cast<TShortcutAction>(i);
        const TShortcutActionInfo& info = GetShortcutActionInfo(action);
        TShortcutActionRow row{action, AppText(info.TextKey, info.DefaultName),
                               TShortcutProfile::GetBindingsText(profile, action)};
        // The placeholder goes in before the filter is applied, so typing its text lists the
        // actions without a binding.
        if (row.Bindings.empty()) row.Bindings = AppText("settings.shortcuts.unassigned", "(brak)");
        const std::string category = ShortcutCategoryText(info.Category);
        if (!lowered.empty() && !ContainsText(category, lowered) && !ContainsText(row.Name, lowered) &&
            !ContainsText(row.Bindings, lowered))
            continue;
        // A category is looked up or created only after a row has passed the filter, so no empty
        // category enters the tree. When the search runs off the end, index equals the old size,
        // which is exactly where the two push_back calls put the new entry.
        std::size_t index = 0;
        while (index < categoryIds.size() && categoryIds[index] != info.Category) ++index;
        if (index == categoryIds.size()) {
            categoryIds.push_back(info.Category);
            tree.push_back({category, {}});
        }
        tree[index].Actions.push_back(std::move(row));
    }
    return tree;
}

TShortcutRowColors ShortcutRowColors(bool AStyled, TColor ABackground, TColor AText, TColor ASeparator)
{
    TShortcutRowColors colors{ABackground, AText, ASeparator};
    if (!AStyled) return colors;
    const int background = ColorLuma(ABackground);
    // The cut is at half of the 0 to 255 scale. With a background luma of 100 and a text luma of
    // 150 the difference is 50, below 72, so the text turns white; at a difference of 72 it stays.
    if (std::abs(ColorLuma(AText) - background) < 72) colors.Text = background < 128 ? 0xFFFFFF : 0x000000;
    // Must follow the text correction, because the mean uses colors.Text and not the colour passed
    // in. A black row with corrected white text gets 127 in each channel. The sum is computed as
    // int, so two bytes cannot overflow before the halving.
    if (std::abs(ColorLuma(ASeparator) - background) <= 36) {
        const auto mean = [](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>((a + b) / 2); };
        colors.Separator = RGBToColor(mean(ColorRed(ABackground), ColorRed(colors.Text)),
                                      mean(ColorGreen(ABackground), ColorGreen(colors.Text)),
                                      mean(ColorBlue(ABackground), ColorBlue(colors.Text)));
    }
    return colors;
}

TShortcutCaptureRefusal CheckCapturedShortcut(TShortcutAction action, const TShortcutBinding& binding)
{
    // Relies on Shift, Ctrl and Alt having adjacent key codes. This test precedes the reserved
    // one, so a held action given an unsuitable key reports the missing modifier even if the
    // combination is reserved as well.
    if (GetShortcutActionInfo(action).Trigger == TShortcutTrigger::stHold &&
        (binding.Key < vk::Shift || binding.Key > vk::Alt))
        return TShortcutCaptureRefusal::scrHoldNeedsModifier;
    if (IsReservedShortcutBinding(binding)) return TShortcutCaptureRefusal::scrReserved;
    return TShortcutCaptureRefusal::scrNone;
}

std::vector<TShortcutAction> FindShortcutConflicts(const TShortcutProfile& profile, TShortcutAction action,
                                                   const TShortcutBinding& binding)
{
    std::vector<TShortcutAction> conflicts;
    const TShortcutContexts contexts = GetShortcutActionInfo(action).Contexts;
    for (int i = 0; i < ShortcutActionCount; ++i) {
        const auto other = static_cast<TShortcutAction>(i);
        // The action itself is skipped, so capturing a key it already has is no conflict. Holders
        // whose contexts do not match keep the key, since both can use it without meeting.
        if (other != action && profile.HasBinding(other, binding) &&
            ShortcutContextsMatch(GetShortcutActionInfo(other).Contexts, contexts))
            conflicts.push_back(other);
    }
    return conflicts;
}

bool AssignShortcut(TShortcutProfile& profile, TShortcutAction action, const TShortcutBinding& binding,
                    bool alternative, const std::function<bool(TShortcutAction conflicting)>& confirmMove)
{
    // Every answer comes before any change: a No halfway leaves no binding moved.
    const std::vector<TShortcutAction> conflicts = FindShortcutConflicts(profile, action, binding);
    // An empty confirmMove counts as consent to every move.
    for (TShortcutAction other : conflicts)
        if (confirmMove && !confirmMove(other)) return false;
    for (TShortcutAction other : conflicts) profile.RemoveBinding(other, binding);
    if (alternative) profile.AddBinding(action, binding);
    else profile.SetSingleBinding(action, binding);
    return true;
}

bool ShortcutProfileNameTaken(const TShortcutProfileManager& profiles, std::string_view name,
                              const TShortcutProfile* except)
{
    const std::string_view trimmed = TrimBlanks(name);
    // The exception is recognised by address, not by name, so a profile being renamed can keep its
    // own name. With a null except every profile is compared.
    for (int i = 0; i < profiles.ProfileCount(); ++i) {
        const TShortcutProfile* profile = profiles.ProfileAt(i);
        if (profile != nullptr && profile != except && SameText(TrimBlanks(profile->Name()), trimmed)) return true;
    }
    return false;
}

} // namespace orvik
