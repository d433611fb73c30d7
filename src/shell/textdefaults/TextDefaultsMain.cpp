// Checks resources/texts/app-text-defaults.json against its sources, or rewrites it from them:
//   orvik_text_defaults check|write <source folder> <recording>...
// The recordings are written by the test programs that open every window (see tests/CMakeLists.txt).
#include "shell/textdefaults/TextDefaultSources.h"

#include "platform/Errors.h"
#include "platform/TextFiles.h"

#include <cstring>
#include <iostream>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    using namespace orvik;
    if (argc < 4 || (std::strcmp(argv[1], "check") != 0 && std::strcmp(argv[1], "write") != 0)) {
        std::cerr << "usage: orvik_text_defaults check|write <source folder> <recording>...\n";
        return 2;
    }
    const bool write = std::strcmp(argv[1], "write") == 0;
    const fs::path root = argv[2];
    const fs::path file = root / "resources" / "texts" / "app-text-defaults.json";
    try {
        std::vector<TTextUse> uses = ScanSourceTree(root);
        for (int i = 3; i < argc; ++i) {
            std::vector<TTextUse> recorded = ReadRecordedTexts(argv[i]);
            uses.insert(uses.end(), recorded.begin(), recorded.end());
        }
        const TTextDefaults current = ParseTextDefaults(ReadTextFile(file).Text);
        if (!write) {
            const std::vector<std::string> problems = CheckTextDefaults(current, uses);
            for (const std::string& problem : problems) std::cerr << problem << "\n";
            if (!problems.empty())
                std::cerr << problems.size() << " problems in " << file.string()
                          << "; rewrite it with scripts/update-texts.sh\n";
            return problems.empty() ? 0 : 1;
        }
        std::vector<std::string> conflicts;
        const TTextDefaults collected = CollectTextDefaults(current, uses, conflicts);
        WriteTextFile(file, TextDefaultsFileText(collected), false);
        for (const std::string& conflict : conflicts) std::cerr << conflict << "\n";
        std::cout << file.string() << ": " << collected.size() << " texts\n";
        return conflicts.empty() ? 0 : 1;
    } catch (const Exception& e) {
        std::cerr << e.Message() << "\n";
        return 2;
    }
}
