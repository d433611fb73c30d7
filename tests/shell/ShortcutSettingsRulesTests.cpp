/*
 * Checks the rules behind the shortcut settings without opening a window: a profile goes into a
 * free function and the returned rows, refusals, conflicts or colours are compared with fixed
 * expectations. The tree tests turn a profile and a filter into categories of rows. The assignment
 * test goes further, from the conflicts found, through a callback that answers for each, to the
 * changed profile. Several tests lean on the bindings a new profile already has, such as Ctrl+Z
 * for undo. The text lookup is state shared by the whole process, so the test that replaces it has
 * to put it back.
 */
#include "shell/ShortcutSettingsRules.h"

#include "platform/AppText.h"
#include "platform/TestFolder.h"
#include "shell/ShortcutProfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace orvik::shortcut_settings_rules_tests {
namespace {

using enum TShortcutAction;

// These are modifier sets. The keys of the same names are vk::Ctrl and vk::Alt, which the
// held-action cases bind with an empty set.
const TShortcutModifiers Ctrl{TShortcutModifier::smCtrl};
const TShortcutModifiers Alt{TShortcutModifier::smAlt};
const TShortcutModifiers CtrlShift{TShortcutModifier::smCtrl, TShortcutModifier::smShift};

// Returned by value, so a test can rebind its profile without touching another's.
TShortcutProfile UserProfile() { return TShortcutProfile("moj", "Moj profil", true); }

// A snapshot of the whole profile, indexed by action number. Comparing two of them also catches a
// change to an action the test never names.
std::vector<std::string> AllBindings(const TShortcutProfile& profile)
{
    std::vector<std::string> texts;
    // The cast needs the actions to be numbered from 0 to ShortcutActionCount - 1 without holes.
    for (int i = 0; i < ShortcutActionCount; ++i)
        texts.push_back(TShortcutProfile::GetBindingsText(&profile, static_cast<TShortcutAction>(i)));
    return texts;
}

bool ContainsF(std::string text)
{
    // std::tolower is undefined for negative values other than EOF, so the bytes have to arrive as
    // unsigned char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text.find('f') != std::string::npos;
}

TEST(ShortcutSettingsRules, TheTreeListsEveryActionOnceUnderCategoriesInTheOrderOfTheirFirstAction)
{
    const TShortcutProfile profile = UserProfile();
    const std::vector<TShortcutCategoryRows> tree = BuildShortcutActionTree(&profile, "");
    // Fatal on failure, because front() on an empty vector is undefined.
    ASSERT_FALSE(tree.empty());
    EXPECT_EQ(tree.front().Text, "Program i widok");
    EXPECT_EQ(tree.front().Actions.front().Action, saAppHelp);
    std::vector<int> seen;
    for (const TShortcutCategoryRows& category : tree)
        for (const TShortcutActionRow& row : category.Actions) seen.push_back(static_cast<int>(row.Action));
    // The right total alone would still allow one action listed twice and another left out; the
    // duplicate check below closes that gap.
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(ShortcutActionCount));
    // adjacent_find compares neighbours only, so equal numbers have to be sorted next to each
    // other first.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

// A category named only by its Polish default would stay Polish in every other language.
TEST(ShortcutSettingsRules, EveryCategoryIsLookedUpUnderAKeyOfItsOwn)
{
    // Drops the default text and returns the key in angle brackets, so a category name that
    // bypasses the lookup lacks the bracketed prefix checked below.
    SetAppTextLookup([](std::string_view AKey, std::string_view) { return "<" + std::string(AKey) + ">"; });
    const TShortcutProfile profile = UserProfile();
    const std::vector<TShortcutCategoryRows> tree = BuildShortcutActionTree(&profile, "");
    // Reset right after the tree is built, before any check, so that later tests get their normal
    // texts.
    SetAppTextLookup({});
    std::vector<std::string> keys;
    for (const TShortcutCategoryRows& category : tree) {
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(category.Text.rfind("<settings.shortcuts.category.", 0), 0u) << category.Text;
        keys.push_back(category.Text);
    }
    // Two categories sharing one key would show the same translated name; after sorting they would
    // be neighbours.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

TEST(ShortcutSettingsRules, TheFilterMatchesCategoryNameOrBindingsInEitherCase)
{
    TShortcutProfile profile = UserProfile();
    profile.SetSingleBinding(saToolBrush, TShortcutBinding::Create(vk::F1 + 8, {})); // F9: only the key has an F
    // Used twice: the unbound action must be missing under the filter F and found under the filter
    // (BRAK).
    profile.ClearBindings(saEditCopy);
    int listed = 0;
    bool brushListed = false;
    // The spaces must be trimmed and the case ignored, or this filter would not find "F9".
    for (const TShortcutCategoryRows& category : BuildShortcutActionTree(&profile, "  F ")) {
        for (const TShortcutActionRow& row : category.Actions) {
            ++listed;
            brushListed = brushListed || row.Action == saToolBrush;
            // A row may be listed for any of three reasons: its category's name, its own name or
            // its bindings.
            EXPECT_TRUE(ContainsF(category.Text) || ContainsF(row.Name) || ContainsF(row.Bindings)) << row.Name;
            EXPECT_NE(row.Action, saEditCopy) << "\"Kopiuj\" (brak) in \"Edycja\" has no F";
        }
    }
    EXPECT_TRUE(brushListed);
    EXPECT_GT(listed, 0);
    // Guards against a filter that lets everything through; at least saEditCopy has to drop out.
    EXPECT_LT(listed, ShortcutActionCount);
    // A category without a matching row is left out, so a filter that matches nothing gives an
    // empty tree and not a list of empty headings.
    EXPECT_TRUE(BuildShortcutActionTree(&profile, "zzzq").empty());

    // An unbound action shows "(brak)" and is found by it.
    bool copyFound = false;
    for (const TShortcutCategoryRows& category : BuildShortcutActionTree(&profile, "(BRAK)"))
        for (const TShortcutActionRow& row : category.Actions)
            if (row.Action == saEditCopy) copyFound = row.Bindings == "(brak)";
    EXPECT_TRUE(copyFound);
}

TEST(ShortcutSettingsRules, HeldActionsTakeOnlyModifiersAndSystemCombinationsAreRefused)
{
    struct TCase {
        TShortcutAction Action;
        TShortcutBinding Binding;
        TShortcutCaptureRefusal Expected;
    };
    // The first and last cases use the same plain Q: refused for the held action, accepted for the
    // brush, so the action decides. A held action accepts Ctrl or Alt pressed as the key itself.
    // Alt+F4 and Ctrl+Esc are refused because Windows uses them to close a window and to open the
    // Start menu.
    const TCase cases[] = {
        {saPointerTransparentOperation, TShortcutBinding::Create('Q', {}), TShortcutCaptureRefusal::scrHoldNeedsModifier},
        {saPointerTransparentOperation, TShortcutBinding::Create(vk::Ctrl, {}), TShortcutCaptureRefusal::scrNone},
        {saPointerTransparentOperation, TShortcutBinding::Create(vk::Alt, {}), TShortcutCaptureRefusal::scrNone},
        {saToolBrush, TShortcutBinding::Create(vk::F4, Alt), TShortcutCaptureRefusal::scrReserved},
        {saToolBrush, TShortcutBinding::Create(vk::Esc, Ctrl), TShortcutCaptureRefusal::scrReserved},
        {saToolBrush, TShortcutBinding::Create('Q', {}), TShortcutCaptureRefusal::scrNone},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CheckCapturedShortcut(c.Action, c.Binding), c.Expected)
            << static_cast<int>(c.Action) << " " << ShortcutBindingToText(c.Binding);
}

TEST(ShortcutSettingsRules, ConflictsAreTheOtherActionsHoldingTheKeyWhereTheActionWorks)
{
    const TShortcutProfile profile = UserProfile();
    // Comparing the whole vector also proves that no action besides undo is reported.
    EXPECT_EQ(FindShortcutConflicts(profile, saToolBrush, TShortcutBinding::Create('Z', Ctrl)),
              std::vector<TShortcutAction>{saEditUndo});
    const std::vector<TShortcutAction> esc = FindShortcutConflicts(profile, saToolBrush, TShortcutBinding::Create(vk::Esc, {}));
    // Searched rather than compared as a whole, so other actions on Esc may be in the list too.
    EXPECT_NE(std::find(esc.begin(), esc.end(), saCancelOperation), esc.end());
    EXPECT_EQ(std::find(esc.begin(), esc.end(), saCloseToolWindow), esc.end()) << "tool windows only";
    EXPECT_TRUE(FindShortcutConflicts(profile, saEditUndo, TShortcutBinding::Create('Z', Ctrl)).empty())
        << "an action does not conflict with itself";
}

// A chain of conflicts is all or nothing: a No to the second question leaves the first action
// holding its key too.
TEST(ShortcutSettingsRules, AssigningAsksEveryConflictFirstAndOneNoChangesNothing)
{
    const TShortcutBinding key = TShortcutBinding::Create('K', CtrlShift);
    TShortcutProfile profile = UserProfile();
    // AddBinding asks nothing and leaves other holders alone, which is how two actions come to
    // share one key here. Undo keeps Ctrl+Z beside it.
    profile.AddBinding(saEditUndo, key);
    profile.AddBinding(saEditRedo, key);
    const std::vector<std::string> before = AllBindings(profile);

    std::vector<TShortcutAction> asked;
    // The action is recorded before the answer is worked out: size 1 gives Yes for undo, size 2
    // gives No for redo.
    EXPECT_FALSE(AssignShortcut(profile, saToolBrush, key, false, [&](TShortcutAction other) {
        asked.push_back(other);
        return asked.size() == 1; // Yes, then No
    }));
    EXPECT_EQ(asked, (std::vector<TShortcutAction>{saEditUndo, saEditRedo}));
    // Undo was answered with Yes and still has the key, so nothing may be removed until every
    // answer is in.
    EXPECT_EQ(AllBindings(profile), before);

    EXPECT_TRUE(AssignShortcut(profile, saToolBrush, key, false, [](TShortcutAction) { return true; }));
    EXPECT_FALSE(profile.HasBinding(saEditUndo, key));
    EXPECT_FALSE(profile.HasBinding(saEditRedo, key));
    // Only the contested key is taken from undo; its other binding stays.
    EXPECT_TRUE(profile.HasBinding(saEditUndo, TShortcutBinding::Create('Z', Ctrl)));
    EXPECT_EQ(TShortcutProfile::GetBindingsText(&profile, saToolBrush), "Ctrl+Shift+K");

    // The fourth argument chooses between replacing and adding: false above left the brush with
    // the new key alone, true puts B after it. The callback is empty, so this step relies on no
    // other action holding B.
    EXPECT_TRUE(AssignShortcut(profile, saToolBrush, TShortcutBinding::Create('B', {}), true, {}));
    EXPECT_EQ(TShortcutProfile::GetBindingsText(&profile, saToolBrush), "Ctrl+Shift+K, B");
}

TEST(ShortcutSettingsRules, AProfileNameIsTakenTrimmedInAnyCaseExceptByTheProfileItself)
{
    test::TTestFolder folder;
    TShortcutProfileManager profiles(folder.Path().string());
    const TShortcutProfile* mine = profiles.CreateProfile("Moj profil", nullptr);
    EXPECT_TRUE(ShortcutProfileNameTaken(profiles, "  moj PROFIL "));
    // This test creates no such profile, so the name of the built-in one counts as taken too.
    EXPECT_TRUE(ShortcutProfileNameTaken(profiles, "domyslny"));
    // Passing the profile itself leaves it out of the comparison, so it can be saved under its
    // present name.
    EXPECT_FALSE(ShortcutProfileNameTaken(profiles, "Moj profil", mine));
    EXPECT_FALSE(ShortcutProfileNameTaken(profiles, "Inny"));
}

// Colours as $00BBGGRR; greys have their own level as luminance.
TEST(ShortcutSettingsRules, AStylesRowTextAndSeparatorStandOutFromTheRow)
{
    struct TCase {
        const char* Name;
        bool Styled;
        // The text is settled first: under 72 levels from the row it becomes white on a dark row
        // and black on a light one.
        TColor Background, Text, Separator;
        // A separator 36 levels or less from the row becomes the mean of the row and the text as
        // shown, not as given: on white with the text turned black, (255 + 0) / 2 = 127, which is
        // 7F.
        TShortcutRowColors Shown;
    };
    // Greys give the limits directly: 0x77 - 0x30 = 119 - 48 = 71 is replaced, 0x78 gives 72 and
    // is kept. For the separator 0x24 is 36 and 0x25 is 37. In the last case blue and red are too
    // close in luminance, so the text turns white, and the mean of FF0000 and FFFFFF taken channel
    // by channel is FF7F7F.
    const TCase cases[] = {
        {"without a style nothing changes", false, 0x303030, 0x303030, 0x303030, {0x303030, 0x303030, 0x303030}},
        {"71 apart on a dark row: white", true, 0x303030, 0x777777, 0x808080, {0x303030, 0xFFFFFF, 0x808080}},
        {"72 apart: kept", true, 0x303030, 0x787878, 0x808080, {0x303030, 0x787878, 0x808080}},
        {"on a light row: black, and the separator the mean", true, 0xFFFFFF, 0xC0C0C0, 0xDDDDDD,
         {0xFFFFFF, 0x000000, 0x7F7F7F}},
        {"a row of luminance 128 counts as light", true, 0x808080, 0x808080, 0x808080, {0x808080, 0x000000, 0x404040}},
        {"a separator 36 from the row is too near", true, 0x000000, 0xFFFFFF, 0x242424, {0x000000, 0xFFFFFF, 0x7F7F7F}},
        {"37 is not", true, 0x000000, 0xFFFFFF, 0x252525, {0x000000, 0xFFFFFF, 0x252525}},
        {"colours by luminance, the mean by channel", true, 0xFF0000, 0x0000FF, 0x000040, {0xFF0000, 0xFFFFFF, 0xFF7F7F}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ShortcutRowColors(c.Styled, c.Background, c.Text, c.Separator), c.Shown) << c.Name;
}

} // namespace
} // namespace orvik::shortcut_settings_rules_tests
