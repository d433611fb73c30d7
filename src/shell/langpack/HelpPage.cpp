/*
 * Turns help page templates into finished HTML and gathers the entries of a language pack.
 * LanguagePage switches the text catalogue to a language and prepares the field values.
 * ExpandHelpPage then copies the template, replaces its fields and picture names, and adds the
 * table of contents last. The pack builder and the standalone page share this path and differ in
 * their picture callback: one names a pack entry and collects the file, the other embeds the
 * bytes. The catalogue is left switched to the language of the last page, so pages have to be
 * built one after another. Faulty templates stop the work with EConvertError.
 */
#include "shell/langpack/HelpPage.h"

#include "platform/Base64.h"
#include "platform/BinaryIO.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Json.h"
#include "platform/TextFiles.h"
#include "shell/AppTextCatalog.h"
#include "shell/ShortcutProfiles.h"
#include "shell/ShortcutSettingsRules.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace orvik {

namespace help_page_cpp {
namespace {

// Applies to each file read here, pictures included, not to their sum.
constexpr std::size_t SourceLimit = 16u * 1024u * 1024u;

// Level is 2 or 3 and Id is not empty. Text has lost its tags but keeps its entities, so it is
// still HTML and can go back into a page without escaping.
struct THeading {
    int Level;
    std::string Id;
    std::string Text;
};

// The text between the tags, without inner tags.
std::string PlainText(std::string_view html)
{
    // Entities are not decoded: an "&amp;" in a heading comes out as "&amp;".
    std::string text;
    bool inTag = false;
    for (char c : html) {
        if (c == '<') inTag = true;
        else if (c == '>') inTag = false;
        else if (!inTag) text += c;
    }
    return std::string(TrimBlanks(text));
}

std::string AttributeValue(std::string_view tag, std::string_view name)
{
    // The leading blank keeps a longer attribute name from matching: a search for id does not stop
    // at data-id. A missing attribute, or one without its closing quote, gives an empty string.
    const std::string wanted = " " + std::string(name) + "=\"";
    const std::size_t at = tag.find(wanted);
    if (at == std::string_view::npos) return {};
    const std::size_t start = at + wanted.size();
    const std::size_t end = tag.find('"', start);
    return end == std::string_view::npos ? std::string() : std::string(tag.substr(start, end - start));
}

std::vector<THeading> Headings(std::string_view page)
{
    std::vector<THeading> headings;
    for (std::size_t at = page.find("<h"); at != std::string_view::npos; at = page.find("<h", at + 1)) {
        // Only h2 and h3 count. The character after the digit must close the tag or be a blank,
        // and other tags starting with h, such as head or hr, are passed over. The size check
        // comes first because the tests read up to at + 3.
        if (at + 3 >= page.size() || (page[at + 2] != '2' && page[at + 2] != '3') ||
            (page[at + 3] != '>' && page[at + 3] != ' '))
            continue;
        const int level = page[at + 2] - '0';
        const std::size_t tagEnd = page.find('>', at);
        const std::string closing = "</h" + std::to_string(level) + ">";
        // A missing tag end is carried over into end, so the single test below covers both an
        // unclosed tag and a missing closing tag.
        const std::size_t end = tagEnd == std::string_view::npos ? tagEnd : page.find(closing, tagEnd);
        if (end == std::string_view::npos) throw EConvertError("Unclosed heading in the help page.");
        THeading heading{level, AttributeValue(page.substr(at, tagEnd - at), "id"),
                         PlainText(page.substr(tagEnd + 1, end - tagEnd - 1))};
        // The contents link to the id, so a heading without one could not be reached.
        if (heading.Id.empty()) throw EConvertError("Help page heading without an id: " + heading.Text);
        headings.push_back(std::move(heading));
    }
    return headings;
}

std::string Contents(std::string_view page)
{
    std::string html = "<nav class=\"toc\">\n<ul>\n";
    // The item of a level 2 heading stays open so that a nested list can still go inside it. open
    // says that such an item awaits its end, inSub that a nested list does. With headings A (2), B
    // (3), C (2), B opens the nested list, C closes that list and then A's item, and the lines
    // after the loop close C.
    bool inSub = false;
    bool open = false;
    for (const THeading& heading : Headings(page)) {
        const std::string link = "<a href=\"#" + heading.Id + "\">" + heading.Text + "</a>";
        if (heading.Level == 2) {
            if (inSub) html += "</ul>";
            if (open) html += "</li>\n";
            html += "<li>" + link;
            inSub = false;
            open = true;
        } else {
            if (!inSub) html += "\n<ul>\n";
            html += "<li>" + link + "</li>\n";
            inSub = true;
        }
    }
    if (inSub) html += "</ul>";
    if (open) html += "</li>\n";
    return html + "</ul>\n</nav>";
}

// A quoted text as the user meets it: its format placeholders stand for values, shown as "…".
std::string QuotedText(std::string_view text)
{
    std::string quoted;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            quoted += text[i];
            continue;
        }
        // Skips width, precision and similar characters up to the conversion letter. "%d of %d"
        // becomes "… of …", "%-5.2f" becomes a single "…", and "100%%" becomes "100%".
        std::size_t end = i + 1;
        while (end < text.size() && std::string_view("0123456789.-*:").find(text[end]) != std::string_view::npos) ++end;
        // Setting bit 0x20 turns capital letters into small ones, so %D counts like %d. It leaves
        // '%' unchanged, which the test for a doubled percent sign relies on.
        const char letter = end < text.size() ? static_cast<char>(text[end] | 0x20) : '\0';
        if (end == i + 1 && letter == '%') {
            quoted += '%';
            i = end;
        } else if (letter != '\0' && std::string_view("dsxuefgmnp").find(letter) != std::string_view::npos) {
            quoted += "\u2026";
            i = end;
        } else {
            // Not a placeholder, as in "50% off". Only the percent sign is taken and i stays put,
            // so the characters after it are copied by the next rounds.
            quoted += '%';
        }
    }
    return quoted;
}

std::string ReadSource(const fs::path& file)
{
    const std::vector<std::uint8_t> bytes = ReadFileBytes(file, SourceLimit);
    return DecodeText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())).Text;
}

std::string ImageType(const std::string& name)
{
    // The comparison is case-sensitive, so "tree.PNG" is refused. Only the standalone page asks
    // for the type; the pack stores pictures without one.
    const std::string extension = fs::path(name).extension().string();
    if (extension == ".png") return "image/png";
    if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
    if (extension == ".gif") return "image/gif";
    if (extension == ".svg") return "image/svg+xml";
    throw EConvertError("Help picture of an unknown kind: " + name);
}

fs::path PicturePath(const TLanguagePackSource& language, const std::string& name)
{
    // Names come from our own sources; still, a picture is only ever one of the language's own.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name[0] == '.')
        throw EConvertError("Help picture name not allowed: " + name);
    const fs::path file = language.HelpFolder / "images" / name;
    // With an error code, a failed file query counts as a missing picture and ends in the same
    // EConvertError, not in a filesystem exception.
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) throw EConvertError("Help picture missing: " + file.string());
    return file;
}

// The page of a language with the catalogue switched to its texts; pictures through image.
std::string LanguagePage(const TLanguagePackSource& language, const std::string& style,
                         const std::function<std::string(const std::string&)>& image)
{
    // The switch has to come before the keys table and the page are built, as both follow it here.
    // It is not undone on return.
    const std::shared_ptr<TAppTextCatalog> catalog = AppTextCatalogInstance();
    if (language.Texts.empty()) catalog->ClearLanguage();
    else catalog->LoadLanguageFromJsonText(ReadSource(language.Texts));
    THelpPageFields fields;
    fields.Text = [&catalog](const std::string& key, std::string& text) {
        // The default text decides whether a key exists. A key without one is reported as unknown
        // even if the language file has a text for it.
        if (catalog->GetDefaultText(key).empty()) return false;
        text = catalog->GetEffectiveText(key);
        return true;
    };
    fields.KeysTable = DefaultKeysTable();
    fields.Style = style;
    fields.Image = image;
    // Adds the language id to errors from the expansion, whose messages do not say which page they
    // concern. Errors from loading the texts above pass through unchanged.
    try {
        return ExpandHelpPage(ReadSource(language.HelpFolder / "help.html"), fields);
    } catch (const EConvertError& e) {
        throw EConvertError(language.Id + " help page: " + e.Message());
    }
}

} // namespace
} // namespace help_page_cpp

using namespace help_page_cpp;

std::string HtmlEscape(std::string_view text)
{
    std::string escaped;
    // Goes character by character, so the ampersand of an entity just added is not escaped again.
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\n': escaped += "<br>"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string ExpandHelpPage(std::string_view source, const THelpPageFields& fields)
{
    std::string page;
    std::size_t at = 0;
    for (;;) {
        const std::size_t field = source.find("{{", at);
        const std::size_t image = source.find("src=\"images/", at);
        // npos is the largest value, so min picks whichever comes first and yields npos only when
        // neither is left. The substr below then copies the whole rest of the source.
        const std::size_t next = std::min(field, image);
        page += source.substr(at, next - at);
        if (next == std::string_view::npos) break;
        if (next == image) {
            // 12 is the length of the text searched for, up to and including the slash, so start
            // is the first character of the file name.
            const std::size_t start = image + 12;
            const std::size_t end = source.find('"', start);
            if (end == std::string_view::npos) throw EConvertError("Unclosed picture name in the help page.");
            // The callback returns the complete new src value, not just a file name, and it goes
            // in unescaped. Image must be set for a page that has pictures.
            page += "src=\"" + fields.Image(std::string(source.substr(start, end - start))) + "\"";
            at = end + 1;
            continue;
        }
        const std::size_t end = source.find("}}", field);
        if (end == std::string_view::npos) throw EConvertError("Unclosed field in the help page.");
        const std::string name(source.substr(field + 2, end - field - 2));
        at = end + 2;
        if (name.rfind("t:", 0) == 0) {
            std::string text;
            // A missing callback counts like an unknown key, so a mistyped key stops the build and
            // does not leave a gap in the page.
            if (!fields.Text || !fields.Text(name.substr(2), text))
                throw EConvertError("Help page quotes an unknown text: " + name.substr(2));
            // Catalogue texts are plain text and need escaping. The keys table and the style below
            // go in as they are, since the table is already HTML.
            page += HtmlEscape(QuotedText(text));
        } else if (name == "keys") {
            page += fields.KeysTable;
        } else if (name == "style") {
            page += fields.Style;
        } else if (name == "toc") {
            page += "{{toc}}"; // filled once every heading is known
        } else {
            throw EConvertError("Unknown field in the help page: " + name);
        }
    }
    // Contents reads the whole page before replace changes it, so headings both above and below
    // the marker are listed. 7 is the length of the marker, and only the first one is filled.
    const std::size_t toc = page.find("{{toc}}");
    if (toc != std::string::npos) page.replace(toc, 7, Contents(page));
    return page;
}

std::string DefaultKeysTable()
{
    const TShortcutProfile profile("default", "default", true);
    std::string html;
    for (const TShortcutCategoryRows& category : BuildShortcutActionTree(&profile, "")) {
        std::string rows;
        for (const TShortcutActionRow& row : category.Actions) {
            // Actions without a binding get no row, and a category left without rows is dropped
            // below along with its caption.
            if (profile.GetBindingCount(row.Action) == 0) continue;
            std::string keys;
            for (int i = 0; i < profile.GetBindingCount(row.Action); ++i) {
                if (i > 0) keys += " ";
                // Each binding is escaped on its own, since its text may contain a key such as '<'
                // or '&'.
                keys += "<kbd>" + HtmlEscape(ShortcutBindingToText(profile.BindingAt(row.Action, i))) + "</kbd>";
            }
            rows += "<tr><td>" + HtmlEscape(row.Name) + "</td><td>" + keys + "</td></tr>\n";
        }
        if (rows.empty()) continue;
        html += "<table class=\"keys\">\n<caption>" + HtmlEscape(category.Text) + "</caption>\n" + rows + "</table>\n";
    }
    return html;
}

// The entries come in a fixed order: the manifest, then texts and help page for each language in
// the order given, then the pictures. Language ids become part of the entry names, so they must
// differ from one another.
std::vector<TLanguagePackEntry> BuildLanguagePackEntries(const std::vector<TLanguagePackSource>& languages,
                                                         const std::string& style)
{
    TJson list = TJson::array();
    std::vector<TLanguagePackEntry> entries;
    std::vector<std::pair<std::string, fs::path>> pictures;
    for (const TLanguagePackSource& language : languages) {
        const std::string textsEntry = language.Id + ".json";
        const std::string helpEntry = "help-" + language.Id + ".html";
        list.push_back({{"id", language.Id}, {"name", language.Name}, {"file", textsEntry}, {"help", helpEntry}});
        // A language without a text file still gets an entry, an empty JSON object, because the
        // manifest names a file for each language.
        entries.push_back({textsEntry, language.Texts.empty() ? std::string("{}\n") : ReadSource(language.Texts)});
        const std::string page = LanguagePage(language, style, [&](const std::string& name) {
            const std::string entry = "help-assets/" + language.Id + "/" + name;
            const fs::path file = PicturePath(language, name);
            // A picture used several times is stored once. The entry name contains the language
            // id, so pictures of the same name in two languages remain two entries.
            if (std::none_of(pictures.begin(), pictures.end(), [&](const auto& p) { return p.first == entry; }))
                pictures.emplace_back(entry, file);
            return entry;
        });
        entries.push_back({helpEntry, page});
    }
    for (const auto& [entry, file] : pictures) {
        // Pictures are copied byte for byte; going through ReadSource would decode them as text.
        const std::vector<std::uint8_t> bytes = ReadFileBytes(file, SourceLimit);
        entries.push_back({entry, std::string(bytes.begin(), bytes.end())});
    }
    TJson manifest = TJson::object();
    manifest["languages"] = list;
    // Built last, when the list is complete, but inserted in front so that the manifest is the
    // first entry. Without languages it is the only one.
    entries.insert(entries.begin(), TLanguagePackEntry{"manifest.json", WriteJson(manifest, {2}) + "\n"});
    return entries;
}

std::string BuildStandaloneHelpPage(const TLanguagePackSource& language, const std::string& style)
{
    // Pictures are embedded as data URIs, so the page needs no files beside it. Each use embeds
    // the bytes again, and Base64 makes them about a third longer.
    return LanguagePage(language, style, [&](const std::string& name) {
        const std::vector<std::uint8_t> bytes = ReadFileBytes(PicturePath(language, name), SourceLimit);
        return "data:" + ImageType(name) + ";base64," + Base64Encode(bytes);
    });
}

} // namespace orvik
