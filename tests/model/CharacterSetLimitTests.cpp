#include "model/CharacterSetLimit.h"

#include "model/CharacterConverter.h"
#include "model/CharacterGraphics.h"
#include "model/CharacterGridClipboard.h"
#include "model/PixelImage.h"
#include "model/ThrowsMessage.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "support/CharacterCells.h"

#include <functional>
#include <string>

namespace orvik::character_set_limit_tests {
namespace {

using enum TAtariGraphicsMode;

// The model's ways of adding sets to a document, each with the sets it adds here. ABefore counts
// the step's before-change calls (the undo step of the program's paste).
struct TAddingCase {
    const char* Name;
    int Needs;
    std::function<void(TCharacterDocument& ADocument, int& ABefore)> Add;
};

// A picture of one five-colour cell: every set of the document below is preserved, so its glyph
// needs a new set.
TPixelImage OneCell()
{
    TPixelImage image(4, 8);
    image.SetMaxPixelValue(3);
    image.SetPixel(1, 2, 3);
    return image;
}

const TAddingCase AddingCases[] = {
    {"a new set", 1, [](TCharacterDocument& d, int&) { d.AddCharacterSet(); }},
    {"two sets appended", 2,
     [](TCharacterDocument& d, int&) {
         TCharacterDocument two;
         two.AddCharacterSet();
         two.AddCharacterSet();
         d.AppendCharacterSets(&two);
     }},
    {"a picture converted with reuse", 1,
     [](TCharacterDocument& d, int&) {
         const TPixelImage image = OneCell();
         TCharacterConversionStats stats;
         ConvertImageToCharacters(&image, agmFiveColorChar, DefaultColorRegisters(), stats, &d);
     }},
    {"a picture converted a character a cell", 1,
     [](TCharacterDocument& d, int&) {
         const TPixelImage image = OneCell();
         TCharacterConversionStats stats;
         ConvertImageIntoCharacterSet(&image, agmFiveColorChar, DefaultColorRegisters(), stats, &d);
     }},
    {"cells pasted with their own set", 1,
     [](TCharacterDocument& d, int& ABefore) {
         TCharacterGridClipboardBlock block;
         block.Width = block.Height = 1;
         block.Cells = {test::Cell(0, 0)};
         block.SourceGraphicsMode = agmFiveColorChar;
         block.SourceCharacterDocument.AddCharacterSet().AddTile(test::Glyph(0x55));
         TCharacterMap grid(1, "ekran", TCharacterMapKind::cmkAtariScreen, 1, 1, test::Cell(0, 0));
         PasteCharacterGridBlock(&grid, &d, agmFiveColorChar, &block, TPoint{0, 0}, true,
                                 TCharacterCellPasteMode::ccpmSourceCharacterSets, [&ABefore] { ++ABefore; });
     }},
};

// A document of AHeld sets, every one preserved and empty, the screen one cell.
void FillTo(TCharacterDocument& ADocument, int AHeld)
{
    while (ADocument.CharacterSetCount() > AHeld) ADocument.DeleteCharacterSet(ADocument.CharacterSetCount() - 1);
    while (ADocument.CharacterSetCount() < AHeld) ADocument.AddCharacterSet();
    for (int i = 0; i < AHeld; ++i) {
        TCharacterSet& set = ADocument.GetCharacterSet(i);
        if (set.Count() > 0) set.Clear();
        set.SetPreserveOnOptimization(true);
    }
    ADocument.SetGraphicsMode(agmFiveColorChar);
    ADocument.Screen().Resize(1, 1);
}

// A document holds at most 65,535 sets, the file's count. However the sets come, with room for
// them they come; one short, the step is refused before it changes anything (no before-change
// call either), telling the limit, the sets held and what was needed, and the way back.
TEST(CharacterSetLimit, EveryWayOfAddingSetsStopsAtTheLimit)
{
    TCharacterDocument document;
    for (const TAddingCase& c : AddingCases) {
        for (const bool room : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.Name << (room ? ", with room" : ", one short"));
            const int held = MaxDocumentCharacterSets - c.Needs + (room ? 0 : 1);
            FillTo(document, held);
            int before = 0;
            if (room) {
                c.Add(document, before);
                EXPECT_EQ(document.CharacterSetCount(), MaxDocumentCharacterSets);
                continue;
            }
            const std::string refusal = Format(
                "Dokument znakowy moze miec najwyzej %s zestawow znakow, ma ich %s, a potrzeba jeszcze %s.\n"
                "Usun zbedne zestawy znakow w podgladzie charsetow albo cofnij krok, ktory je dodal.",
                {AppNumberText(MaxDocumentCharacterSets), AppNumberText(held), AppNumberText(c.Needs)});
            EXPECT_TRUE(ThrowsMessage<Exception>([&] { c.Add(document, before); }, refusal));
            EXPECT_EQ(document.CharacterSetCount(), held);
            EXPECT_EQ(before, 0);
        }
    }
}

} // namespace
} // namespace orvik::character_set_limit_tests
