// The settings file as a run sees it: one that cannot be read gives the defaults, what cannot be
// written is kept for the run, and each file's first trouble is told once.
#include "platform/SettingsStore.h"

#include "platform/AppText.h"
#include "platform/AtomicFile.h"
#include "platform/TestFolder.h"
#include "platform/RenameRefusal.h"
#include "support/SettingsTroubles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace orvik {
namespace {

namespace fs = std::filesystem;
using test::TRenameRefusal;

class SettingsStore : public ::testing::Test {
protected:
    SettingsStore() { Listen(); }
    ~SettingsStore() override { ResetSettingsStore(); }

    // A new run whose troubles are noted in Told.
    void Listen()
    {
        ResetSettingsStore();
        Told.clear();
        SetSettingsTroubleNotice([this](const TSettingsFileTrouble& ATrouble) { Told.push_back(ATrouble); });
    }

    test::TTestFolder Folder;
    std::vector<TSettingsFileTrouble> Told;
};

TEST_F(SettingsStore, WhatCannotBeWrittenIsKeptForTheRunAndToldOnceWithTheReason)
{
    using enum test::TSettingsTrouble;
    const std::string old = "[Icons]\nx=1\n";
    for (const test::TSettingsTroubleCase& c : test::SettingsTroubleCases) {
        SCOPED_TRACE(c.Name);
        Listen();
        fs::path file;
        std::optional<TRenameRefusal> refusal;
        std::optional<std::string> firstRead;
        switch (c.Trouble) {
        case FolderInItsPlace:
            file = Folder / "a" / "orvik.ini";
            fs::create_directories(file / "inside");
            firstRead = "";
            break;
        case FolderCannotBeMade: file = Folder.Write("b", "x") / "Orvik" / "orvik.ini"; break;
        case ReplaceRefused:
            file = Folder.Write("c/orvik.ini", old);
            refusal.emplace(file, EACCES);
            firstRead = old;
            break;
        }
        const std::optional<TTextFileContent> first = ReadSettingsFile(file);
        EXPECT_EQ(first ? std::optional<std::string>(first->Text) : std::nullopt, firstRead);

        WriteSettingsFile(file, "[Settings]\na=1\n", false);
        TIniLines ini = LoadSettingsIni(file);
        EXPECT_EQ(ini.ToText(), "[Settings]\na=1\n");
        ini.SetSectionValues("Settings", {{"b", "2"}});
        ini.SetBom(true);
        SaveSettingsIni(file, ini);
        const std::optional<TTextFileContent> kept = ReadSettingsFile(file);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->Text, "[Settings]\na=1\nb=2\n");
        EXPECT_TRUE(kept->HadBom);

        ASSERT_EQ(Told.size(), 1u);
        EXPECT_EQ(Told[0].File, file);
        EXPECT_NE(Told[0].Reason.find(c.Reason), std::string::npos) << Told[0].Reason;
        const std::string text = SettingsTroubleText(Told[0]);
        EXPECT_NE(text.find(file.string()), std::string::npos) << text;
        EXPECT_NE(text.find(c.Reason), std::string::npos) << text;

        // Nothing on disk changed.
        switch (c.Trouble) {
        case FolderInItsPlace: EXPECT_TRUE(fs::is_directory(file / "inside")); break;
        case FolderCannotBeMade: EXPECT_EQ(test::ReadFile(Folder / "b"), "x"); break;
        case ReplaceRefused:
            EXPECT_EQ(test::ReadFile(file), old);
            EXPECT_EQ(test::FolderContents(file.parent_path()).size(), 1u) << "a temporary was left";
            break;
        }
    }
}

TEST_F(SettingsStore, TroublesBeforeAReceiverWaitForItAndEachFileIsToldOnce)
{
    ResetSettingsStore();
    // Each below a blocker of its own: two causes.
    const fs::path first = Folder.Write("blocker-1", "x") / "one.ini";
    const fs::path second = Folder.Write("blocker-2", "x") / "two.ini";
    for (int i = 0; i < 2; ++i)
        for (const fs::path& file : {first, second}) WriteSettingsFile(file, "a=" + std::to_string(i), false);
    SetSettingsTroubleNotice([this](const TSettingsFileTrouble& ATrouble) { Told.push_back(ATrouble); });
    ASSERT_EQ(Told.size(), 2u);
    EXPECT_EQ(Told[0].File, first);
    EXPECT_EQ(Told[1].File, second);
    WriteSettingsFile(first, "a=2", false);
    EXPECT_EQ(Told.size(), 2u);

    // A new run tells again and has kept nothing.
    Listen();
    EXPECT_EQ(ReadSettingsFile(first), std::nullopt);
    WriteSettingsFile(first, "a=3", false);
    EXPECT_EQ(Told.size(), 1u);
}

// One home folder that refuses everything keeps the settings, the language choice and every other
// file from being written: the first trouble tells it, the others say nothing new. A folder that
// refuses for a cause of its own is told.
TEST_F(SettingsStore, TroublesOfOneCauseAreToldOnce)
{
    const fs::path home = Folder.Write("home", "x");
    const fs::path other = Folder.Write("other", "x");
    const fs::path settings = home / ".config" / "Orvik" / "orvik.ini";
    const fs::path choice = home / ".local" / "share" / "Orvik" / "language.ini";
    const fs::path elsewhere = other / "Orvik" / "orvik.ini";
    ResetSettingsStore();
    // The language choice is met before the main window listens.
    ReportSettingsTrouble({choice, "no folder"});
    SetSettingsTroubleNotice([this](const TSettingsFileTrouble& ATrouble) { Told.push_back(ATrouble); });
    WriteSettingsFile(settings, "a=1", false);
    WriteSettingsFile(elsewhere, "a=1", false);
    std::vector<fs::path> files;
    for (const TSettingsFileTrouble& trouble : Told) files.push_back(trouble.File);
    EXPECT_EQ(files, (std::vector<fs::path>{choice, elsewhere}));
    // What could not be written is kept for the run all the same.
    EXPECT_EQ(ReadSettingsFile(settings)->Text, "a=1");
}

// Troubles met at the start, before the chosen language's texts are in, are told with their
// reasons in that language; a write that succeeds by the time it is told is not told at all.
TEST_F(SettingsStore, TroublesThatWaitedAreToldInTheLanguageOfTheirTelling)
{
    struct LookupGuard {
        ~LookupGuard() { SetAppTextLookup({}); }
    } guard;
    enum class TStep { Read, Write };
    struct Case {
        const char* Name;
        TStep Step;
        bool BlockedStill; // the cause is still there when told
        const char* Reason; // a part of the reason told; nullptr: nothing is told
    };
    const Case cases[] = {
        {"a folder in the file's place, read", TStep::Read, true, "nie jest plikiem"},
        {"its folder cannot be made, written", TStep::Write, true, "Nie mozna utworzyc katalogu"},
        {"its folder can be made by the telling", TStep::Write, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetSettingsStore();
        Told.clear();
        SetAppTextLookup({});
        const fs::path place = Folder / c.Name;
        fs::path file;
        if (c.Step == TStep::Read) {
            file = place / "orvik.ini";
            fs::create_directories(file);
            EXPECT_EQ(ReadSettingsFile(file)->Text, "");
        } else {
            file = Folder.Write(fs::path(c.Name) / "blocker", "x") / "Orvik" / "orvik.ini";
            WriteSettingsFile(file, "a=1\n", false);
            if (!c.BlockedStill) fs::remove(place / "blocker");
        }
        // The chosen language's texts are in: each text shows its key's default marked.
        SetAppTextLookup([](std::string_view, std::string_view text) { return "EN " + std::string(text); });
        SetSettingsTroubleNotice([this](const TSettingsFileTrouble& ATrouble) { Told.push_back(ATrouble); });
        if (c.Reason == nullptr) {
            EXPECT_TRUE(Told.empty()) << Told.front().Reason;
            EXPECT_EQ(test::ReadFile(file), "a=1\n");
            continue;
        }
        ASSERT_EQ(Told.size(), 1u);
        EXPECT_EQ(Told[0].File, file);
        EXPECT_EQ(Told[0].Reason.rfind("EN ", 0), 0u) << Told[0].Reason;
        EXPECT_NE(Told[0].Reason.find(c.Reason), std::string::npos) << Told[0].Reason;
    }
}

TEST_F(SettingsStore, AWriteThatSucceedsAgainLeavesTheFileToSpeakForItself)
{
    const fs::path file = Folder / "new" / "Orvik" / "orvik.ini";
    {
        const TRenameRefusal refusal(file, ENOSPC);
        WriteSettingsFile(file, "a=1\n", false);
    }
    EXPECT_EQ(ReadSettingsFile(file)->Text, "a=1\n");
    WriteSettingsFile(file, "a=2\n", false);
    EXPECT_EQ(test::ReadFile(file), "a=2\n");
    test::WriteFile(file, "a=3\n");
    EXPECT_EQ(ReadSettingsFile(file)->Text, "a=3\n");
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_NE(Told[0].Reason.find("No space left on device"), std::string::npos) << Told[0].Reason;
}

} // namespace
} // namespace orvik
