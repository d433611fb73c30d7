#pragma once
// For a test program that opens the program's windows: every key a text catalogue registers during
// the run is written with its default to a file, one of the sources the built-in default texts are
// checked against. Catalogues start without the built-in defaults meanwhile, so the keys are the
// code's own. The file is rewritten by each run; the environment variable ORVIK_RECORDED_TEXTS
// names another file (a second run of the same program must not write over the first's).
#include "shell/AppTextCatalog.h"
#include "shell/textdefaults/TextDefaultSources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace orvik::test {

class TRecordedTexts : public ::testing::Environment {
public:
    explicit TRecordedTexts(std::filesystem::path AFile)
        : FFile(std::getenv("ORVIK_RECORDED_TEXTS") != nullptr ? std::filesystem::path(std::getenv("ORVIK_RECORDED_TEXTS"))
                                                               : std::move(AFile))
    {
    }

    void SetUp() override
    {
        std::filesystem::create_directories(FFile.parent_path());
        FOut.open(FFile, std::ios::binary | std::ios::trunc);
        ASSERT_TRUE(FOut) << FFile.string();
        SetAppTextRegistrationRecorder([this](const std::string& AKey, const std::string& ADefault) {
            std::lock_guard lock(FMutex);
            if (FSeen.emplace(AKey, ADefault).second) FOut << RecordedTextLine(AKey, ADefault) << '\n' << std::flush;
        });
    }
    void TearDown() override
    {
        SetAppTextRegistrationRecorder({});
        FOut.close();
    }

private:
    std::filesystem::path FFile;
    std::ofstream FOut;
    std::mutex FMutex;
    std::set<std::pair<std::string, std::string>> FSeen;
};

} // namespace orvik::test
