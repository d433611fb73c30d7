// The "Nowy obraz" dialog on its real widgets: sizes typed, modes and presets chosen with the
// keyboard, boxes clicked, then OK or Anuluj, as a user does it.
#include "mainwindow/coordinators/ui/NewImageDialog.h"

#include "platform/Errors.h"
#include "platform/TestFolder.h"
#include "shell/AppTextCatalog.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "support/ModalAnswer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace orvik::new_image_dialog_tests {
namespace {

using enum TAtariGraphicsMode;

// Mode combo positions.
constexpr int MonoHiresItem = 0, FourColorWideItem = 1, FiveColorCharItem = 2, GtiaNineColorItem = 3,
              HiresCharItem = 6;
// Preset combo positions.
constexpr int CustomPreset = 0, NarrowPreset = 1, NormalPreset = 2, WidePreset = 3;

// Pointers into the open form, filled by RunDialog and handed to the act. They are borrowed, so
// read texts and states inside the act and carry out plain values, not widgets.
struct TDialog {
    QWidget* Form = nullptr;
    TDimensionSpinEdit* Width = nullptr;
    TDimensionSpinEdit* Height = nullptr;
    QComboBox* Mode = nullptr;
    QComboBox* Preset = nullptr;
    QCheckBox* Proportional = nullptr;
    QCheckBox* Tiles = nullptr;
    TDimensionSpinEdit* TileWidth = nullptr;
    TDimensionSpinEdit* TileHeight = nullptr;

    // Clears the field with keys and then types, so the edit gets the same events as from a user;
    // a setText would not emit textEdited. An empty text leaves the field blank, which the
    // "HeightEdit" row with "" relies on. The edit must be enabled: for the tile sizes, tick the
    // tile box first.
    void Type(TDimensionSpinEdit* edit, const char* text) const
    {
        edit->Edit()->selectAll();
        QTest::keyClick(edit->Edit(), Qt::Key_Backspace);
        QTest::keyClicks(edit->Edit(), QString::fromLatin1(text));
    }
    // Home, then down arrows: each step is a choice of the user.
    void Choose(QComboBox* combo, int index) const
    {
        combo->setFocus();
        // Home puts the combo on item 0 whatever was chosen before, so the number of Down presses
        // equals the index.
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < index; ++i) QTest::keyClick(combo, Qt::Key_Down);
        // A failed ASSERT leaves just this helper; the calling act goes on with the wrong item
        // chosen.
        ASSERT_EQ(combo->currentIndex(), index);
    }
    // On the box itself, not the empty space right of its text.
    void Click(QCheckBox* check) const { QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2)); }
    // The text as it stands in the edit, before OK turns it into a number.
    std::string Shown(TDimensionSpinEdit* edit) const { return edit->Edit()->text().toStdString(); }
};

// Three outcomes: accepted; cancelled, with Accepted false and Error empty; refused, with Accepted
// false and the message in Error.
struct TRun {
    bool Accepted = false;
    TNewImageOptions Result;
    std::string Error; // the exception's message, empty without one
};

// 123x77 matches none of the preset sizes expected below, so a preset applied by mistake shows up.
// Neither number is a multiple of 8, so a run in a character mode has to set its own sizes before
// OK. The tile grid is left at its default, which the tests take to be off.
TNewImageOptions Initial()
{
    TNewImageOptions options;
    options.Width = 123;
    options.Height = 77;
    options.GraphicsMode = agmFourColorWide;
    options.TileWidth = 16;
    options.TileHeight = 24;
    return options;
}

// Shows the dialog, lets the user act in it, then presses OK (or Anuluj).
TRun RunDialog(const TNewImageOptions& initial, const std::function<void(TDialog&)>& act, bool pressOk = true)
{
    // The answer has to be in place before ShowNewImageDialog is called, since that call returns
    // once the dialog is closed.
    TModalAnswer answer([&](QWidget& form) {
        TDialog d;
        d.Form = &form;
        // The object names and widget types here must match those the dialog gives its children;
        // findChild returns null otherwise.
        d.Width = form.findChild<TDimensionSpinEdit*>("WidthEdit");
        d.Height = form.findChild<TDimensionSpinEdit*>("HeightEdit");
        d.Mode = form.findChild<QComboBox*>("ModeCombo");
        d.Preset = form.findChild<QComboBox*>("PresetCombo");
        d.Proportional = form.findChild<QCheckBox*>("ProportionalCheck");
        d.Tiles = form.findChild<QCheckBox*>("TileCheck");
        d.TileWidth = form.findChild<TDimensionSpinEdit*>("TileWidthEdit");
        d.TileHeight = form.findChild<TDimensionSpinEdit*>("TileHeightEdit");
        // The act runs before the button is pressed, so it must leave the dialog open.
        act(d);
        QTest::mouseClick(form.findChild<QPushButton*>(pressOk ? "OkButton" : "CancelButton"), Qt::LeftButton);
    });
    TRun run;
    run.Result.Width = -1; // to see an untouched result
    try {
        // When this throws, the assignment does not happen and Accepted stays false.
        run.Accepted = ShowNewImageDialog(nullptr, initial, run.Result);
    } catch (const Exception& e) {
        run.Error = e.Message();
    }
    return run;
}

TEST(NewImageDialog, OkReturnsWhatWasEnteredAndTheOpeningAppliesNoPreset)
{
    TNewImageOptions initial = Initial();
    initial.TileGridVisible = true;
    TDialog seen;
    // The act touches no widget, so the result must equal the initial options.
    const TRun untouched = RunDialog(initial, [&](TDialog& d) { seen = d; });
    EXPECT_TRUE(untouched.Accepted);
    EXPECT_EQ(untouched.Result.Width, 123);
    EXPECT_EQ(untouched.Result.Height, 77);
    EXPECT_EQ(untouched.Result.GraphicsMode, agmFourColorWide);
    EXPECT_TRUE(untouched.Result.TileGridVisible);
    EXPECT_EQ(untouched.Result.TileWidth, 16);
    EXPECT_EQ(untouched.Result.TileHeight, 24);

    // 2048 and 1 are the two ends of the allowed range 1..2048. The mode is changed after the
    // sizes are typed, which must leave them alone because no preset is chosen.
    const TRun typed = RunDialog(Initial(), [](TDialog& d) {
        d.Type(d.Width, "320");
        d.Type(d.Height, "2048");
        d.Choose(d.Mode, MonoHiresItem);
        d.Click(d.Tiles);
        d.Type(d.TileWidth, "8");
        d.Type(d.TileHeight, "1");
    });
    ASSERT_TRUE(typed.Accepted) << typed.Error;
    EXPECT_EQ(typed.Result.Width, 320);
    EXPECT_EQ(typed.Result.Height, 2048);
    EXPECT_EQ(typed.Result.GraphicsMode, agmMonoHires);
    EXPECT_TRUE(typed.Result.TileGridVisible);
    EXPECT_EQ(typed.Result.TileWidth, 8);
    EXPECT_EQ(typed.Result.TileHeight, 1);
}

// 99999 is out of range and would be refused on OK. Cancel must give no message, and the -1 set by
// RunDialog shows that the result was not written.
TEST(NewImageDialog, CancelReturnsNothingAndChecksNothing)
{
    const TRun run = RunDialog(Initial(), [](TDialog& d) { d.Type(d.Width, "99999"); }, false);
    EXPECT_FALSE(run.Accepted);
    EXPECT_EQ(run.Error, "");
    EXPECT_EQ(run.Result.Width, -1);
}

TEST(NewImageDialog, PresetsSizeThePictureForTheModeAndItsPixels)
{
    struct TCase {
        int ModeItem;
        // Kept apart from the expected Proportional below, because a click on a greyed box changes
        // nothing.
        bool ClickProportional;
        int Preset;
        std::int32_t Width, Height;
        bool Proportional;
    };
    // The presets are 256, 320 and 384 hires pixels wide and 192 high. The width is divided by the
    // pixel width of the mode, and with proportional pixels the height is too: normal at 2 gives
    // 320/2 = 160 by 192/2 = 96, wide at 4 gives 384/4 = 96 by 192/4 = 48.
    const TCase cases[] = {
        {FourColorWideItem, false, NormalPreset, 160, 192, false},
        {FourColorWideItem, true, NormalPreset, 160, 96, true},
        {GtiaNineColorItem, true, WidePreset, 96, 48, true},
        {FiveColorCharItem, false, NarrowPreset, 128, 192, false},
        // Square pixels already: the box is greyed out and the click does nothing.
        {MonoHiresItem, true, NarrowPreset, 256, 192, false},
        {FourColorWideItem, false, CustomPreset, 123, 77, false},
    };
    for (const TCase& c : cases) {
        // Mode and preset as two digits: 33 is the GTIA mode with the wide preset. The first two
        // rows both print 12 and differ in the click.
        SCOPED_TRACE(c.ModeItem * 10 + c.Preset);
        bool proportionalEnabled = false;
        const TRun run = RunDialog(Initial(), [&](TDialog& d) {
            // The mode comes first because it decides whether the proportional box can be clicked.
            d.Choose(d.Mode, c.ModeItem);
            proportionalEnabled = d.Proportional->isEnabled();
            if (c.ClickProportional) d.Click(d.Proportional);
            d.Choose(d.Preset, c.Preset);
        });
        ASSERT_TRUE(run.Accepted) << run.Error;
        EXPECT_EQ(proportionalEnabled, c.ModeItem != MonoHiresItem);
        EXPECT_EQ(run.Result.Width, c.Width);
        EXPECT_EQ(run.Result.Height, c.Height);
        EXPECT_EQ(run.Result.ProportionalPixels, c.Proportional);
    }
}

TEST(NewImageDialog, ModeAndProportionalChangesRecomputeAChosenPresetOnly)
{
    std::string afterMode, afterClick;
    const TRun withPreset = RunDialog(Initial(), [&](TDialog& d) {
        d.Choose(d.Preset, NormalPreset);
        d.Choose(d.Mode, GtiaNineColorItem);
        // Read while the dialog is still open, to show that the sizes change at once and not on
        // OK. Normal starts as 160x192, the GTIA mode makes it 80x192, and the click then gives
        // 192/4 = 48.
        afterMode = d.Shown(d.Width) + "x" + d.Shown(d.Height);
        d.Click(d.Proportional);
        afterClick = d.Shown(d.Height);
    });
    EXPECT_EQ(afterMode, "80x192");
    EXPECT_EQ(afterClick, "48");
    EXPECT_EQ(withPreset.Result.Width, 80);
    EXPECT_EQ(withPreset.Result.Height, 48);

    // No preset is chosen here, so the typed 200 and the initial 77 must survive both changes.
    const TRun custom = RunDialog(Initial(), [](TDialog& d) {
        d.Type(d.Width, "200");
        d.Choose(d.Mode, GtiaNineColorItem);
        d.Click(d.Proportional);
    });
    EXPECT_EQ(custom.Result.Width, 200);
    EXPECT_EQ(custom.Result.Height, 77);
    EXPECT_EQ(custom.Result.GraphicsMode, agmGtiaNineColor);
}

// A mono hires byte holds 8 pixels, so 3 bytes become 3 * 8 = 24 for the picture and the tile
// alike.
TEST(NewImageDialog, WidthsInBytesCountThePixelsOfTheChosenMode)
{
    const TRun run = RunDialog(Initial(), [](TDialog& d) {
        d.Choose(d.Mode, MonoHiresItem);
        d.Click(d.Tiles);
        for (TDimensionSpinEdit* edit : {d.Width, d.TileWidth}) {
            // The unit is chosen before typing, so that the 3 is entered as bytes.
            d.Choose(edit->UnitCombo(), 1);
            d.Type(edit, "3");
        }
    });
    ASSERT_TRUE(run.Accepted) << run.Error;
    EXPECT_EQ(run.Result.Width, 24);
    EXPECT_EQ(run.Result.TileWidth, 24);
}

TEST(NewImageDialog, TheTileBoxGreysItsEditsWhoseValuesAreStillChecked)
{
    // Both start opposite to what is expected, so an act that did not run fails the test.
    bool enabledAtOpening = true, enabledAfterClick = false;
    const TRun kept = RunDialog(Initial(), [&](TDialog& d) {
        // Joined with "or", so false means both edits are grey; the check after the click uses
        // "and", so true means both are open.
        enabledAtOpening = d.TileWidth->isEnabled() || d.TileHeight->isEnabled();
        d.Click(d.Tiles);
        enabledAfterClick = d.TileWidth->isEnabled() && d.TileHeight->isEnabled();
        d.Type(d.TileWidth, "32");
        // Unticking the box hides the grid but must keep the typed 32.
        d.Click(d.Tiles);
    });
    EXPECT_FALSE(enabledAtOpening);
    EXPECT_TRUE(enabledAfterClick);
    ASSERT_TRUE(kept.Accepted) << kept.Error;
    EXPECT_FALSE(kept.Result.TileGridVisible);
    EXPECT_EQ(kept.Result.TileWidth, 32);

    TNewImageOptions badTile = Initial();
    // The grid is off, yet a height above 2048 must still be refused.
    badTile.TileHeight = 3000;
    const TRun refused = RunDialog(badTile, [](TDialog&) {});
    EXPECT_FALSE(refused.Accepted);
    EXPECT_EQ(refused.Error, "Wysokosc kafelka musi byc liczba z zakresu 1..2048.");
}

TEST(NewImageDialog, OutOfRangeOrNonNumericEntriesEndTheDialogWithTheFieldsMessage)
{
    struct TCase {
        const char* Field; // object name of the edit
        const char* Typed;
        const char* Error;
    };
    // 2049 and 0 lie just outside the range 1..2048. The other fields keep valid values, so the
    // message can come from the typed field alone.
    const TCase cases[] = {
        {"WidthEdit", "2049", "Szerokosc musi byc liczba z zakresu 1..2048."},
        {"WidthEdit", "4096", "Szerokosc musi byc liczba z zakresu 1..2048."},
        {"WidthEdit", "abc", "Szerokosc musi byc liczba z zakresu 1..2048."},
        {"HeightEdit", "0", "Wysokosc musi byc liczba z zakresu 1..2048."},
        {"HeightEdit", "", "Wysokosc musi byc liczba z zakresu 1..2048."},
        {"TileWidthEdit", "x1", "Szerokosc kafelka musi byc liczba z zakresu 1..2048."},
        {"TileHeightEdit", "-4", "Wysokosc kafelka musi byc liczba z zakresu 1..2048."},
    };
    TNewImageOptions initial = Initial();
    initial.TileGridVisible = true; // the tile edits take typing
    for (const TCase& c : cases) {
        const TRun run = RunDialog(initial, [&](TDialog& d) {
            d.Type(d.Form->findChild<TDimensionSpinEdit*>(c.Field), c.Typed);
        });
        EXPECT_FALSE(run.Accepted) << c.Field << " " << c.Typed;
        EXPECT_EQ(run.Error, c.Error) << c.Field << " " << c.Typed;
        EXPECT_EQ(run.Result.Width, -1);
    }
}

TEST(NewImageDialog, CharacterModesRefuseSizesOfPartCells)
{
    struct TCase {
        int ModeItem;
        const char* Width;
        const char* Height;
        const char* Error; // empty: accepted
    };
    // 100 is 12 cells of 8 pixels and 4 left over, so hires refuses it. The five-colour mode has
    // pixels twice as wide, and the same 100 passes there. A height of 12 is one cell of 8 and 4
    // over.
    const TCase cases[] = {
        {HiresCharItem, "100", "96", "Szerokosc obrazu w trybie znakowym musi byc podzielna przez 8."},
        {FiveColorCharItem, "100", "96", ""},
        {FiveColorCharItem, "100", "12", "Wysokosc obrazu w trybie znakowym musi byc podzielna przez 8."},
    };
    for (const TCase& c : cases) {
        const TRun run = RunDialog(Initial(), [&](TDialog& d) {
            d.Choose(d.Mode, c.ModeItem);
            d.Type(d.Width, c.Width);
            d.Type(d.Height, c.Height);
        });
        EXPECT_EQ(run.Error, c.Error) << c.ModeItem << " " << c.Width << "x" << c.Height;
        // Ties the two together, so a silent cancel cannot pass for an accepted size.
        EXPECT_EQ(run.Accepted, std::string(c.Error).empty());
    }
}

// The modes are offered by their names in the chosen language.
TEST(NewImageDialog, ModesAreNamedInTheChosenLanguage)
{
    const test::TTestFolder folder;
    CreateAppTexts(folder / "orvik.text-overrides.json", {});
    // Just two modes get a text, so the others show what happens without one.
    AppTextCatalogInstance()->LoadLanguageFromJsonText(
        R"({"graphics_mode.mono_hires": "Mono hires", "graphics_mode.four_color_wide": "4 colours, 2x pixel"})");
    std::vector<std::string> names;
    RunDialog(Initial(), [&](TDialog& d) {
        for (int i = 0; i < d.Mode->count(); ++i) names.push_back(d.Mode->itemText(i).toStdString());
    });
    // Freed before the checks, because a failed ASSERT returns at once and would leave these texts
    // for the tests that follow.
    FreeAppTexts();
    // An ASSERT, since the lines below index up to item 6 and would read past the end of a shorter
    // list.
    ASSERT_EQ(names.size(), 7u);
    EXPECT_EQ(names[MonoHiresItem], "Mono hires");
    EXPECT_EQ(names[FourColorWideItem], "4 colours, 2x pixel");
    EXPECT_EQ(names[HiresCharItem], "Hires znakowy") << "no text of that language: the built-in name";
}

} // namespace
} // namespace orvik::new_image_dialog_tests
