/*
 * Turns a byte table written as assembler source into values and builds a DLI automation that
 * steps through them. A line loses its comment, label and directive, and the rest is split into
 * tokens that must each be a number from 0 to 255. TDliTableImportState keeps the last good values
 * and a status; RefreshStatus works both out anew from the texts it is given, and ReadResult
 * repeats that before handing the values out. CreateStepAutomationFromBytes stands apart and
 * checks its arguments itself.
 */
#include "dli_pmg/DliTableImport.h"

#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/IntegerText.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <cstdint>

namespace orvik::dli_table_import_cpp {
namespace {

bool IsBlankOrControl(char c)
{
    // Without the cast, bytes above 127 would be negative where char is signed and pass for
    // blanks, cutting up UTF-8 text.
    return static_cast<unsigned char>(c) <= ' ';
}

int HexDigit(char c) { return IntegerDigitValue(c, 16); }

// A 32-bit integer: an optional sign, then decimal digits or hexadecimal digits after "$" or "x".
bool TryParseInt32(std::string_view AText, std::int64_t& AValue)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < AText.size() && (AText[i] == '+' || AText[i] == '-')) negative = AText[i++] == '-';
    int base = 10;
    if (i < AText.size() && (AText[i] == '$' || AText[i] == 'x' || AText[i] == 'X')) {
        base = 16;
        ++i;
    }
    if (i >= AText.size()) return false;
    std::int64_t value = 0;
    for (; i < AText.size(); ++i) {
        const int digit = base == 16 ? HexDigit(AText[i]) : (AText[i] >= '0' && AText[i] <= '9' ? AText[i] - '0' : -1);
        if (digit < 0) return false;
        value = value * base + digit;
        // Checked at each digit, so the 64-bit value cannot overflow on a long run of digits.
        if (value > 0xFFFFFFFFLL) return false;
    }
    // Only decimal text is held to the signed range: 2147483648 is refused, -2147483648 passes,
    // and $FFFFFFFF stays 4294967295 with no wrap to -1.
    if (base == 10 && value > (negative ? 0x80000000LL : 0x7FFFFFFFLL)) return false;
    AValue = negative ? -value : value;
    return true;
}

struct TToken {
    std::string Text;
    bool Quoted = false;
};

// Splits at blanks and control characters; a part in double quotes is one token, quotes removed
// ("" inside it stands for one quote).
std::vector<TToken> SplitTokens(std::string_view AText)
{
    std::vector<TToken> tokens;
    std::size_t i = 0;
    while (i < AText.size()) {
        if (IsBlankOrControl(AText[i])) {
            ++i;
            continue;
        }
        TToken token;
        if (AText[i] == '"') {
            token.Quoted = true;
            ++i;
            while (i < AText.size()) {
                if (AText[i] == '"') {
                    if (i + 1 < AText.size() && AText[i + 1] == '"') {
                        token.Text.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                token.Text.push_back(AText[i++]);
            }
        } else {
            while (i < AText.size() && !IsBlankOrControl(AText[i])) token.Text.push_back(AText[i++]);
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

int ClampInt(std::int64_t AValue, int ALow, int AHigh)
{
    // Clamped while still 64 bits wide: 4294967295 ends at AHigh, where narrowing first would make
    // it -1 and end at a low bound of 0.
    return static_cast<int>(std::clamp<std::int64_t>(AValue, ALow, AHigh));
}

} // namespace
} // namespace orvik::dli_table_import_cpp

namespace orvik {

std::string StripAssemblerComment(std::string_view ALine)
{
    // find answers npos, the largest value, for a mark that is absent, so the smaller of the two
    // is the first mark present.
    const std::size_t cut = std::min(ALine.find(';'), ALine.find("//"));
    if (cut != std::string_view::npos) ALine = ALine.substr(0, cut);
    return std::string(TrimBlanks(ALine));
}

bool TryStripByteDirective(std::string_view ALine, std::string& AOperands)
{
    namespace local = dli_table_import_cpp;
    const std::string_view t = TrimBlanks(ALine);
    const std::string lower = LowerAsciiText(t);
    for (std::string_view directive : {".byte", "byte", "dc.b", "dta", "db"}) {
        if (lower.compare(0, directive.size(), directive) != 0) continue;
        if (lower.size() > directive.size()) {
            // The name must end here, so a label such as dbase is not taken for db; dta(1,2)
            // passes and leaves (1,2).
            const char next = lower[directive.size()];
            if (next != '\t' && next != ' ' && next != '(' && next != '[') continue;
        }
        AOperands = std::string(TrimBlanks(t.substr(directive.size())));
        return true;
    }
    return false;
}

bool TryParseBinaryByte(std::string_view AText, std::uint8_t& AValue)
{
    if (AText.size() < 2 || AText[0] != '%') return false;
    int value = 0;
    // The range is checked at each digit, so leading zeros do not count: %000000001 is 1, while
    // %100000000 is refused on reaching 256.
    for (char c : AText.substr(1)) {
        if (c != '0' && c != '1') return false;
        value = value * 2 + (c - '0');
        if (value >= 256) return false;
    }
    AValue = static_cast<std::uint8_t>(value);
    return true;
}

bool TryParseTableByte(std::string_view AToken, std::uint8_t& AByte)
{
    namespace local = dli_table_import_cpp;
    // Marks in front are dropped with no low or high byte taken: <$12 is 18, while <$1234 is
    // refused as too large.
    std::string_view s = TrimBlanks(AToken);
    while (!s.empty() && (s.front() == '#' || s.front() == '<' || s.front() == '>')) s.remove_prefix(1);
    if (s.empty()) return false;
    std::string text(s);
    // Both other hexadecimal spellings are rewritten to the $ form TryParseInt32 reads: 0x1F and
    // 1Fh become $1F, which is 31.
    if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.replace(0, 2, 1, '$');
    } else if (text.size() > 1 && (text.back() == 'H' || text.back() == 'h')) {
        text.pop_back();
        text.insert(text.begin(), '$');
    }
    if (text[0] == '%') return TryParseBinaryByte(text, AByte);
    std::int64_t value = 0;
    if (!local::TryParseInt32(text, value) || value < 0 || value > 255) return false;
    AByte = static_cast<std::uint8_t>(value);
    return true;
}

// Decides whether a line without a directive is read as bare numbers such as 10,20,30.
// ParseAssemblerByteTable passes over the others, so instructions raise no error.
bool LooksLikeTableData(std::string_view AText)
{
    if (AText.empty()) return false;
    const char c = AText.front();
    return c == '#' || c == '$' || c == '%' || (c >= '0' && c <= '9');
}

void AppendTableByte(std::vector<std::uint8_t>& AValues, std::uint8_t AByte)
{
    AValues.push_back(AByte);
}

// Fills AValues in source order and answers true only with at least one value in it. Parsing stops
// at the first token that is no byte; AValues then still holds the values before it.
bool ParseAssemblerByteTable(std::string_view AText, std::vector<std::uint8_t>& AValues, std::string& AError)
{
    namespace local = dli_table_import_cpp;
    AValues.clear();
    AError.clear();
    const std::vector<std::string> lines = SplitLines(AText);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::string line = StripAssemblerComment(lines[n]);
        if (line.empty()) continue;
        // Whatever stands before the first colon is taken as a label and dropped.
        if (const std::size_t colon = line.find(':'); colon != std::string::npos) {
            line = std::string(TrimBlanks(std::string_view(line).substr(colon + 1)));
            if (line.empty()) continue;
        }
        std::string operands;
        bool directive = TryStripByteDirective(line, operands);
        if (!directive) {
            // A label without colon may stand before the directive.
            const std::size_t gap = line.find_first_of(" \t");
            if (gap != std::string::npos) directive = TryStripByteDirective(line.substr(gap), operands);
        }
        if (!directive) {
            if (line.find('=') != std::string::npos || !LooksLikeTableData(line)) continue;
            operands = line;
        }
        // Separators become blanks before the split, so b(1,2) turns into the tokens b, 1 and 2.
        for (char& c : operands)
            if (c == ',' || c == '(' || c == ')' || c == '[' || c == ']') c = ' ';
        for (const local::TToken& token : local::SplitTokens(operands)) {
            const std::string text(TrimBlanks(token.Text));
            if (text.empty()) continue;
            // Size markers of dta b(...) and dta a(...); a quoted letter is data, not a marker.
            if (!token.Quoted && (LowerAsciiText(text) == "b" || LowerAsciiText(text) == "a")) continue;
            std::uint8_t value = 0;
            if (!TryParseTableByte(text, value)) {
                AError = AppMessageTextFmt("Nieprawidlowa wartosc \"%s\" w linii %d.", {text, static_cast<int>(n + 1)});
                return false;
            }
            AppendTableByte(AValues, value);
        }
    }
    if (AValues.empty()) {
        AError = AppMessageText("Nie znaleziono zadnych wartosci bajtowych.");
        return false;
    }
    return true;
}

TDliAutomation& CreateStepAutomationFromBytes(TDliAutomationCollection* ACollection, TDliAutomationKind AKind,
                                              const std::string& AName, const TDliAutomationTarget& ATarget,
                                              const std::vector<std::uint8_t>& AValues, int AStartLine, int AStep)
{
    if (ACollection == nullptr) throw EArgumentNilException("ACollection");
    if (AValues.empty()) throw EArgumentException("AValues");
    if (AStartLine < 0 || AStep <= 0 || AStep > 65535) throw EArgumentOutOfRangeException("AStartLine/AStep");
    // Worked out in 64 bits, since the product may exceed an int. Keeping the last line below
    // 65536 also makes the 16-bit casts below exact.
    const std::int64_t last =
        std::int64_t{AStartLine} + static_cast<std::int64_t>(AValues.size() - 1) * std::int64_t{AStep};
    if (last >= 65536) throw EArgumentOutOfRangeException("AValues");
    TDliAutomation& automation = ACollection->Add(AKind, AName);
    automation.SetStartLine(static_cast<std::uint16_t>(AStartLine));
    automation.SetEndLine(static_cast<std::uint16_t>(last));
    automation.SetStep(static_cast<std::uint16_t>(AStep));
    automation.SetInterpolation(TDliAutomationInterpolation::daiStep);
    TDliAutomationTrack& track = automation.AddTrack(ATarget);
    for (std::size_t i = 0; i < AValues.size(); ++i)
        track.AddPoint(static_cast<std::uint16_t>(AStartLine + static_cast<std::int64_t>(i) * AStep), AValues[i]);
    return automation;
}

// A negative AMaxLine counts as 0, so the ranges 0 to FMaxLine and 1 to FMaxLine + 1 used for
// clamping are never empty.
TDliTableImportState::TDliTableImportState(int AMaxLine, const TDliAutomationRoom& ARoom)
    : FMaxLine(std::max(AMaxLine, 0)), FRoom(ARoom)
{
    FStatus.Text = EmptyStatusText();
}

int TDliTableImportState::InitialStartLine(int AStartLine) const
{
    return std::clamp(AStartLine, 0, FMaxLine);
}

int TDliTableImportState::InitialStep(int AStep) const
{
    return std::clamp(AStep, 1, FMaxLine + 1);
}

int TDliTableImportState::ReadStartLine(std::string_view AText) const
{
    std::int64_t value = 0;
    if (!dli_table_import_cpp::TryParseInt32(TrimBlanks(AText), value)) value = 0;
    return dli_table_import_cpp::ClampInt(value, 0, FMaxLine);
}

// Text that is no number counts as 1, and the answer is never 0, which RefreshStatus relies on
// when it divides by the step.
int TDliTableImportState::ReadStep(std::string_view AText) const
{
    std::int64_t value = 0;
    if (!dli_table_import_cpp::TryParseInt32(TrimBlanks(AText), value)) value = 1;
    return dli_table_import_cpp::ClampInt(value, 1, FMaxLine + 1);
}

std::string TDliTableImportState::SourceCaption() const
{
    if (FFileName.empty())
        return AppText("dli.table_import.paste_hint", "Wybierz plik albo wklej kod assemblera ponizej.");
    return std::filesystem::path(FFileName).filename().string();
}

std::string TDliTableImportState::EmptyStatusText()
{
    return AppText("dli.table_import.empty", "Wklej albo wczytaj tabele bajtow.");
}

bool TDliTableImportState::LoadFile(const std::filesystem::path& AFileName, std::string& AText, std::string& AError)
{
    AError.clear();
    try {
        TTextFileContent content = ReadTextFile(AFileName, FileSizeLimit);
        // Reached only when the read succeeded, so a failed one leaves AText and the remembered
        // file name as they were.
        AText = std::move(content.Text);
        FFileName = AFileName.string();
        return true;
    } catch (const Exception& e) {
        AError = AppTextFmt("dli.table_import.read_error", "Nie mozna wczytac tabeli: %s", {e.Message()});
        return false;
    }
}

const TDliTableImportStatus& TDliTableImportState::RefreshStatus(std::string_view ASource, std::string_view AStartText,
                                                                 std::string_view AStepText)
{
    const int start = ReadStartLine(AStartText);
    const int step = ReadStep(AStepText);
    std::vector<std::uint8_t> values;
    std::string error;
    // Cleared first, so that every early return below leaves no values behind; ReadResult takes an
    // empty FParsedValues as not ready.
    FParsedValues.clear();
    FStatus.Ready = false;
    if (!ParseAssemblerByteTable(ASource, values, error)) {
        FStatus.Text = error;
        return FStatus;
    }
    const int count = static_cast<int>(values.size());
    // First, since no choice of lines mends it.
    if (count > FRoom.Points) {
        FStatus.Text = DliAutomationRoomText(FRoom, count);
        return FStatus;
    }
    // Counts the lines from start to FMaxLine that the step lands on: with FMaxLine 191, start 0
    // and step 8 it is 23 + 1 = 24, the last at 184. Start is never beyond FMaxLine, so at least
    // one byte fits.
    const int capacity = (FMaxLine - start) / step + 1;
    if (count > capacity) {
        FStatus.Text = AppTextFmt("dli.table_import.too_many",
                                  "Tabela zawiera %d bajtow, a w wybranym zakresie miesci sie %d.", {count, capacity});
        return FStatus;
    }
    FParsedValues = std::move(values);
    FStatus.Ready = true;
    FStatus.Text = AppTextFmt("dli.table_import.ready", "Gotowe: %d bajtow, linie %d-%d.",
                              {count, start, start + step * (count - 1)});
    return FStatus;
}

// Parses the texts again, so the result fits them even if they changed since the last
// RefreshStatus. On false AValues and AName are empty, and AStartLine and AStep keep what the
// caller had in them.
bool TDliTableImportState::ReadResult(std::string_view ASource, std::string_view AStartText,
                                      std::string_view AStepText, std::vector<std::uint8_t>& AValues,
                                      int& AStartLine, int& AStep, std::string& AName)
{
    AValues.clear();
    AName.clear();
    RefreshStatus(ASource, AStartText, AStepText);
    if (FParsedValues.empty()) return false;
    AValues = FParsedValues;
    AStartLine = ReadStartLine(AStartText);
    AStep = ReadStep(AStepText);
    // A table from a file is named after it without folder and extension: colors.asm gives colors.
    AName = FFileName.empty() ? AppText("dli.table_import.default_name", "Importowana tabela")
                              : std::filesystem::path(FFileName).stem().string();
    return true;
}

} // namespace orvik
