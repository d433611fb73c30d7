#pragma once
// Shortcut profiles: each maps every shortcut action to an ordered list of bindings. The manager
// owns the built-in read-only profile "default" and the user profiles of one folder, one JSON file
// per profile. One process-wide profile answers which action a key press means.
#include "shell/KeyboardShortcuts.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class TShortcutProfile {
public:
    TShortcutProfile(std::string id, std::string name, bool restoreDefaults);

    const std::string& Id() const { return FId; }
    void SetId(std::string id) { FId = std::move(id); }
    const std::string& Name() const { return FName; }
    void SetName(std::string name) { FName = std::move(name); }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }

    // Empty bindings and bindings the action already has are not added.
    void AddBinding(TShortcutAction action, const TShortcutBinding& binding);
    void SetSingleBinding(TShortcutAction action, const TShortcutBinding& binding);
    void RemoveBinding(TShortcutAction action, const TShortcutBinding& binding);
    void ClearBindings(TShortcutAction action);
    bool HasBinding(TShortcutAction action, const TShortcutBinding& binding) const;
    int GetBindingCount(TShortcutAction action) const;
    // The empty binding for an index outside the list.
    TShortcutBinding BindingAt(TShortcutAction action, int index) const;
    void RestoreAction(TShortcutAction action);
    void RestoreDefaults();

    void Assign(const TShortcutProfile* source);
    std::unique_ptr<TShortcutProfile> Clone() const;

    // The bindings as text joined with ", "; empty for none and for no profile.
    static std::string GetBindingsText(const TShortcutProfile* profile, TShortcutAction action);

    // The first action in enumeration order of this trigger, meeting the contexts, bound to the key.
    bool FindAction(std::uint16_t key, TShiftState shift, TShortcutContexts contexts, TShortcutTrigger trigger,
                    TShortcutAction& action) const;
    // A held-modifier action is active while exactly its modifier combination is down.
    bool HoldActionActive(TShortcutAction action, TShiftState shift) const;
    bool ModifierActionActive(TShortcutAction action, TShiftState shift, std::uint16_t& modifierKey) const;

    // Failures come back as false with a message; nothing is raised. A failed load may leave the
    // profile partly read, so callers discard it.
    bool LoadFromFile(const std::filesystem::path& fileName, std::string& errorText);
    bool SaveToFile(const std::filesystem::path& fileName, std::string& errorText) const;

private:
    std::vector<TShortcutBinding>& List(TShortcutAction action) { return FBindings[static_cast<std::size_t>(action)]; }
    const std::vector<TShortcutBinding>& List(TShortcutAction action) const
    {
        return FBindings[static_cast<std::size_t>(action)];
    }

    std::array<std::vector<TShortcutBinding>, ShortcutActionCount> FBindings;
    std::string FId;
    std::string FName;
    bool FReadOnly = false;
};

// Profile ids: lower-case letters and digits of any script, runs of anything else become one "-".
std::string NormalizeShortcutProfileId(std::string_view text);
// "keyboard-profiles" beside the program.
std::filesystem::path DefaultShortcutProfileDirectory();

class TShortcutProfileManager {
public:
    // A blank folder means the default one; any other is made absolute.
    explicit TShortcutProfileManager(std::string_view folder = {});

    // A seam for tests, which look where the profiles went.
    const std::filesystem::path& DirectoryName() const { return FDirectory; }

    const std::string& ActiveProfileId() const { return FActiveProfileId; }
    // The profile with the active id, else "default".
    TShortcutProfile* ActiveProfile() const;
    int ProfileCount() const { return static_cast<int>(FProfiles.size()); }
    TShortcutProfile* ProfileAt(int index) const;
    TShortcutProfile* FindProfile(std::string_view id) const;
    // The active id takes the found profile's own spelling, else "default".
    void SetActiveProfile(std::string_view id);

    void Assign(const TShortcutProfileManager* source);
    std::unique_ptr<TShortcutProfileManager> Clone() const;

    // A new profile copied from source (no source: "default"), with a free id made from the name;
    // it becomes active.
    TShortcutProfile* CreateProfile(std::string_view name, const TShortcutProfile* source);
    // The built-in profile cannot be deleted. The file goes at the next Save.
    bool DeleteProfile(std::string_view id);

    // Rereads the folder. Files that fail are skipped with one warning line each (result false).
    bool Load(std::string_view activeId, std::string& warning);
    // Writes every user profile as one set (a failure leaves every file as it was and names the
    // profile), then deletes the files of deleted profiles. On failure AFailedFile is the file that
    // could not be written or deleted (a profile's file when the folder could not be made).
    bool Save(std::string& error);
    bool Save(std::string& error, std::filesystem::path& AFailedFile);

private:
    struct TCaseInsensitiveLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    void AddBuiltInProfile();

    std::string FActiveProfileId;
    std::set<std::string, TCaseInsensitiveLess> FDeletedProfileIds;
    std::filesystem::path FDirectory;
    std::vector<std::unique_ptr<TShortcutProfile>> FProfiles;
};

// The process-wide active profile; not owned, none means no key has an action.
void SetActiveShortcutProfile(const TShortcutProfile* profile);
// For tests: the profile published last (the program asks through the queries below).
const TShortcutProfile* ActiveShortcutProfile();
bool IsShortcutForAction(std::uint16_t key, TShiftState shift, TShortcutContexts contexts, TShortcutTrigger trigger,
                         TShortcutAction action);
bool FindShortcutAction(std::uint16_t key, TShiftState shift, TShortcutContexts contexts, TShortcutTrigger trigger,
                        TShortcutAction& action);
bool ShortcutModifierActive(TShortcutAction action, TShiftState shift, std::uint16_t& modifierKey);
std::string ActiveShortcutText(TShortcutAction action);

} // namespace orvik
