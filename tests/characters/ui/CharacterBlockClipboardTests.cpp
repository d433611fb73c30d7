/*
 * Puts character pixel blocks and pictures on the application's real Qt clipboard and checks what
 * pasting makes of them. A block written by the program must come back exactly, while a picture is
 * matched against the Colors table and refused when too large. The tests share that one clipboard,
 * so each fills or clears it before it pastes. Pasting has three outcomes: true with a block,
 * false when there is nothing to paste, and EArgumentException for an oversized picture.
 */
#include "characters/ui/CharacterBlockClipboard.h"
#include "platform/Errors.h"
#include "support/ForeignPicture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

namespace orvik::character_block_clipboard_tests {
namespace {

// A pixel's value is its index here: 3 is (0, 0, 200), the colour expected at the picture's corner
// below.
const std::vector<TColor> Colors = {RGBToColor(0, 0, 0), RGBToColor(255, 255, 255), RGBToColor(200, 0, 0),
                                    RGBToColor(0, 0, 200)};

TEST(CharacterBlockClipboardQt, BlockRoundTripsAndOtherProgramsSeeAPicture)
{
    TCharacterPixelBlock block;
    block.Width = 4;
    block.Height = 8;
    block.MaxPixelValue = 3;
    // Pixels and CoverageBits both need Width * Height entries, here 4 * 8 = 32.
    block.Pixels.assign(32, 2);
    block.Pixels[0] = 3;
    block.CoverageBits.assign(32, 1);
    block.CoverageBits[5] = 0;
    ASSERT_TRUE(WriteCharacterBlockToClipboard(QtCharacterBlockClipboard(), &block,
                                               {TAtariGraphicsMode::agmFiveColorChar, false, false, 1, 1}, Colors));
    // Four columns become a picture eight wide, so a pixel of this mode is drawn two columns wide.
    const QImage picture = qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData());
    ASSERT_EQ(picture.size(), QSize(8, 8));
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(0, 0, 200));

    std::unique_ptr<TCharacterPixelBlock> pasted;
    TCharacterBlockExchangeInfo info;
    ASSERT_TRUE(PasteCharacterBlockFromClipboard(QtCharacterBlockClipboard(), Colors, TAtariGraphicsMode::agmHiresChar,
                                                 false, pasted, info));
    EXPECT_EQ(pasted->Pixels, block.Pixels);
    EXPECT_EQ(pasted->CoverageBits, block.CoverageBits) << "the private form wins over the picture";
}

TEST(CharacterBlockClipboardQt, PicturesOfOtherProgramsPasteAndOversizedOnesAreRefused)
{
    QImage picture(2, 1, QImage::Format_RGB32);
    // Neither colour is in the table exactly: (250, 250, 250) must land on white, index 1, and
    // (190, 10, 10) on the red at index 2.
    picture.setPixelColor(0, 0, QColor(250, 250, 250));
    picture.setPixelColor(1, 0, QColor(190, 10, 10));
    QApplication::clipboard()->setImage(picture);
    std::unique_ptr<TCharacterPixelBlock> pasted;
    TCharacterBlockExchangeInfo info;
    ASSERT_TRUE(PasteCharacterBlockFromClipboard(QtCharacterBlockClipboard(), Colors,
                                                 TAtariGraphicsMode::agmFiveColorChar, true, pasted, info));
    EXPECT_EQ(pasted->Pixels, (std::vector<std::uint8_t>{1, 2}));

    // One column more than 1024 by 1024. The pixels are never filled in, so only the size can
    // decide.
    QApplication::clipboard()->setImage(QImage(1025, 1024, QImage::Format_RGB32));
    EXPECT_THROW(PasteCharacterBlockFromClipboard(QtCharacterBlockClipboard(), Colors, TAtariGraphicsMode::agmHiresChar,
                                                  false, pasted, info),
                 EArgumentException);

    QApplication::clipboard()->clear();
    EXPECT_FALSE(PasteCharacterBlockFromClipboard(QtCharacterBlockClipboard(), Colors, TAtariGraphicsMode::agmHiresChar,
                                                  false, pasted, info));
}

// Another program's picture arrives encoded: its size is judged from its header, so a picture Qt
// would refuse to decode is still too large rather than no picture; a small one is decoded.
TEST(CharacterBlockClipboardQt, AnEncodedPictureIsMeasuredBeforeItIsDecoded)
{
    struct TCase {
        const char* Name;
        int Width;
        int Height;
        std::vector<std::uint8_t> Pixels; // empty: too large
    };
    const TCase cases[] = {
        {"small", 2, 1, {1, 2}},
        {"too large", 2000, 2000, {}},
        {"too large for Qt to decode", 8000, 8000, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The clipboard takes ownership of the data object, so it is not deleted here.
        QApplication::clipboard()->setMimeData(new test::TForeignPictureData(
            test::EncodedRgbPng(c.Width, c.Height, [](int AX, int) { return AX == 0 ? qRgb(250, 250, 250) : qRgb(190, 10, 10); })));
        std::unique_ptr<TCharacterPixelBlock> pasted;
        TCharacterBlockExchangeInfo info;
        if (c.Pixels.empty()) {
            // Caught by hand rather than with EXPECT_THROW because the message is compared too; an
            // exception of another type leaves the test and fails it.
            try {
                PasteCharacterBlockFromClipboard(QtCharacterBlockClipboard(), Colors, TAtariGraphicsMode::agmFiveColorChar,
                                                 true, pasted, info);
                ADD_FAILURE() << "no error";
            } catch (const EArgumentException& e) {
                EXPECT_STREQ(e.what(), "Bitmapa w schowku jest zbyt duza.");
            }
            continue;
        }
        ASSERT_TRUE(PasteCharacterBlockFromClipboard(QtCharacterBlockClipboard(), Colors,
                                                     TAtariGraphicsMode::agmFiveColorChar, true, pasted, info));
        EXPECT_EQ(pasted->Pixels, c.Pixels);
    }
}

} // namespace
} // namespace orvik::character_block_clipboard_tests
