// The new image rules: pixels per byte and preset heights per mode, the side range that keeps a
// picture within what a project holds, and whole character cells.
#include "mainwindow/coordinators/NewImageOptions.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

namespace orvik::new_image_options_tests {
namespace {

using enum TAtariGraphicsMode;

// Walks six modes through three functions. The proportional height in each row is 24 times the
// pixels per byte: 8 gives 192, 4 gives 96 and 2 gives 48. With the flag off the height is 192
// whatever the mode.
TEST(NewImageOptions, PixelsPerByteAndPresetHeightFollowTheMode)
{
    struct TCase {
        TAtariGraphicsMode Mode;
        std::int32_t PixelsPerByte;
        bool Wide;
        std::int32_t ProportionalHeight;
    };
    const TCase cases[] = {
        {agmMonoHires, 8, false, 192},     {agmFourColorWide, 4, true, 96},  {agmFiveColorChar, 4, true, 96},
        {agmGtiaNineColor, 2, true, 48},   {agmGtiaSixteenColors, 2, true, 48}, {agmHiresChar, 8, false, 192},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Mode));
        EXPECT_EQ(DimensionPixelsPerByte(c.Mode), c.PixelsPerByte);
        EXPECT_EQ(ModeHasWidePixels(c.Mode), c.Wide);
        EXPECT_EQ(DefaultPresetHeight(c.Mode, true), c.ProportionalHeight);
        EXPECT_EQ(DefaultPresetHeight(c.Mode, false), 192);
    }
}

TEST(NewImageOptions, PresetsGiveBytesPerLineAndTheCustomSizeNone)
{
    // Index 0 is the custom size and has no bytes per line. 4 and -1 lie just past the presets on
    // either side and also give 0 instead of failing.
    const std::pair<int, std::int32_t> cases[] = {{0, 0}, {1, 32}, {2, 40}, {3, 48}, {4, 0}, {-1, 0}};
    for (auto [index, bytes] : cases) EXPECT_EQ(PresetBytesPerLine(index), bytes) << index;
    EXPECT_EQ(ResolutionPresetText(0), "Wlasny");
    EXPECT_EQ(ResolutionPresetText(2), "Normal - 40 bajtow/linie");
}

TEST(NewImageOptions, SidesLieWithinWhatAProjectHolds)
{
    // Both ends of the range are accepted, and the checked value comes back unchanged.
    for (std::int32_t good : {1, 2048}) EXPECT_EQ(CheckNewImageDimension(good, "Szerokosc"), good);
    for (std::int32_t bad : {0, -5, 2049, 4096}) {
        try {
            // The label passed in becomes the start of the message. ADD_FAILURE does not stop the
            // test, so the remaining bad values are still tried.
            CheckNewImageDimension(bad, "Wysokosc kafelka");
            ADD_FAILURE() << bad << " was taken";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Wysokosc kafelka musi byc liczba z zakresu 1..2048.") << bad;
        }
    }
}

TEST(NewImageOptions, CharacterModesNeedWholeCells)
{
    struct TCase {
        TAtariGraphicsMode Mode;
        std::int32_t Width, Height;
        const char* Error; // empty: accepted
    };
    // 100 leaves 4 when divided by 8 but nothing when divided by 4, so the width rule depends on
    // the mode, while the height needs 8 in both character modes. With 102 x 12 both sides are
    // wrong and the width is reported. 101 x 13 passes because that mode has no cells.
    const TCase cases[] = {
        {agmHiresChar, 100, 96, "Szerokosc obrazu w trybie znakowym musi byc podzielna przez 8."},
        {agmFiveColorChar, 100, 96, ""},
        {agmFiveColorChar, 100, 12, "Wysokosc obrazu w trybie znakowym musi byc podzielna przez 8."},
        {agmFiveColorChar, 102, 12, "Szerokosc obrazu w trybie znakowym musi byc podzielna przez 4."},
        {agmFourColorWide, 101, 13, ""},
    };
    for (const TCase& c : cases) {
        TNewImageOptions options;
        options.GraphicsMode = c.Mode;
        options.Width = c.Width;
        options.Height = c.Height;
        // Stays empty when the check returns normally, which is what the accepted rows compare
        // with.
        std::string error;
        try {
            CheckNewImageCharacterGeometry(options);
        } catch (const Exception& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, c.Error) << c.Width << "x" << c.Height;
    }
}

} // namespace
} // namespace orvik::new_image_options_tests
