#include "characters/ui/CharacterBlockClipboard.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

namespace orvik::character_block_clipboard_tests {
namespace {

const std::vector<TColor> Colors = {RGBToColor(0, 0, 0), RGBToColor(255, 255, 255), RGBToColor(200, 0, 0),
                                    RGBToColor(0, 0, 200)};

TEST(CharacterBlockClipboardQt, BlockRoundTripsAndOtherProgramsSeeAPicture)
{
    TCharacterPixelBlock block;
    block.Width = 4;
    block.Height = 8;
    block.MaxPixelValue = 3;
    block.Pixels.assign(32, 2);
    block.Pixels[0] = 3;
    block.CoverageBits.assign(32, 1);
    block.CoverageBits[5] = 0;
    ASSERT_TRUE(WriteCharacterBlockToClipboard(QtCharacterBlockClipboard(), &block,
                                               {TAtariGraphicsMode::agmFiveColorChar, false, false, 1, 1}, Colors));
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
    picture.setPixelColor(0, 0, QColor(250, 250, 250));
    picture.setPixelColor(1, 0, QColor(190, 10, 10));
    QApplication::clipboard()->setImage(picture);
    std::unique_ptr<TCharacterPixelBlock> pasted;
    TCharacterBlockExchangeInfo info;
    ASSERT_TRUE(PasteCharacterBlockFromClipboard(QtCharacterBlockClipboard(), Colors,
                                                 TAtariGraphicsMode::agmFiveColorChar, true, pasted, info));
    EXPECT_EQ(pasted->Pixels, (std::vector<std::uint8_t>{1, 2}));

    QApplication::clipboard()->setImage(QImage(1025, 1024, QImage::Format_RGB32));
    EXPECT_THROW(PasteCharacterBlockFromClipboard(QtCharacterBlockClipboard(), Colors, TAtariGraphicsMode::agmHiresChar,
                                                  false, pasted, info),
                 EArgumentException);

    QApplication::clipboard()->clear();
    EXPECT_FALSE(PasteCharacterBlockFromClipboard(QtCharacterBlockClipboard(), Colors, TAtariGraphicsMode::agmHiresChar,
                                                  false, pasted, info));
}

} // namespace
} // namespace orvik::character_block_clipboard_tests
