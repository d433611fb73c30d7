#pragma once
// The sources of the built-in default texts (resources/texts/app-text-defaults.json) and the rules
// that keep the file true to them: the literal call sites in src/, and the keys that catalogues
// without the file registered while test programs opened the windows (one file per program).
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

struct TTextUse {
    std::string Key;                    // as stored: trimmed, lower-cased
    std::optional<std::string> Default; // none when the call site passes an expression
    std::string Where;                  // "src/file.cpp:12", or the recording's name
    // A literal that names a key outside a text call (a table's key, a title key handed on), or
    // a prefix ending in "." that a word is appended to: it keeps the keys it names from counting
    // as unused, and asks for none. Hashed families ("message.", "table.column.") take no prefix.
    bool NameOnly = false;
};

// The literal uses in one source text: AppText, AppTextFmt and AppMessageDlgFmt whose key is one
// literal (with the default when that is a literal too), and AppMessageDlg, AppMessageText,
// AppMessageDefault and AppMessageTextFmt whose whole text or format is a literal, under its
// hashed "message." key. Calls in line comments are left out. Besides, every
// literal that looks like a dotted key names one (NameOnly), and a "message." key followed by a
// literal is a use with that default (a message handed on as key and default).
std::vector<TTextUse> ScanTextUses(std::string_view source, std::string_view where);
// The literal uses in every .cpp and .h below sourceRoot/src, files in name order.
std::vector<TTextUse> ScanSourceTree(const std::filesystem::path& sourceRoot);

// One line of a recording: ["key","default"]; a seam for the test programs that write recordings.
std::string RecordedTextLine(std::string_view key, std::string_view defaultText);
// A recording's uses, named by the file's stem. EConvertError for a line that is not a pair of texts.
std::vector<TTextUse> ReadRecordedTexts(const std::filesystem::path& file);

using TTextDefaults = std::map<std::string, std::string>;

// The defaults file's members; EConvertError for a member that is no text, a key not stored as
// keys are, or a key given twice.
TTextDefaults ParseTextDefaults(std::string_view json);

// What keeps the file from being true to its uses, one line each: a key used but missing, a
// default that differs from a use's byte for byte, and a key that nothing uses.
std::vector<std::string> CheckTextDefaults(const TTextDefaults& defaults, const std::vector<TTextUse>& uses);

// The file as the uses give it: each used key with the first default a use gives (the current
// default for a key whose uses give none). Every other default a use gives is a fault of the
// code and is reported in conflicts.
TTextDefaults CollectTextDefaults(const TTextDefaults& current, const std::vector<TTextUse>& uses,
                                  std::vector<std::string>& conflicts);
// One UTF-8 JSON object, keys sorted, one member a line, characters above 127 as \u escapes.
std::string TextDefaultsFileText(const TTextDefaults& defaults);

} // namespace orvik
