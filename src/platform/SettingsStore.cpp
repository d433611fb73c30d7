#include "platform/SettingsStore.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace orvik {

namespace settings_store_cpp {
namespace {

struct TFileState {
    std::optional<TTextFileContent> Kept; // what this run has in place of the file
    bool Unreadable = false;
    bool Told = false;
};

// A trouble met before anyone could be told: whether it was the file's read or its write.
struct TWaiting {
    TSettingsFileTrouble Trouble;
    bool Write = false;
};

struct TStore {
    std::mutex Lock;
    std::map<std::string, TFileState> Files;
    std::vector<TWaiting> Waiting;
    TSettingsTroubleNotice Notice;
    // The folders that refused the folders of troubles told already (see BlockingFolder).
    std::vector<std::string> ToldBlockers;
};

TStore& Store()
{
    static TStore store;
    return store;
}

std::string KeyOf(const fs::path& file)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec);
    return (ec ? file : absolute).lexically_normal().string();
}

// When the file's folder is missing: the nearest folder above it that exists, where the missing
// ones could not be made (a home folder that refuses everything); empty when the folder is there.
std::string BlockingFolder(const fs::path& file)
{
    std::error_code ec;
    fs::path folder = KeyOf(file);
    folder = folder.parent_path();
    if (fs::is_directory(folder, ec)) return {};
    while (!fs::exists(folder, ec)) {
        const fs::path parent = folder.parent_path();
        if (parent == folder) return {};
        folder = parent;
    }
    return folder.string();
}

// One cause, one message: a trouble whose folder could not be made where one told before could not
// be made either says nothing new. With the lock held.
bool ToldBefore(TStore& store, const std::string& blocker)
{
    if (blocker.empty()) return false;
    if (std::find(store.ToldBlockers.begin(), store.ToldBlockers.end(), blocker) != store.ToldBlockers.end()) return true;
    store.ToldBlockers.push_back(blocker);
    return false;
}

// The notice may show a window whose loop reads the settings again: it is called without the lock.
void Report(const std::string& key, TSettingsFileTrouble trouble, bool write)
{
    const std::string blocker = BlockingFolder(trouble.File);
    TSettingsTroubleNotice notice;
    {
        TStore& store = Store();
        std::lock_guard lock(store.Lock);
        TFileState& state = store.Files[key];
        if (state.Told) return;
        state.Told = true;
        if (ToldBefore(store, blocker)) return;
        if (!store.Notice) {
            store.Waiting.push_back({std::move(trouble), write});
            return;
        }
        notice = store.Notice;
    }
    notice(trouble);
}

// A trouble that waited was met at start-up, before the chosen language's texts were there: it is
// met once more when told, so that its reason reads in that language. A write that succeeds now
// leaves nothing to tell.
std::optional<TSettingsFileTrouble> MetAgain(const TWaiting& waiting)
{
    const fs::path& file = waiting.Trouble.File;
    try {
        if (!waiting.Write) {
            ReadTextFile(file);
            return waiting.Trouble;
        }
        TStore& store = Store();
        std::optional<TTextFileContent> kept;
        {
            std::lock_guard lock(store.Lock);
            kept = store.Files[KeyOf(file)].Kept;
        }
        if (!kept) return waiting.Trouble;
        CreateFolderOfFile(file);
        WriteTextFile(file, kept->Text, kept->HadBom);
        std::lock_guard lock(store.Lock);
        store.Files[KeyOf(file)].Kept.reset();
        return std::nullopt;
    } catch (const Exception& e) {
        return TSettingsFileTrouble{file, e.what()};
    }
}

} // namespace
} // namespace settings_store_cpp

using namespace settings_store_cpp;

std::optional<TTextFileContent> ReadSettingsFile(const fs::path& file)
{
    const std::string key = KeyOf(file);
    {
        TStore& store = Store();
        std::lock_guard lock(store.Lock);
        const auto it = store.Files.find(key);
        if (it != store.Files.end() && it->second.Kept) return it->second.Kept;
    }
    std::error_code ec;
    if (fs::status(file, ec).type() == fs::file_type::not_found) return std::nullopt;
    try {
        return ReadTextFile(file);
    } catch (const Exception& e) {
        {
            TStore& store = Store();
            std::lock_guard lock(store.Lock);
            TFileState& state = store.Files[key];
            state.Unreadable = true;
            if (!state.Kept) state.Kept = TTextFileContent{};
        }
        Report(key, {file, e.what()}, false);
        return TTextFileContent{};
    }
}

void WriteSettingsFile(const fs::path& file, std::string_view text, bool withBom)
{
    const std::string key = KeyOf(file);
    TStore& store = Store();
    {
        std::lock_guard lock(store.Lock);
        const auto it = store.Files.find(key);
        if (it != store.Files.end() && it->second.Unreadable) {
            it->second.Kept = TTextFileContent{std::string(text), withBom};
            return;
        }
    }
    try {
        CreateFolderOfFile(file);
        WriteTextFile(file, text, withBom);
    } catch (const Exception& e) {
        {
            std::lock_guard lock(store.Lock);
            store.Files[key].Kept = TTextFileContent{std::string(text), withBom};
        }
        Report(key, {file, e.what()}, true);
        return;
    }
    // The file holds it all now.
    std::lock_guard lock(store.Lock);
    if (const auto it = store.Files.find(key); it != store.Files.end()) it->second.Kept.reset();
}

void ReportSettingsTrouble(const TSettingsFileTrouble& trouble) { Report(KeyOf(trouble.File), trouble, true); }

TIniLines LoadSettingsIni(const fs::path& file)
{
    const std::optional<TTextFileContent> content = ReadSettingsFile(file);
    if (!content) return {};
    TIniLines ini = TIniLines::Parse(content->Text);
    ini.SetBom(content->HadBom);
    return ini;
}

void SaveSettingsIni(const fs::path& file, const TIniLines& ini) { WriteSettingsFile(file, ini.ToText(), ini.HasBom()); }

std::string SettingsTroubleText(const TSettingsFileTrouble& trouble)
{
    // A file that cannot be read is not written over either: the same words fit both.
    return AppMessageTextFmt("Nie mozna zapisac ustawien w pliku %s: %s\nZmiany ustawien beda pamietane tylko do "
                             "zamkniecia programu.",
                             {trouble.File.string(), trouble.Reason});
}

void SetSettingsTroubleNotice(TSettingsTroubleNotice notice)
{
    std::vector<TWaiting> waiting;
    {
        TStore& store = Store();
        std::lock_guard lock(store.Lock);
        store.Notice = notice;
        if (notice) waiting.swap(store.Waiting);
    }
    for (const TWaiting& trouble : waiting)
        if (const std::optional<TSettingsFileTrouble> now = MetAgain(trouble)) notice(*now);
}

void ResetSettingsStore()
{
    TStore& store = Store();
    std::lock_guard lock(store.Lock);
    store.Files.clear();
    store.Waiting.clear();
    store.Notice = {};
    store.ToldBlockers.clear();
}

} // namespace orvik
