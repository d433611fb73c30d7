/*
 * Checks the path from pasted or loaded assembler text to a step automation: splitting lines into
 * byte values, fitting those values to the chosen start line and step, and turning them into
 * automation points. The parsing tests call free functions with tables of inputs, while the import
 * tests drive a TDliTableImportState, whose status is recomputed from the text and fields passed
 * to each call. Status texts are compared word for word, in Polish by default and in English or a
 * custom pack where a language is loaded. The tests that change the process-wide text lookup or
 * catalog put it back through a guard object.
 */
#include "dli_pmg/DliTableImport.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/ThrowsMessage.h"
#include "platform/AppText.h"
#include "platform/Json.h"
#include "platform/TestFolder.h"
#include "shell/AppTextCatalog.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace orvik::dli_table_import_tests {
namespace {

using TBytes = std::vector<std::uint8_t>;

TEST(AssemblerByteTable, AcceptedForms)
{
    struct Case { const char* Text; TBytes Values; };
    // The third row mixes lines that give nothing with lines that do: both assignments, the bare
    // DB and the unknown word dbx are skipped, while $10 $20 is read without any directive. A
    // leading < or > picks no half of a word there, so >$34 gives 0x34. In the last row word is no
    // byte directive, so its 5 is not taken.
    const Case cases[] = {
        {"COLTAB: .byte $00,$02,%00000100,6,0x08,0Ah ; colours", {0, 2, 4, 6, 8, 10}},
        {"table dta b(1,2,3)", {1, 2, 3}},
        {"; header\nCOUNT = 5\n5 = COUNT\nDB\ndbx 1\n  DC.B #<$12, >$34 // bytes\n$10 $20\n", {0x12, 0x34, 16, 32}},
        {"lbl: dta a(7) b[8]\r\n\tbyte\t9\r.BYTE x1F,+5,0FFH", {7, 8, 9, 31, 5, 255}},
        {"label\tdb 1\nlabel: \nword 5\n", {1}},
    };
    for (const Case& c : cases) {
        // Both outputs start with stale content, so a parser that appended to the list or left the
        // old error in place would fail here.
        TBytes values{99};
        std::string error = "old";
        EXPECT_TRUE(ParseAssemblerByteTable(c.Text, values, error)) << c.Text << ": " << error;
        EXPECT_EQ(values, c.Values) << c.Text;
        EXPECT_EQ(error, "");
    }
}

TEST(AssemblerByteTable, RefusedForms)
{
    // Before holds the bytes read ahead of the bad token: a refusal keeps them in the output, so a
    // caller must go by the return value and not by whether the list is empty.
    struct Case { const char* Text; TBytes Before; const char* Error; };
    const Case cases[] = {
        {".byte 1, 256", {1}, "Nieprawidlowa wartosc \"256\" w linii 1."},
        {".byte 1\n.byte -1", {1}, "Nieprawidlowa wartosc \"-1\" w linii 2."},
        {".byte 1\r.byte 2\r\n.byte %100000000", {1, 2}, "Nieprawidlowa wartosc \"%100000000\" w linii 3."},
        {"dta \"A\"", {}, "Nieprawidlowa wartosc \"A\" w linii 1."},
        {"db <$1234", {}, "Nieprawidlowa wartosc \"<$1234\" w linii 1."},
        {".byte 7 lo", {7}, "Nieprawidlowa wartosc \"lo\" w linii 1."},
        {"", {}, "Nie znaleziono zadnych wartosci bajtowych."},
        {"; only a comment\nDB\nX = 1", {}, "Nie znaleziono zadnych wartosci bajtowych."},
    };
    for (const Case& c : cases) {
        TBytes values;
        std::string error;
        EXPECT_FALSE(ParseAssemblerByteTable(c.Text, values, error)) << c.Text;
        EXPECT_EQ(error, c.Error) << c.Text;
        EXPECT_EQ(values, c.Before) << c.Text;
    }
}

TEST(AssemblerByteTable, Helpers)
{
    struct ByteCase { const char* Token; bool Ok; int Value; };
    // Prefixes may be stacked, as in <>#5, and hex may be marked by $, 0x, x or a closing h. A
    // marker with no digits after it fails, as does 12a, whose letter has no hex marker. The sign
    // is read before the range is checked, so -0 passes as 0, and eleven digits must fail rather
    // than wrap into range.
    const ByteCase bytes[] = {
        {"$FF", true, 255}, {"0xff", true, 255}, {"0FFh", true, 255}, {"#$10", true, 16}, {"<>#5", true, 5},
        {"x1F", true, 31},  {"%1", true, 1},     {"-0", true, 0},     {"h", false, 0},    {"%", false, 0},
        {"%102", false, 0}, {"256", false, 0},   {"", false, 0},      {"12a", false, 0},  {"$", false, 0},
        {"0x", false, 0},   {"99999999999", false, 0},
    };
    for (const ByteCase& c : bytes) {
        std::uint8_t value = 0;
        EXPECT_EQ(TryParseTableByte(c.Token, value), c.Ok) << c.Token;
        if (c.Ok) {
            EXPECT_EQ(value, c.Value) << c.Token;
        }
    }
    struct DirectiveCase { const char* Line; bool Ok; const char* Operands; };
    // A directive word has to end at white space, a bracket or the end of the line, which is why
    // dbx and bytes do not count. Brackets stay in the operands for the later value split, and a
    // bare dta is still a directive, with nothing after it.
    const DirectiveCase directives[] = {
        {" .BYTE 1 ", true, "1"}, {"byte(1)", true, "(1)"}, {"dc.b\t5", true, "5"}, {"dta", true, ""},
        {"db[2]", true, "[2]"},   {"dbx 1", false, ""},     {"bytes 1", false, ""},
    };
    for (const DirectiveCase& c : directives) {
        std::string operands;
        EXPECT_EQ(TryStripByteDirective(c.Line, operands), c.Ok) << c.Line;
        if (c.Ok) {
            EXPECT_EQ(operands, c.Operands) << c.Line;
        }
    }
    // Whichever comment mark comes first ends the text, so both orders of // and ; leave only the
    // a, trimmed on both sides.
    EXPECT_EQ(StripAssemblerComment(" a // b ; c"), "a");
    EXPECT_EQ(StripAssemblerComment("\ta ; b // c "), "a");
    EXPECT_TRUE(LooksLikeTableData("#1"));
    EXPECT_TRUE(LooksLikeTableData("7"));
    // A line with no directive counts as data by how it starts, and a minus sign does not qualify.
    // A negative number is therefore reported as a bad value only after a directive, as in the
    // refused forms above.
    EXPECT_FALSE(LooksLikeTableData("-1"));
    EXPECT_FALSE(LooksLikeTableData(""));
}

TEST(AssemblerByteTable, StepAutomationFromBytes)
{
    TDliAutomationCollection collection;
    const TDliAutomationTarget target = TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLPF2);
    TDliAutomation& a =
        CreateStepAutomationFromBytes(&collection, TDliAutomationKind::dakColorGradient, "tab", target, {1, 2, 3}, 10, 2);
    EXPECT_EQ(a.Name(), "tab");
    EXPECT_EQ(a.StartLine(), 10);
    EXPECT_EQ(a.EndLine(), 14);
    EXPECT_EQ(a.Step(), 2);
    EXPECT_EQ(a.Interpolation(), TDliAutomationInterpolation::daiStep);
    ASSERT_EQ(a.TrackCount(), 1);
    ASSERT_EQ(a.GetTrack(0).Count(), 3);
    EXPECT_TRUE(a.GetTrack(0).Target().Equals(target));
    EXPECT_EQ(a.GetTrack(0).GetPoint(2).Line, 14);
    EXPECT_EQ(a.GetTrack(0).GetPoint(2).Value, 3);
    // Each byte changes the register on its own line.
    TDliColorProgram program;
    GenerateDliProgram(&collection, 192, &program, nullptr);
    std::vector<std::pair<int, int>> changes;
    for (int i = 0; i < program.Count(); ++i)
        changes.emplace_back(program.GetEntry(i).Line, program.GetEntry(i).RegisterValues[TAtariColorRegister::acrCOLPF2]);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{10, 1}, {12, 2}, {14, 3}}));
    EXPECT_EQ(CreateStepAutomationFromBytes(&collection, TDliAutomationKind::dakPmgPath, "x", target, {7}, 65535, 1)
                  .EndLine(),
              65535);

    struct Case { TDliAutomationCollection* Collection; TBytes Values; int Start, Step; std::string Message; };
    const Case cases[] = {
        {nullptr, {1}, 0, 1, "ACollection"},     {&collection, {}, 0, 1, "AValues"},
        {&collection, {1}, -1, 1, "AStartLine/AStep"}, {&collection, {1}, 0, 0, "AStartLine/AStep"},
        {&collection, {1}, 0, 65536, "AStartLine/AStep"}, {&collection, {1, 2}, 65535, 1, "AValues"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(ThrowsMessage<EArgumentException>(
            [&] {
                CreateStepAutomationFromBytes(c.Collection, TDliAutomationKind::dakColorGradient, "n", target, c.Values,
                                              c.Start, c.Step);
            },
            c.Message))
            << c.Message << " " << c.Start;
    // The two automations are those from the successful calls above; a refused call must throw
    // before it adds anything to the collection.
    EXPECT_EQ(collection.Count(), 2);
}

// Builds a one-line table of ACount bytes, a 0 followed by ones. The first value is always
// written, so the smallest table has one byte.
std::string Bytes(int ACount)
{
    std::string text = ".byte 0";
    for (int i = 1; i < ACount; ++i) text += ",1";
    return text;
}

TEST(DliTableImportState, CapacityOfTheChosenLines)
{
    TDliTableImportState state(191);
    EXPECT_EQ(state.Status().Text, "Wklej albo wczytaj tabele bajtow.");
    EXPECT_FALSE(state.Status().Ready);

    EXPECT_TRUE(state.RefreshStatus(Bytes(46), " 100 ", "2").Ready);
    EXPECT_EQ(state.Status().Text, "Gotowe: 46 bajtow, linie 100-190.");
    EXPECT_EQ(state.ParsedValues().size(), 46u);

    EXPECT_FALSE(state.RefreshStatus(Bytes(47), "100", "2").Ready);
    EXPECT_EQ(state.Status().Text, "Tabela zawiera 47 bajtow, a w wybranym zakresie miesci sie 46.");
    // A table that parsed well but does not fit leaves no values behind, so the values can be
    // relied on only while the status is ready.
    EXPECT_TRUE(state.ParsedValues().empty());

    EXPECT_FALSE(state.RefreshStatus(".byte 300", "0", "1").Ready);
    EXPECT_EQ(state.Status().Text, "Nieprawidlowa wartosc \"300\" w linii 1.");

    struct Case { const char* Start; const char* Step; int StartOut, StepOut; };
    // Text fields are clamped rather than refused: the start to 0..191 and the step to 1..192, one
    // more than the last line. Text that is no number gives the lowest value, and $10 is read as
    // hex 16.
    const Case fields[] = {{"200", "1", 191, 1}, {"abc", "", 0, 1}, {"-5", "500", 0, 192}, {"$10", "0", 16, 1}};
    for (const Case& c : fields) {
        EXPECT_EQ(state.ReadStartLine(c.Start), c.StartOut) << c.Start;
        EXPECT_EQ(state.ReadStep(c.Step), c.StepOut) << c.Step;
    }
    EXPECT_EQ(state.InitialStartLine(300), 191);
    EXPECT_EQ(state.InitialStep(0), 1);
    EXPECT_EQ(state.InitialStep(999), 192);
    // A negative last line is raised to 0, which keeps the clamping range of the start line from
    // turning inside out.
    EXPECT_EQ(TDliTableImportState(-7).MaxLine(), 0);
}

// The points the screen can still take hold a table before its lines do, since no choice of lines
// mends them; each limit is named in the status, and Import reads nothing.
TEST(DliTableImportState, TheScreensRoomIsHeldBeforeTheLines)
{
    using L = TProjectFileLimit;
    struct Case {
        TDliAutomationRoom Room;
        int Bytes;
        std::string Status;
    };
    // The first row breaks both limits, since 47 bytes fit neither 10 points nor the 46 lines, and
    // the status must name the room. The last two rows have just enough points: 46 bytes pass, and
    // 47 pass the room check only to fail on the lines.
    const Case cases[] = {
        {{10, L::pflDliPoints}, 47,
         "Limit pliku: 65535 punktow DLI na ekran; miejsce na 10 punktow, tabela ma 47 bajtow."},
        {{ProjectMaxDliTrackPoints, L::pflDliTrackPoints}, 4097,
         "Limit pliku: 4096 punktow na sciezke automatyzacji, a tabela ma 4097 bajtow."},
        {{0, L::pflDliAutomations}, 1, "Limit pliku: 4096 automatyzacji DLI na ekran; ten ekran juz je ma."},
        {{46, L::pflDliPoints}, 46, "Gotowe: 46 bajtow, linie 100-190."},
        {{47, L::pflDliPoints}, 47, "Tabela zawiera 47 bajtow, a w wybranym zakresie miesci sie 46."},
    };
    for (const Case& c : cases) {
        TDliTableImportState state(191, c.Room);
        const std::string table = Bytes(c.Bytes);
        EXPECT_EQ(state.RefreshStatus(table, "100", "2").Text, c.Status);
        TBytes values;
        int start = -1, step = -1;
        std::string name;
        // Import must agree with the status: it succeeds only when the table fits both the points
        // left and the 46 lines, which holds for the fourth row alone.
        EXPECT_EQ(state.ReadResult(table, "100", "2", values, start, step, name), c.Bytes <= c.Room.Points &&
                                                                                      c.Bytes <= 46)
            << c.Status;
    }
}

// Every count the table's status gives takes its noun in the number it asks for: in Polish one, two
// to four (not twelve to fourteen, and the same in every hundred), and the rest; in English one and
// the rest.
TEST(DliTableImportState, CountsTakeTheirNounsInTheirNumber)
{
    using L = TProjectFileLimit;
    struct Case {
        TDliAutomationRoom Room;
        int Bytes;
        const char* Start;
        std::string Polish, English;
    };
    const std::string limit = "Limit pliku: 65535 punktow DLI na ekran; miejsce na ";
    const std::string limitEn = "File limit: 65535 DLI points a screen; room for ";
    // Each table is one byte larger than the room, so the limit text appears with two neighbouring
    // counts in it. The 21 and 22 row shows the split: 21 takes the form for many although it ends
    // in one, while 22 takes the form for two to four.
    const Case cases[] = {
        {{0, L::pflDliPoints}, 1, "100", limit + "0 punktow, tabela ma 1 bajt.",
         limitEn + "0 points, the table has 1 byte."},
        {{1, L::pflDliPoints}, 2, "100", limit + "1 punkt, tabela ma 2 bajty.",
         limitEn + "1 point, the table has 2 bytes."},
        {{4, L::pflDliPoints}, 5, "100", limit + "4 punkty, tabela ma 5 bajtow.",
         limitEn + "4 points, the table has 5 bytes."},
        {{11, L::pflDliPoints}, 12, "100", limit + "11 punktow, tabela ma 12 bajtow.",
         limitEn + "11 points, the table has 12 bytes."},
        {{21, L::pflDliPoints}, 22, "100", limit + "21 punktow, tabela ma 22 bajty.",
         limitEn + "21 points, the table has 22 bytes."},
        {{112, L::pflDliPoints}, 113, "100", limit + "112 punktow, tabela ma 113 bajtow.",
         limitEn + "112 points, the table has 113 bytes."},
        {{ProjectMaxDliTrackPoints, L::pflDliTrackPoints}, 4097, "100",
         "Limit pliku: 4096 punktow na sciezke automatyzacji, a tabela ma 4097 bajtow.",
         "File limit: 4096 points an automation track, and the table has 4097 bytes."},
    };
    const TJson english =
        ParseJson(test::ReadFile(std::filesystem::path(ORVIK_SOURCE_DIR) / "resources" / "texts" / "en.json"));
    // The lookup is shared by the whole process, so it is cleared even when an assertion leaves
    // early. The guard is declared after english and so is destroyed before it, which drops the
    // lambda while the object it refers to still exists.
    struct TLookupGuard {
        ~TLookupGuard() { SetAppTextLookup({}); }
    } guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Polish);
        // With no lookup set the texts come from the Polish defaults in the code; it has to be
        // cleared in each round because the previous one left the English lookup in place.
        SetAppTextLookup({});
        EXPECT_EQ(TDliTableImportState(191, c.Room).RefreshStatus(Bytes(c.Bytes), c.Start, "2").Text, c.Polish);
        SetAppTextLookup([&english](std::string_view AKey, std::string_view ADefault) {
            const auto it = english.find(std::string(AKey));
            return it != english.end() ? it->get<std::string>() : std::string(ADefault);
        });
        EXPECT_EQ(TDliTableImportState(191, c.Room).RefreshStatus(Bytes(c.Bytes), c.Start, "2").Text, c.English);
    }
}

// The ready and too-many texts take plain numbers: a language pack written to their keys with
// three and two numbers fits them, and the English pack words them to read right for any count.
TEST(DliTableImportState, ReadyAndTooManyTakeNumbers)
{
    struct Case {
        int Bytes;
        const char* Start;
        std::string Polish, English, Pack;
    };
    const Case cases[] = {
        {1, "100", "Gotowe: 1 bajtow, linie 100-100.", "Ready: byte count 1, lines 100-100.", "R 1 100 100"},
        {3, "100", "Gotowe: 3 bajtow, linie 100-104.", "Ready: byte count 3, lines 100-104.", "R 3 100 104"},
        {2, "190", "Tabela zawiera 2 bajtow, a w wybranym zakresie miesci sie 1.",
         "The table's byte count is 2; the chosen range holds 1.", "M 2 1"},
        {23, "148", "Tabela zawiera 23 bajtow, a w wybranym zakresie miesci sie 22.",
         "The table's byte count is 23; the chosen range holds 22.", "M 23 22"},
    };
    const std::string english =
        test::ReadFile(std::filesystem::path(ORVIK_SOURCE_DIR) / "resources" / "texts" / "en.json");
    const std::string pack = R"({"dli.table_import.ready": "R %d %d %d", "dli.table_import.too_many": "M %d %d"})";
    test::TTestFolder folder;
    // Declared after the folder, so the catalog is freed before the folder that its overrides path
    // points into is removed.
    struct TTextsGuard {
        ~TTextsGuard() { FreeAppTexts(); }
    } guard;
    // Builds a fresh catalog for each reading so that no language carries over from the one
    // before; a null language leaves the Polish defaults. The language must be loaded before
    // RefreshStatus, which words the text at that moment.
    const auto status = [&folder](const Case& c, const std::string* ALanguage) {
        FreeAppTexts();
        CreateAppTexts(folder / "orvik.text-overrides.json", {});
        if (ALanguage != nullptr) AppTextCatalogInstance()->LoadLanguageFromJsonText(*ALanguage);
        return TDliTableImportState(191, {46, TProjectFileLimit::pflDliPoints})
            .RefreshStatus(Bytes(c.Bytes), c.Start, "2")
            .Text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Polish);
        EXPECT_EQ(status(c, nullptr), c.Polish);
        EXPECT_EQ(status(c, &english), c.English);
        EXPECT_EQ(status(c, &pack), c.Pack);
    }
}

TEST(DliTableImportState, ATableThatNoLongerFitsIsReportedNotImportedAsNothing)
{
    TDliTableImportState state(191);
    const std::string table = Bytes(46);
    ASSERT_TRUE(state.RefreshStatus(table, "100", "2").Ready);
    // The start line changed after the check: Import must refuse with the reason, not close empty.
    TBytes values{1};
    int start = -1, step = -1;
    std::string name = "old";
    EXPECT_FALSE(state.ReadResult(table, "150", "2", values, start, step, name));
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(name, "");
    EXPECT_FALSE(state.Status().Ready);
    EXPECT_EQ(state.Status().Text, "Tabela zawiera 46 bajtow, a w wybranym zakresie miesci sie 21.");

    EXPECT_TRUE(state.ReadResult(table, "100", "2", values, start, step, name));
    EXPECT_EQ(values.size(), 46u);
    EXPECT_EQ(start, 100);
    EXPECT_EQ(step, 2);
    // No file was loaded into this state, so the automation gets the default name.
    EXPECT_EQ(name, "Importowana tabela");
}

TEST(DliTableImportState, LoadingAFile)
{
    test::TTestFolder folder;
    // The file starts with a UTF-8 byte order mark, which must not reach the text, where it would
    // become part of the first label.
    const auto file = folder.Write("colours.asm", "\xEF\xBB\xBF" "tab .byte 1,2\n");
    TDliTableImportState state(191);
    EXPECT_EQ(state.SourceCaption(), "Wybierz plik albo wklej kod assemblera ponizej.");

    std::string text = "pasted", error;
    EXPECT_FALSE(state.LoadFile(folder / "missing.asm", text, error));
    // Only the start of the message is compared, because the reason after it may depend on the
    // platform.
    EXPECT_EQ(error.rfind("Nie mozna wczytac tabeli: ", 0), 0u) << error;
    EXPECT_EQ(text, "pasted");
    EXPECT_EQ(state.FileName(), "");

    ASSERT_TRUE(state.LoadFile(file, text, error));
    EXPECT_EQ(text, "tab .byte 1,2\n");
    EXPECT_EQ(state.SourceCaption(), "colours.asm");
    TBytes values;
    int start = 0, step = 0;
    std::string name;
    ASSERT_TRUE(state.ReadResult(text, "0", "1", values, start, step, name));
    EXPECT_EQ(values, (TBytes{1, 2}));
    // The name offered for the automation is the file name without its extension, while the
    // caption above keeps the whole name.
    EXPECT_EQ(name, "colours");
}

TEST(DliTableImportState, AFileOverOneMebibyteIsRefused)
{
    test::TTestFolder folder;
    std::string table = "$01\n";
    // Padding with spaces brings the file to exactly the limit without changing its one value. The
    // limit is inclusive: this size loads, and one more space is refused.
    table.resize(TDliTableImportState::FileSizeLimit, ' ');
    const auto fits = folder.Write("fits.asm", table);
    const auto over = folder.Write("over.asm", table + " ");
    TDliTableImportState state(191);
    std::string text = "pasted", error;
    // The oversized file goes first, so the unchanged text and empty file name show that a refusal
    // sets nothing.
    EXPECT_FALSE(state.LoadFile(over, text, error));
    EXPECT_EQ(error.rfind("Nie mozna wczytac tabeli: ", 0), 0u) << error;
    EXPECT_EQ(text, "pasted");
    EXPECT_EQ(state.FileName(), "");
    ASSERT_TRUE(state.LoadFile(fits, text, error)) << error;
    EXPECT_EQ(text.size(), TDliTableImportState::FileSizeLimit);
}

} // namespace
} // namespace orvik::dli_table_import_tests
