/*
 * Tests the smaller sections of the project file: characters, the DLI program, DLI automations,
 * player/missile graphics, screen geometry and tiles with maps. Written collects what a section
 * writer produces, ReadAll feeds bytes to a section reader and insists that they are used up, and
 * ReadError returns the message of a failed read. Judged runs a writer without a buffer and
 * reports the first thing its checks refuse. Expected bytes are built by hand, older file versions
 * are covered by shorter layouts, and many error tests also check that the destination keeps its
 * earlier content.
 */
#include "model/files/ProjectDocumentSections.h"
#include "model/files/ProjectFileFormat.h"
#include "model/files/ProjectFileVerdict.h"
#include "model/files/ProjectTileSection.h"

#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/TileGraphics.h"
#include "model/files/ByteBuilder.h"
#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace orvik {
namespace {

using test::AsBytes;
using test::MessageOf;
using test::TBytes;
using enum TAtariGraphicsMode;
using enum TAtariColorRegister;
using enum TDliPmgRegister;

// The callback receives a writer bound to a local buffer, so one helper serves section writers
// with different parameters.
std::string Written(const std::function<void(TBinaryWriter&)>& write)
{
    std::vector<std::uint8_t> bytes;
    TBinaryWriter writer(bytes);
    write(writer);
    return test::AsString(bytes);
}

// What the writer's checks find as it counts: their first reason, or "<no error>".
std::string Judged(const std::function<void(TBinaryWriter&, TProjectFileChecks*)>& write)
{
    TProjectFileChecks checks;
    TBinaryWriter counter;
    write(counter, &checks);
    return ProjectFileVerdictReason(checks.TakeVerdict()).value_or("<no error>");
}

// Runs a section reader over the bytes and checks that it used every one of them.
void ReadAll(const std::string& bytes, const std::function<void(TBinaryReader&)>& read)
{
    TBinaryReader reader = MakeProjectReader(AsBytes(bytes));
    read(reader);
    EXPECT_EQ(reader.Remaining(), 0u);
}

// When the reader throws, the check for leftover bytes in ReadAll is skipped. When it does not,
// the result is "<no error>" and the leftover check still applies.
std::string ReadError(const std::string& bytes, const std::function<void(TBinaryReader&)>& read)
{
    return MessageOf([&] { ReadAll(bytes, read); });
}

// --- characters ---------------------------------------------------------------------------------

void OneSetDocument(TCharacterDocument& d)
{
    // A screen of 2 x 1 differs from the 1-wide screen of a cleared document, so the tests can
    // tell a reset document from an untouched one.
    d.Screen().Resize(2, 1);
    TCharacterSet& set = d.AddCharacterSet();
    set.SetByte(0, 0xAA);
    set.SetUsedCount(3);
    set.SetPreserveOnOptimization(true);
    // The path mixes both kinds of separator on purpose for the test: the section stores just the
    // part after the last one, "f.fnt".
    set.SetSourceFileName("C:\\fonts/f.fnt");
    set.SetSharedGroupId(7);
    d.Screen().SetCell(1, 0, 0x81);
}

TBytes OneSetSection()
{
    // The flag is followed by width 2, height 1 and one set. The set holds its used count,
    // preserve flag, name, group id and 1024 data bytes, of which the first is 0xAA. Then comes
    // one set index for the single screen line, and last the two screen cells. The whole is 7 + 14
    // + 1024 + 2 + 2 = 1049 bytes.
    return TBytes().U8(1).U16(2).U16(1).U16(1)
        .U16(3).U8(1).U16(5).Text("f.fnt").U32(7).U8(0xAA).Fill(1023, 0)
        .U16(0)
        .U8(0).U8(0x81);
}

TEST(ProjectCharacterSection, WritesTheDocumentedBytesInCharacterModesOnly)
{
    TCharacterDocument d;
    OneSetDocument(d);
    EXPECT_EQ(Written([&](auto& w) { WriteCharacterSection(w, agmFiveColorChar, &d); }), OneSetSection().Str());
    // Outside the character modes the document is not stored even though it has content, and a
    // null document gives the same zero flag in a character mode.
    EXPECT_EQ(Written([&](auto& w) { WriteCharacterSection(w, agmMonoHires, &d); }), std::string(1, '\0'));
    EXPECT_EQ(Written([&](auto& w) { WriteCharacterSection(w, agmHiresChar, nullptr); }), std::string(1, '\0'));

    TCharacterDocument read;
    // The document is filled before reading so that a zero flag can be seen to clear it: the set
    // disappears and the screen width goes from 2 back to 1.
    OneSetDocument(read);
    ReadAll(std::string(1, '\0'), [&](auto& r) { ReadCharacterSection(r, &read, 21); });
    EXPECT_EQ(read.CharacterSetCount(), 0);
    EXPECT_EQ(read.Screen().Width(), 1);
}

TEST(ProjectCharacterSection, ReadsCurrentAndOldSetLayouts)
{
    TCharacterDocument d;
    ReadAll(OneSetSection().Str(), [&](auto& r) { ReadCharacterSection(r, &d, 21); });
    ASSERT_EQ(d.CharacterSetCount(), 1);
    const TCharacterSet& set = d.GetCharacterSet(0);
    EXPECT_EQ(set.Count(), 3);
    EXPECT_TRUE(set.PreserveOnOptimization());
    EXPECT_EQ(set.SourceFileName(), "f.fnt");
    EXPECT_EQ(set.SharedGroupId(), 7u);
    EXPECT_EQ(set.GetByte(0), 0xAA);
    EXPECT_EQ(d.Screen().GetCell(1, 0), 0x81);

    // Version 12: no preserve flag, file name or group id.
    const std::string v12 = TBytes().U8(1).U16(1).U16(1).U16(1).U16(128).Fill(1024, 0x55).U16(0).U8(0x42).Str();
    // The same document is read into again, so the name "f.fnt", group 7 and the preserve flag
    // from the first read must be replaced by defaults rather than carried over.
    ReadAll(v12, [&](auto& r) { ReadCharacterSection(r, &d, 12); });
    EXPECT_EQ(d.GetCharacterSet(0).Count(), 128);
    EXPECT_FALSE(d.GetCharacterSet(0).PreserveOnOptimization());
    EXPECT_EQ(d.GetCharacterSet(0).SourceFileName(), "");
    EXPECT_EQ(d.GetCharacterSet(0).SharedGroupId(), 0u);
    EXPECT_EQ(d.Screen().GetCell(0, 0), 0x42);
}

TEST(ProjectCharacterSection, ErrorsLeaveTheDocumentAlone)
{
    // A valid start: flag, a 1 x 1 screen and one set. The cases that use it add bytes up to the
    // field they are about, because the reader reports the first problem it meets.
    const std::string head = TBytes().U8(1).U16(1).U16(1).U16(1).Str();
    // The "0x4" in the expected text is width 0 by height 4, not a hexadecimal number. A used
    // count of 129 is one above the 128 characters that a set may hold.
    const struct {
        std::string Bytes;
        std::string Message;
    } cases[] = {
        {"", "Brakuje flagi danych znakowych w projekcie."},
        {TBytes().U8(1).Str(), "Brakuje szerokosci ekranu znakowego w projekcie."},
        {TBytes().U8(1).U16(0).U16(4).U16(1).Str(), "Niepoprawny rozmiar ekranu znakowego: 0x4."},
        {TBytes().U8(1).U16(2049).U16(4).U16(1).Str(), "Niepoprawny rozmiar ekranu znakowego: 2049x4."},
        {TBytes().U8(1).U16(1).U16(1).U16(0).Str(), "Projekt znakowy nie zawiera zestawow znakow."},
        {head + TBytes().U16(129).Str(), "Niepoprawna liczba uzytych znakow w zestawie: 129."},
        {head + TBytes().U16(1).U8(0).U16(0).U32(0).Fill(1000, 0).Str(), "Brakuje danych zestawu znakow w projekcie."},
        {head + TBytes().U16(1).U8(0).U16(0).U32(0).Fill(1024, 0).U16(1).Str(),
         "Linia znakowa 0 wskazuje nieistniejacy zestaw znakow 1."},
        {head + TBytes().U16(1).U8(0).U16(0).U32(0).Fill(1024, 0).U16(0).Str(),
         "Brakuje mapy ekranu znakowego w projekcie."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        TCharacterDocument d;
        OneSetDocument(d);
        EXPECT_EQ(ReadError(c.Bytes, [&](auto& r) { ReadCharacterSection(r, &d, 21); }), c.Message);
        // The one set and the width of 2 come from OneSetDocument, so they show that a failed read
        // changed nothing, even when it had already parsed the size or a whole set.
        EXPECT_EQ(d.CharacterSetCount(), 1);
        EXPECT_EQ(d.Screen().Width(), 2);
    }

    TCharacterDocument bad;
    OneSetDocument(bad);
    // The document is captured by reference, so each call judges its current state after the
    // changes made in between.
    const auto judged = [&] { return Judged([&](auto& w, auto* c) { WriteCharacterSection(w, agmHiresChar, &bad, c); }); };
    EXPECT_EQ(judged(), "<no error>");
    // The document has one set, so index 0 is the only valid one for a line. The writer refuses
    // this with the same wording that the reader uses.
    bad.Screen().SetLineCharacterSet(0, 4);
    EXPECT_EQ(judged(), "Linia znakowa 0 wskazuje nieistniejacy zestaw znakow 4.");
    bad.Screen().Resize(2049, 1);
    EXPECT_EQ(judged(), ProjectFileLimitText(TProjectFileLimit::pflCharacterScreenSide, 2049));
}

// --- DLI program --------------------------------------------------------------------------------

TEST(ProjectDliSection, EntriesHaveTheirVersionedLayout)
{
    TDliColorProgram program;
    TDliColorEntry& e = program.Add();
    e.Line = 300;
    e.Enabled = false;
    // The masks become bits at the register positions: COLPF0 is bit 4 and COLBK bit 8, giving
    // 0x0110. In the same way HPOSP1 is bit 1 and PRIOR bit 13, giving 0x2002.
    e.RegisterMask = {acrCOLPF0, acrCOLBK};
    e.RegisterValues = TAtariColorRegisters{{1, 2, 3, 4, 5, 6, 7, 8, 9}};
    e.PmgRegisterMask = {dprHPOSP1, dprPRIOR};
    // Registers outside the mask get values too, because the section stores the full set of 14
    // whatever the mask says.
    for (std::size_t i = 0; i < DliPmgRegisterCount; ++i) e.PmgRegisterValues[i] = static_cast<std::uint8_t>(20 + i);
    const std::string v21 = TBytes().U16(1).U16(300).U8(0).U16(0x0110).Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9})
                                .U16(0x2002).Bytes({20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33}).Str();
    // The count takes 2 bytes. An entry takes 2 for the line, 1 for the enabled flag, 2 + 9 for
    // the colour mask and values, and 2 + 14 for the P/M ones, which makes 30.
    ASSERT_EQ(v21.size(), 2u + 30u);
    EXPECT_EQ(Written([&](auto& w) { WriteDliProgramSection(w, &program); }), v21);

    TDliColorProgram read;
    ReadAll(v21, [&](auto& r) { ReadDliProgramSection(r, &read, 21); });
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.GetEntry(0).Line, 300);
    EXPECT_FALSE(read.GetEntry(0).Enabled);
    EXPECT_EQ(read.GetEntry(0).RegisterMask, e.RegisterMask);
    EXPECT_EQ(read.GetEntry(0).RegisterValues, e.RegisterValues);
    EXPECT_EQ(read.GetEntry(0).PmgRegisterMask, e.PmgRegisterMask);
    EXPECT_EQ(read.GetEntry(0).PmgRegisterValues, e.PmgRegisterValues);

    // A version 10 entry stops after the colour values and is 14 bytes long. Since the program
    // read before had a P/M mask, the checks below also show that old entries do not leak into the
    // new ones.
    const std::string v10 = TBytes().U16(1).U16(5).U8(1).U16(0x0100).Fill(9, 0x0F).Str();
    ReadAll(v10, [&](auto& r) { ReadDliProgramSection(r, &read, 10); });
    ASSERT_EQ(read.Count(), 1);
    EXPECT_TRUE(read.GetEntry(0).PmgRegisterMask.IsEmpty());
    EXPECT_EQ(read.GetEntry(0).PmgRegisterValues, TDliPmgRegisters{});
    EXPECT_EQ(read.GetEntry(0).RegisterValues[acrCOLBK], 0x0F);

    // A null program is stored as a count of zero, so it takes two bytes and not a one-byte flag.
    EXPECT_EQ(Written([](auto& w) { WriteDliProgramSection(w, nullptr); }), std::string(2, '\0'));
}

TEST(ProjectDliSection, LinesAbove2048AreRefusedBothWays)
{
    TDliColorProgram program;
    program.Add().Line = 2048;
    const auto judged = [&] { return Judged([&](auto& w, auto* c) { WriteDliProgramSection(w, &program, c); }); };
    EXPECT_EQ(judged(), "<no error>");
    program.Add().Line = 2049;
    EXPECT_EQ(judged(), ProjectFileLimitText(TProjectFileLimit::pflDliLine, 2049));
    TDliColorProgram read;
    read.Add().Line = 1;
    const std::string bytes = TBytes().U16(1).U16(2049).U8(1).U16(0).Fill(9, 0).Str();
    EXPECT_EQ(ReadError(bytes, [&](auto& r) { ReadDliProgramSection(r, &read, 10); }),
              "Linia DLI poza zakresem projektu: 2049.");
    // The bytes would be a complete entry in version 10. Version 11 expects a P/M mask after the
    // colour values, so the same bytes now end too early.
    EXPECT_EQ(ReadError(TBytes().U16(1).U16(1).U8(1).U16(0).Fill(9, 0).Str(),
                        [&](auto& r) { ReadDliProgramSection(r, &read, 11); }),
              "Brakuje maski rejestrow PMG DLI w projekcie.");
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.GetEntry(0).Line, 1);
}

// --- DLI automations ----------------------------------------------------------------------------

// Gradient "G" over lines 0..10, step 2, linear, hue-luma, loop x2 at phase 50, COLBK points
// (0, $10) and (10, $1E).
TBytes GradientBytes(int version, std::uint16_t secondLine = 10)
{
    TBytes b;
    b.U16(1).U8(0).U16(1).Text("G").U8(1).U16(0).U16(10).U16(2).U8(1).U8(1).U8(0).U8(0);
    // The repeat mode, repeat count and phase exist from version 20 on and take 4 bytes. Without
    // them the track count moves from offset 21 to 17, which is why the version has to reach the
    // reader.
    if (version >= 20) b.U8(1).U16(2).U8(50);
    b.U16(1).U8(0).U8(8).U8(0).U16(2).U16(0).U8(0x10).U16(secondLine).U8(0x1E);
    return b;
}

TEST(ProjectAutomationSection, WritesTheDocumentedBytesAndReadsOldVersions)
{
    TDliAutomationCollection c;
    TDliAutomation& a = c.Add(TDliAutomationKind::dakColorGradient, "G");
    a.SetStartLine(0);
    a.SetEndLine(10);
    a.SetStep(2);
    a.SetRepeatMode(TDliAutomationRepeatMode::darmLoop);
    a.SetRepeatCount(2);
    a.SetPhasePercent(50);
    TDliAutomationTrack& t = a.AddTrack(TDliAutomationTarget::ForColor(acrCOLBK));
    t.AddPoint(0, 0x10);
    t.AddPoint(10, 0x1E);
    // The fields not set above, such as the enabled flag and the interpolation, are expected at
    // the automation's defaults, so a changed default would fail here.
    EXPECT_EQ(Written([&](auto& w) { WriteDliAutomationSection(w, &c); }), GradientBytes(21).Str());

    TDliAutomationCollection read;
    ReadAll(GradientBytes(21).Str(), [&](auto& r) { ReadDliAutomationSection(r, &read, 21); });
    // Writing what was read and comparing the bytes covers the fields and points without a
    // separate check for each.
    EXPECT_EQ(Written([&](auto& w) { WriteDliAutomationSection(w, &read); }), GradientBytes(21).Str());

    // Version 19 has no repeat block, so the automation gets no repetition, a count of 1 and phase
    // 0, although the collection held a looping one before.
    ReadAll(GradientBytes(19).Str(), [&](auto& r) { ReadDliAutomationSection(r, &read, 19); });
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.GetItem(0).RepeatMode(), TDliAutomationRepeatMode::darmNone);
    EXPECT_EQ(read.GetItem(0).RepeatCount(), 1);
    EXPECT_EQ(read.GetItem(0).PhasePercent(), 0);

    // In version 18 the section does not exist. The reader must take no bytes at all and still
    // empty the collection.
    ReadAll("", [&](auto& r) { ReadDliAutomationSection(r, &read, 18); });
    EXPECT_EQ(read.Count(), 0);
}

TEST(ProjectAutomationSection, ReaderRefusesBrokenAutomations)
{
    const std::string g = GradientBytes(21).Str();
    auto patched = [&](std::size_t offset, std::uint8_t value) {
        std::string s = g;
        s[offset] = static_cast<char>(value);
        return s;
    };
    // Offsets into GradientBytes(21): 2 kind, 6 enabled, 7 start, 9 end, 11 step, 13 interpolation,
    // 14 colour interpolation, 15 dither, 16 merge, 17 repeat mode, 18 repeat count, 20 phase,
    // 21 track count, 23 target kind, 24 colour register, 25 PMG register, 26 point count.
    const struct {
        std::string Bytes;
        std::string Message;
    } cases[] = {
        {TBytes().U16(4097).Str(), "Projekt zawiera zbyt wiele automatyzacji DLI: 4097."},
        {patched(2, 2), "Niepoprawny rodzaj automatyzacji DLI: 2."},
        {patched(6, 2), "Niepoprawna flaga automatyzacji DLI: 2."},
        {patched(7, 11), "Niepoprawny zakres automatyzacji DLI: 11-10."},
        {patched(11, 0), "Krok automatyzacji DLI nie moze wynosic zero."},
        {patched(13, 4), "Niepoprawna interpolacja automatyzacji DLI: 4."},
        {patched(14, 4), "Niepoprawna interpretacja koloru automatyzacji DLI: 4."},
        {patched(15, 101), "Niepoprawna sila ditheringu automatyzacji DLI: 101."},
        {patched(16, 3), "Niepoprawny sposob laczenia automatyzacji DLI: 3."},
        {patched(17, 3), "Niepoprawny tryb powtarzania automatyzacji DLI: 3."},
        {patched(18, 65), "Niepoprawna liczba powtorzen automatyzacji DLI: 65."},
        {patched(20, 100), "Niepoprawna faza automatyzacji DLI: 100."},
        {patched(21, 0), "Niepoprawna liczba sciezek automatyzacji DLI: 0."},
        {patched(23, 2), "Niepoprawny rodzaj celu automatyzacji DLI: 2."},
        {patched(24, 9), "Niepoprawny rejestr koloru automatyzacji DLI: 9."},
        {patched(25, 14), "Niepoprawny rejestr P/M automatyzacji DLI: 14."},
        {patched(26, 0), "Niepoprawna liczba punktow automatyzacji DLI: 0."},
        {GradientBytes(21, 11).Str(), "Punkt automatyzacji DLI jest poza zakresem 0-10."},
        {GradientBytes(21, 0).Str(), "Punkty automatyzacji DLI nie sa uporzadkowane lub sie powtarzaja."},
        {g.substr(0, g.size() - 1), "Brakuje wartosci punktu automatyzacji DLI."},
        {patched(23, 1), "Niepoprawna automatyzacja DLI \"G\": Gradient koloru moze sterowac tylko rejestrem koloru."},
    };
    // The P/M register is checked even when the target is a colour register, as the case at offset
    // 25 shows. The last case has legal values in its fields and fails just because a gradient may
    // not drive a P/M register, which takes a check of the whole automation.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        TDliAutomationCollection read;
        // This automation stands for earlier content: it must still be there after a failure,
        // including failures found after the last point was read.
        read.Add(TDliAutomationKind::dakPmgPath, "kept");
        EXPECT_EQ(ReadError(c.Bytes, [&](auto& r) { ReadDliAutomationSection(r, &read, 21); }), c.Message);
        ASSERT_EQ(read.Count(), 1);
        EXPECT_EQ(read.GetItem(0).Name(), "kept");
    }

    // Two tracks on the same register.
    TBytes twice;
    twice.U16(1).U8(1).U16(1).Text("P").U8(1).U16(0).U16(10).U16(1).U8(1).U8(1).U8(0).U8(0).U8(0).U16(1).U8(0).U16(2);
    // Both tracks are valid by themselves and share P/M register 3. The null collection shows that
    // the reader parses and checks the section even when there is nowhere to store it.
    for (int i = 0; i < 2; ++i) twice.U8(1).U8(0).U8(3).U16(1).U16(4).U8(9);
    EXPECT_EQ(ReadError(twice.Str(), [](auto& r) { ReadDliAutomationSection(r, nullptr, 21); }),
              "Automatyzacja DLI \"P\" zawiera powtorzony cel.");
}

TEST(ProjectAutomationSection, WriterRefusesWhatTheReaderWouldNot)
{
    TDliAutomationCollection c;
    TDliAutomation& a = c.Add(TDliAutomationKind::dakColorGradient, "A");
    const auto message = [&] { return Judged([&](auto& w, auto* checks) { WriteDliAutomationSection(w, &c, checks); }); };
    EXPECT_EQ(message(), "Nie mozna zapisac automatyzacji DLI \"A\": Automatyzacja nie zawiera zadnej sciezki rejestru.");
    // A single track with one point is already enough for an automation to be accepted.
    a.AddTrack(TDliAutomationTarget::ForColor(acrCOLBK)).AddPoint(5, 1);
    EXPECT_EQ(message(), "<no error>");
    a.SetEndLine(2049);
    EXPECT_EQ(message(), ProjectFileLimitText(TProjectFileLimit::pflDliLine, 2049));
    a.SetEndLine(100);
    a.GetTrack(0).AddPoint(150, 1);
    EXPECT_EQ(message(), "Punkt automatyzacji DLI \"A\" jest poza jej zakresem.");
    // The new range 10..150 takes in the point at 150 but now leaves out the one at 5, so the same
    // message comes from the other end of the range.
    a.SetStartLine(10);
    a.SetEndLine(150);
    EXPECT_EQ(message(), "Punkt automatyzacji DLI \"A\" jest poza jej zakresem.");
}

// --- player/missile graphics and geometry -------------------------------------------------------

TEST(ProjectPmgSection, RoundTripsEveryFieldInItsFixedSize)
{
    // The values are mostly different from each other, and the visible and locked flags use
    // different patterns, so that two swapped fields would show up.
    TPmgDocument d;
    d.SetEnabled(true);
    d.SetCanvasEditEnabled(true);
    d.SetResolution(TPmgResolution::pmrSingleLine);
    d.SetDisplayLineOffset(40);
    d.SetActiveObjectKind(TPmgObjectKind::pokMissile);
    d.SetActiveObjectIndex(2);
    d.SetBasePage(0x30);
    d.SetPriority(0x11);
    d.SetGractl(2);
    d.SetSdmctl(0x3A);
    d.SetPlayerColors({1, 2, 3, 4});
    d.SetPlayerHPos({48, 56, 64, 72});
    d.SetMissileHPos({80, 88, 96, 104});
    d.SetPlayerSize({0, 1, 3, 0});
    d.SetMissileSize(0x5A);
    d.SetPlayerVisible({true, false, true, false});
    d.SetMissileVisible({false, true, false, true});
    d.SetPlayerLocked({true, true, false, false});
    d.SetMissileLocked({false, false, true, true});
    // This is the last byte of the last player, and the next call sets the first missile byte.
    // They are neighbours in the file, so a wrong boundary between the two blocks would be
    // noticed.
    d.SetPlayerByte(3, 255, 0x81);
    d.SetMissileLineByte(0, 0x0C);

    const std::string bytes = Written([&](auto& w) { WritePmgSection(w, &d); });
    // The size is fixed: 11 leading bytes, 16 for colours, positions and player sizes, 1 for the
    // missile sizes, 16 visible and locked flags, and 5 * 256 = 1280 bytes of graphics, together
    // 1324.
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(ProjectPmgSectionSize));
    EXPECT_EQ(bytes.substr(0, 11), TBytes().U8(1).U8(1).U8(1).U8(1).U8(40).U8(1).U8(2).U8(0x30).U8(0x11).U8(2).U8(0x3A).Str());
    TPmgDocument read;
    ReadAll(bytes, [&](auto& r) { ReadPmgSection(r, &read, 21); });
    EXPECT_TRUE(read == d);
    // Without a document the fixed size does not apply and a single zero flag is written.
    EXPECT_EQ(Written([](auto& w) { WritePmgSection(w, nullptr); }), std::string(1, '\0'));
}

TEST(ProjectPmgSection, OldAndOddBytesLoadAsDocumented)
{
    // Version 9: no canvas-edit flag, display offset or active object.
    const std::string v9 = TBytes().U8(1).U8(1).U8(0).Fill(4, 0).Fill(16, 0).U8(0).Fill(16, 1).Fill(1280, 0).Str();
    TPmgDocument read;
    ReadAll(v9, [&](auto& r) { ReadPmgSection(r, &read, 9); });
    EXPECT_TRUE(read.Enabled());
    EXPECT_FALSE(read.CanvasEditEnabled());
    // A file without a display offset gets the initial one for its resolution, here double line,
    // instead of zero.
    EXPECT_EQ(read.DisplayLineOffset(), InitialPmgDisplayLineOffset(TPmgResolution::pmrDoubleLine));
    // The 16 bytes of 1 are the visible and locked flags, and this is the last of them, so it
    // shows that the reader kept its place in the shorter layout.
    EXPECT_TRUE(read.MissileLocked()[3]);

    // Version 17: canvas edit and active object, still no display offset; kind 7 and index 9.
    const std::string v17 = TBytes().U8(1).U8(0).U8(1).U8(0).U8(7).U8(9).Fill(4, 0).Fill(16, 0).U8(0).Fill(16, 0)
                                .Fill(1280, 0).Str();
    ReadAll(v17, [&](auto& r) { ReadPmgSection(r, &read, 17); });
    // An unknown active object kind falls back to a player and index 9 is brought down to 3, the
    // last valid one. These fields are corrected, while a bad resolution, tested below, is
    // refused.
    EXPECT_EQ(read.ActiveObjectKind(), TPmgObjectKind::pokPlayer);
    EXPECT_EQ(read.ActiveObjectIndex(), 3);

    EXPECT_EQ(ReadError(TBytes().U8(1).U8(0).U8(0).U8(2).Str(), [](auto& r) { ReadPmgSection(r, nullptr, 21); }),
              "Niepoprawna rozdzielczosc PMG w projekcie: 2.");
    // The missile graphics come last, so dropping one byte from the end is reported against them.
    EXPECT_EQ(ReadError(v17.substr(0, v17.size() - 1), [](auto& r) { ReadPmgSection(r, nullptr, 17); }),
              "Brakuje danych missiles PMG w projekcie.");
}

TEST(ProjectGeometrySection, NineBytesAndAnUnknownWidthModeReadsAsNormal)
{
    // The four overscan values differ, and 0x1234 has two different bytes, so both a changed field
    // order and a changed byte order would be found.
    const TAtariScreenGeometry g{TPmgScreenWidthMode::pswWide, 1, 2, 3, 0x1234};
    const std::string bytes = TBytes().U8(2).U16(1).U16(2).U16(3).U16(0x1234).Str();
    EXPECT_EQ(Written([&](auto& w) { WriteScreenGeometry(w, g); }), bytes);
    TAtariScreenGeometry read;
    ReadAll(bytes, [&](auto& r) { read = ReadScreenGeometry(r); });
    EXPECT_EQ(read, g);
    std::string odd = bytes;
    // Width mode 5 is replaced by the normal mode and not refused. The other eight bytes are still
    // read, which ReadAll confirms.
    odd[0] = 5;
    ReadAll(odd, [&](auto& r) { read = ReadScreenGeometry(r); });
    EXPECT_EQ(read.WidthMode, TPmgScreenWidthMode::pswNormal);
    // Eight bytes leave only half of the last two-byte value, and half a number counts as missing.
    EXPECT_EQ(ReadError(bytes.substr(0, 8), [](auto& r) { ReadScreenGeometry(r); }),
              "Brakuje dolnego overscanu w projekcie.");
}

// --- tile section -------------------------------------------------------------------------------

TEST(ProjectTileSection, EmptyProjectIsSixteenBytesAndNullIsOne)
{
    // The 16 bytes are the flag (1), tag (4), model (2), a background cell (5), and the counts of
    // tile sets and maps (2 + 2). A cell is a two-byte set index followed by character, attribute
    // and flags.
    TTileProject project;
    EXPECT_EQ(Written([&](auto& w) { WriteTileSection(w, &project); }),
              TBytes().U8(1).Text("TMAP").U16(1).U16(0).U8(0).U8(0).U8(0).U16(0).U16(0).Str());
    EXPECT_EQ(Written([](auto& w) { WriteTileSection(w, nullptr); }), std::string(1, '\0'));
}

TEST(ProjectTileSection, RoundTripKeepsIdsNamesKindsCellsAndCounters)
{
    TTileProject project;
    project.SetBackgroundCell({2, 3, true, 0});
    // The ids start well above 1, so a reader that numbered the items afresh would produce
    // different bytes and different next ids.
    TTileSet& set = project.AddTileSetWithId(40, "zestaw");
    set.AddTileWithId(7, "a", 2, 2, {}).SetCell(1, 1, {1, 127, true, 1});
    set.AddTile("b", 1, 3, {0, 9, false, 0});
    project.AddMapWithId(12, "ekran", TCharacterMapKind::cmkAtariScreen, 3, 1).SetCell(2, 0, {4, 5, false, 0});
    const std::string bytes = Written([&](auto& w) { WriteTileSection(w, &project); });

    TTileProject read;
    ReadAll(bytes, [&](auto& r) { read.Assign(ReadTileSectionProject(r).get()); });
    EXPECT_EQ(Written([&](auto& w) { WriteTileSection(w, &read); }), bytes);
    EXPECT_EQ(read.BackgroundCell(), project.BackgroundCell());
    // Tile "b" was added without an id after tile 7 and got 8. The counters themselves are checked
    // by adding items after reading: the next set is 40 + 1 = 41 and the next map 12 + 1 = 13.
    EXPECT_EQ(read.GetTileSet(0).GetTile(1).Id(), 8u);
    EXPECT_EQ(read.AddTileSet("next").Id(), 41u);
    EXPECT_EQ(read.AddMap("next", TCharacterMapKind::cmkMap, 1, 1).Id(), 13u);

    // Reading the zero flag into a project that already has sets must leave it with none.
    ReadAll(std::string(1, '\0'), [&](auto& r) { read.Assign(ReadTileSectionProject(r).get()); });
    EXPECT_EQ(read.TileSetCount(), 0);
}

TEST(ProjectTileSection, ErrorsLeaveTheProjectAlone)
{
    // Each prefix extends the one before: head ends after the background cell, oneSet after the
    // name of set 3, and oneTile after the empty name of tile 1. The fourth, noSets, goes from
    // head straight to the map count.
    const std::string head = TBytes().U8(1).Text("TMAP").U16(1).U16(0).U8(0).U8(0).U8(0).Str();
    const std::string oneSet = head + TBytes().U16(1).U32(3).U16(1).Text("s").Str();
    const std::string oneTile = oneSet + TBytes().U16(1).U32(1).U16(0).Str();
    const std::string noSets = head + TBytes().U16(0).Str();
    // The size 1024 x 1025 is 1049600 cells, just over the limit of 1048576 for one tile, although
    // both sides fit in their fields. It is refused before the reader looks for any cell.
    const struct {
        std::string Bytes;
        std::string Message;
    } cases[] = {
        {TBytes().U8(2).Str(), "Niepoprawna flaga sekcji tilesow i map: 2."},
        {TBytes().U8(1).Text("TMA").Str(), "Brakuje znacznika sekcji tilesow i map."},
        {TBytes().U8(1).Text("TMAX").Str(), "Niepoprawny znacznik sekcji tilesow i map."},
        {TBytes().U8(1).Text("TMAP").U16(2).Str(), "Nieobslugiwana wersja modelu tilesow i map: 2."},
        {TBytes().U8(1).Text("TMAP").U16(1).U16(0).U8(200).U8(0).U8(0).Str(),
         "Niepoprawny indeks znaku w tilesie lub mapie: 200."},
        {TBytes().U8(1).Text("TMAP").U16(1).U16(0).U8(0).U8(3).U8(0).Str(),
         "Niepoprawny atrybut komorki tilesa lub mapy: 3."},
        {TBytes().U8(1).Text("TMAP").U16(1).U16(0).U8(0).U8(0).U8(2).Str(),
         "Nieobslugiwane flagi komorki tilesa lub mapy: 2."},
        {head + TBytes().U16(4097).Str(), "Projekt zawiera zbyt wiele tilesetow: 4097."},
        {head + TBytes().U16(1).U32(3).U16(1).Str(), "Brakuje danych nazwy tilesetu."},
        {oneSet + TBytes().U16(4097).Str(), "Tileset 3 zawiera zbyt wiele tilesow: 4097."},
        {oneTile + TBytes().U16(0).U16(1).Str(), "Niepoprawny rozmiar tilesa: 0x1."},
        {oneTile + TBytes().U16(1024).U16(1025).Str(), "Rozmiar tilesa przekracza limit 1048576 komorek."},
        {oneTile + TBytes().U16(1).U16(1).U16(0).U8(0).Str(), "Brakuje atrybutu komorki tilesa lub mapy."},
        {noSets + TBytes().U16(1).U32(1).U16(0).U8(2).Str(), "Niepoprawny rodzaj mapy: 2."},
        {noSets + TBytes().U16(1).U32(1).U16(0).U8(1).U16(1).Str(), "Brakuje wysokosci mapy."},
        {noSets + TBytes().U16(4097).Str(), "Projekt zawiera zbyt wiele map: 4097."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        TTileProject project;
        // Assign is reached only if the whole section was read, so an error must leave the set
        // "kept" in the project.
        project.AddTileSet("kept");
        EXPECT_EQ(ReadError(c.Bytes, [&](auto& r) { project.Assign(ReadTileSectionProject(r).get()); }), c.Message);
        ASSERT_EQ(project.TileSetCount(), 1);
        EXPECT_EQ(project.GetTileSet(0).Name(), "kept");
    }

    // Ids are the model's business: a repeated one fails with its own class and message.
    const std::string twice = head + TBytes().U16(2).U32(3).U16(0).U16(0).U32(3).U16(0).U16(0).U16(0).Str();
    EXPECT_EQ(MessageOf<ETileGraphicsError>([&] { ReadAll(twice, [](auto& r) { ReadTileSectionProject(r); }); }),
              "Powtorzony identyfikator tilesetu: 3.");
}

TEST(ProjectTileSection, GridCellsRaiseForTheFirstBadOrMissingField)
{
    // A 3 x 2 grid of good cells, then the same with one cell or the end of the bytes spoilt.
    auto cells = [](int ABad, const TBytes& ABadCell, std::size_t AKeep = std::string::npos) {
        // Cell i has set index i, character 10 * i, attribute i % 2, and flags 1 just for the last
        // cell. A cell takes 5 bytes and the grid 30. AKeep cuts the result, so 27 keeps the set
        // index of cell 5, which starts at byte 25, and drops its character.
        TBytes bytes;
        for (int i = 0; i < 6; ++i) {
            if (i == ABad) bytes.Raw(ABadCell.Str());
            else bytes.U16(static_cast<std::uint16_t>(i)).U8(static_cast<std::uint8_t>(10 * i)).U8(i % 2).U8(i / 5);
        }
        return bytes.Str().substr(0, AKeep);
    };
    const struct {
        const char* Name;
        std::string Bytes;
        std::string Message;
    } cases[] = {
        {"good", cells(-1, {}), "<no error>"},
        {"character of the first cell", cells(0, TBytes().U16(0).U8(128).U8(0).U8(0)),
         "Niepoprawny indeks znaku w tilesie lub mapie: 128."},
        {"attribute in the middle", cells(3, TBytes().U16(0).U8(1).U8(2).U8(0)),
         "Niepoprawny atrybut komorki tilesa lub mapy: 2."},
        {"flags of the last cell", cells(5, TBytes().U16(0).U8(1).U8(0).U8(7)),
         "Nieobslugiwane flagi komorki tilesa lub mapy: 7."},
        {"every field bad: the character is checked first", cells(2, TBytes().U16(0).U8(255).U8(9).U8(9)),
         "Niepoprawny indeks znaku w tilesie lub mapie: 255."},
        {"attribute and flags bad", cells(1, TBytes().U16(0).U8(0).U8(9).U8(9)),
         "Niepoprawny atrybut komorki tilesa lub mapy: 9."},
        {"bad cell before the end is missing", cells(1, TBytes().U16(0).U8(200).U8(0).U8(0), 22),
         "Niepoprawny indeks znaku w tilesie lub mapie: 200."},
        {"set index cut", cells(-1, {}, 26), "Brakuje indeksu charsetu komorki tilesa lub mapy."},
        {"character missing", cells(-1, {}, 27), "Brakuje indeksu znaku komorki tilesa lub mapy."},
        {"attribute missing", cells(-1, {}, 13), "Brakuje atrybutu komorki tilesa lub mapy."},
        {"flags missing", cells(-1, {}, 29), "Brakuje flag komorki tilesa lub mapy."},
    };
    // Errors come in the order of the bytes: a cut at 22 falls inside cell 4, but the bad
    // character in cell 1 is reported first. Within a cell the character is checked before the
    // attribute and the attribute before the flags.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMapTileDefinition read(1, "t", 3, 2, {});
        EXPECT_EQ(ReadError(c.Bytes, [&](auto& r) { ReadCellGridCells(r, read); }), c.Message);
    }

    // Read whole, the grid holds the cells and counts a change for every cell that differs.
    TMapTileDefinition expected(1, "t", 3, 2, {});
    // Cells are stored row by row, so in a grid 3 wide cell 4 goes to column 1, row 1.
    for (int i = 0; i < 6; ++i)
        expected.SetCell(i % 3, i / 3, {static_cast<std::uint16_t>(i), static_cast<std::uint8_t>(10 * i), i % 2 == 1,
                                        static_cast<std::uint8_t>(i / 5)});
    TMapTileDefinition read(1, "t", 3, 2, {});
    ReadAll(cells(-1, {}), [&](auto& r) { ReadCellGridCells(r, read); });
    for (int i = 0; i < 6; ++i) EXPECT_EQ(read.GetCell(i % 3, i / 3), expected.GetCell(i % 3, i / 3)) << i;
    // Equal revisions mean that reading the grid in one go counts the same changes as setting its
    // cells one at a time.
    EXPECT_EQ(read.Revision(), expected.Revision());
}

TEST(ProjectTileSection, GridSizesCountAgainstTheRunningTotal)
{
    // The total starts 6 cells below the project limit, so a 3 x 2 grid reaches it exactly and is
    // accepted. After that even a single cell is too many.
    std::int64_t total = 16777216 - 6;
    int width = 0, height = 0;
    // The total is passed along and grows with each grid, so the limit covers the tiles and maps
    // of a project together and not one grid alone.
    ReadAll(TBytes().U16(3).U16(2).Str(), [&](auto& r) { ReadCellGridSize(r, width, height, "mapy", total); });
    EXPECT_EQ(total, 16777216);
    EXPECT_EQ(ReadError(TBytes().U16(1).U16(1).Str(), [&](auto& r) { ReadCellGridSize(r, width, height, "mapy", total); }),
              "Projekt tilesow i map przekracza limit 16777216 komorek.");
}

} // namespace
} // namespace orvik
