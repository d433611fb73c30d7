/*
 * Checks how a project's screens, world maps and guides are stored as one section of the project
 * file, by comparing written bytes with bytes built by hand and by reading damaged copies. Section
 * turns a project into bytes, Read turns bytes back into a project, and ScreensReadError returns
 * the text of a failed read while checking that an existing project survives it. Judged covers the
 * writing side, where the same writer runs without a buffer and the collected checks give their
 * first reason. The offsets patched in the reader tests rely on the layout pinned by the first
 * test.
 */
#include "model/files/ProjectScreensSection.h"

#include "model/CanvasGuides.h"
#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/EditorSession.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/ByteBuilder.h"
#include "model/files/ProjectDocumentSections.h"
#include "model/files/ProjectFileFormat.h"
#include "model/files/ProjectFileVerdict.h"
#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace orvik {
namespace {

using test::AsBytes;
using test::AsString;
using test::MessageOf;
using test::TBytes;
using enum TCanvasGuideOrientation;

std::string Section(const TScreenWorldProject* project, std::uint32_t activeId)
{
    std::vector<std::uint8_t> bytes;
    TBinaryWriter writer(bytes);
    WriteScreensSection(writer, project, activeId);
    return AsString(bytes);
}

// What the writer's checks refuse of the section: their first reason, or "<no error>".
std::string Judged(const TScreenWorldProject* project, std::uint32_t activeId)
{
    TProjectFileChecks checks;
    TBinaryWriter counter;
    WriteScreensSection(counter, project, activeId, nullptr, nullptr, &checks);
    return ProjectFileVerdictReason(checks.TakeVerdict()).value_or("<no error>");
}

// The id of the active screen comes back through activeId. Leftover bytes fail the test even when
// the project looks right, because they mean that reader and writer disagree about the layout.
std::unique_ptr<TScreenWorldProject> Read(const std::string& bytes, std::uint32_t& activeId, int version = 21)
{
    TBinaryReader reader = MakeProjectReader(AsBytes(bytes));
    auto project = ReadScreensSectionProject(reader, activeId, version);
    EXPECT_EQ(reader.Remaining(), 0u);
    return project;
}

// The section is read into a project of its own and TakeOver runs only after that, so a failed
// read must leave the screen "kept" in target. The catch block checks this and then rethrows,
// since MessageOf needs the exception to get its text.
std::string ScreensReadError(const std::string& bytes)
{
    return MessageOf([&] {
        std::uint32_t id = 0;
        TScreenWorldProject target;
        target.AddScreen("kept", 4, 4);
        TBinaryReader reader = MakeProjectReader(AsBytes(bytes));
        try {
            target.TakeOver(*ReadScreensSectionProject(reader, id, 21));
        } catch (...) {
            EXPECT_EQ(target.ScreenCount(), 1);
            EXPECT_EQ(target.GetScreen(0).Name(), "kept");
            throw;
        }
    });
}

TEST(ProjectScreensSection, OneScreenHasTheDocumentedLayout)
{
    TScreenWorldProject project;
    TScreenDocument& screen = project.AddScreen("E", 160, 192);
    // These bytes come from the section's own writer, because its layout has separate tests and
    // what matters here is where it stands inside the screen.
    std::vector<std::uint8_t> pmg;
    TBinaryWriter pmgWriter(pmg);
    WritePmgSection(pmgWriter, &screen.PmgDocument());

    // The first 13 bytes are the flag, the tag, model 2, the active id and the screen count. The
    // screen follows: id, name, empty description, canvas size, tile size, mode, colours,
    // proportion flag and four more bytes. Next come 160 * 192 = 30720 bytes and one eighth of
    // that, 3840. After the empty character, DLI and automation parts and the P/M bytes stand nine
    // bytes of geometry and the layout flag. The section ends with the map count and the guides
    // block.
    const std::string expected =
        TBytes().U8(1).Text("SWMP").U16(2).U32(1).U16(1)
            .U32(1).U16(1).Text("E").U16(0).U16(160).U16(192).U16(8).U16(8).U8(2)
            .Bytes({0, 0, 0, 0, 0x28, 0xCA, 0x94, 0x48, 0}).U8(0).Bytes({0, 0x28, 0xCA, 0x94})
            .Fill(30720, 0).Fill(3840, 0)
            .U8(0).U16(0).U16(0).Raw(AsString(pmg)).U8(1).Fill(8, 0).U8(0)
            .U16(0)
            .U16(1).U32(1).U8(1).U16(0)
            .Str();
    EXPECT_EQ(Section(&project, 1), expected);
    // A missing project and a project without screens give the same result, a single zero flag
    // with nothing after it.
    EXPECT_EQ(Section(nullptr, 0), std::string(1, '\0'));
    TScreenWorldProject empty;
    EXPECT_EQ(Section(&empty, 0), std::string(1, '\0'));
}

TEST(ProjectScreensSection, ModelOneHasNoGuidesAndModelTwoKeepsThem)
{
    TScreenWorldProject project;
    TScreenDocument& screen = project.AddScreen("E", 8, 8);
    // Id 9 and the hidden state both differ from what a fresh collection would give, so a reader
    // that renumbered guides or left the default visibility would be caught.
    screen.Guides().AddWithId(9, cgoHorizontal, 3);
    screen.Guides().SetVisible(false);
    std::string bytes = Section(&project, 1);

    std::uint32_t active = 0;
    auto read = Read(bytes, active);
    EXPECT_EQ(active, 1u);
    const TCanvasGuideCollection& guides = read->GetScreen(0).Guides();
    ASSERT_EQ(guides.Count(), 1);
    EXPECT_EQ(guides.Items(0).Id(), 9u);
    EXPECT_EQ(guides.Items(0).Position(), 3);
    EXPECT_FALSE(guides.Visible());

    // Model 1: the same without the guides block (count, id, visible, count, one 9-byte guide).
    bytes[5] = 1;
    // The sum is 18 bytes. The guides block closes the section, so cutting the tail removes just
    // that block, and Read then confirms that model 1 does not expect it.
    bytes.resize(bytes.size() - (2 + 4 + 1 + 2 + 9));
    read = Read(bytes, active);
    EXPECT_EQ(read->GetScreen(0).Guides().Count(), 0);
}

TEST(ProjectScreensSection, SharedGroupsAreEvenedOutAfterReading)
{
    TScreenWorldProject project;
    for (const char* name : {"A", "B"}) {
        TScreenDocument& s = project.AddScreen(name, 8, 8);
        // A character mode is needed here, because in other modes the character section is written
        // as a bare zero flag and the sets would be lost.
        s.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        TCharacterSet& set = s.CharacterDocument().AddCharacterSet();
        set.SetSharedGroupId(4);
        set.SetByte(0, name[0] == 'A' ? 0x11 : 0x22);
    }
    std::uint32_t active = 0;
    auto read = Read(Section(&project, 2), active);
    // Both sets claim group 4 but differ in byte 0. The first screen wins, so B's 0x22 becomes
    // 0x11, and the next free group id is one above the highest one read, 4 + 1 = 5.
    EXPECT_EQ(read->GetScreen(1).CharacterDocument().GetCharacterSet(0).GetByte(0), 0x11);
    EXPECT_EQ(read->NextSharedCharacterSetId(), 5u);
}

TEST(ProjectScreensSection, ReaderErrors)
{
    TScreenWorldProject two;
    two.AddScreen("A", 8, 8);
    two.AddScreen("B", 8, 8);
    const std::string valid = Section(&two, 1);
    // What is left after the 13 header bytes, the 2-byte map count, the 2-byte guide screen count
    // and 7 guide bytes per screen belongs to two screens of equal size. The 7 bytes are the id
    // (4), the visibility flag (1) and a guide count of zero (2).
    const std::size_t screenBytes = (valid.size() - 13 - 2 - 2 - 2 * 7) / 2;
    const std::size_t firstScreen = 13;
    const std::size_t guides = valid.size() - 2 - 2 * 7;
    auto patched = [&](std::size_t offset, std::initializer_list<std::uint8_t> values) {
        std::string s = valid;
        for (std::uint8_t v : values) s[offset++] = static_cast<char>(v);
        return s;
    };
    TScreenWorldProject mapped;
    mapped.AddScreen("A", 8, 8);
    mapped.AddMap("M", 2, 1);
    std::string missing = Section(&mapped, 1);
    // The map's second cell (after id, name "M", empty description and the size) names screen 7.
    missing[missing.size() - 2 - 7 - 4] = 7;

    // Numbers are stored low byte first, so {0x01, 0x08} reads as 0x0801 = 2049. In the sum
    // firstScreen + 4 + 3 + 2 the parts are the id, the name "A" with its length, and the empty
    // description, which leads to the canvas width.
    const struct {
        const char* Name;
        std::string Bytes;
        std::string Message;
    } cases[] = {
        {"flag", TBytes().U8(2).Str(), "Niepoprawna flaga sekcji ekranow i map swiata: 2."},
        {"tag", patched(1, {'S', 'W', 'M', 'Q'}), "Niepoprawny znacznik sekcji ekranow i map swiata."},
        {"model", patched(5, {3}), "Nieobslugiwana wersja modelu ekranow i map swiata: 3."},
        {"no screens", patched(11, {0}), "Niepoprawna liczba ekranow w projekcie: 0."},
        {"screen size", patched(firstScreen + 4 + 3 + 2, {0x01, 0x08}), "Niepoprawny rozmiar ekranu: 2049x8."},
        {"tile size", patched(firstScreen + 4 + 3 + 2 + 4, {0, 0}), "Niepoprawny rozmiar kafelka ekranu."},
        {"mode", patched(firstScreen + 4 + 3 + 2 + 8, {8}), "Niepoprawny tryb graficzny ekranu: 8."},
        {"proportion", patched(firstScreen + 4 + 3 + 2 + 8 + 1 + 9, {2}), "Niepoprawna flaga proporcji piksela: 2."},
        {"layout flag", patched(firstScreen + screenBytes - 1, {2}), "Niepoprawna flaga ukladu znakowego: 2."},
        {"same id", patched(firstScreen + screenBytes, {1}), "Nieprawidlowy lub powtorzony Id ekranu: 1."},
        {"guide count", patched(guides, {3}), "Sekcja linii pomocniczych ma niepoprawna liczbe ekranow: 3."},
        {"guide order", patched(guides + 2, {2}), "Sekcja linii pomocniczych wskazuje niepoprawny ekran: 2."},
        {"guide flag", patched(guides + 6, {2}), "Niepoprawna flaga widocznosci linii pomocniczych: 2."},
        {"active", patched(7, {9}), "Aktywny ekran 9 nie istnieje w projekcie."},
        {"map cell", missing, "Niepoprawny projekt ekranow i map: Mapa M: brak ekranu 7 w komorce 1,0."},
        {"cut", valid.substr(0, valid.size() - 1), "Brakuje liczby linii pomocniczych ekranu."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ScreensReadError(c.Bytes), c.Message);
    }
}

TEST(ProjectScreensSection, GuidesMustLieOnTheCanvasAndBeUnique)
{
    TScreenWorldProject project;
    TScreenDocument& screen = project.AddScreen("E", 8, 8);
    // The first and third numbers after the width mode extend the range for guides of kind 1: from
    // 0..7 on an 8 pixel canvas to -2..8. The other two are zero, so kind 0 keeps 0..7.
    screen.SetScreenGeometry({TPmgScreenWidthMode::pswNormal, 2, 0, 1, 0});
    // With a count of 2 the guides get different ids but the same kind and position, which is the
    // duplicate case. The cast keeps a negative position as its two's complement bits.
    auto guideBytes = [](std::uint8_t kind, std::int32_t position, int count = 1) {
        TBytes b;
        b.U8(1).U16(count);
        for (int i = 0; i < count; ++i) b.U32(i + 1).U8(kind).U32(static_cast<std::uint32_t>(position));
        return b.Str();
    };
    auto read = [&](const std::string& bytes) {
        return MessageOf([&] {
            TBinaryReader reader = MakeProjectReader(AsBytes(bytes));
            ReadScreenGuides(reader, screen);
        });
    };
    EXPECT_EQ(read(guideBytes(1, -3)), "Linia pomocnicza ekranu E ma pozycje -3 poza zakresem -2..8.");
    EXPECT_EQ(read(guideBytes(0, 8)), "Linia pomocnicza ekranu E ma pozycje 8 poza zakresem 0..7.");
    EXPECT_EQ(read(guideBytes(1, 8, 2)), "Powtorzona linia pomocnicza ekranu E w pozycji 8.");
    EXPECT_EQ(read(guideBytes(2, 0)), "Niepoprawny rodzaj linii pomocniczej: 2.");
    EXPECT_EQ(read(TBytes().U8(1).U16(4097).Str()), "Ekran zawiera zbyt wiele linii pomocniczych: 4097.");
    // None of the failed reads added a guide, not even the duplicate case, whose first guide was
    // valid by itself.
    EXPECT_EQ(screen.Guides().Count(), 0);
    EXPECT_EQ(read(guideBytes(1, -2)), "<no error>");
    EXPECT_EQ(screen.Guides().Count(), 1);
}

TEST(ProjectScreensSection, WriterChecksTheProjectFirst)
{
    TScreenWorldProject project;
    TScreenDocument& screen = project.AddScreen("E", 8, 8);
    TWorldMap& map = project.AddMap("M", 1, 1);
    map.SetScreenId(0, 0, 42);
    EXPECT_EQ(Judged(&project, 1), "Nie mozna zapisac projektu ekranow i map: Mapa M: brak ekranu 42 w komorce 0,0.");
    // Screen id 0 marks an empty map cell and needs no matching screen, unlike 42 above.
    map.SetScreenId(0, 0, 0);
    EXPECT_EQ(Judged(&project, 1), "<no error>");
    EXPECT_EQ(Judged(&project, 2), "Aktywny ekran 2 nie istnieje w projekcie.");
    // An automation without tracks can exist in the model, so it is the writer's checks that have
    // to refuse it.
    screen.DliAutomations().Add(TDliAutomationKind::dakPmgPath, "p");
    EXPECT_EQ(Judged(&project, 1),
              "Nie mozna zapisac automatyzacji DLI \"p\": Automatyzacja nie zawiera zadnej sciezki rejestru.");
}

} // namespace
} // namespace orvik
