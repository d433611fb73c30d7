/*
 * Turns a DLI colour program and the character-set changes between rows into MADS source text.
 * BuildHandlers merges both kinds of change by screen line, sorts them and groups them into
 * handlers; the Write functions then append to one TSourceText in the order header, vertical-blank
 * routine, line table, handlers. At run time the handlers form a chain: the vertical-blank routine
 * installs the first, and each handler but the last installs its successor. Grouping and WSYNC
 * counting both rest on rowLines, which is 8 with a usable character document and 1 without.
 */
#include "exchange/DliAssemblySource.h"

#include "exchange/XexDliCode.h"
#include "model/CharacterGraphics.h"
#include "platform/AtomicFile.h"
#include "platform/Format.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace orvik::dli_assembly_source_cpp {
namespace {

// One register store: Target is a register symbol, Value the operand text after "lda #", either a
// byte such as $0a or a CharsetPage symbol.
struct TDliAsmAction {
    std::string Target;
    std::string Value;
};
using TDliAsmActions = std::vector<TDliAsmAction>;

struct TDliExportStep {
    int Line = 0;
    TDliAsmActions Actions;
};

// Line is the key line, a multiple of rowLines. Steps stay in ascending line order, which
// WriteHandler needs to count its WSYNCs.
struct TDliExportEvent {
    int Line = 0;
    std::vector<TDliExportStep> Steps;
};

// True guarantees that row 0 exists, so WriteVerticalBlankInit may ask for its character set.
bool HasRowsAndSets(const TCharacterDocument* document)
{
    return document != nullptr && document->CharacterSetCount() > 0 && document->Screen().Height() > 0;
}

std::string ByteValue(std::uint8_t value) { return Format("$%2.2x", {value}); }
std::string CharsetPageName(int index) { return Format("CharsetPage%3.3d", {index}); }

// All that happens on one line, gathered from both sources. Entry points into the caller's
// entries, which must outlive the list; -1 means no set change, since 0 is a valid set.
struct TLineChange {
    int Line = 0;
    const TDliColorEntry* Entry = nullptr;
    int CharacterSetIndex = -1;
};

// One handler per key line: the changes of one character row share the handler of its first line.
std::vector<TDliExportEvent> BuildHandlers(const std::vector<TDliColorEntry>& entries,
                                           const TCharacterDocument* characters, int rowLines)
{
    std::vector<TLineChange> changes;
    // Finds or adds the record of a line. The returned reference holds only until the next call,
    // because push_back may move the vector, so it is assigned through at once.
    auto changeAt = [&changes](int line) -> TLineChange& {
        for (TLineChange& c : changes)
            if (c.Line == line) return c;
        changes.push_back({line, nullptr, -1});
        return changes.back();
    };
    for (const TDliColorEntry& entry : entries) changeAt(entry.Line).Entry = &entry;
    if (HasRowsAndSets(characters)) {
        const TCharacterScreen& screen = characters->Screen();
        for (int row = 1; row < screen.Height(); ++row)
            if (screen.GetLineCharacterSet(row) != screen.GetLineCharacterSet(row - 1))
                changeAt(row * 8).CharacterSetIndex = screen.GetLineCharacterSet(row);
    }
    // Set changes were appended after the colour entries, and the grouping below compares only
    // with the last handler, so the lines must be in order first.
    DliExchangeSort(changes, [](const TLineChange& c) { return c.Line; });

    std::vector<TDliExportEvent> handlers;
    for (const TLineChange& change : changes) {
        TDliExportStep step{change.Line, {}};
        if (change.Entry != nullptr) {
            for (std::size_t r = 0; r < AtariColorRegisterCount; ++r) {
                const auto reg = static_cast<TAtariColorRegister>(r);
                if (change.Entry->RegisterMask.Contains(reg))
                    step.Actions.push_back({ColorRegisterName(reg), ByteValue(change.Entry->RegisterValues[reg])});
            }
            for (std::size_t r = 0; r < DliPmgRegisterCount; ++r) {
                const auto reg = static_cast<TDliPmgRegister>(r);
                if (change.Entry->PmgRegisterMask.Contains(reg))
                    step.Actions.push_back({DliPmgRegisterName(reg), ByteValue(change.Entry->PmgRegisterValues[reg])});
            }
        }
        if (change.CharacterSetIndex >= 0)
            step.Actions.push_back({"CHBASE", CharsetPageName(change.CharacterSetIndex)});
        const int key = change.Line / rowLines * rowLines;
        if (handlers.empty() || handlers.back().Line != key) handlers.push_back({key, {}});
        handlers.back().Steps.push_back(std::move(step));
    }
    return handlers;
}

class TSourceText {
public:
    void Line(std::string_view line)
    {
        FText += line;
        FText += "\r\n";
    }
    void Lines(std::initializer_list<std::string_view> lines)
    {
        for (std::string_view line : lines) Line(line);
    }
    std::string Take() { return std::move(FText); }

private:
    std::string FText;
};

void WriteHeader(TSourceText& out, const TCharacterDocument* characters)
{
    out.Lines({"; Orvik - eksport DLI", "; Plik zawiera fragmenty procedur DLI dla MADS/assemblera.",
               "; Podlaczenie procedur do przerwan i Display List zalezy od kodu gry.", ""});
    out.Lines({"; Rejestry sprzetowe GTIA", "WSYNC   = $D40A", "CHBASE  = $D409", "VDSLST  = $0200"});
    // Names come from the same functions as the step targets, so every colour or PMG symbol a
    // handler stores to is defined here.
    for (std::size_t r = 0; r < AtariColorRegisterCount; ++r) {
        const auto reg = static_cast<TAtariColorRegister>(r);
        out.Line(Format("%-7s = $%4.4x", {ColorRegisterName(reg), ColorRegisterAddress(reg)}));
    }
    for (std::size_t r = 0; r < DliPmgRegisterCount; ++r) {
        const auto reg = static_cast<TDliPmgRegister>(r);
        out.Line(Format("%-7s = $%4.4x", {DliPmgRegisterName(reg), DliPmgRegisterAddress(reg)}));
    }
    out.Line("");
    out.Lines({"; Zerowa strona - zmien, jesli Twoj program uzywa tych adresow.", "AReg    = $FD", "XReg    = $FE",
               "YReg    = $FF", ""});
    out.Lines({"; Makro MADS: ustawia nastepny wektor DLI.",
               "; Starszy bajt VDSLST jest zapisywany tylko po zmianie strony procedury."});
    // ?old_dli holds an address in the page that VDSLST+1 already contains. The comparison is made
    // during assembly, so a next handler in the same page costs no high-byte store.
    out.Lines({".MACRO DLINEV", "    lda #<:1", "    sta VDSLST", "    ift [>?old_dli]<>[>:1]", "    lda #>:1",
               "    sta VDSLST+1", "    eif", "    .def ?old_dli = *", ".ENDM", ""});
    out.Lines({".MACRO DLINEW",  "    lda #<:1",
               "    sta VDSLST", "    ift [>?old_dli]<>[>:1]",
               "    lda #>:1",   "    sta VDSLST+1",
               "    eif",        "    ift :2",
               "    lda *AReg",  "    eif",
               "    ift :3",     "    ldx *XReg",
               "    eif",        "    ift :4",
               "    ldy *YReg",  "    eif",
               "    rti",        "    .def ?old_dli = *",
               ".ENDM",          ""});
    out.Lines(
        {"; Strony zestawow znakow. Zestaw 128 znakow zajmuje 1024 bajty, czyli 4 strony.", "CharsetBasePage = $E0"});
    const int sets = characters == nullptr ? 0 : characters->CharacterSetCount();
    // A set fills four pages, so set 2 becomes CharsetBasePage + 8.
    for (int i = 0; i < sets; ++i) out.Line(Format("CharsetPage%3.3d = CharsetBasePage + %d", {i, i * 4}));
    out.Line("");
}

// Writes the state that holds from the top of the screen down to the first handler. The routine
// has to run every frame, since nothing else points VDSLST back to the start of the chain.
void WriteVerticalBlankInit(TSourceText& out, const TAtariColorRegisters& colors, const TDliPmgRegisters& pmg,
                            const TCharacterDocument* characters, const std::string& firstHandler)
{
    out.Line("; Wywolaj te procedure w VBLANK: ustawia bazowe kolory, bazowy charset i pierwszy handler DLI.");
    out.Line("dli_vblank_init");
    for (std::size_t r = 0; r < AtariColorRegisterCount; ++r) {
        out.Line("    lda #" + ByteValue(colors[r]));
        out.Line("    sta " + ColorRegisterName(static_cast<TAtariColorRegister>(r)));
    }
    for (std::size_t r = 0; r < DliPmgRegisterCount; ++r) {
        out.Line("    lda #" + ByteValue(pmg[r]));
        out.Line("    sta " + DliPmgRegisterName(static_cast<TDliPmgRegister>(r)));
    }
    if (HasRowsAndSets(characters)) {
        out.Line("    lda #" + CharsetPageName(characters->Screen().GetLineCharacterSet(0)));
        out.Line("    sta CHBASE");
    }
    // Both vector bytes are stored, because the last handler of the previous frame may lie in
    // another page.
    out.Lines({"    lda #<" + firstHandler, "    sta VDSLST", "    lda #>" + firstHandler, "    sta VDSLST+1",
               "    rts", ""});
}

// next is null for the last handler, which then leaves VDSLST alone.
void WriteHandler(TSourceText& out, const TDliExportEvent& handler, const std::string& name, const std::string* next,
                  int rowLines)
{
    out.Line(Format("; DLI od linii %d", {handler.Line}));
    if (rowLines > 1 && handler.Steps.size() > 1)
        out.Line("; Kilka zmian w tej samej linii znakowej jest synchronizowanych dodatkowymi WSYNC.");
    std::size_t m = 0;
    for (const TDliExportStep& step : handler.Steps) {
        out.Line(Format(";   krok linia %d: %d zmian", {step.Line, static_cast<int>(step.Actions.size())}));
        m = std::max(m, step.Actions.size());
    }
    // Sets ?old_dli to this handler's own start, whose page is in VDSLST+1 while it runs, so
    // DLINEV compares the right two pages.
    out.Line("?old_dli = *");
    out.Line(name);
    // DLINEV overwrites A, so A is saved whenever there is a next handler, even with no stores to
    // make. X and Y are saved only if some step has a second or third action.
    const bool saveA = m > 0 || next != nullptr, saveX = m > 1, saveY = m > 2;
    if (saveA) out.Line("    sta *AReg");
    if (saveX) out.Line("    stx *XReg");
    if (saveY) out.Line("    sty *YReg");
    if (next != nullptr) out.Line("    DLINEV " + *next);

    static constexpr std::string_view Preloads[] = {"    lda #", "    ldx #", "    ldy #"};
    static constexpr std::string_view Stores[] = {"    sta ", "    stx ", "    sty "};
    int counted = 0;
    for (const TDliExportStep& step : handler.Steps) {
        const int wanted = rowLines > 1 ? step.Line - handler.Line + 1 : 1;
        const int w = std::max(1, wanted - counted);
        // All waits but one come before the preloads. The last one stands between loads and
        // stores, so up to three registers change right after it.
        for (int i = 0; i < w - 1; ++i) out.Line("    sta WSYNC");
        for (std::size_t i = 0; i < std::min<std::size_t>(3, step.Actions.size()); ++i)
            out.Line(std::string(Preloads[i]) + step.Actions[i].Value);
        out.Line("    sta WSYNC");
        for (std::size_t i = 0; i < step.Actions.size(); ++i) {
            if (i < 3) {
                out.Line(std::string(Stores[i]) + step.Actions[i].Target);
                continue;
            }
            // From the fourth action on, A is reused: its first value has already been stored.
            out.Line("    lda #" + step.Actions[i].Value);
            out.Line("    sta " + step.Actions[i].Target);
        }
        counted = rowLines > 1 ? counted + w : 0;
    }
    if (saveA) out.Line("    lda *AReg");
    if (saveX) out.Line("    ldx *XReg");
    if (saveY) out.Line("    ldy *YReg");
    out.Lines({"    rti", ""});
}

} // namespace
} // namespace orvik::dli_assembly_source_cpp

namespace orvik {

std::string BuildDliAssemblySource(const TAtariColorRegisters& ABaseColorRegisters,
                                   const TDliPmgRegisters& ABasePmgRegisters, const TDliColorProgram* ADliProgram,
                                   const TCharacterDocument* ACharacterDocument)
{
    namespace impl = dli_assembly_source_cpp;
    const int rowLines = impl::HasRowsAndSets(ACharacterDocument) ? 8 : 1;
    const std::vector<TDliColorEntry> entries = MergedDliLineEntries(ADliProgram);
    const std::vector<impl::TDliExportEvent> handlers = impl::BuildHandlers(entries, ACharacterDocument, rowLines);

    impl::TSourceText out;
    impl::WriteHeader(out, ACharacterDocument);
    // Returning here also protects names.front() below, which needs at least one handler.
    if (handlers.empty()) {
        out.Line("; Brak aktywnych wpisow DLI i zmian charsetu.");
        return out.Take();
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < handlers.size(); ++i)
        names.push_back(Format("dli_line_%3.3d_%2.2d", {handlers[i].Line, static_cast<int>(i)}));
    impl::WriteVerticalBlankInit(out, ABaseColorRegisters, ABasePmgRegisters, ACharacterDocument, names.front());
    out.Line("; Tabela orientacyjna: linia ekranu -> procedura");
    for (std::size_t i = 0; i < handlers.size(); ++i) out.Line(Format("; %3d -> %s", {handlers[i].Line, names[i]}));
    out.Line("");
    // names is complete by now, so the pointers to its elements stay valid.
    for (std::size_t i = 0; i < handlers.size(); ++i)
        impl::WriteHandler(out, handlers[i], names[i], i + 1 < handlers.size() ? &names[i + 1] : nullptr, rowLines);
    return out.Take();
}

// The two pointer parameters come in the opposite order to those of BuildDliAssemblySource.
void WriteDliAssemblyFile(const std::filesystem::path& AFileName, const TAtariColorRegisters& ABaseColorRegisters,
                          const TDliPmgRegisters& ABasePmgRegisters, const TCharacterDocument* ACharacterDocument,
                          const TDliColorProgram* ADliProgram)
{
    WriteFileAtomic(AFileName,
                    BuildDliAssemblySource(ABaseColorRegisters, ABasePmgRegisters, ADliProgram, ACharacterDocument));
}

} // namespace orvik
