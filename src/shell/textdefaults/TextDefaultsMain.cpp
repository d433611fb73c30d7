// Checks resources/texts/app-text-defaults.json against its sources, or rewrites it from them:
//   orvik_text_defaults check|write <source folder> <recording>...
// The recordings are written by the test programs that open every window (see tests/CMakeLists.txt).
// Checks a language's texts, resources/texts/<id>.json, against the defaults file:
//   orvik_text_defaults language <source folder> <id>
#include "shell/textdefaults/LanguageTexts.h"
#include "shell/textdefaults/TextDefaultSources.h"

#include "platform/Errors.h"
#include "platform/TextFiles.h"

#include <cstring>
#include <iostream>

namespace fs = std::filesystem;

namespace {

// Turns the list into the exit code, 1 if there is any problem. The prefix names the file for
// problem lines that carry only a key.
int Report(const std::vector<std::string>& problems, const fs::path& file, const std::string& prefix,
           const char* remedy)
{
    for (const std::string& problem : problems) std::cerr << prefix << problem << "\n";
    if (!problems.empty()) std::cerr << problems.size() << " problems in " << file.string() << "; " << remedy << "\n";
    return problems.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace orvik;
    // With another number of arguments "language" is neither check nor write and ends at the usage
    // text. Those two need at least one recording, as argc must reach 4.
    const bool language = argc == 4 && std::strcmp(argv[1], "language") == 0;
    if (!language &&
        (argc < 4 || (std::strcmp(argv[1], "check") != 0 && std::strcmp(argv[1], "write") != 0))) {
        std::cerr << "usage: orvik_text_defaults check|write <source folder> <recording>...\n"
                     "       orvik_text_defaults language <source folder> <language id>\n";
        return 2;
    }
    const bool write = std::strcmp(argv[1], "write") == 0;
    const fs::path root = argv[2];
    const fs::path file = root / "resources" / "texts" / "app-text-defaults.json";
    try {
        // Read for write as well, since it supplies the text for keys whose uses give no default;
        // an unreadable file therefore stops a rewrite too.
        const TTextDefaults current = ParseTextDefaults(ReadTextFile(file).Text);
        if (language) {
            const fs::path texts = root / "resources" / "texts" / (std::string(argv[3]) + ".json");
            TTextDefaults translated;
            // The parser's messages name only the member, so the language file's path is put in
            // front here.
            try {
                translated = ParseTextDefaults(ReadTextFile(texts).Text);
            } catch (const Exception& e) {
                throw EConvertError(texts.string() + ": " + e.Message());
            }
            return Report(CheckLanguageTexts(current, translated), texts, texts.filename().string() + ": ",
                          "translate or correct the texts named");
        }
        // Source uses go in before the recordings, in the order given, so on write a default in
        // the code wins over a different recorded one.
        std::vector<TTextUse> uses = ScanSourceTree(root);
        for (int i = 3; i < argc; ++i) {
            std::vector<TTextUse> recorded = ReadRecordedTexts(argv[i]);
            uses.insert(uses.end(), recorded.begin(), recorded.end());
        }
        if (!write)
            return Report(CheckTextDefaults(current, uses), file, "", "rewrite it with scripts/update-texts.sh");
        std::vector<std::string> conflicts;
        const TTextDefaults collected = CollectTextDefaults(current, uses, conflicts);
        // The file is written even when there are conflicts, with the first default kept for each
        // key in dispute; the exit code 1 tells the caller about them.
        WriteTextFile(file, TextDefaultsFileText(collected), false);
        for (const std::string& conflict : conflicts) std::cerr << conflict << "\n";
        std::cout << file.string() << ": " << collected.size() << " texts\n";
        return conflicts.empty() ? 0 : 1;
    } catch (const Exception& e) {
        std::cerr << e.Message() << "\n";
        // 2 stands for a run that could not be completed, apart from 1 for problems found in the
        // texts.
        return 2;
    }
}
