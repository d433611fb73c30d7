/*
 * Checks reading zip archives and judging entry names. The archives are written with libzip itself
 * and then opened through TZipArchive, which lists the names in the order they were added and
 * reads an entry up to a size cap. A file that cannot be opened as an archive raises EFOpenError,
 * an entry that cannot be read EReadError.
 */
#include "platform/Zip.h"

#include "platform/Errors.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <zip.h>

namespace orvik {
namespace {

// Writes a small archive with libzip (stored or deflated entries).
void MakeArchive(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    int error = 0;
    // With both flags a missing file is created and an existing one is started afresh, so no
    // earlier entries mix in.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, data] : entries) {
        // The source only points at the string's bytes, and the 0 tells libzip not to free them.
        // They are read when the archive is closed, so entries must live until then.
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        ASSERT_NE(source, nullptr);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

TEST(Zip, ListsAndReadsEntriesWithASizeCap)
{
    test::TTestFolder folder;
    const std::string big(5000, 'x');
    MakeArchive(folder / "orv-lang.zip",
                {{"manifest.json", "{\"languages\":[]}"}, {"en.json", "{}"}, {"help-assets/a.css", big}, {"empty", ""}});

    TZipArchive zip(folder / "orv-lang.zip");
    EXPECT_EQ(zip.EntryNames(), (std::vector<std::string>{"manifest.json", "en.json", "help-assets/a.css", "empty"}));
    // Exact names, as listed.
    EXPECT_THROW(zip.ReadEntry("EN.json", 1024), EReadError);
    auto manifest = zip.ReadEntry("manifest.json", 1024);
    EXPECT_EQ(std::string(manifest.begin(), manifest.end()), "{\"languages\":[]}");
    // The cap is inclusive: 5000 bytes pass at 5000 and are refused at 4999, and an empty entry
    // passes a cap of 0.
    EXPECT_EQ(zip.ReadEntry("help-assets/a.css", 5000).size(), 5000u);
    EXPECT_TRUE(zip.ReadEntry("empty", 0).empty());
    EXPECT_THROW(zip.ReadEntry("help-assets/a.css", 4999), EReadError);
    EXPECT_THROW(zip.ReadEntry("missing.json", 1024), EReadError);
}

TEST(Zip, RefusesWhatIsNotAnArchive)
{
    test::TTestFolder folder;
    // Begins like a zip entry but has no central directory, so the first bytes alone must not be
    // enough.
    test::WriteFile(folder / "bad.zip", "PK\x03\x04 not really");
    EXPECT_THROW(TZipArchive(folder / "bad.zip"), EFOpenError);
    EXPECT_THROW(TZipArchive(folder / "missing.zip"), EFOpenError);
}

TEST(Zip, SafeEntryNames)
{
    struct Case { std::string Name; bool Safe; };
    // Slash and backslash both separate parts, and a part is refused only when it is exactly "..",
    // so "a..b/c.." passes. A drive letter is refused even without a slash, as in "c:x". The last
    // name is given its length, since the literal alone would stop at the zero byte.
    const Case cases[] = {
        {"en.json", true},
        {"help-assets/img/a.png", true},
        {"help-assets\\img\\a.png", true},
        {"help-assets/", true},
        {"a..b/c..", true},
        {"", false},
        {"/abs.css", false},
        {"\\abs.css", false},
        {"C:/x", false},
        {"c:x", false},
        {"help-assets/../x.css", false},
        {"help-assets\\..\\x.css", false},
        {"..", false},
        {"a/..", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSafeZipEntryName(c.Name), c.Safe) << c.Name;
}

} // namespace
} // namespace orvik
