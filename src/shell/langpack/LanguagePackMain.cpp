// Makes the language pack and the stand-alone help page from their sources:
//   orvik_language_pack <pack.zip> <Help.html> <style.css> <Help.html language>
//                       (<id> <name> <texts.json or -> <help folder>)...
// The languages go into the manifest in the order given.
#include "shell/langpack/HelpPage.h"

#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/TextFiles.h"
#include "shell/AppTextCatalog.h"

#include <zip.h>

#include <iostream>

namespace fs = std::filesystem;

namespace {

using namespace orvik;

// Builds the archive under a temporary name beside the target and renames it only once everything
// is written, so a failed run leaves an earlier pack as it was.
void WriteZip(const fs::path& path, const std::vector<TLanguagePackEntry>& entries)
{
    const fs::path temporary = path.string() + ".tmp";
    fs::remove(temporary);
    int error = 0;
    zip_t* archive = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) throw EFCreateError("Cannot create " + temporary.string());
    for (const TLanguagePackEntry& entry : entries) {
        // The final 0 leaves ownership with the caller: libzip neither copies nor frees the bytes
        // and reads them only in zip_close, so entries must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, entry.Bytes.data(), entry.Bytes.size(), 0);
        const zip_int64_t index =
            source == nullptr ? -1 : zip_file_add(archive, entry.Name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // libzip takes over the source only when the add succeeds; after a failure it still
            // has to be freed here.
            if (source != nullptr) zip_source_free(source);
            zip_discard(archive);
            throw EWriteError("Cannot add " + entry.Name + " to " + temporary.string());
        }
        // A fixed time (1980-01-01) keeps the pack the same for the same sources.
        zip_file_set_dostime(archive, static_cast<zip_uint64_t>(index), 0, 0x21, 0);
    }
    // A failed close leaves the archive open, so the message is read from it before it is
    // discarded.
    if (zip_close(archive) != 0) {
        const std::string message = zip_strerror(archive);
        zip_discard(archive);
        throw EWriteError("Cannot write " + temporary.string() + ": " + message);
    }
    fs::rename(temporary, path);
}

} // namespace

int main(int argc, char** argv)
{
    // Program name, four fixed arguments and at least one group of four make 9; two languages make
    // 13, while 11 is refused because (11 - 5) % 4 is 2.
    if (argc < 9 || (argc - 5) % 4 != 0) {
        std::cerr << "usage: orvik_language_pack <pack.zip> <Help.html> <style.css> <Help.html language> "
                     "(<id> <name> <texts.json or -> <help folder>)...\n";
        return 2;
    }
    try {
        const std::string style = ReadTextFile(argv[3]).Text;
        std::vector<TLanguagePackSource> languages;
        for (int i = 5; i + 3 < argc; i += 4)
            languages.push_back({argv[i], argv[i + 1], std::string(argv[i + 2]) == "-" ? fs::path() : fs::path(argv[i + 2]),
                                 argv[i + 3]});
        // Points into languages, so it is set only after the vector has stopped growing. If an id
        // is given twice, the last one is taken.
        const TLanguagePackSource* standalone = nullptr;
        for (const TLanguagePackSource& language : languages)
            if (language.Id == argv[4]) standalone = &language;
        if (standalone == nullptr) throw EConvertError(std::string("No such language for Help.html: ") + argv[4]);

        // The built-in texts only: no overrides file, no recorder.
        TAppTextCatalogSources sources;
        sources.EmbeddedDefaults = std::string(AppTextDefaultsJson());
        // The catalogue has to exist before the pages are built, as the table of default keys is
        // made in its current language.
        CreateAppTexts(fs::path(argv[1]).parent_path() / ".no-overrides.json", sources);
        // The pack is in place before the stand-alone page is built, so a failure in the next step
        // ends with 1 but leaves the new pack.
        WriteZip(argv[1], BuildLanguagePackEntries(languages, style));
        WriteTextFile(argv[2], BuildStandaloneHelpPage(*standalone, style), false);
        FreeAppTexts();
    } catch (const Exception& e) {
        std::cerr << "orvik_language_pack: " << e.Message() << "\n";
        return 1;
    }
    return 0;
}
