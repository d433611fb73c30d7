#pragma once
// The help pages and the language pack are made at build time from plain sources. A page source is
// HTML with a few fields that the build fills in, so that what the page quotes never drifts from
// the program:
//   {{t:key}}   the text the program shows for the catalogue key in the page's language (a value
//               it fills in shown as "…");
//   {{keys}}    the default keys, grouped as the settings window lists them;
//   {{toc}}     the contents, made of the page's <h2 id=...> and <h3 id=...> headings;
//   {{style}}   the shared style sheet;
// and every src="images/NAME" is pointed at where the picture travels with the page.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class TAppTextCatalog;

std::string HtmlEscape(std::string_view text);

struct THelpPageFields {
    // The text of a key; false for a key the program does not know.
    std::function<bool(const std::string& key, std::string& text)> Text;
    std::string KeysTable;
    std::string Style;
    // The address of a picture named in the source (e.g. "main-form.png"); EConvertError when it
    // does not exist.
    std::function<std::string(const std::string& name)> Image;
};

// EConvertError naming the first field that cannot be filled (an unknown key, an unknown field, a
// heading without an id, a missing picture).
std::string ExpandHelpPage(std::string_view source, const THelpPageFields& fields);

// The keys of the built-in profile that have a key, under the settings window's category names, in
// the catalogue's current language.
std::string DefaultKeysTable();

// A language of the pack as the build assembles it.
struct TLanguagePackSource {
    std::string Id;                    // "en"
    std::string Name;                  // "English"
    std::filesystem::path Texts;       // the language's texts; empty: the built-in texts ("{}")
    std::filesystem::path HelpFolder;  // help.html and images/ of that language
};

struct TLanguagePackEntry {
    std::string Name;
    std::string Bytes;
};

// The entries of the pack in order: manifest.json, per language its texts and its help page, then
// the pictures under help-assets/<id>/. EConvertError for a page that cannot be made, or texts the
// program would refuse.
std::vector<TLanguagePackEntry> BuildLanguagePackEntries(const std::vector<TLanguagePackSource>& languages,
                                                         const std::string& style);
// One language's page with its pictures inside it, for the stand-alone Help.html.
std::string BuildStandaloneHelpPage(const TLanguagePackSource& language, const std::string& style);

} // namespace orvik
