/*
 * Checks the binary project format from both sides: bytes assembled field by field go into the
 * reader, and documents built in memory go through the writer and back. The old layouts are
 * written out by hand, so a reader that drifts from the format is caught even while the writer
 * still agrees with it. Round trips compare the bytes of a second save. The failure tests fill the
 * targets first and then look for changes, because a rejected file must leave them as they were.
 * Error texts are compared word for word, so rewording a message means changing it here too.
 */
#include "model/files/ProjectFile.h"

#include "model/CanvasGuides.h"
#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/LiveDocument.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/ByteBuilder.h"
#include "support/ProjectSaveRefusal.h"
#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace orvik {
namespace {

using test::AsBytes;
using test::AsString;
using test::MessageOf;
using test::TBytes;
using test::TTestFolder;
using enum TAtariGraphicsMode;

// Nine colour registers in file order, one byte each. The slots in Header repeat the 0x28, 0xCA
// and 0x94 found here at positions 4 to 6; 0x48 is in no slot.
TBytes DefaultRegisterBytes() { return TBytes().Bytes({0, 0, 0, 0, 0x28, 0xCA, 0x94, 0x48, 0}); }

// Header of a version 21 file up to the palette slots.
TBytes Header(int w, int h, int version = 21, std::uint8_t mode = 2)
{
    // Comes to 28 bytes: 4 of magic, 1 of version, 8 for the two size pairs, 1 mode, 9 registers,
    // 1 proportion flag and 4 slots. The fields are the same whatever version is passed, so the
    // result fits the format only from version 6 on, where the mode and proportion bytes both
    // exist.
    TBytes b;
    b.Text("ORV2").U8(version).U16(w).U16(h).U16(8).U16(8).U8(mode);
    b.Raw(DefaultRegisterBytes().Str()).U8(0).Bytes({0, 0x28, 0xCA, 0x94});
    return b;
}

// Sections after the mask of a project with nothing but its picture.
TBytes EmptySections(std::uint8_t widthMode = 1)
{
    // In file order: character flag, DLI count, PMG flag, width mode with four overscan values,
    // tile flag and screen flag, 15 bytes together. An absent section is just its zero flag or
    // count, while the geometry has no flag and is written even for an empty project.
    return TBytes().U8(0).U16(0).U8(0).U8(widthMode).U16(0).U16(0).U16(0).U16(0).U8(0).U8(0);
}

// One set of documents with its settings, usable at either end of a test. Targets and Source hand
// out pointers to the members, so the object has to stay alive and in place while their results
// are in use.
struct TProject {
    // Picture and mask start at the same size because the writer refuses a pair that differs. The
    // failure tests also take an unchanged width of 160 as a sign that nothing was loaded.
    TPixelImage Image{160, 192};
    TMaskLayer Mask{160, 192};
    TCharacterDocument Characters;
    TDliColorProgram Dli;
    TPmgDocument Pmg;
    TTileProject Tiles;
    TScreenWorldProject Screens;
    TProjectFileSettings Settings = TProjectFileSettings::Defaults();

    TProjectFileTargets Targets()
    {
        return {&Image, &Mask, &Characters, &Dli, &Pmg, &Tiles, &Screens};
    }
    // A null pointer reduces its section to a zero flag. That differs from passing an untouched
    // document: a default PMG document still writes its full body.
    TProjectFileSource Source(bool withPmg = true, bool withTiles = true, bool withScreens = true) const
    {
        return {&Image, &Mask, &Characters, &Dli, withPmg ? &Pmg : nullptr, withTiles ? &Tiles : nullptr,
                withScreens ? &Screens : nullptr};
    }
};

TEST(ProjectFile, NewPictureSavesToTheDocumentedBytes)
{
    TProject p;
    p.Settings.PaletteSlots = GetFourColorSlots(DefaultColorRegisters());
    const std::string expected = Header(160, 192).Str() + std::string(30720 + 3840, '\0') + EmptySections().Str();
    // Guards the hand-built string before it is used to judge the writer: 28 header bytes, 160 x
    // 192 = 30720 pixel bytes, 30720 / 8 = 3840 mask bytes and 15 bytes of empty sections make
    // 34603.
    ASSERT_EQ(expected.size(), 34603u);
    EXPECT_EQ(AsString(BuildProjectFile(p.Source(false, false, false), p.Settings)), expected);
    // The PMG flag is already counted in 34603, so 1323 is the body alone: 6 bytes of state, 4
    // from the base page to SDMCTL, 33 for colours, positions, sizes, visibility and locks, then 4
    // x 256 player bytes and 256 missile bytes.
    EXPECT_EQ(BuildProjectFile(p.Source(true, false, false), p.Settings).size(), 34603u + 1323u);
}

TEST(ProjectFile, OldVersionsLoadWithTheirDefaultsAndMigrations)
{
    // Version 1, 4 x 1: 13 header bytes and one byte of 2-bit pixels.
    const std::string v1 = TBytes().Text("ORV2").U8(1).U16(4).U16(1).Bytes({0x02, 0x14, 0x26, 0x38}).U8(0x1B).Str();
    TProject p;
    // Leftovers that version 1 has no section for; the read has to clear them instead of leaving
    // them beside the new picture.
    p.Mask.SetBit(0, 0, true);
    p.Characters.AddCharacterSet();
    ReadProjectFile(AsBytes(v1), p.Targets(), p.Settings);
    EXPECT_EQ(p.Image.Width(), 4);
    // 0x1B is 00 01 10 11 in binary and the leftmost pixel sits in the top two bits, so each pixel
    // value equals its x.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(p.Image.GetPixel(x, 0), x);
    EXPECT_FALSE(p.Mask.GetBit(0, 0));
    EXPECT_EQ(p.Settings.TileWidth, 8);
    EXPECT_EQ(p.Settings.GraphicsMode, agmFourColorWide);
    // The file stores just four slots, so the expected registers are the defaults with those slots
    // laid over them.
    TAtariColorRegisters registers = DefaultColorRegisters();
    SetFourColorSlots(registers, {0x02, 0x14, 0x26, 0x38});
    EXPECT_EQ(p.Settings.ColorRegisters, registers);
    EXPECT_EQ(p.Characters.CharacterSetCount(), 0);
    // Without stored geometry the reader works it out from the picture width, 4, and the
    // horizontal pixel aspect of the wide mode, 2.
    EXPECT_EQ(p.Settings.ScreenGeometry, DefaultScreenGeometry(4, 2));

    // Version 3: tile sizes of 0 and 4000 read as 8; a mask follows the packed pixels.
    const std::string v3 =
        TBytes().Text("ORV2").U8(3).U16(8).U16(1).U16(0).U16(4000).Fill(4, 0).U16(0).U8(0x80).Str();
    // The targets still hold the version 1 picture, so this read must also replace a 4 x 1 image
    // and mask with an 8 x 1 pair. Its eight 2-bit pixels take the two zero bytes ahead of the
    // mask.
    ReadProjectFile(AsBytes(v3), p.Targets(), p.Settings);
    EXPECT_EQ(p.Settings.TileWidth, 8);
    EXPECT_EQ(p.Settings.TileHeight, 8);
    // The top bit of a mask byte belongs to the leftmost pixel, so 0x80 masks x = 0 and leaves x =
    // 1 clear.
    EXPECT_TRUE(p.Mask.GetBit(0, 0));
    EXPECT_FALSE(p.Mask.GetBit(1, 0));

    // Versions 5 and 7 in the compatible mode: one byte per pixel, clamped to the mode.
    for (int version : {5, 7}) {
        SCOPED_TRACE(version);
        TBytes b;
        b.Text("ORV2").U8(version).U16(2).U16(1).U16(8).U16(8).U8(0).Raw(DefaultRegisterBytes().Str());
        // The proportion flag exists from version 6. Version 5 gets its value by migration, which
        // is why the two versions are expected to differ below although both store mode 0.
        if (version >= 6) b.U8(0);
        b.Fill(4, 0).Bytes({1, 9}).U8(0);
        // From version 7 the character section follows the mask, and even an absent one needs its
        // zero flag.
        if (version >= 7) b.U8(0);
        ReadProjectFile(AsBytes(b.Str()), p.Targets(), p.Settings);
        EXPECT_EQ(p.Settings.GraphicsMode, version == 5 ? agmFourColorWide : agmFourColorCompat);
        EXPECT_EQ(p.Settings.ProportionalPixels, version == 5);
        // The stored 9 lies outside the four colours 0 to 3 and comes back as the highest of them
        // instead of failing the read.
        EXPECT_EQ(p.Image.GetPixel(1, 0), 3);
    }
}

// A 2 x 1 picture as format version v lays it out, field by field: pixels 1 and 2, the first one
// masked, then (where the version has them) a character set, one DLI entry, a player/missile
// document, the geometry, one tile set and one screen. The header's mode is the compatible
// four-colour mode that versions before 7 migrate.
std::string VersionedProjectBytes(int v)
{
    // The calls stand in file order and each condition gives the versions that have the field, so
    // a field added to the format needs its condition at the exact spot. Nothing here depends on a
    // version past 19: the bytes for 20 and 21 differ from those for 19 in the version byte alone.
    TBytes b;
    b.Text("ORV2").U8(v).U16(2).U16(1);
    if (v >= 3) b.U16(4).U16(16);
    if (v >= 4) b.U8(0).Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9});
    if (v >= 6) b.U8(0);
    b.Bytes({0x10, 0x20, 0x30, 0x40});
    // Up to version 4 pixels are packed four to a byte: 0x60 is 01 10 00 00, giving pixels 1 and 2
    // and then padding. Later versions spend a whole byte on each pixel.
    if (v <= 4) b.U8(0x60);
    else b.Bytes({1, 2});
    if (v >= 2) b.U8(0x80);
    if (v >= 7) {
        // Section flag, a character screen of 1 x 1, one set, and that set's used count of 2.
        b.U8(1).U16(1).U16(1).U16(1).U16(2);
        if (v >= 13) b.U8(1);
        if (v >= 16) b.U16(1).Text("f");
        if (v >= 17) b.U32(4);
        // After the 1024 bytes of the set come the set index of the single screen line and the
        // single cell, 0x41.
        b.Fill(1024, 0x11).U16(0).U8(0x41);
    }
    if (v >= 8) {
        b.U16(1).U16(7).U8(1).U16(0x0100).Fill(9, 0x22);
        if (v >= 11) b.U16(0x0001).Fill(14, 0x33);
    }
    if (v >= 9) {
        // Section flag, then the enabled flag. Later versions put their fields between the older
        // ones, so one wrong condition shifts everything after it in the section.
        b.U8(1).U8(1);
        if (v >= 10) b.U8(1);
        b.U8(1);
        if (v >= 18) b.U8(40);
        if (v >= 10) b.U8(1).U8(2);
        // Base page, PRIOR, GRACTL and SDMCTL come first. The sixteen 0x44 bytes are colours,
        // player and missile positions and player sizes; 0x55 holds the missile sizes in one byte;
        // the sixteen ones are visibility and lock flags. The players take 4 x 256 bytes and the
        // missiles 256.
        b.U8(0x30).U8(0x11).U8(2).U8(0x3E).Fill(16, 0x44).U8(0x55).Fill(16, 1).Fill(1024, 0x66).Fill(256, 0x77);
    }
    if (v >= 12) b.U8(2).U16(1).U16(2).U16(3).U16(4);
    // After the tag and model version come the five bytes of one cell, then one tile set with id
    // 5, the name t and no tiles, and a map count of zero. A name is stored as a 16-bit length
    // followed by its text.
    if (v >= 14) b.U8(1).Text("TMAP").U16(1).Fill(5, 0).U16(1).U32(5).U16(1).Text("t").U16(0).U16(0);
    if (v >= 15) {
        b.U8(1).Text("SWMP").U16(2).U32(3).U16(1);
        // A screen repeats the shape of the file header: id 3, name, empty description, size, tile
        // size, mode, nine registers, proportion flag and four slots. One pixel byte and one mask
        // byte follow.
        b.U32(3).U16(1).Text("s").U16(0).U16(1).U16(1).U16(8).U16(8).U8(2).Fill(9, 0).U8(0).Fill(4, 0).U8(1).U8(0);
        b.U8(0).U16(0);
        if (v >= 19) b.U16(0);
        b.U8(0).U8(1).Fill(8, 0).U8(0);
        // No world maps, then the guide lines. They form a list of their own that refers to the
        // screen by its id, 3, and here marks them visible with no lines present.
        b.U16(0).U16(1).U32(3).U8(1).U16(0);
    }
    return b.Str();
}

TEST(ProjectFile, EveryVersionLoadsWithItsDefaultsAndMigrations)
{
    for (int v = 1; v <= 21; ++v) {
        SCOPED_TRACE(v);
        TProject p;
        // These contents are not in the file. A section that the version lacks must come out
        // emptied, and one that it has must replace the old content instead of adding to it.
        p.Characters.AddCharacterSet();
        p.Dli.Add();
        p.Pmg.SetEnabled(true);
        p.Tiles.AddTileSet("old");
        p.Screens.AddScreen("old", 4, 4);
        ReadProjectFile(AsBytes(VersionedProjectBytes(v)), p.Targets(), p.Settings);
        const TProjectFileSettings& s = p.Settings;

        EXPECT_EQ(p.Image.Width(), 2);
        EXPECT_EQ(p.Image.GetPixel(0, 0), 1);
        EXPECT_EQ(p.Image.GetPixel(1, 0), 2);
        EXPECT_EQ(p.Mask.GetBit(0, 0), v >= 2);
        EXPECT_FALSE(p.Mask.GetBit(1, 0));
        EXPECT_EQ(s.TileWidth, v >= 3 ? 4 : 8);
        EXPECT_EQ(s.TileHeight, v >= 3 ? 16 : 8);
        EXPECT_EQ(s.GraphicsMode, v >= 7 ? agmFourColorCompat : agmFourColorWide);
        // Version 6 stores this flag as 0 and still reads as true, because migrating the
        // compatible mode to the wide one sets it. From version 7 on the stored 0 stands, and
        // versions 1 to 3 have no stored mode to migrate.
        EXPECT_EQ(s.ProportionalPixels, v >= 4 && v <= 6);
        TAtariColorRegisters registers = DefaultColorRegisters();
        // Registers are derived from the slots up to version 3. From version 4 they are stored
        // separately, and the slots no longer affect them.
        if (v <= 3) SetFourColorSlots(registers, {0x10, 0x20, 0x30, 0x40});
        else registers = TAtariColorRegisters{{1, 2, 3, 4, 5, 6, 7, 8, 9}};
        EXPECT_EQ(s.ColorRegisters, registers);
        EXPECT_EQ(s.PaletteSlots, (TFourColorSlots{0x10, 0x20, 0x30, 0x40}));

        ASSERT_EQ(p.Characters.CharacterSetCount(), v >= 7 ? 1 : 0);
        if (v >= 7) {
            const TCharacterSet& set = p.Characters.GetCharacterSet(0);
            EXPECT_EQ(set.Count(), 2);
            EXPECT_EQ(set.GetByte(1023), 0x11);
            EXPECT_EQ(set.PreserveOnOptimization(), v >= 13);
            EXPECT_EQ(set.SourceFileName(), v >= 16 ? "f" : "");
            EXPECT_EQ(set.SharedGroupId(), v >= 17 ? 4u : 0u);
            EXPECT_EQ(p.Characters.Screen().GetCell(0, 0), 0x41);
            EXPECT_EQ(p.Characters.GraphicsMode(), s.GraphicsMode);
            EXPECT_EQ(p.Characters.ColorRegisters(), s.ColorRegisters);
        }

        ASSERT_EQ(p.Dli.Count(), v >= 8 ? 1 : 0);
        if (v >= 8) {
            const TDliColorEntry& entry = p.Dli.GetEntry(0);
            EXPECT_EQ(entry.Line, 7);
            EXPECT_EQ(entry.RegisterMask, TAtariColorRegisterSet{TAtariColorRegister::acrCOLBK});
            EXPECT_EQ(entry.RegisterValues[TAtariColorRegister::acrCOLPM0], 0x22);
            EXPECT_EQ(entry.PmgRegisterMask.IsEmpty(), v < 11);
            // Index 13 is the last of the fourteen values, so a table read too short would show
            // here.
            EXPECT_EQ(entry.PmgRegisterValues[std::size_t{13}], v >= 11 ? 0x33 : 0);
        }

        if (v >= 9) {
            EXPECT_TRUE(p.Pmg.Enabled());
            EXPECT_EQ(p.Pmg.CanvasEditEnabled(), v >= 10);
            EXPECT_EQ(p.Pmg.Resolution(), TPmgResolution::pmrSingleLine);
            // Before version 18 the offset is not stored and follows from the resolution that was
            // read.
            EXPECT_EQ(p.Pmg.DisplayLineOffset(), v >= 18 ? 40 : InitialPmgDisplayLineOffset(TPmgResolution::pmrSingleLine));
            EXPECT_EQ(p.Pmg.ActiveObjectKind(), v >= 10 ? TPmgObjectKind::pokMissile : TPmgObjectKind::pokPlayer);
            EXPECT_EQ(p.Pmg.ActiveObjectIndex(), v >= 10 ? 2 : TPmgDocument().ActiveObjectIndex());
            EXPECT_EQ(p.Pmg.BasePage(), 0x30);
            EXPECT_EQ(p.Pmg.Sdmctl(), 0x3E);
            EXPECT_EQ(p.Pmg.MissileSize(), 0x55);
            EXPECT_TRUE(p.Pmg.MissileLocked()[3]);
            EXPECT_EQ(p.Pmg.Players()[3][255], 0x66);
            EXPECT_EQ(p.Pmg.Missiles()[255], 0x77);
        } else {
            EXPECT_TRUE(p.Pmg == TPmgDocument());
        }

        // The fallback depends on the pixel aspect of the mode as loaded, so for versions before 7
        // it has to be worked out from the migrated mode, not the stored one.
        const TAtariScreenGeometry geometry =
            v >= 12 ? TAtariScreenGeometry{TPmgScreenWidthMode::pswWide, 1, 2, 3, 4}
                    : DefaultScreenGeometry(2, GetAtariGraphicsModeInfo(s.GraphicsMode).PixelAspectX);
        EXPECT_EQ(s.ScreenGeometry, geometry);

        ASSERT_EQ(p.Tiles.TileSetCount(), v >= 14 ? 1 : 0);
        if (v >= 14) {
            EXPECT_EQ(p.Tiles.GetTileSet(0).Id(), 5u);
        }
        ASSERT_EQ(p.Screens.ScreenCount(), v >= 15 ? 1 : 0);
        EXPECT_EQ(s.ActiveScreenId, v >= 15 ? 3u : 0u);
        if (v >= 15) {
            EXPECT_EQ(p.Screens.GetScreen(0).Name(), "s");
        }

        // What an old file turned into is saved as version 21 and reads back to the same bytes.
        const std::vector<std::uint8_t> saved = BuildProjectFile(p.Source(), s);
        TProject again;
        ReadProjectFile(saved, again.Targets(), again.Settings);
        EXPECT_EQ(BuildProjectFile(again.Source(), again.Settings), saved);
    }
}

TEST(ProjectFile, HeaderErrorsHaveTheirMessagesAndChangeNothing)
{
    TProject saved;
    saved.Image.SetPixel(3, 3, 2);
    // With no screens in the project the file ends in the zero flag of the screen section, which
    // is the byte that the last case cuts off.
    const std::string valid = AsString(BuildProjectFile(saved.Source(), saved.Settings));
    std::string v22 = valid;
    // The version is the single byte right after the four characters of the magic.
    v22[4] = 22;
    // Apart from the first, the cases have at least 13 bytes, the least the reader accepts, so
    // they get past the length check to the one they are about. For "no mask", 9 pixels of 2 bits
    // fill 3 bytes and 9 mask bits need 2. A side of 2049 is one past the largest allowed.
    const struct {
        const char* Name;
        std::string Bytes;
        std::string Message;
    } cases[] = {
        {"12 bytes", std::string(12, 'x'), "Plik projektu jest za krotki."},
        {"magic", "ORV3" + valid.substr(4), "To nie jest plik projektu Orvik."},
        {"version 22", v22, "Nieobslugiwana wersja projektu: 22."},
        {"version 0", TBytes().Text("ORV2").U8(0).Fill(8, 1).Str(), "Nieobslugiwana wersja projektu: 0."},
        {"width 0", TBytes().Text("ORV2").U8(1).U16(0).U16(5).Fill(4, 0).Str(),
         "Niepoprawny rozmiar obrazu w projekcie: 0x5."},
        {"height 2049", TBytes().Text("ORV2").U8(1).U16(1).U16(2049).Fill(4, 0).Str(),
         "Niepoprawny rozmiar obrazu w projekcie: 1x2049."},
        {"no pixels", TBytes().Text("ORV2").U8(1).U16(1).U16(1).Fill(4, 0).Str(),
         "Brakuje danych obrazu. Oczekiwano 1 bajtow."},
        {"no mode", TBytes().Text("ORV2").U8(4).U16(1).U16(1).U16(8).U16(8).Fill(9, 0).Str(),
         "Brakuje danych trybu graficznego Atari w projekcie."},
        {"no proportion", TBytes().Text("ORV2").U8(6).U16(1).U16(1).U16(8).U16(8).Fill(10, 0).Str(),
         "Brakuje danych proporcji piksela w projekcie."},
        {"no mask", TBytes().Text("ORV2").U8(2).U16(9).U16(1).Fill(4, 0).Fill(3, 0).Str(),
         "Brakuje danych maski. Oczekiwano 2 bajtow 1bpp."},
        {"trailing byte", valid + "x", "Plik projektu zawiera 1 nadmiarowych bajtow."},
        {"cut section", valid.substr(0, valid.size() - 1), "Brakuje flagi sekcji ekranow i map swiata."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TProject p;
        // Marks of the old state. Some cases fail only at the very end of the file, so the reader
        // has to parse everything before it changes a target.
        p.Image.SetPixel(0, 0, 1);
        p.Characters.AddCharacterSet();
        p.Dli.Add();
        p.Tiles.AddTileSet("kept");
        p.Settings.TileWidth = 3;
        EXPECT_EQ(MessageOf([&] { ReadProjectFile(AsBytes(c.Bytes), p.Targets(), p.Settings); }), c.Message);
        EXPECT_EQ(p.Image.Width(), 160);
        EXPECT_EQ(p.Image.GetPixel(0, 0), 1);
        EXPECT_EQ(p.Characters.CharacterSetCount(), 1);
        EXPECT_EQ(p.Dli.Count(), 1);
        EXPECT_EQ(p.Tiles.TileSetCount(), 1);
        EXPECT_EQ(p.Settings.TileWidth, 3);
    }
    TProject p;
    // Thirteen bytes pass the length check but leave nothing for the four palette slots, so the
    // read runs out of data there.
    EXPECT_THROW(ReadProjectFile(AsBytes(TBytes().Text("ORV2").U8(3).U16(1).U16(1).U16(8).U16(8).Str()), p.Targets(),
                                 p.Settings),
                 EReadError);
}

// A project that uses every section: a character-mode picture with sets, DLI entries, PMG data,
// tiles and maps, and two screens on a world map with layouts, automations and guides.
void FillProject(TProject& p)
{
    p.Settings.GraphicsMode = agmFiveColorChar;
    p.Settings.TileWidth = 4;
    p.Settings.TileHeight = 16;
    p.Settings.ProportionalPixels = true;
    p.Settings.PaletteSlots = {1, 2, 3, 4};
    p.Settings.ScreenGeometry = {TPmgScreenWidthMode::pswWide, 1, 2, 3, 4};
    // Set ahead of the loop, which stores values from 0 to 4, while a four-colour picture ends at
    // 3. The step of 7 shares no factor with 5, so all five values occur.
    p.Image.SetMaxPixelValue(MaxPixelValueForMode(agmFiveColorChar));
    for (int i = 0; i < p.Image.PixelCount(); i += 7) p.Image.SetPixelByIndex(i, static_cast<std::uint8_t>(i % 5));
    for (int i = 0; i < p.Mask.PixelCount(); i += 3) p.Mask.SetBitByIndex(i, true);
    p.Characters.Screen().Resize(40, 24);
    p.Characters.AddCharacterSet().SetByte(17, 0x5A);
    p.Characters.AddCharacterSet().SetUsedCount(12);
    p.Characters.Screen().SetLineCharacterSet(23, 1);
    p.Characters.Screen().SetCell(39, 23, 0xFF);
    // The character section stores neither mode nor registers; the reader fills them in from the
    // header. Other values here would not survive a round trip.
    p.Characters.SetGraphicsMode(agmFiveColorChar);
    p.Characters.SetColorRegisters(p.Settings.ColorRegisters);
    TDliColorEntry& entry = p.Dli.Add();
    entry.Line = 100;
    entry.RegisterMask = {TAtariColorRegister::acrCOLBK};
    entry.RegisterValues[TAtariColorRegister::acrCOLBK] = 0x34;
    p.Pmg.SetEnabled(true);
    p.Pmg.SetPlayerByte(1, 50, 0x3C);
    p.Tiles.AddTileSet("zestaw").AddTile("kafel", 2, 2, {}).SetCell(1, 0, {1, 9, true, 1});
    p.Tiles.AddMap("mapa", TCharacterMapKind::cmkMap, 3, 3);

    // This reference is used again after screen B is added, so AddScreen must not invalidate
    // references it returned earlier.
    TScreenDocument& a = p.Screens.AddScreen("A", 160, 192);
    a.SetDescription("pierwszy");
    a.Image().SetPixel(5, 5, 3);
    a.Guides().Add(TCanvasGuideOrientation::cgoVertical, 80);
    a.DliAutomations().Add(TDliAutomationKind::dakColorGradient, "g")
        .AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK))
        .AddPoint(0, 0x10);
    TScreenDocument& b = p.Screens.AddScreen("B", 160, 192);
    b.SetGraphicsMode(agmHiresChar);
    b.CharacterDocument().Screen().Resize(2, 2);
    b.CharacterDocument().AddCharacterSet().SetByte(0, 0x81);
    // Taken after the resize, so the stored layout describes the 2 x 2 character screen.
    b.CaptureCharacterLayout(&b.CharacterDocument());
    TWorldMap& map = p.Screens.AddMap("swiat", 2, 1);
    p.Screens.PlaceScreen(&map, 0, 0, a.Id());
    // The same screen fills both cells, since a map cell holds a screen id and not the screen
    // itself.
    p.Screens.PlaceScreen(&map, 1, 0, a.Id());
    // B is the second screen, so falling back to the first one on load would be noticed.
    p.Settings.ActiveScreenId = b.Id();
}

// A small project with every section and every named thing present, for cutting files short.
void FillSmallProject(TProject& p)
{
    // Eight pixel bytes and one mask byte keep the file short, which matters because the cut test
    // reads it once for each shorter length. The width also differs from the default 160, so a
    // partly applied load shows.
    p.Image = TPixelImage(4, 2);
    p.Mask = TMaskLayer(4, 2);
    p.Settings.GraphicsMode = agmFiveColorChar;
    p.Characters.Screen().Resize(2, 1);
    // Names and descriptions must not be empty in this project: an empty one has no text bytes,
    // and the message for missing text could then never come up.
    p.Characters.AddCharacterSet().SetSourceFileName("f.fnt");
    p.Dli.Add().Line = 3;
    p.Pmg.SetEnabled(true);
    p.Tiles.AddTileSet("zestaw").AddTile("kafel", 1, 1, {});
    p.Tiles.AddMap("mapa", TCharacterMapKind::cmkMap, 1, 1);
    TScreenDocument& screen = p.Screens.AddScreen("A", 8, 8);
    screen.SetDescription("opis");
    screen.SetGraphicsMode(agmFiveColorChar);
    screen.CharacterDocument().Screen().Resize(1, 1);
    screen.CharacterDocument().AddCharacterSet();
    screen.CaptureCharacterLayout(&screen.CharacterDocument());
    screen.DliAutomations().Add(TDliAutomationKind::dakColorGradient, "g")
        .AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK))
        .AddPoint(0, 0x10);
    screen.Guides().Add(TCanvasGuideOrientation::cgoVertical, 2);
    TWorldMap& map = p.Screens.AddMap("swiat", 1, 1);
    map.SetDescription("opis mapy");
    p.Screens.PlaceScreen(&map, 0, 0, screen.Id());
    p.Settings.ActiveScreenId = screen.Id();
}

TEST(ProjectFile, EveryCutNamesTheFieldItCutsAndChangesNothing)
{
    TProject saved;
    FillSmallProject(saved);
    const std::vector<std::uint8_t> bytes = BuildProjectFile(saved.Source(), saved.Settings);
    std::set<std::string> seen;
    // Stops one byte short of the full size, since the complete file is valid.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        TProject p;
        p.Tiles.AddTileSet("kept");
        const std::span<const std::uint8_t> cut(bytes.data(), size);
        // Handlers are tried in the order they are written, so EReadError stands ahead of the
        // general Exception.
        try {
            ReadProjectFile(cut, p.Targets(), p.Settings);
            ADD_FAILURE() << "a file cut to " << size << " bytes was read";
        } catch (const EReadError&) {
            // The palette slots have no message of their own.
            seen.insert("<read error>");
        } catch (const Exception& e) {
            seen.insert(e.Message());
        }
        // ASSERT ends the test at the first length that changes a target, instead of repeating the
        // failure for the lengths after it.
        ASSERT_EQ(p.Tiles.TileSetCount(), 1) << size;
        ASSERT_EQ(p.Image.Width(), 160) << size;
    }
    // The texts that cutting the small project can produce, not a catalogue of the reader's
    // errors. Fields found both at the top level and in a screen share one text, and the set
    // merges them. A new field in the format needs its text here and, if it is optional, something
    // in FillSmallProject that brings it into the file.
    const std::set<std::string> expected = {
        "Plik projektu jest za krotki.",
        "Brakuje danych trybu graficznego Atari w projekcie.",
        "Brakuje danych proporcji piksela w projekcie.",
        "<read error>",
        "Brakuje danych obrazu. Oczekiwano 8 bajtow.",
        "Brakuje danych maski. Oczekiwano 1 bajtow 1bpp.",
        // Characters (top level and screen).
        "Brakuje flagi danych znakowych w projekcie.",
        "Brakuje szerokosci ekranu znakowego w projekcie.",
        "Brakuje wysokosci ekranu znakowego w projekcie.",
        "Brakuje liczby zestawow znakow w projekcie.",
        "Brakuje liczby uzytych znakow w zestawie.",
        "Brakuje flagi ochrony zestawu znakow w projekcie.",
        "Brakuje dlugosci nazwy pliku charsetu.",
        "Brakuje danych nazwy pliku charsetu.",
        "Brakuje identyfikatora wspoldzielonego charsetu w projekcie.",
        "Brakuje danych zestawu znakow w projekcie.",
        "Brakuje mapy linii znakowych w projekcie.",
        "Brakuje mapy ekranu znakowego w projekcie.",
        // DLI program.
        "Brakuje liczby wpisow DLI w projekcie.",
        "Brakuje linii wpisu DLI w projekcie.",
        "Brakuje flagi wpisu DLI w projekcie.",
        "Brakuje maski rejestrow DLI w projekcie.",
        "Brakuje wartosci rejestrow DLI w projekcie.",
        "Brakuje maski rejestrow PMG DLI w projekcie.",
        "Brakuje wartosci rejestrow PMG DLI w projekcie.",
        // Player/missile graphics.
        "Brakuje flagi danych PMG w projekcie.",
        "Brakuje flagi wlaczenia PMG w projekcie.",
        "Brakuje flagi edycji PMG w projekcie.",
        "Brakuje rozdzielczosci PMG w projekcie.",
        "Brakuje pionowego polozenia pamieci PMG w projekcie.",
        "Brakuje aktywnego rodzaju obiektu PMG w projekcie.",
        "Brakuje aktywnego obiektu PMG w projekcie.",
        "Brakuje PMBASE w projekcie.",
        "Brakuje PRIOR PMG w projekcie.",
        "Brakuje GRACTL PMG w projekcie.",
        "Brakuje SDMCTL PMG w projekcie.",
        "Brakuje kolorow PMG w projekcie.",
        "Brakuje pozycji playerow PMG w projekcie.",
        "Brakuje pozycji missiles PMG w projekcie.",
        "Brakuje szerokosci playerow PMG w projekcie.",
        "Brakuje szerokosci missiles PMG w projekcie.",
        "Brakuje widocznosci playerow PMG w projekcie.",
        "Brakuje widocznosci missiles PMG w projekcie.",
        "Brakuje blokad playerow PMG w projekcie.",
        "Brakuje blokad missiles PMG w projekcie.",
        "Brakuje danych playera PMG w projekcie.",
        "Brakuje danych missiles PMG w projekcie.",
        // Geometry.
        "Brakuje trybu szerokosci ekranu w projekcie.",
        "Brakuje lewego overscanu w projekcie.",
        "Brakuje gornego overscanu w projekcie.",
        "Brakuje prawego overscanu w projekcie.",
        "Brakuje dolnego overscanu w projekcie.",
        // Tiles and maps.
        "Brakuje flagi sekcji tilesow i map.",
        "Brakuje znacznika sekcji tilesow i map.",
        "Brakuje wersji modelu tilesow i map.",
        "Brakuje indeksu charsetu komorki tilesa lub mapy.",
        "Brakuje indeksu znaku komorki tilesa lub mapy.",
        "Brakuje atrybutu komorki tilesa lub mapy.",
        "Brakuje flag komorki tilesa lub mapy.",
        "Brakuje liczby tilesetow w projekcie.",
        "Brakuje identyfikatora tilesetu.",
        "Brakuje dlugosci nazwy tilesetu.",
        "Brakuje danych nazwy tilesetu.",
        "Brakuje liczby tilesow w tilesecie.",
        "Brakuje identyfikatora tilesa.",
        "Brakuje dlugosci nazwy tilesa.",
        "Brakuje danych nazwy tilesa.",
        "Brakuje szerokosci tilesa.",
        "Brakuje wysokosci tilesa.",
        "Brakuje liczby map w projekcie.",
        "Brakuje identyfikatora mapy.",
        "Brakuje dlugosci nazwy mapy.",
        "Brakuje danych nazwy mapy.",
        "Brakuje rodzaju mapy.",
        "Brakuje szerokosci mapy.",
        "Brakuje wysokosci mapy.",
        // Screens.
        "Brakuje flagi sekcji ekranow i map swiata.",
        "Brakuje znacznika sekcji ekranow i map swiata.",
        "Brakuje wersji modelu ekranow i map swiata.",
        "Brakuje identyfikatora aktywnego ekranu.",
        "Brakuje liczby ekranow w projekcie.",
        "Brakuje identyfikatora ekranu.",
        "Brakuje dlugosci nazwy ekranu.",
        "Brakuje danych nazwy ekranu.",
        "Brakuje dlugosci nazwy opisu ekranu.",
        "Brakuje danych nazwy opisu ekranu.",
        "Brakuje szerokosci ekranu.",
        "Brakuje wysokosci ekranu.",
        "Brakuje szerokosci kafelka ekranu.",
        "Brakuje wysokosci kafelka ekranu.",
        "Brakuje trybu graficznego ekranu.",
        "Brakuje rejestrow kolorow ekranu.",
        "Brakuje flagi proporcji piksela ekranu.",
        "Brakuje indeksow kolorow ekranu.",
        "Brakuje danych obrazu ekranu.",
        "Brakuje danych maski ekranu.",
        "Brakuje liczby automatyzacji DLI w projekcie.",
        "Brakuje rodzaju automatyzacji DLI w projekcie.",
        "Brakuje dlugosci nazwy automatyzacji DLI.",
        "Brakuje danych nazwy automatyzacji DLI.",
        "Brakuje flagi automatyzacji DLI w projekcie.",
        "Brakuje poczatkowej linii automatyzacji DLI.",
        "Brakuje koncowej linii automatyzacji DLI.",
        "Brakuje kroku automatyzacji DLI.",
        "Brakuje interpolacji automatyzacji DLI.",
        "Brakuje interpretacji koloru automatyzacji DLI.",
        "Brakuje sily ditheringu automatyzacji DLI.",
        "Brakuje sposobu laczenia automatyzacji DLI.",
        "Brakuje trybu powtarzania automatyzacji DLI.",
        "Brakuje liczby powtorzen automatyzacji DLI.",
        "Brakuje fazy automatyzacji DLI.",
        "Brakuje liczby sciezek automatyzacji DLI.",
        "Brakuje rodzaju celu automatyzacji DLI.",
        "Brakuje rejestru koloru automatyzacji DLI.",
        "Brakuje rejestru P/M automatyzacji DLI.",
        "Brakuje liczby punktow automatyzacji DLI.",
        "Brakuje linii punktu automatyzacji DLI.",
        "Brakuje wartosci punktu automatyzacji DLI.",
        "Brakuje flagi ukladu znakowego ekranu.",
        "Brakuje identyfikatora ukladu znakowego.",
        "Brakuje dlugosci nazwy ukladu znakowego.",
        "Brakuje danych nazwy ukladu znakowego.",
        "Brakuje szerokosci ukladu znakowego ekranu.",
        "Brakuje wysokosci ukladu znakowego ekranu.",
        "Brakuje liczby map swiata w projekcie.",
        "Brakuje identyfikatora mapy swiata.",
        "Brakuje dlugosci nazwy mapy swiata.",
        "Brakuje danych nazwy mapy swiata.",
        "Brakuje dlugosci nazwy opisu mapy swiata.",
        "Brakuje danych nazwy opisu mapy swiata.",
        "Brakuje szerokosci mapy swiata.",
        "Brakuje wysokosci mapy swiata.",
        "Brakuje identyfikatora ekranu w komorce mapy swiata.",
        "Brakuje liczby ekranow w sekcji linii pomocniczych.",
        "Brakuje identyfikatora ekranu linii pomocniczych.",
        "Brakuje flagi widocznosci linii pomocniczych.",
        "Brakuje liczby linii pomocniczych ekranu.",
        "Brakuje identyfikatora linii pomocniczej.",
        "Brakuje rodzaju linii pomocniczej.",
        "Brakuje pozycji linii pomocniczej.",
    };
    std::vector<std::string> unexpected, missing;
    // set_difference needs sorted input, which std::set provides. Both directions count: a new or
    // reworded message lands in unexpected, and a field the small project no longer reaches lands
    // in missing.
    std::ranges::set_difference(seen, expected, std::back_inserter(unexpected));
    std::ranges::set_difference(expected, seen, std::back_inserter(missing));
    EXPECT_TRUE(unexpected.empty()) << testing::PrintToString(unexpected);
    EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
}

TEST(ProjectFile, ACutFileIsNamedAsDamagedOrIncompleteAndChangesNothing)
{
    TProject saved;
    FillSmallProject(saved);
    const std::string bytes = AsString(BuildProjectFile(saved.Source(), saved.Settings));
    // Searching for the tags finds the later sections without counting the variable-length data
    // ahead of them.
    const std::size_t tiles = bytes.find("TMAP");
    const std::size_t screens = bytes.find("SWMP");
    ASSERT_NE(tiles, std::string::npos);
    ASSERT_NE(screens, std::string::npos);
    TTestFolder folder;
    const std::filesystem::path file = folder / "pic.orv";
    // LoadProjectFile wraps the reader's message in one of two frames, both naming the file: this
    // one for a project that ends too early, the other for content or a version it does not read.
    const auto damaged = [&file](const std::string& ADetail) {
        return "Plik projektu \"" + file.string() + "\" jest uszkodzony lub niekompletny. " + ADetail;
    };
    const auto unknown = [&](const std::string& ADetail) {
        return "Plik \"" + file.string() + "\" nie jest projektem, ktory ten program odczytuje. " + ADetail;
    };
    // Twenty bytes end inside the registers, which occupy offsets 14 to 22. Cutting at 30 leaves 2
    // of 8 picture bytes. From the screen tag, 4 bytes of tag, 2 of model version and 4 of active
    // id make 10, so 11 keeps half of the 16-bit count. The PNG case has 28 bytes, enough to pass
    // the length check and be rejected by its magic. The byte 0x16 is version 22.
    const struct {
        const char* Name;
        std::string Bytes;
        std::string Message;
    } cases[] = {
        {"in the magic", bytes.substr(0, 2), damaged("Plik projektu jest za krotki.")},
        {"in the mode and colours", bytes.substr(0, 20), damaged("Brakuje danych trybu graficznego Atari w projekcie.")},
        // The 4 x 2 picture starts at 28, its one mask byte at 36.
        {"in the picture", bytes.substr(0, 30), damaged("Brakuje danych obrazu. Oczekiwano 8 bajtow.")},
        {"before the mask", bytes.substr(0, 36), damaged("Brakuje danych maski. Oczekiwano 1 bajtow 1bpp.")},
        {"in the tile section's tag", bytes.substr(0, tiles + 2), damaged("Brakuje znacznika sekcji tilesow i map.")},
        // Tag, model version and active screen id come before the number of screens.
        {"at the number of screens", bytes.substr(0, screens + 11), damaged("Brakuje liczby ekranow w projekcie.")},
        {"by its last byte", bytes.substr(0, bytes.size() - 1), damaged("Brakuje pozycji linii pomocniczej.")},
        // No project at all, or a later one, is not a damaged project; the file is named all the same.
        {"another kind of file", "\x89PNG\r\n\x1a\n" + std::string(20, '\0'), unknown("To nie jest plik projektu Orvik.")},
        {"a later version", "ORV2" + std::string(1, '\x16') + bytes.substr(5), unknown("Nieobslugiwana wersja projektu: 22.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        test::WriteFile(file, c.Bytes);
        TProject p;
        p.Image.SetPixel(0, 0, 1);
        p.Tiles.AddTileSet("kept");
        p.Settings.TileWidth = 3;
        EXPECT_EQ(MessageOf([&] { LoadProjectFile(file, p.Targets(), p.Settings); }), c.Message);
        EXPECT_EQ(p.Image.Width(), 160);
        EXPECT_EQ(p.Image.GetPixel(0, 0), 1);
        EXPECT_EQ(p.Tiles.TileSetCount(), 1);
        EXPECT_EQ(p.Settings.TileWidth, 3);
    }
    // A file that cannot be opened names itself already.
    TProject p;
    const std::string missing = (folder / "none.orv").string();
    // Only the start of the message is compared; what follows the colon is left open and printed
    // on failure.
    const std::string message = MessageOf([&] { LoadProjectFile(missing, p.Targets(), p.Settings); });
    EXPECT_TRUE(message.starts_with("Nie mozna otworzyc pliku \"" + missing + "\": ")) << message;
}

TEST(ProjectFile, RoundTripKeepsEverySection)
{
    TProject saved;
    FillProject(saved);
    const std::vector<std::uint8_t> bytes = BuildProjectFile(saved.Source(), saved.Settings);

    TProject loaded;
    ReadProjectFile(bytes, loaded.Targets(), loaded.Settings);
    // Equal bytes alone would miss a field that the writer leaves out in both saves, so the checks
    // below compare loaded values with the originals directly.
    EXPECT_EQ(BuildProjectFile(loaded.Source(), loaded.Settings), bytes);
    EXPECT_EQ(loaded.Settings.ActiveScreenId, saved.Settings.ActiveScreenId);
    EXPECT_EQ(loaded.Settings.ScreenGeometry, saved.Settings.ScreenGeometry);
    EXPECT_EQ(loaded.Image.SnapshotPixels(), saved.Image.SnapshotPixels());
    EXPECT_EQ(loaded.Mask.SnapshotBits(), saved.Mask.SnapshotBits());
    EXPECT_EQ(loaded.Characters.GraphicsMode(), agmFiveColorChar);
    EXPECT_TRUE(loaded.Pmg == saved.Pmg);
    ASSERT_EQ(loaded.Screens.ScreenCount(), 2);
    EXPECT_EQ(loaded.Screens.GetScreen(0).Description(), "pierwszy");
    EXPECT_EQ(loaded.Screens.GetScreen(0).Guides().Count(), 1);
    ASSERT_NE(loaded.Screens.GetScreen(1).CharacterLayout(), nullptr);
    EXPECT_EQ(loaded.Screens.GetMap(0).GetScreenId(1, 0), saved.Screens.GetScreen(0).Id());

    // The picture-only form checks the whole file all the same.
    TPixelImage image(1, 1);
    TMaskLayer mask(1, 1);
    TProjectFileSettings settings;
    LoadProjectImageStream(bytes, &image, &mask, settings);
    // The image began as 1 x 1, so a match with the saved pixels means its size was replaced as
    // well.
    EXPECT_EQ(image.SnapshotPixels(), saved.Image.SnapshotPixels());
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_EQ(MessageOf([&] { LoadProjectImageStream(longer, &image, &mask, settings); }),
              "Plik projektu zawiera 1 nadmiarowych bajtow.");
}

// Every section lands in its own part of a live document, and the header in its settings.
TEST(ProjectFile, LoadsIntoALiveDocument)
{
    TProject saved;
    FillProject(saved);
    // FillProject leaves the registers at their defaults. One distinct value lets the comparisons
    // below tell loaded registers from default ones.
    saved.Settings.ColorRegisters[TAtariColorRegister::acrCOLPM2] = 0x3C;
    const std::vector<std::uint8_t> bytes = BuildProjectFile(saved.Source(), saved.Settings);

    TLiveDocument live(1, 1);
    TProjectFileSettings settings;
    ReadProjectFile(bytes, TProjectFileTargets::ForLiveDocument(live), settings);
    // Saving from the live document's own members closes the loop: a section that was dropped or
    // not delivered to its member would change the bytes.
    const TProjectFileSource source{&live.Image,       &live.Mask,        &live.CharacterDocument,
                                    &live.DliProgram,  &live.PmgDocument, &live.TileProject,
                                    &live.ActiveScreenContext.Project()};
    EXPECT_EQ(BuildProjectFile(source, settings), bytes);

    // This conversion does not pass through the writer, so equal bytes say nothing about it and
    // its fields are checked one by one.
    const TEditorDocumentSettings document = settings.DocumentSettings();
    EXPECT_EQ(document.PaletteSlots, saved.Settings.PaletteSlots);
    EXPECT_EQ(document.GraphicsMode, saved.Settings.GraphicsMode);
    EXPECT_EQ(document.ColorRegisters, saved.Settings.ColorRegisters);
    EXPECT_EQ(document.ProportionalPixels, saved.Settings.ProportionalPixels);
    EXPECT_EQ(document.ScreenGeometry, saved.Settings.ScreenGeometry);
    EXPECT_EQ(document.TileWidth, 4);
    EXPECT_EQ(document.TileHeight, 16);
}

TEST(ProjectFile, WriterRefusesWhatCouldNotBeReadAndKeepsTheOldFile)
{
    TTestFolder folder;
    const auto file = folder / "a.orv";
    TProject p;
    // A valid save comes first, so that the refused saves to the same path have a file they could
    // damage.
    SaveProjectFile(file, p.Source(), p.Settings);
    const std::string before = test::ReadFile(file);

    TProject wide;
    wide.Image = TPixelImage(2049, 1);
    // The mask is widened too; otherwise the rule against differing sizes could be what refuses
    // the save.
    wide.Mask = TMaskLayer(2049, 1);
    EXPECT_EQ(MessageOf([&] { SaveProjectFile(file, wide.Source(), wide.Settings); }),
              test::SaveRefusalPastLimit(TProjectFileLimit::pflPictureSide, 2049));
    TProject odd;
    odd.Mask = TMaskLayer(10, 10);
    EXPECT_EQ(MessageOf([&] { SaveProjectFile(file, odd.Source(), odd.Settings); }),
              test::SaveRefusalOfRule("Obraz i maska projektu maja rozne rozmiary."));
    TProject late;
    late.Dli.Add().Line = 3000;
    EXPECT_EQ(MessageOf([&] { SaveProjectFile(file, late.Source(), late.Settings); }),
              test::SaveRefusalPastLimit(TProjectFileLimit::pflDliLine, 3000));
    TProject inactive;
    inactive.Screens.AddScreen("A", 8, 8);
    // Zero stands for no active screen, as in files older than version 15, so a nonzero id without
    // a matching screen is needed here.
    inactive.Settings.ActiveScreenId = 5;
    EXPECT_EQ(MessageOf([&] { SaveProjectFile(file, inactive.Source(), inactive.Settings); }),
              test::SaveRefusalOfRule("Aktywny ekran 5 nie istnieje w projekcie."));

    EXPECT_EQ(test::ReadFile(file), before);
    // One entry means a.orv alone, so a refused save leaves no helper file behind. The empty
    // braces build the end iterator.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    // The parent folder does not exist, and saving reports that instead of creating it.
    EXPECT_THROW(SaveProjectFile(folder / "missing" / "a.orv", p.Source(), p.Settings), EInOutError);

    TProject loaded;
    // After the refusals the first save must still load as a complete project.
    LoadProjectFile(file, loaded.Targets(), loaded.Settings);
    EXPECT_EQ(loaded.Image.Width(), 160);
}

} // namespace
} // namespace orvik
