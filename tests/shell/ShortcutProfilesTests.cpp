/*
 * Checks keyboard shortcut profiles from single bindings up to folders of JSON files. Bindings are
 * edited and looked up on one profile first, then through the process-wide active profile, and
 * last through a manager that creates, selects, deletes, loads and saves profiles. The file tests
 * write into a test folder and compare the bytes, file names, error texts and reloaded bindings
 * that result. Apart from the process-wide active profile, which its test must reset, the tests
 * build their own profiles, managers and folders and do not depend on one another's order.
 */
#include "shell/ShortcutProfiles.h"

#include "platform/TextFiles.h"

#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

namespace orvik {
namespace {

using enum TShortcutAction;
using enum TShortcutContext;
using enum TShortcutModifier;
using enum TShiftStateItem;

// Passed as one query, this set matches an action that is allowed in at least one of its contexts.
// It leaves out scToolWindow, so the same key can be asked for on both sides, as Esc is below.
const TShortcutContexts Editing{scWorkspace, scCharacter, scTile, scWorldMap, scPmg, scCharacterStudio};

// Returns bare names in sorted order, because directory_iterator gives entries in no specified
// order and the callers compare the whole list.
std::vector<std::string> FileNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

// The arguments are pasted in as raw JSON without escaping, so a caller can plant a wrong version,
// a malformed list or an out-of-range number. The fixed text around them also matters: the column
// numbers expected in ReadingRulesAndErrors are counted from it.
std::string ProfileJson(const std::string& id, const std::string& bindings, const std::string& format = "1")
{
    return R"({"format": )" + format + R"(, "id": ")" + id + R"(", "name": "Test", "bindings": {)" + bindings + "}}";
}

TEST(ShortcutProfileManager, StartsWithTheBuiltInProfile)
{
    TShortcutProfileManager manager("");
    ASSERT_EQ(manager.ProfileCount(), 1);
    const TShortcutProfile* profile = manager.ActiveProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->Id(), "default");
    EXPECT_EQ(profile->Name(), "Domyslny");
    EXPECT_TRUE(profile->ReadOnly());
    EXPECT_EQ(manager.ActiveProfileId(), "default");
    // An empty directory argument still gives a folder path, one that ends in the standard folder
    // name.
    EXPECT_EQ(manager.DirectoryName().filename(), "keyboard-profiles");
    // Index 0 is the sole valid one here. One past the end and a negative index both give null
    // instead of failing.
    EXPECT_EQ(manager.ProfileAt(1), nullptr);
    EXPECT_EQ(manager.ProfileAt(-1), nullptr);
    // Counts actions with at least one binding, not bindings, so saEditRedo with its two shortcuts
    // adds 1. Giving a first default shortcut to an unbound action changes the 77.
    int bound = 0;
    for (int i = 0; i < ShortcutActionCount; ++i)
        bound += profile->GetBindingCount(static_cast<TShortcutAction>(i)) > 0 ? 1 : 0;
    EXPECT_EQ(bound, 77);
    EXPECT_EQ(TShortcutProfile::GetBindingsText(profile, saEditRedo), "Ctrl+Y, Ctrl+Shift+Z");
    EXPECT_EQ(TShortcutProfile::GetBindingsText(nullptr, saEditRedo), "");
}

TEST(ShortcutProfile, BindingListEditing)
{
    // The third argument decides whether the profile starts with the built-in bindings; with false
    // it starts empty, which is why saAppHelp has no binding at the end of this test.
    TShortcutProfile profile("p", "P", false);
    profile.AddBinding(saToolBrush, {'B', {}});
    // Of these four additions two are kept: the repeated B is dropped as a duplicate, and the one
    // with key 0 is dropped because modifiers without a key make an empty binding. B and Shift+B
    // remain, in the order they were added.
    profile.AddBinding(saToolBrush, {'B', {}});
    profile.AddBinding(saToolBrush, {0, {smCtrl}});
    profile.AddBinding(saToolBrush, {'B', {smShift}});
    EXPECT_EQ(TShortcutProfile::GetBindingsText(&profile, saToolBrush), "B, Shift+B");
    EXPECT_EQ(profile.BindingAt(saToolBrush, 1), (TShortcutBinding{'B', {smShift}}));
    // Two bindings occupy indexes 0 and 1, so index 2 is past the end and yields an empty binding.
    EXPECT_TRUE(profile.BindingAt(saToolBrush, 2).IsEmpty());
    profile.RemoveBinding(saToolBrush, {'B', {}});
    EXPECT_EQ(TShortcutProfile::GetBindingsText(&profile, saToolBrush), "Shift+B");
    profile.SetSingleBinding(saToolBrush, {'K', {}});
    EXPECT_EQ(TShortcutProfile::GetBindingsText(&profile, saToolBrush), "K");
    // Restoring takes the built-in binding for that one action, even in a profile that began with
    // none, so K is replaced by B.
    profile.RestoreAction(saToolBrush);
    EXPECT_EQ(TShortcutProfile::GetBindingsText(&profile, saToolBrush), "B");

    profile.SetReadOnly(true);
    // The copy takes over the id, the read-only flag and the bindings as they are now, including
    // the lack of any for saAppHelp.
    const auto copy = profile.Clone();
    EXPECT_EQ(copy->Id(), "p");
    EXPECT_TRUE(copy->ReadOnly());
    EXPECT_TRUE(copy->HasBinding(saToolBrush, {'B', {}}));
    EXPECT_EQ(copy->GetBindingCount(saAppHelp), 0);
}

TEST(ShortcutProfile, FindActionTakesTheFirstActionThatMeetsTheContexts)
{
    TShortcutProfile profile("p", "P", true);
    // F1 now belongs to two actions, saAppHelp and saAppNew. The F1 rows expect saAppHelp to win,
    // so a later action with the same key does not take it over.
    profile.AddBinding(saAppNew, {vk::F1, {}});
    // One lookup and its result. Where Found is false, Expected is a filler that the loop does not
    // compare.
    struct Case {
        std::uint16_t Key;
        TShiftState Shift;
        TShortcutContexts Contexts;
        TShortcutTrigger Trigger;
        bool Found;
        TShortcutAction Expected;
    };
    // The rows vary one thing at a time. Esc closes a tool window but cancels an operation while
    // editing; Alt finds nothing as a press yet matches as a hold; Ctrl+Left is unknown in
    // scWorkspace but reaches saCharacterLeft from scCharacter, and also from a query that names
    // scGlobal alone.
    const Case cases[] = {
        {'C', {ssCtrl}, {scToolWindow}, TShortcutTrigger::stPress, true, saEditCopy},
        {'Z', {ssCtrl}, {scToolWindow}, TShortcutTrigger::stPress, false, saAppHelp},
        {'Z', {ssCtrl}, Editing, TShortcutTrigger::stPress, true, saEditUndo},
        {vk::F1, {}, {scToolWindow}, TShortcutTrigger::stPress, true, saAppHelp},
        {vk::F1, {}, {scCharacterStudio}, TShortcutTrigger::stPress, true, saAppHelp},
        {vk::F1, {}, Editing, TShortcutTrigger::stPress, true, saAppHelp},
        {vk::Esc, {}, {scToolWindow}, TShortcutTrigger::stPress, true, saCloseToolWindow},
        {vk::Esc, {}, Editing, TShortcutTrigger::stPress, true, saCancelOperation},
        {'A', {ssCtrl}, {scCharacterStudio}, TShortcutTrigger::stPress, true, saCharacterStudioSelectAll},
        {'A', {}, {scCharacterStudio}, TShortcutTrigger::stPress, true, saToolSelect},
        {vk::Numpad0 + 3, {}, {scWorkspace}, TShortcutTrigger::stPress, true, saColor3},
        {'1', {ssAlt}, {scWorkspace, scPmg}, TShortcutTrigger::stPress, true, saPmgPlayer0},
        {vk::Alt, {ssAlt}, {scWorkspace}, TShortcutTrigger::stPress, false, saAppHelp},
        {vk::Alt, {ssAlt}, {scWorkspace}, TShortcutTrigger::stHold, true, saPointerTransparentOperation},
        {vk::Left, {ssCtrl}, {scWorkspace}, TShortcutTrigger::stPress, false, saAppHelp},
        {vk::Left, {ssCtrl}, {scCharacter}, TShortcutTrigger::stPress, true, saCharacterLeft},
        {vk::Left, {ssCtrl}, {scGlobal}, TShortcutTrigger::stPress, true, saCharacterLeft},
    };
    for (const Case& c : cases) {
        TShortcutAction action = saAppHelp;
        SCOPED_TRACE(ShortcutBindingToText(ShortcutBindingFromKey(c.Key, c.Shift)));
        ASSERT_EQ(profile.FindAction(c.Key, c.Shift, c.Contexts, c.Trigger, action), c.Found);
        if (c.Found) {
            // Comparing the ids rather than the enum values makes a failure print a readable
            // action name.
            EXPECT_EQ(GetShortcutActionInfo(action).Id, GetShortcutActionInfo(c.Expected).Id);
        }
    }
}

TEST(ShortcutProfile, HeldModifierActions)
{
    TShortcutProfile profile("p", "P", true);
    // Starts at a value that is neither expected result, so the checks below show that the call
    // itself wrote the key.
    std::uint16_t key = 99;
    EXPECT_TRUE(profile.HoldActionActive(saPointerTransparentOperation, {ssAlt}));
    // Modifiers must match exactly, so an extra Shift ends the Alt hold. The ssLeft item two lines
    // further down is not a modifier of the binding and does not disturb the match.
    EXPECT_FALSE(profile.HoldActionActive(saPointerTransparentOperation, {ssAlt, ssShift}));
    EXPECT_FALSE(profile.HoldActionActive(saPointerTransparentOperation, {}));
    EXPECT_TRUE(profile.HoldActionActive(saPointerSnapCharacterGrid, {ssCtrl, ssLeft}));
    // Shift is a binding of a press action: active as a modifier, never as a held action.
    EXPECT_FALSE(profile.HoldActionActive(saDrawAtCursor, {ssShift}));
    EXPECT_TRUE(profile.ModifierActionActive(saDrawAtCursor, {ssShift}, key));
    EXPECT_EQ(key, vk::Shift);
    EXPECT_FALSE(profile.ModifierActionActive(saToolBrush, {ssShift}, key));
    // A failed query overwrites the key from the earlier successful one with 0, so callers do not
    // see a stale modifier.
    EXPECT_EQ(key, 0);

    // With a modifier as the main key and another one required beside it, both must be down: Alt
    // with Shift matches, Alt alone no longer does.
    profile.SetSingleBinding(saPointerTransparentOperation, {vk::Alt, {smShift}});
    EXPECT_TRUE(profile.HoldActionActive(saPointerTransparentOperation, {ssAlt, ssShift}));
    EXPECT_FALSE(profile.HoldActionActive(saPointerTransparentOperation, {ssAlt}));
}

TEST(ShortcutProfile, ProcessWideQueries)
{
    TShortcutProfile profile("p", "P", true);
    TShortcutAction action{};
    std::uint16_t key = 0;
    // With no active profile the process-wide queries answer false or an empty text instead of
    // failing.
    SetActiveShortcutProfile(nullptr);
    EXPECT_FALSE(FindShortcutAction(vk::F1, {}, {scToolWindow}, TShortcutTrigger::stPress, action));
    EXPECT_FALSE(IsShortcutForAction(vk::Esc, {}, {scToolWindow}, TShortcutTrigger::stPress, saCloseToolWindow));
    EXPECT_FALSE(ShortcutModifierActive(saPointerTransparentOperation, {ssAlt}, key));
    EXPECT_EQ(ActiveShortcutText(saAppHelp), "");

    SetActiveShortcutProfile(&profile);
    EXPECT_TRUE(IsShortcutForAction(vk::Esc, {}, {scToolWindow}, TShortcutTrigger::stPress, saCloseToolWindow));
    EXPECT_FALSE(IsShortcutForAction(vk::Esc, {}, Editing, TShortcutTrigger::stPress, saCloseToolWindow));
    EXPECT_TRUE(ShortcutModifierActive(saPointerTransparentOperation, {ssAlt}, key));
    EXPECT_EQ(key, vk::Alt);
    EXPECT_EQ(ActiveShortcutText(saAppHelp), "F1");
    // The queries read the profile through the stored pointer, so an edit takes effect at once
    // without making the profile active again: Q closes the tool window and Esc stops doing so.
    profile.SetSingleBinding(saCloseToolWindow, {'Q', {}});
    EXPECT_TRUE(IsShortcutForAction('Q', {}, {scToolWindow}, TShortcutTrigger::stPress, saCloseToolWindow));
    EXPECT_FALSE(IsShortcutForAction(vk::Esc, {}, {scToolWindow}, TShortcutTrigger::stPress, saCloseToolWindow));
    // The active profile is a local variable here, so the global pointer must be cleared before it
    // goes out of scope. The checks above are EXPECT rather than ASSERT, so a failed one does not
    // skip this line.
    SetActiveShortcutProfile(nullptr);
}

TEST(ShortcutProfileIds, Normalisation)
{
    // Letters are lowercased, also outside ASCII, and a run of other characters between letters or
    // digits becomes one dash, with none left at the ends. "a -- b" therefore gives "a-b", and the
    // space and sign before the 2 in the Cyrillic row give a single dash. If nothing remains, the
    // id is "profile".
    const std::pair<const char*, const char*> cases[] = {
        {"  Moj profil!!  ", "moj-profil"},
        {"!!!", "profile"},
        {"", "profile"},
        {"ABC 123", "abc-123"},
        {"a -- b", "a-b"},
        {"-x-", "x"},
        {"Zażółć Gęślą", "zażółć-gęślą"},
        {"Профиль №2", "профиль-2"},
    };
    for (const auto& [text, id] : cases)
        EXPECT_EQ(NormalizeShortcutProfileId(text), id) << text;
}

TEST(ShortcutProfileManager, CreateSelectAndDeleteProfiles)
{
    TShortcutProfileManager manager("");
    // With a null source the new profile gets the built-in bindings, and it becomes the active one
    // right away. The name loses only its outer spaces, while the id is normalised further.
    TShortcutProfile* first = manager.CreateProfile("  Moj profil!! ", nullptr);
    EXPECT_EQ(first->Id(), "moj-profil");
    EXPECT_EQ(first->Name(), "Moj profil!!");
    EXPECT_FALSE(first->ReadOnly());
    EXPECT_EQ(TShortcutProfile::GetBindingsText(first, saAppHelp), "F1");
    EXPECT_EQ(manager.ActiveProfileId(), "moj-profil");

    // F2 differs from the built-in F1, so finding it in the second profile proves that the
    // bindings came from the source profile.
    first->SetSingleBinding(saAppHelp, {vk::F1 + 1, {}});
    const TShortcutProfile* second = manager.CreateProfile("Moj profil", first);
    // "Moj profil" normalises to an id already in use, so a number is appended, starting at 2.
    EXPECT_EQ(second->Id(), "moj-profil-2");
    EXPECT_EQ(TShortcutProfile::GetBindingsText(second, saAppHelp), "F2");
    EXPECT_EQ(manager.CreateProfile("?!", nullptr)->Id(), "profile");
    // A blank name falls back to the id. That id would be "profile", which the line before has
    // just taken, so both become "profile-2".
    EXPECT_EQ(manager.CreateProfile("   ", nullptr)->Name(), "profile-2");

    // Ids are matched without regard to case, and the active id is reported in the profile's own
    // spelling. An unknown id selects the built-in profile. The pointer check also shows that
    // creating more profiles did not move the first one.
    manager.SetActiveProfile("MOJ-PROFIL");
    EXPECT_EQ(manager.ActiveProfileId(), "moj-profil");
    EXPECT_EQ(manager.ActiveProfile(), first);
    manager.SetActiveProfile("nothing");
    EXPECT_EQ(manager.ActiveProfileId(), "default");

    manager.SetActiveProfile("moj-profil");
    // The built-in profile cannot be deleted, however its id is spelled. Deleting the active
    // profile, as done two lines below, makes the built-in one active.
    EXPECT_FALSE(manager.DeleteProfile("DEFAULT"));
    EXPECT_FALSE(manager.DeleteProfile("nothing"));
    EXPECT_TRUE(manager.DeleteProfile("Moj-Profil"));
    EXPECT_EQ(manager.FindProfile("moj-profil"), nullptr);
    EXPECT_EQ(manager.ActiveProfileId(), "default");

    const auto copy = manager.Clone();
    ASSERT_EQ(copy->ProfileCount(), manager.ProfileCount());
    // Different addresses with equal ids show a deep copy: the clone holds profiles of its own.
    EXPECT_NE(copy->ProfileAt(1), manager.ProfileAt(1));
    EXPECT_EQ(copy->ProfileAt(1)->Id(), manager.ProfileAt(1)->Id());
    EXPECT_EQ(copy->DirectoryName(), manager.DirectoryName());
}

TEST(ShortcutProfileFile, SavedTextLoadsBack)
{
    test::TTestFolder folder;
    TShortcutProfile profile("moj", "Mój profil", true);
    profile.SetSingleBinding(saToolBrush, {'K', {smCtrl, smAlt}});
    profile.AddBinding(saToolBrush, {vk::F1 + 4, {}});
    profile.ClearBindings(saAppHelp);
    // Starts non-empty to show that a successful save clears the text. The folder "sub" does not
    // exist yet, so saving has to create it.
    std::string error = "x";
    const auto file = folder.Path() / "sub" / "moj.json";
    ASSERT_TRUE(profile.SaveToFile(file, error)) << error;
    EXPECT_EQ(error, "");
    // The second save goes over an existing file, and the folder must then hold just that one
    // name, with no temporary file left beside it.
    ASSERT_TRUE(profile.SaveToFile(file, error)) << error;
    EXPECT_EQ(FileNames(file.parent_path()), std::vector<std::string>{"moj.json"});

    const TTextFileContent content = ReadTextFile(file);
    EXPECT_TRUE(content.HadBom);
    const std::string& text = content.Text;
    EXPECT_LT(text.find("\"format\""), text.find("\"id\""));
    EXPECT_LT(text.find("\"id\""), text.find("\"name\""));
    EXPECT_LT(text.find("\"name\""), text.find("\"bindings\""));
    EXPECT_NE(text.find("\n  \"format\": 1"), std::string::npos);
    // A cleared action has to be written as an empty list. Loading gives an action that is absent
    // from the file its built-in bindings, so leaving it out would bring F1 back.
    EXPECT_NE(text.find("\"app.help\": []"), std::string::npos);
    EXPECT_LT(text.find("\"app.help\""), text.find("\"app.new\""));
    EXPECT_LT(text.find("\"tool.text\""), text.find("\"window.dock.left\""));
    EXPECT_NE(text.find("\"Ctrl+Alt+K\""), std::string::npos);
    // Counts the actions that have an entry in the file. 227 is far above the 77 bound by default,
    // so unbound actions are written too. The quote before the id and the text after it keep one
    // id from matching inside another.
    std::size_t members = 0;
    for (int i = 0; i < ShortcutActionCount; ++i)
        members += text.find("\"" + GetShortcutActionInfo(static_cast<TShortcutAction>(i)).Id + "\": [") !=
                   std::string::npos;
    EXPECT_EQ(members, 227u);

    // Starts without id, name or bindings, so whatever the comparisons below find must have come
    // from the file.
    TShortcutProfile loaded("", "", false);
    ASSERT_TRUE(loaded.LoadFromFile(file, error)) << error;
    EXPECT_EQ(loaded.Id(), "moj");
    EXPECT_EQ(loaded.Name(), "Mój profil");
    for (int i = 0; i < ShortcutActionCount; ++i) {
        const auto action = static_cast<TShortcutAction>(i);
        EXPECT_EQ(TShortcutProfile::GetBindingsText(&loaded, action), TShortcutProfile::GetBindingsText(&profile, action));
    }
}

TEST(ShortcutProfileFile, ReadingRulesAndErrors)
{
    test::TTestFolder folder;
    struct Case {
        const char* Name;
        std::string Text;
        const char* Error; // nullptr: loads
    };
    // In the two range errors the column is that of the number's last character: 1e999 starts
    // after 11 characters and fills columns 12 to 16. The "ok" row gathers what is tolerated: a
    // byte order mark, an unknown action whose list would be invalid for a known one, an action id
    // in capitals, and two spellings of the same shortcut.
    const Case cases[] = {
        {"array", "[1, 2]", "Plik profilu nie zawiera obiektu JSON."},
        {"format2", ProfileJson("a", "", "2"), "Nieobslugiwana wersja profilu skrotow."},
        {"noformat", R"({"id": "a", "bindings": {}})", "Nieobslugiwana wersja profilu skrotow."},
        {"nobindings", R"({"format": 1, "id": "a"})", "Brak sekcji bindings."},
        {"listnotarray", ProfileJson("a", R"("tool.brush": "B")"), "Nieprawidlowa lista dla tool.brush."},
        {"nokey", ProfileJson("a", R"("app.help": ["F1", "Ctrl+"])"), "Nieprawidlowy skrot dla app.help."},
        {"notstring", ProfileJson("a", R"("app.help": [112])"), "Nieprawidlowy skrot dla app.help."},
        {"hugeformat", ProfileJson("a", "", "1e999"), "Liczba w tekscie JSON jest poza zakresem (wiersz 1, kolumna 16)."},
        {"hugeinlist", ProfileJson("a", R"("app.help": [-1e400])"),
         "Liczba w tekscie JSON jest poza zakresem (wiersz 1, kolumna 73)."},
        {"ok", "\xEF\xBB\xBF" + ProfileJson("a", R"("app.help": [], "no.such.action": [1], "TOOL.BRUSH": ["ctrl+b", "Ctrl+B"])"),
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto file = folder.Write(std::string(c.Name) + ".json", c.Text);
        TShortcutProfile profile("keep", "Keep", false);
        std::string error;
        const bool loaded = profile.LoadFromFile(file, error);
        if (c.Error != nullptr) {
            EXPECT_FALSE(loaded);
            EXPECT_EQ(error, c.Error);
            continue;
        }
        ASSERT_TRUE(loaded) << error;
        EXPECT_EQ(profile.Id(), "a");
        // An empty list in the file means no shortcut, while saEditRedo, which the file does not
        // mention, gets its built-in pair although this profile was created without bindings.
        EXPECT_EQ(profile.GetBindingCount(saAppHelp), 0);
        EXPECT_EQ(TShortcutProfile::GetBindingsText(&profile, saToolBrush), "Ctrl+B");
        EXPECT_EQ(TShortcutProfile::GetBindingsText(&profile, saEditRedo), "Ctrl+Y, Ctrl+Shift+Z");
    }

    TShortcutProfile profile("keep", "Keep", false);
    std::string error;
    EXPECT_FALSE(profile.LoadFromFile(folder.Path() / "missing.json", error));
    // The wording for a missing or cut-off file is not fixed here, only that some text is given.
    EXPECT_FALSE(error.empty());
    folder.Write("broken.json", "{\"format\": 1,");
    EXPECT_FALSE(profile.LoadFromFile(folder.Path() / "broken.json", error));
    EXPECT_FALSE(error.empty());
}

TEST(ShortcutProfileManager, LoadSkipsBadFilesWithOneWarningEach)
{
    test::TTestFolder folder;
    // Rejected are an id not in normalised form (a), the id of the built-in profile (b), an id
    // already loaded from c (d), text that is not JSON (e) and a missing id (f). The extension is
    // matched without regard to case, so d.JSON is read, while h.txt is passed over without a
    // warning.
    folder.Write("a.json", ProfileJson("Moj-Profil", ""));
    folder.Write("b.json", ProfileJson("default", ""));
    folder.Write("c.json", ProfileJson("zeta", R"("tool.brush": ["Ctrl+Q"])"));
    folder.Write("d.JSON", ProfileJson("zeta", ""));
    folder.Write("e.json", "not json");
    folder.Write("f.json", R"({"format": 1, "bindings": {}})");
    folder.Write("g.json", ProfileJson("alpha", ""));
    folder.Write("h.txt", ProfileJson("ignored", ""));

    TShortcutProfileManager manager(folder.Path().string());
    // Exists in memory only. Load replaces the earlier profiles, so it must be gone from the count
    // of 3.
    manager.CreateProfile("Stale", nullptr);
    std::string warning;
    // False means that there were warnings, not that nothing was loaded: the good profiles are in
    // place and one of them is active.
    EXPECT_FALSE(manager.Load("ZETA", warning));
    ASSERT_EQ(manager.ProfileCount(), 3);
    EXPECT_EQ(manager.ProfileAt(0)->Id(), "default");
    EXPECT_TRUE(manager.ProfileAt(0)->ReadOnly());
    // Profiles follow the order of their file names, so zeta from c.json precedes alpha from
    // g.json. That order also decides which of two equal ids is kept, here the one bound to
    // Ctrl+Q.
    EXPECT_EQ(manager.ProfileAt(1)->Id(), "zeta");
    EXPECT_FALSE(manager.ProfileAt(1)->ReadOnly());
    EXPECT_EQ(TShortcutProfile::GetBindingsText(manager.ProfileAt(1), saToolBrush), "Ctrl+Q");
    EXPECT_EQ(manager.ProfileAt(2)->Id(), "alpha");
    // Load keeps the requested id as it was spelled, unlike SetActiveProfile, yet the lookup still
    // finds the profile zeta.
    EXPECT_EQ(manager.ActiveProfileId(), "ZETA");
    EXPECT_EQ(manager.ActiveProfile(), manager.ProfileAt(1));

    const std::string badId = ": nieprawidlowy lub powtorzony identyfikator profilu.";
    // Warnings are joined by a carriage return and line feed in file order. The reason for e.json
    // comes from parsing, so the comparison stops after its name.
    const std::string expectedStart =
        "a.json" + badId + "\r\nb.json" + badId + "\r\nd.JSON" + badId + "\r\ne.json: ";
    EXPECT_EQ(warning.substr(0, expectedStart.size()), expectedStart);
    EXPECT_NE(warning.find("\r\nf.json" + badId), std::string::npos);
    EXPECT_EQ(warning.find("g.json"), std::string::npos);

    folder.Write("e.json", ProfileJson("epsilon", ""));
    std::filesystem::remove(folder.Path() / "a.json");
    std::filesystem::remove(folder.Path() / "b.json");
    std::filesystem::remove(folder.Path() / "d.JSON");
    std::filesystem::remove(folder.Path() / "f.json");
    // The files c, e and g remain, which with the built-in profile makes 4. An unknown requested
    // id is no warning; it selects the built-in profile, and the old warning text is cleared.
    EXPECT_TRUE(manager.Load("nothing", warning));
    EXPECT_EQ(warning, "");
    EXPECT_EQ(manager.ProfileCount(), 4);
    EXPECT_EQ(manager.ActiveProfileId(), "default");
}

TEST(ShortcutProfileManager, SaveWritesProfilesAndDeletesRemovedOnes)
{
    test::TTestFolder folder;
    const auto root = folder.Path() / "profiles";
    TShortcutProfileManager manager(root.string());
    manager.CreateProfile("Jeden", nullptr)->SetSingleBinding(saToolBrush, {'J', {}});
    manager.CreateProfile("Dwa", nullptr);
    std::string error;
    ASSERT_TRUE(manager.Save(error)) << error;
    ASSERT_TRUE(manager.Save(error)) << error;
    // The built-in profile gets no file, and saving twice leaves the same two names.
    EXPECT_EQ(FileNames(root), std::vector<std::string>({"dwa.json", "jeden.json"}));

    EXPECT_TRUE(manager.DeleteProfile("dwa"));
    EXPECT_TRUE(manager.DeleteProfile("jeden"));
    // The new profile has the id of one just deleted, so its file must survive the clean-up that
    // removes dwa.json. It has the built-in bindings again, and reading back B instead of J shows
    // that the old file was rewritten.
    manager.CreateProfile("Jeden", nullptr);
    ASSERT_TRUE(manager.Save(error)) << error;
    EXPECT_FALSE(std::filesystem::exists(root / "dwa.json"));
    ASSERT_TRUE(std::filesystem::exists(root / "jeden.json"));

    TShortcutProfileManager reread(root.string());
    std::string warning;
    ASSERT_TRUE(reread.Load("jeden", warning)) << warning;
    ASSERT_EQ(reread.ProfileCount(), 2);
    EXPECT_EQ(TShortcutProfile::GetBindingsText(reread.ActiveProfile(), saToolBrush), "B");
}

TEST(ShortcutProfileManager, SaveReplacesEveryProfileFileOrNone)
{
    test::TTestFolder folder;
    TShortcutProfileManager manager(folder.Path().string());
    manager.CreateProfile("Jeden", nullptr);
    manager.CreateProfile("Dwa", nullptr);
    manager.CreateProfile("Trzy", nullptr);
    std::string error;
    ASSERT_TRUE(manager.Save(error)) << error;

    // The last profile's file cannot be replaced: the two before it keep their old bytes.
    std::filesystem::remove(folder.Path() / "trzy.json");
    // A folder with content now has the name of the profile file, so the save cannot put a file
    // there.
    folder.Write("trzy.json/inside", "kept");
    const auto before = test::FolderContents(folder.Path());
    // Changes all three profiles, so any file replaced before the failure would differ from the
    // snapshot. A leftover temporary file would show up in it as well.
    for (const char* id : {"jeden", "dwa", "trzy"}) manager.FindProfile(id)->SetSingleBinding(saToolBrush, {'N', {}});
    EXPECT_FALSE(manager.Save(error));
    EXPECT_EQ(error.substr(0, 6), "Trzy: ");
    EXPECT_EQ(test::FolderContents(folder.Path()), before);

    // Deletions wait for the files to be written: a failed save deletes nothing.
    EXPECT_TRUE(manager.DeleteProfile("dwa"));
    EXPECT_FALSE(manager.Save(error));
    EXPECT_EQ(test::FolderContents(folder.Path()), before);
}

TEST(ShortcutProfileManager, SaveFailuresAreReported)
{
    test::TTestFolder folder;
    const auto blocker = folder.Write("blocker", "a file, not a folder");
    // The parent of the wanted folder is an ordinary file, so the folder cannot be created.
    TShortcutProfileManager manager((blocker / "profiles").string());
    std::string error;
    std::filesystem::path failed;
    // Nothing to write needs no folder.
    EXPECT_TRUE(manager.Save(error, failed)) << error;
    manager.CreateProfile("Jeden", nullptr);
    EXPECT_FALSE(manager.Save(error, failed));
    EXPECT_EQ(error, "Jeden: Nie mozna utworzyc katalogu \"" + (blocker / "profiles").string() + "\": Not a directory");
    // The reported path is that of the profile file that could not be written, even though
    // creating its folder was the step that failed.
    EXPECT_EQ(failed, blocker / "profiles" / "jeden.json");

    TShortcutProfile profile("p", "P", true);
    EXPECT_FALSE(profile.SaveToFile(blocker / "p.json", error));
    // A profile saved on its own reports no profile name; the manager adds that prefix.
    EXPECT_EQ(error, "Nie mozna utworzyc katalogu profilu.");

    // A folder where the profile file should be: writing fails and the name leads the message.
    TShortcutProfileManager second(folder.Path().string());
    second.CreateProfile("Zajety", nullptr);
    std::filesystem::create_directory(folder.Path() / "zajety.json");
    // The content keeps the folder from being removed or replaced as an empty one could be, and
    // the last check confirms that the failed save left it alone.
    std::filesystem::create_directory(folder.Path() / "zajety.json" / "inside");
    EXPECT_FALSE(second.Save(error, failed));
    EXPECT_EQ(error.substr(0, 8), "Zajety: ");
    EXPECT_EQ(failed, folder.Path() / "zajety.json");
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "zajety.json" / "inside"));
}

} // namespace
} // namespace orvik
