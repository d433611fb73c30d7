#pragma once
// The program's settings file as this run sees it. Settings never stop a person's work: a file that
// cannot be read gives the defaults, and what cannot be written is kept in memory, so that later
// reads in the same run see it. The person is told once per file and run, with the file and the
// reason; nothing is raised to the caller. Every reader and writer of the file goes through here.
#include "platform/IniFile.h"
#include "platform/TextFiles.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvik {

// A file that could not be read or written: either way, what changes in this run is not kept.
struct TSettingsFileTrouble {
    std::filesystem::path File;
    std::string Reason; // the failure's own message, with the system's reason
    bool operator==(const TSettingsFileTrouble&) const = default;
};

// What this run holds for the file: the text kept in its place after a failed write, else the
// file's text; none for a missing file. A file that cannot be read (a folder in its place, no
// permission) reads as empty from then on and is never written over in this run: its other
// sections would be lost.
std::optional<TTextFileContent> ReadSettingsFile(const std::filesystem::path& file);
// Replaces the file atomically, its folder made when missing. When that fails the text is kept.
void WriteSettingsFile(const std::filesystem::path& file, std::string_view text, bool withBom);

// The same as INI lines; a missing file is empty.
TIniLines LoadSettingsIni(const std::filesystem::path& file);
void SaveSettingsIni(const std::filesystem::path& file, const TIniLines& ini);

// The message for the person, in the current language.
std::string SettingsTroubleText(const TSettingsFileTrouble& trouble);
// A trouble met outside the store (the language choice file), told as the store tells its own.
void ReportSettingsTrouble(const TSettingsFileTrouble& trouble);

// Receives the first trouble of each file; a file whose folder could not be made where the folder of
// one told before could not be made either (one home folder that refuses everything) is not told
// again: one cause, one message. Troubles met before a receiver is set wait for it, so
// that start-up can tell them once the chosen language's texts are there: each is met once more
// then, its reason worded in that language; a write that succeeds then is not told.
using TSettingsTroubleNotice = std::function<void(const TSettingsFileTrouble&)>;
void SetSettingsTroubleNotice(TSettingsTroubleNotice notice);
// A new run: nothing kept, nothing told or waiting, no receiver.
void ResetSettingsStore();

} // namespace orvik
