/*
 * Translates between a pixel image and a character document, in which each screen line names one
 * character set and each cell holds a 7-bit character number plus the inverse bit 0x80. Both image
 * conversions check their input, prepare a separate target document, cut the image into cell
 * glyphs and place them line by line, moving to another set when a line does not fit. The finished
 * target is then assigned to the caller's document. Drawing goes the other way, looking up glyphs
 * and writing pixels. Recolouring combines the two: it rebuilds glyphs from the image, writes them
 * back in place and redraws the image.
 */
#include "model/CharacterConverter.h"

#include "model/CharacterGraphics.h"
#include "model/PixelImage.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvik {

using enum TAtariGraphicsMode;

namespace {

// Lets glyphs be kept in an unordered_set. The container compares with the tile's own equality, so
// tiles that compare equal must also hash equal, or duplicates in a line would be counted twice.
struct TileHasher {
    std::size_t operator()(const TCharacterTile& t) const { return t.Hash(); }
};

// Screen size in character cells, not pixels.
struct TConversionGrid {
    int Cols = 0;
    int Rows = 0;
};

// Runs before anything is built, so the rest of a conversion can rely on non-null arguments, a
// character mode and whole cells at the right and bottom edges. With cells of 8 by 8 pixels, a 320
// by 192 image gives 40 columns and 24 rows.
TConversionGrid CheckConversion(const TPixelImage* AImage, TAtariGraphicsMode AMode, TCharacterDocument* ADocument)
{
    if (ADocument == nullptr) throw Exception(AppMessageText("Brak dokumentu znakowego."));
    if (!GetAtariGraphicsModeInfo(AMode).CharacterMode)
        throw Exception(AppMessageText("Aktywny tryb Atari nie jest trybem znakowym."));
    if (AImage == nullptr) throw Exception(AppMessageText("Brak obrazu do konwersji znakowej."));
    const int cw = CharacterCellWidth(AMode);
    const int ch = CharacterCellHeight(AMode);
    if (AImage->Width() % cw != 0)
        throw Exception(AppMessageTextFmt("Szerokosc obrazu w trybie znakowym musi byc podzielna przez %d.", {cw}));
    if (AImage->Height() % ch != 0)
        throw Exception(AppMessageTextFmt("Wysokosc obrazu w trybie znakowym musi byc podzielna przez %d.", {ch}));
    return {AImage->Width() / cw, AImage->Height() / ch};
}

// The document as the conversion starts from it: cleared, with every set kept in its place,
// preserved sets whole and the others empty (only their shared group stays).
class TConversionTarget {
public:
    TConversionTarget(const TCharacterDocument& AOld, TAtariGraphicsMode AMode,
                      const TAtariColorRegisters& ARegisters, TConversionGrid AGrid)
    {
        const auto& oldScreen = AOld.Screen();
        // Inverse bits are carried over cell by cell, which makes sense only while old and new
        // screens have the same size. For any other size FInverse stays empty and every cell
        // counts as not inverse.
        if (oldScreen.Width() == AGrid.Cols && oldScreen.Height() == AGrid.Rows) {
            FInverse.resize(static_cast<std::size_t>(AGrid.Cols) * static_cast<std::size_t>(AGrid.Rows));
            for (int y = 0; y < AGrid.Rows; ++y)
                for (int x = 0; x < AGrid.Cols; ++x)
                    FInverse[Index(x, y, AGrid.Cols)] = (oldScreen.GetCell(x, y) & 0x80) != 0;
        }
        // Every old set keeps its place.
        Doc.KeepSetNumbering(AOld);
        Doc.SetGraphicsMode(AMode);
        Doc.SetColorRegisters(ARegisters);
        Doc.Screen().Resize(AGrid.Cols, AGrid.Rows);
        for (int i = 0; i < AOld.CharacterSetCount(); ++i) {
            const auto& old = AOld.GetCharacterSet(i);
            auto& set = Doc.AddCharacterSet();
            if (old.PreserveOnOptimization())
                set.Assign(&old);
            else if (old.SharedGroupId() != 0)
                set.SetSharedGroupId(old.SharedGroupId());
        }
    }

    // The index uses the new screen's width, which the constructor has set to the same column
    // count that FInverse was filled with.
    bool RememberedInverse(int AX, int AY) const
    {
        return !FInverse.empty() && FInverse[Index(AX, AY, Doc.Screen().Width())];
    }

    // Preserved and used sets are skipped; a set once left is not returned to.
    int TakeNextFreeSet()
    {
        while (FNextSet < Doc.CharacterSetCount()) {
            const auto& set = Doc.GetCharacterSet(FNextSet);
            ++FNextSet;
            if (!set.PreserveOnOptimization() && set.Count() == 0) {
                ++Stats.NewSetLineCount;
                return FNextSet - 1;
            }
        }
        // No free set is left, so one is appended. Moving FNextSet to the new count makes the next
        // call append again instead of handing out this set twice.
        Doc.AddCharacterSet();
        FNextSet = Doc.CharacterSetCount();
        ++Stats.NewSetLineCount;
        return FNextSet - 1;
    }

    // Must run after the last glyph is placed. The totals cover every set in the document,
    // including preserved ones that no converted line uses.
    void FinishStats()
    {
        Stats.ScreenWidth = Doc.Screen().Width();
        Stats.ScreenHeight = Doc.Screen().Height();
        Stats.CharacterSetCount = Doc.CharacterSetCount();
        for (int i = 0; i < Doc.CharacterSetCount(); ++i) {
            const int used = Doc.GetCharacterSet(i).Count();
            Stats.UsedCharacterCount += used;
            Stats.LargestSetCount = std::max(Stats.LargestSetCount, used);
        }
    }

    // Row-major position: cell 3 of row 2 on a 40-column screen is 2 * 40 + 3 = 83.
    static std::size_t Index(int AX, int AY, int AWidth)
    {
        return static_cast<std::size_t>(AY) * static_cast<std::size_t>(AWidth) + static_cast<std::size_t>(AX);
    }

    TCharacterDocument Doc;
    TCharacterConversionStats Stats;

private:
    std::vector<bool> FInverse;
    // First set not yet considered. It only moves forward, so a set that has been passed is never
    // offered again.
    int FNextSet = 0;
};

// The glyph of one cell and its screen-code inverse bit.
void BuildCellGlyph(const TPixelImage& AImage, TAtariGraphicsMode AMode, int ACellX, int ACellY, bool ARemembered,
                    TCharacterTile& AGlyph, bool& AInverse)
{
    const int cw = CharacterCellWidth(AMode);
    const std::uint8_t max = CharacterMaxPixelValue(AMode);
    const bool fiveColor = AMode == agmFiveColorChar;
    int fours = 0;
    int threes = 0;
    AGlyph.Clear();
    for (int row = 0; row < 8; ++row) {
        std::uint8_t bits = 0;
        for (int x = 0; x < cw; ++x) {
            std::uint8_t v = AImage.GetPixel(ACellX * cw + x, ACellY * 8 + row);
            // Value 4 has no bit pattern of its own in a glyph: it is stored as 3 and counted, so
            // that the inverse bit can express it for the whole cell. This happens before the
            // range check, which would otherwise see the unfolded value.
            if (fiveColor && v == 4) {
                ++fours;
                v = 3;
            } else if (fiveColor && v == 3) {
                ++threes;
            }
            if (v > max)
                throw Exception(
                    AppMessageTextFmt("Tryb znakowy obsluguje piksele 0..%d. Znaleziono %d w komorce %d,%d.",
                                      {static_cast<int>(max), static_cast<int>(v), ACellX, ACellY}));
            bits = static_cast<std::uint8_t>(bits | CharacterPixelBits(AMode, x, v));
        }
        AGlyph.Data[static_cast<std::size_t>(row)] = bits;
    }
    // The fifth colour (COLPF3) shows through pixel value 3 of an inverse cell: the majority decides.
    AInverse = (fiveColor && fours > 0) ? fours > threes : ARemembered;
}

// Character 5 with the inverse flag gives 0x85; without it, 0x05.
std::uint8_t CellByte(int ACharacter, bool AInverse)
{
    return static_cast<std::uint8_t>((ACharacter & 0x7F) | (AInverse ? 0x80 : 0));
}

} // namespace

void ConvertImageToCharacters(const TPixelImage* AImage, TAtariGraphicsMode AMode,
                              const TAtariColorRegisters& AColorRegisters, TCharacterConversionStats& AStats,
                              TCharacterDocument* ADocument)
{
    // Cleared before the checks, so after a failure the caller sees zeros and not the figures of
    // an earlier run.
    AStats = {};
    const TConversionGrid grid = CheckConversion(AImage, AMode, ADocument);
    // Built aside and assigned at the end, so a failure leaves the caller's document intact.
    TConversionTarget target(*ADocument, AMode, AColorRegisters, grid);
    auto& screen = target.Doc.Screen();
    std::vector<TCharacterTile> glyphs(static_cast<std::size_t>(grid.Cols));
    std::vector<bool> inverse(static_cast<std::size_t>(grid.Cols));
    std::unordered_set<TCharacterTile, TileHasher> newGlyphs;
    // No set is taken until the first line needs one.
    int current = -1;
    for (int cy = 0; cy < grid.Rows; ++cy) {
        for (int cx = 0; cx < grid.Cols; ++cx) {
            TCharacterTile glyph;
            bool inv;
            BuildCellGlyph(*AImage, AMode, cx, cy, target.RememberedInverse(cx, cy), glyph, inv);
            glyphs[static_cast<std::size_t>(cx)] = glyph;
            inverse[static_cast<std::size_t>(cx)] = inv;
        }
        // Tests a whole line at once, because a line can refer to only one set. Glyphs already in
        // the set cost nothing and repeats within the line count once. With a capacity of 128, a
        // set holding 100 accepts a line with 28 new distinct glyphs but not one with 29.
        auto fits = [&](int setIndex) {
            const auto& set = target.Doc.GetCharacterSet(setIndex);
            newGlyphs.clear();
            int index;
            for (const auto& g : glyphs)
                if (!set.FindTile(g, index)) newGlyphs.insert(g);
            return set.Count() + static_cast<int>(newGlyphs.size()) <= CharacterSetCapacity;
        };
        if (current < 0 || !fits(current)) {
            current = target.TakeNextFreeSet();
            // The set just taken is empty, so a second refusal means the line alone has too many
            // distinct glyphs and no other set could help.
            if (!fits(current))
                throw Exception(AppMessageTextFmt("Linia znakowa %d wymaga wiecej niz 128 unikalnych znakow.", {cy}));
        }
        screen.SetLineCharacterSet(cy, static_cast<std::uint16_t>(current));
        // The fit test has already reserved room for every new glyph of this line, so the set
        // cannot fill up halfway through it.
        auto& set = target.Doc.GetCharacterSet(current);
        for (int cx = 0; cx < grid.Cols; ++cx)
            screen.SetCell(cx, cy,
                           CellByte(set.AddOrFindTile(glyphs[static_cast<std::size_t>(cx)]),
                                    inverse[static_cast<std::size_t>(cx)]));
    }
    target.FinishStats();
    ADocument->Assign(&target.Doc);
    AStats = target.Stats;
}

void ConvertImageIntoCharacterSet(const TPixelImage* AImage, TAtariGraphicsMode AMode,
                                  const TAtariColorRegisters& AColorRegisters, TCharacterConversionStats& AStats,
                                  TCharacterDocument* ADocument)
{
    AStats = {};
    const TConversionGrid grid = CheckConversion(AImage, AMode, ADocument);
    // Without reuse a line needs one character per column, so a wider screen could not fit even an
    // empty set.
    if (grid.Cols > CharacterSetCapacity)
        throw Exception(AppMessageTextFmt("Linia znakowa wymaga %d znakow, a zestaw miesci %d.",
                                          {grid.Cols, CharacterSetCapacity}));
    TConversionTarget target(*ADocument, AMode, AColorRegisters, grid);
    auto& screen = target.Doc.Screen();
    int current = -1;
    for (int cy = 0; cy < grid.Rows; ++cy) {
        // A line is never split between sets, so the tail of a set may stay empty. With 40 columns
        // and a capacity of 128, three lines take 120 characters and the fourth starts another
        // set.
        if (current < 0 || target.Doc.GetCharacterSet(current).Count() + grid.Cols > CharacterSetCapacity)
            current = target.TakeNextFreeSet();
        screen.SetLineCharacterSet(cy, static_cast<std::uint16_t>(current));
        auto& set = target.Doc.GetCharacterSet(current);
        for (int cx = 0; cx < grid.Cols; ++cx) {
            TCharacterTile glyph;
            bool inv;
            BuildCellGlyph(*AImage, AMode, cx, cy, target.RememberedInverse(cx, cy), glyph, inv);
            screen.SetCell(cx, cy, CellByte(set.AddTile(glyph), inv));
        }
    }
    target.FinishStats();
    ADocument->Assign(&target.Doc);
    AStats = target.Stats;
}

// AOptimize chooses between sharing equal glyphs and giving each cell its own character. The
// statistics are dropped.
void ConvertImageToCharacterDocument(const TPixelImage* AImage, TAtariGraphicsMode AMode,
                                     const TAtariColorRegisters& AColorRegisters, TCharacterDocument* ADocument,
                                     bool AOptimize)
{
    TCharacterConversionStats stats;
    if (AOptimize)
        ConvertImageToCharacters(AImage, AMode, AColorRegisters, stats, ADocument);
    else
        ConvertImageIntoCharacterSet(AImage, AMode, AColorRegisters, stats, ADocument);
}

// Always shares equal glyphs; the statistics are dropped.
void BuildCharacterDocumentFromImage(const TPixelImage* AImage, TAtariGraphicsMode AMode,
                                     const TAtariColorRegisters& AColorRegisters, TCharacterDocument* ADocument)
{
    TCharacterConversionStats stats;
    ConvertImageToCharacters(AImage, AMode, AColorRegisters, stats, ADocument);
}

void CharacterDocumentToImage(const TCharacterDocument* ADocument, TPixelImage* AImage)
{
    if (ADocument == nullptr) throw Exception(AppMessageText("Brak dokumentu znakowego."));
    if (AImage == nullptr) throw Exception(AppMessageText("Brak obrazu wynikowego."));
    const auto mode = ADocument->GraphicsMode();
    const auto& screen = ADocument->Screen();
    const int cw = CharacterCellWidth(mode);
    // Every line's set is resolved before the image is touched.
    std::vector<const TCharacterSet*> lineSets(static_cast<std::size_t>(screen.Height()));
    for (int cy = 0; cy < screen.Height(); ++cy)
        lineSets[static_cast<std::size_t>(cy)] = &ADocument->GetCharacterSet(screen.GetLineCharacterSet(cy));
    AImage->Resize(cw * screen.Width(), 8 * screen.Height(), true);
    AImage->SetMaxPixelValue(CharacterMaxPixelValue(mode));
    for (int cy = 0; cy < screen.Height(); ++cy) {
        const TCharacterSet& set = *lineSets[static_cast<std::size_t>(cy)];
        for (int cx = 0; cx < screen.Width(); ++cx) {
            // Masking off bit 7 leaves the character number, so inverse and normal cells using the
            // same character produce identical pixels.
            const TCharacterTile glyph = set.TileAt(screen.GetCell(cx, cy) & 0x7F);
            for (int row = 0; row < 8; ++row)
                for (int x = 0; x < cw; ++x)
                    AImage->SetPixel(cx * cw + x, cy * 8 + row,
                                     CharacterPixelFromByte(mode, glyph.Data[static_cast<std::size_t>(row)], x));
        }
    }
}

// Works in two passes. The first reads the image, builds every new glyph and inverse bit in local
// storage and returns false at the first obstacle; the second writes them to the document. Keep
// all checks in the first pass, since the second has no way to undo a partial change. Cells
// outside ARect are rebuilt too, with their pixels unmapped, so that a character used both inside
// and outside is noticed.
bool RemapCharacterColors(TPixelImage* AImage, TAtariGraphicsMode AMode, TCharacterDocument* ADocument,
                          int AMaxIndex, std::span<const std::uint8_t> AMap, const TRect& ARect)
{
    if (AImage == nullptr || ADocument == nullptr || !GetAtariGraphicsModeInfo(AMode).CharacterMode ||
        ADocument->CharacterSetCount() < 1 || AMaxIndex == -1)
        return false;
    // A map shorter than the values it must cover is refused rather than read past its end.
    if (AMaxIndex >= 0 && AMap.size() <= static_cast<std::size_t>(AMaxIndex)) return false;
    const int cw = CharacterCellWidth(AMode);
    if (AImage->Width() % cw != 0 || AImage->Height() % 8 != 0) return false;
    const int cols = AImage->Width() / cw;
    const int rows = AImage->Height() / 8;
    auto& screen = ADocument->Screen();
    // Cells of image and screen are paired by position, so the two grids must match exactly.
    if (screen.Width() != cols || screen.Height() != rows) return false;

    const bool fiveColor = AMode == agmFiveColorChar;
    const std::uint8_t max = CharacterMaxPixelValue(AMode);
    // New glyph per (set, character), fixed by the first cell that uses it.
    std::unordered_map<std::uint32_t, TCharacterTile> newGlyphs;
    std::vector<bool> newInverse(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
    for (int cy = 0; cy < rows; ++cy) {
        const int setIndex = screen.GetLineCharacterSet(cy);
        if (setIndex >= ADocument->CharacterSetCount()) return false;
        const auto& set = ADocument->GetCharacterSet(setIndex);
        for (int cx = 0; cx < cols; ++cx) {
            const std::uint8_t cell = screen.GetCell(cx, cy);
            const int character = cell & 0x7F;
            const bool inverse = (cell & 0x80) != 0;
            if (character >= set.Count()) return false;
            TCharacterTile glyph;
            int fours = 0;
            int threes = 0;
            for (int row = 0; row < 8; ++row) {
                std::uint8_t bits = 0;
                const int py = cy * 8 + row;
                for (int x = 0; x < cw; ++x) {
                    const int px = cx * cw + x;
                    int v = AImage->GetPixel(px, py);
                    // The image holds 3 for both colours, so the cell's inverse bit tells them
                    // apart before the map is applied. In an inverse cell a map of 4 to 2 turns a
                    // stored 3 into 2, while the entry for 3 is not consulted.
                    if (fiveColor && v == 3 && inverse) v = 4;
                    if (px >= ARect.Left && px < ARect.Right && py >= ARect.Top && py < ARect.Bottom &&
                        v <= AMaxIndex)
                        v = AMap[static_cast<std::size_t>(v)];
                    if (fiveColor && v == 4) {
                        ++fours;
                        v = 3;
                    } else if (fiveColor && v == 3) {
                        ++threes;
                    }
                    if (v > max) return false;
                    bits = static_cast<std::uint8_t>(bits | CharacterPixelBits(AMode, x, static_cast<std::uint8_t>(v)));
                }
                glyph.Data[static_cast<std::size_t>(row)] = bits;
            }
            // Packs set and character into one number that the write pass takes apart again: with
            // a capacity of 128, set 2 and character 5 give 261, and 261 / 128 = 2 with remainder
            // 5.
            const auto key = static_cast<std::uint32_t>(setIndex) * CharacterSetCapacity +
                             static_cast<std::uint32_t>(character);
            const auto [it, added] = newGlyphs.emplace(key, glyph);
            // Only the glyph bits must agree. The inverse bit belongs to the cell, so two cells
            // may share a character while one shows value 3 and the other the fifth colour.
            if (!added && !it->second.Equals(glyph)) return false; // a shared character would have to split
            newInverse[static_cast<std::size_t>(cy) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(cx)] =
                fiveColor ? fours > threes : inverse;
        }
    }

    for (const auto& [key, glyph] : newGlyphs)
        ADocument->GetCharacterSet(static_cast<int>(key / CharacterSetCapacity))
            .SetTile(static_cast<int>(key % CharacterSetCapacity), glyph);
    for (int cy = 0; cy < rows; ++cy)
        for (int cx = 0; cx < cols; ++cx) {
            const bool inv = newInverse[static_cast<std::size_t>(cy) * static_cast<std::size_t>(cols) +
                                        static_cast<std::size_t>(cx)];
            // Character numbers and line sets stay as they were; only bit 7 can change here.
            screen.SetCell(cx, cy, CellByte(screen.GetCell(cx, cy) & 0x7F, inv));
        }
    ADocument->SetGraphicsMode(AMode);
    // Redrawing from the document brings the image in line with what the glyphs can hold: fours
    // become threes again, with the difference kept in the inverse bits.
    CharacterDocumentToImage(ADocument, AImage);
    return true;
}

} // namespace orvik
