#include "platform/SettingsStore.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Paths.h"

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

struct TStore {
    std::mutex Lock;
    std::map<std::string, TFileState> Files;
    std::vector<TSettingsFileTrouble> Waiting;
    TSettingsTroubleNotice Notice;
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

// The notice may show a window whose loop reads the settings again: it is called without the lock.
void Report(const std::string& key, TSettingsFileTrouble trouble)
{
    TSettingsTroubleNotice notice;
    {
        TStore& store = Store();
        std::lock_guard lock(store.Lock);
        TFileState& state = store.Files[key];
        if (state.Told) return;
        state.Told = true;
        if (!store.Notice) {
            store.Waiting.push_back(std::move(trouble));
            return;
        }
        notice = store.Notice;
    }
    notice(trouble);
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
        Report(key, {file, e.what()});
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
        Report(key, {file, e.what()});
        return;
    }
    // The file holds it all now.
    std::lock_guard lock(store.Lock);
    if (const auto it = store.Files.find(key); it != store.Files.end()) it->second.Kept.reset();
}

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
    std::vector<TSettingsFileTrouble> waiting;
    {
        TStore& store = Store();
        std::lock_guard lock(store.Lock);
        store.Notice = notice;
        if (notice) waiting.swap(store.Waiting);
    }
    for (const TSettingsFileTrouble& trouble : waiting) notice(trouble);
}

void ResetSettingsStore()
{
    TStore& store = Store();
    std::lock_guard lock(store.Lock);
    store.Files.clear();
    store.Waiting.clear();
    store.Notice = {};
}

} // namespace orvik
