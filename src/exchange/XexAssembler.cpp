/*
 * Turns XEX segments into 6502 source text and assembles such text back into segments. Rendering
 * validates the segments first, then writes an org line, a label and a body for each, decoding
 * bytes through one opcode table. Assembling goes line by line: bytes collect in a pending buffer,
 * and the next org or the end of the text closes them into a segment at the current origin. The
 * assembler holds its own opcodes instead of using the renderer's table, so a new instruction has
 * to be added on both sides. Both directions report faults by throwing, and no partial result is
 * returned.
 */
#include "exchange/XexAssembler.h"

#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/IntegerText.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace orvik {
namespace {

constexpr std::string_view LineBreak = "\r\n";

enum class TOperandKind { None, Byte, Word };

// Text carries the indentation and whatever precedes the operand, so the renderer only appends a
// number: "    lda #" and $0e make "    lda #$0e". Operand also fixes the instruction's length at
// one, two or three bytes.
struct TOpcodeText {
    std::uint8_t Opcode;
    std::string_view Text;
    TOperandKind Operand;
};

// Exactly what the code generator emits.
constexpr TOpcodeText OpcodeTexts[] = {
    {0x40, "    rti", TOperandKind::None},    {0x58, "    cli", TOperandKind::None},
    {0x78, "    sei", TOperandKind::None},    {0xA9, "    lda #", TOperandKind::Byte},
    {0xA2, "    ldx #", TOperandKind::Byte},  {0xA0, "    ldy #", TOperandKind::Byte},
    {0xA5, "    lda ", TOperandKind::Byte},   {0xA6, "    ldx ", TOperandKind::Byte},
    {0xA4, "    ldy ", TOperandKind::Byte},   {0x85, "    sta ", TOperandKind::Byte},
    {0x86, "    stx ", TOperandKind::Byte},   {0x84, "    sty ", TOperandKind::Byte},
    {0x8D, "    sta ", TOperandKind::Word},   {0x8E, "    stx ", TOperandKind::Word},
    {0x8C, "    sty ", TOperandKind::Word},   {0x4C, "    jmp ", TOperandKind::Word},
};

// Gives nullptr for an opcode outside the table; RenderCodeBody turns that into an error, since
// without the length it could not find the next instruction.
const TOpcodeText* FindOpcode(std::uint8_t opcode)
{
    for (const TOpcodeText& entry : OpcodeTexts)
        if (entry.Opcode == opcode)
            return &entry;
    return nullptr;
}

// Pads to two hexadecimal digits, so 7 becomes $07.
std::string ByteText(unsigned value) { return Format("$%.2x", {value}); }
std::string WordText(unsigned value) { return Format("$%4.4x", {value}); }

void AppendLine(std::string& text, std::string_view line)
{
    text += line;
    text += LineBreak;
}

// Starts a new row after every 16 bytes, so 40 bytes give rows of 16, 16 and 8. Empty data writes
// no row.
void RenderDataBody(std::string& text, const std::vector<std::uint8_t>& data)
{
    constexpr std::size_t BytesPerRow = 16;
    for (std::size_t row = 0; row < data.size(); row += BytesPerRow) {
        std::string line = "    .byte ";
        const std::size_t end = std::min(data.size(), row + BytesPerRow);
        for (std::size_t i = row; i < end; ++i) {
            if (i > row)
                line += ',';
            line += ByteText(data[i]);
        }
        AppendLine(text, line);
    }
}

// Decodes from the segment's first byte, each instruction's length leading to the next opcode.
// Data mixed into a code segment would therefore be read as opcodes.
void RenderCodeBody(std::string& text, const TXexSegment& segment)
{
    const std::vector<std::uint8_t>& data = segment.Data;
    std::size_t offset = 0;
    while (offset < data.size()) {
        // Used in the error messages only; the source text gets no address per instruction.
        const unsigned address = segment.StartAddress + static_cast<unsigned>(offset);
        const TOpcodeText* entry = FindOpcode(data[offset]);
        if (entry == nullptr)
            throw Exception(AppMessageTextFmt("Renderer ASM nie obsluguje kodu operacji %s pod adresem %s.",
                                              {ByteText(data[offset]), WordText(address)}));
        const std::size_t operandSize =
            entry->Operand == TOperandKind::None ? 0 : (entry->Operand == TOperandKind::Byte ? 1 : 2);
        // The last operand byte must lie inside the data. A jmp at offset 5 needs offsets 5 to 7:
        // with 7 bytes, 5 + 2 >= 7 throws, with 8 it passes.
        if (offset + operandSize >= data.size())
            throw Exception(AppMessageTextFmt("Niepelna instrukcja pod adresem %s.", {WordText(address)}));
        std::string line(entry->Text);
        if (entry->Operand == TOperandKind::Byte)
            line += ByteText(data[offset + 1]);
        else if (entry->Operand == TOperandKind::Word)
            line += WordText(data[offset + 1] | (data[offset + 2] << 8));
        AppendLine(text, line);
        offset += 1 + operandSize;
    }
}

// The prefix must be given in lower case, because only the text is lowered before comparing.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && LowerAsciiText(text.substr(0, prefix.size())) == prefix;
}

std::optional<unsigned> ParseDigits(std::string_view digits, int base)
{
    std::uint64_t value = 0;
    if (!ReadIntegerDigits(digits, base, 0xFFFF, value))
        return std::nullopt;
    return static_cast<unsigned>(value);
}

// Good for one run: Assemble moves the segments out and leaves the last origin set, so
// AssembleXexSource makes a new object for each text.
class TXexAssembler {
public:
    TXexSegments Assemble(std::string_view text)
    {
        // CR LF, LF and a lone CR all end a line.
        const std::vector<std::string> lines = SplitLines(text);
        for (std::size_t i = 0; i < lines.size(); ++i)
            AssembleLine(lines[i], static_cast<int>(i) + 1);
        // The last segment has no org after it to close it, so without this call its bytes would
        // be lost.
        Flush();
        ValidateXexSegments(FSegments);
        return std::move(FSegments);
    }

private:
    void AssembleLine(std::string_view rawLine, int lineNumber)
    {
        // Without a semicolon, find gives npos and substr keeps the whole line.
        std::string_view line = rawLine.substr(0, rawLine.find(';'));
        line = TrimBlanks(line);
        // Labels are skipped, not recorded, so a jmp operand has to be a number and cannot name a
        // label.
        if (line.empty() || line.back() == ':')
            return;
        if (StartsWithNoCase(line, "org ")) {
            // Must come before the origin changes: the pending bytes belong to the old address and
            // would otherwise be placed at the new one.
            Flush();
            FOrigin = ParseXexNumber(line.substr(4), lineNumber);
            return;
        }
        if (StartsWithNoCase(line, ".byte ")) {
            if (!FOrigin)
                throw Exception(AppMessageTextFmt("Dyrektywa .byte przed org w linii %d.", {lineNumber}));
            AssembleBytes(TrimBlanks(line.substr(6)), lineNumber);
            return;
        }
        if (!FOrigin)
            throw Exception(AppMessageTextFmt("Instrukcja przed org w linii %d.", {lineNumber}));
        AssembleInstruction(line, lineNumber);
    }

    // Reads the values between commas. After a trailing comma, as in "1,2,", the remaining piece
    // is empty and ParseXexNumber throws.
    void AssembleBytes(std::string_view list, int lineNumber)
    {
        if (list.empty())
            throw Exception(AppMessageTextFmt("Pusta dyrektywa .byte w linii %d.", {lineNumber}));
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = list.find(',', start);
            // For the last value comma is npos, and the huge count is clipped to the end of the
            // list.
            const std::uint16_t value = ParseXexNumber(list.substr(start, comma - start), lineNumber);
            if (value > 0xFF)
                throw Exception(AppMessageTextFmt("Wartosc .byte poza zakresem w linii %d.", {lineNumber}));
            FPending.push_back(static_cast<std::uint8_t>(value));
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
    }

    void AssembleInstruction(std::string_view line, int lineNumber)
    {
        const std::size_t space = line.find(' ');
        const std::string mnemonic = LowerAsciiText(TrimBlanks(line.substr(0, space)));
        const std::string_view operandText =
            space == std::string_view::npos ? std::string_view() : TrimBlanks(line.substr(space + 1));

        if (mnemonic == "sei")
            return Emit({0x78});
        if (mnemonic == "cli")
            return Emit({0x58});
        if (mnemonic == "rti")
            return Emit({0x40});

        // The operand is read before the mnemonic is judged, so a missing operand is what gets reported.
        const bool immediate = !operandText.empty() && operandText.front() == '#';
        const std::uint16_t operand = ParseXexNumber(immediate ? operandText.substr(1) : operandText, lineNumber);
        const auto low = static_cast<std::uint8_t>(operand & 0xFF);
        const auto high = static_cast<std::uint8_t>(operand >> 8);

        // Handled ahead of the memory forms because jmp takes a full word even for a small
        // address: jmp $10 gives 4C 10 00.
        if (mnemonic == "jmp")
            return Emit({0x4C, low, high});

        if (immediate) {
            // Only the low byte is emitted, so a larger value would silently lose its high byte.
            if (operand > 0xFF)
                throw Exception(AppMessageTextFmt("Wartosc immediate poza zakresem w linii %d.", {lineNumber}));
            if (mnemonic == "lda")
                return Emit({0xA9, low});
            if (mnemonic == "ldx")
                return Emit({0xA2, low});
            if (mnemonic == "ldy")
                return Emit({0xA0, low});
            throw Exception(AppMessageTextFmt("Nieobslugiwany tryb immediate w linii %d: %s", {lineNumber, line}));
        }

        struct TMemoryForm {
            std::string_view Mnemonic;
            std::string_view Name; // as the message writes it
            std::uint8_t ZeroPage;
            std::optional<std::uint8_t> Absolute; // loads have no absolute form here
        };
        static constexpr TMemoryForm Forms[] = {
            {"lda", "LDA", 0xA5, std::nullopt}, {"ldx", "LDX", 0xA6, std::nullopt},
            {"ldy", "LDY", 0xA4, std::nullopt}, {"sta", "STA", 0x85, 0x8D},
            {"stx", "STX", 0x86, 0x8E},         {"sty", "STY", 0x84, 0x8C},
        };
        for (const TMemoryForm& form : Forms) {
            if (form.Mnemonic != mnemonic)
                continue;
            // The value decides the form, not the digits written: sta $0080 gives 85 80, while sta
            // $d01a gives 8D 1A D0, low byte first.
            if (operand <= 0xFF)
                return Emit({form.ZeroPage, low});
            // A load from $0100 or above stops here, for example lda $0600.
            if (!form.Absolute)
                throw Exception(AppMessageTextFmt("ORV generuje %s pamieci tylko dla strony zerowej, linia %d.",
                                                  {form.Name, lineNumber}));
            return Emit({*form.Absolute, low, high});
        }
        throw Exception(AppMessageTextFmt("Nieznana instrukcja w linii %d: %s", {lineNumber, line}));
    }

    void Emit(std::initializer_list<std::uint8_t> bytes) { FPending.insert(FPending.end(), bytes); }

    // Closes the pending bytes into a segment. An org followed by no bytes leaves no segment
    // behind.
    void Flush()
    {
        if (FPending.empty())
            return;
        // AssembleLine already refuses bytes before the first org; this check keeps the
        // dereference below valid on its own.
        if (!FOrigin)
            throw Exception(AppMessageText("Dane ASM wystepuja przed pierwsza dyrektywa org."));
        AddXexSegment(FSegments, *FOrigin, FPending);
        FPending.clear();
    }

    TXexSegments FSegments;
    // Bytes assembled since the last org, not yet part of a segment.
    std::vector<std::uint8_t> FPending;
    // Empty until the first org, which keeps "no origin yet" distinct from org $0000.
    std::optional<std::uint16_t> FOrigin;
};

} // namespace

// A code start counts only when it equals a segment's start address; one pointing inside a segment
// changes nothing, and that segment is written as data.
std::string RenderXexSegmentsSource(const TXexSegments& segments, std::span<const std::uint16_t> codeSegmentStarts)
{
    ValidateXexSegments(segments);
    std::string text;
    AppendLine(text, "; Orvik - pelny program XEX");
    AppendLine(text, "; Ten sam kod zrodlowy jest skladany przez wewnetrzny mini-assembler ORV.");
    AppendLine(text, "; Plik jest zgodny ze skladnia MADS.");
    for (const TXexSegment& segment : segments) {
        // Kept without the "$" so that the same digits serve both the org line and the label.
        const std::string address = Format("%4.4x", {segment.StartAddress});
        AppendLine(text, "");
        AppendLine(text, "    org $" + address);
        AppendLine(text, "xex_segment_" + address + ":");
        const bool isCode = std::find(codeSegmentStarts.begin(), codeSegmentStarts.end(), segment.StartAddress) !=
                            codeSegmentStarts.end();
        if (isCode)
            RenderCodeBody(text, segment);
        else
            RenderDataBody(text, segment.Data);
    }
    return text;
}

TXexSegments AssembleXexSource(std::string_view text) { return TXexAssembler().Assemble(text); }

// The prefix picks the base, and a leading zero alone does not: $10 and 0X10 give 16, 010 gives
// 10. The line number serves the messages only.
std::uint16_t ParseXexNumber(std::string_view text, int lineNumber)
{
    const std::string_view trimmed = TrimBlanks(text);
    if (trimmed.empty())
        throw Exception(AppMessageTextFmt("Brak liczby w linii %d.", {lineNumber}));
    std::optional<unsigned> value;
    if (trimmed.front() == '$')
        value = ParseDigits(trimmed.substr(1), 16);
    else if (trimmed.size() >= 2 && trimmed[0] == '0' && LowerAscii(trimmed[1]) == 'x')
        value = ParseDigits(trimmed.substr(2), 16);
    else
        value = ParseDigits(trimmed, 10);
    if (!value)
        throw Exception(AppMessageTextFmt("Nieprawidlowa liczba \"%s\" w linii %d.", {trimmed, lineNumber}));
    // Loses nothing, since ParseDigits passes 0xFFFF as the upper limit.
    return static_cast<std::uint16_t>(*value);
}

} // namespace orvik
