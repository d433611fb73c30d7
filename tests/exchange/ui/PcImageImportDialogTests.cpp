// The PC picture import dialog through its widgets: sizes and profiles per mode, pan limits,
// register swaps, the paste-block lock, live previews built on every change, and entries refused
// at OK coming back in the dialog.
#include "exchange/ui/PcImageImportDialog.h"

#include "exchange/PcPictureFixtures.h"
#include "exchange/ui/ExchangeDialogTestSupport.h"
#include "model/ThrowsMessage.h"
#include "platform/Errors.h"
#include "platform/TestFolder.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "shell/RetroLook.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/TitleBarButtons.h"
#include "shell/ui/VisualStyles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>

namespace orvik::pc_image_import_dialog_tests {
namespace {

using test::Child;
using test::Choose;
using test::Click;
using enum TAtariGraphicsMode;
using enum TAtariColorRegister;

// Each test opens the import dialog on a small generated picture through Run and works its widgets
// by object name from a callback, which must end the showing with OK or Cancel. A refused OK shows
// the dialog again and calls the same callback again, so tests with a refusal count the showings.
// What a widget displays is copied out inside the callback. What the dialog hands over is read
// after Run returns, from Options and Boxes, which belong to the fixture and keep their values
// until the next Run in the same test.
class PcImageImportDialogTest : public ::testing::Test {
protected:
    PcImageImportDialogTest()
    {
        // Left half red, right half blue: a preview built from it is not empty.
        test::TRgbaPicture picture(20, 10, RGBToColor(200, 30, 30));
        for (int y = 0; y < 10; ++y)
            for (int x = 10; x < 20; ++x) picture.Set(x, y, RGBToColor(20, 40, 220));
        const test::Bytes png = test::EncodePng(picture);
        // The stream is a temporary, so it is flushed and closed at the end of this statement. The
        // file is therefore complete on disk before the dialog opens it.
        std::ofstream(File, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        Palette.LoadDefaultPalette();
    }

    // AAnswer gets each showing of the dialog; the message boxes on the way go to Boxes.
    bool Run(TAtariGraphicsMode AMode, bool ASquare, const std::function<void(QWidget&)>& AAnswer,
             const std::function<bool(const TPcImageImportOptions&, std::string&)>& ACheck = {})
    {
        // The answer must exist before the dialog opens and live until it closes: the call below
        // blocks, and only this callback can press a button in it.
        test::TDialogAnswer answer(AAnswer);
        const bool accepted =
            ExecutePcImageImportDialog(nullptr, File, AMode, ASquare, Palette, DefaultColorRegisters(), Options, ACheck);
        // The list is replaced, not extended, so a test that runs the dialog twice sees only the
        // boxes of the last run. When the dialog throws, this line is not reached and Boxes keeps
        // its earlier content.
        Boxes = answer.Boxes;
        return accepted;
    }

    static QString Label(QWidget& AWindow, const char* AName) { return Child<QLabel>(AWindow, AName)->text(); }
    // Replaces the whole text by typing over a selection. The keys arrive one at a time, so the
    // dialog reacts to each partial entry: "150" passes through "1" and "15", and "-40" passes
    // through a lone "-".
    static void Type(QWidget& AWindow, const char* AEdit, const QString& AText)
    {
        QLineEdit* edit = Child<QLineEdit>(AWindow, AEdit);
        edit->selectAll();
        QTest::keyClicks(edit, AText);
    }

    // Folder stands before File because members are initialised in the order of declaration and
    // File's path is built from it.
    test::TTestFolder Folder;
    std::filesystem::path File = Folder / "picture.png";
    TAtariPalette Palette;
    // The dialog writes its defaults here even when it is cancelled, so a value found after a run
    // does not by itself prove that OK was pressed; the result of Run tells that.
    TPcImageImportOptions Options;
    std::vector<std::string> Boxes;
};

TEST_F(PcImageImportDialogTest, TheDefaultsAreTheNormalProfileOfTheDocumentsMode)
{
    QString source, result, info;
    // The callback changes nothing before OK, so everything checked below is a starting value. The
    // label texts are copied while the dialog is open and compared after it has closed.
    ASSERT_TRUE(Run(agmFourColorWide, false, [&](QWidget& AWindow) {
        source = Label(AWindow, "PcImportSourceLabel");
        result = Label(AWindow, "PcImportResultLabel");
        info = Label(AWindow, "PcImportInfoLabel");
        EXPECT_EQ(Child<QComboBox>(AWindow, "PcImportProfileCombo")->currentText(), "Atari Normal - 40B");
        Click(AWindow, "PcImportOkButton");
    }));
    EXPECT_EQ(source, "Zrodlo: 20x10");
    // The size comes from the profile and the mode, not from the 20x10 picture: 40 bytes a line at
    // four pixels a byte give 160.
    EXPECT_EQ(result, "Wynik: 160x192");
    EXPECT_TRUE(info.isEmpty()) << info.toStdString();
    EXPECT_EQ(Options.Placement, TPcImageImportPlacement::pcipNewImage);
    EXPECT_EQ(Options.GraphicsMode, agmFourColorWide);
    EXPECT_EQ(Options.TargetWidth, 160);
    EXPECT_EQ(Options.TargetHeight, 192);
    EXPECT_EQ(Options.RegisterMap, DefaultPcImportRegisterMap(agmFourColorWide));
    EXPECT_EQ(Options.ColorRegisters, DefaultColorRegisters());
}

TEST_F(PcImageImportDialogTest, TheModesAreNamedInTheChosenLanguage)
{
    // Only one name is overridden. The other six must still come out in their built-in wording,
    // which shows that a missing key falls back by itself and not the whole language. The object
    // has to outlive the run, since its destructor frees the texts.
    const test::TLanguageTexts english(R"({"graphics_mode.gtia_9_color": "GTIA 9 colours"})");
    std::vector<std::string> modes;
    ASSERT_TRUE(Run(agmFourColorWide, false, [&](QWidget& AWindow) {
        auto* combo = Child<QComboBox>(AWindow, "PcImportModeCombo");
        for (int i = 0; i < combo->count(); ++i) modes.push_back(combo->itemText(i).toStdString());
        Click(AWindow, "PcImportOkButton");
    }));
    // The comparison covers the order of the items as well as their wording.
    EXPECT_EQ(modes, (std::vector<std::string>{"Mono hires", "4 kolory, piksel 2x", "5 kolorow znakowy", "GTIA 9 colours",
                                               "GTIA 16 odcieni", "GTIA 16 kolorow", "Hires znakowy"}));
}

TEST_F(PcImageImportDialogTest, ModeProfileAndSquarePixelsSetTheTargetSize)
{
    // A null Mode or Profile leaves that combo as the dialog opened it, so each row changes only
    // what it names.
    struct Case {
        const char* Mode; // nullptr: the document's
        const char* Profile;
        bool ClickSquare;
        TAtariGraphicsMode ExpectedMode;
        int Width, Height;
    };
    // The name is held in a local string because the table below keeps a bare pointer into it. It
    // must stay alive and unchanged until the loop ends.
    const std::string gtia9 = GetAtariGraphicsModeInfo(agmGtiaNineColor).DisplayName;
    // The first row halves the width from 160 to 80 with the mode and keeps 192 lines. Square
    // pixels halve the height instead, 192 to 96, because a pixel of the wide mode is twice as
    // wide as it is high. The original profile turns 20x10 into 10x10 for the same reason: one
    // target pixel covers two source pixels across. The last row joins a profile with square
    // pixels: 48 bytes give 192 across, and the height is halved to 96.
    const Case cases[] = {
        {gtia9.c_str(), nullptr, false, agmGtiaNineColor, 80, 192},
        {nullptr, nullptr, true, agmFourColorWide, 160, 96},
        {nullptr, "Oryginal", false, agmFourColorWide, 10, 10},
        {nullptr, "Atari Wide - 48B", true, agmFourColorWide, 192, 96},
    };
    for (const Case& c : cases) {
        QString result;
        int registerColumns = 0;
        ASSERT_TRUE(Run(agmFourColorWide, false, [&](QWidget& AWindow) {
            if (c.Mode) Choose(Child<QComboBox>(AWindow, "PcImportModeCombo"), c.Mode);
            if (c.Profile) Choose(Child<QComboBox>(AWindow, "PcImportProfileCombo"), c.Profile);
            if (c.ClickSquare) Child<QCheckBox>(AWindow, "PcImportProportionalCheck")->click();
            result = Label(AWindow, "PcImportResultLabel");
            // All sixteen combos exist in every mode and the surplus ones are hidden, so the
            // visible columns have to be counted. isHidden asks whether a combo was itself hidden;
            // isVisible would also be false for one that merely sits on a tab page not in front.
            for (int i = 0; i < 16; ++i)
                registerColumns += !Child<QComboBox>(AWindow, ("PcImportRegCombo" + std::to_string(i)).c_str())->isHidden();
            Click(AWindow, "PcImportOkButton");
        }));
        EXPECT_EQ(Options.GraphicsMode, c.ExpectedMode);
        EXPECT_EQ(Options.TargetWidth, c.Width) << c.Width;
        EXPECT_EQ(Options.TargetHeight, c.Height) << c.Width;
        EXPECT_EQ(result, QString("Wynik: %1x%2").arg(c.Width).arg(c.Height));
        EXPECT_EQ(registerColumns, GetAtariGraphicsModeInfo(c.ExpectedMode).LogicalColorCount);
    }
}

// A pan out of range is told in the info as it is typed; OK tells it in a box and the dialog comes
// back with the pan and the scale as they were left.
TEST_F(PcImageImportDialogTest, APanOutsideTheRangeShowsInTheInfoAndOkKeepsTheDialogWithIt)
{
    QString info, keptPan, keptScale;
    // Starts as true so that the check after the run fails if the callback never got to read the
    // widget.
    bool panEnabledWhenStretched = true;
    int shows = 0;
    ASSERT_TRUE(Run(agmFourColorWide, false, [&](QWidget& AWindow) {
        // The first showing enters the bad pan and the second looks at what was kept. Both go on
        // to the same OK click at the end, which is refused the first time and accepted the
        // second.
        if (++shows == 1) {
            // This has to be read before the scale is changed: the dialog opens with the picture
            // stretched, where there is nothing to pan.
            panEnabledWhenStretched = Child<QLineEdit>(AWindow, "PcImportPanXEdit")->isEnabled();
            // The scale comes before the typing because a disabled edit ignores key presses, and
            // the pan would then stay as it was.
            Choose(Child<QComboBox>(AWindow, "PcImportScaleCombo"), "Dopasuj");
            Type(AWindow, "PcImportPanXEdit", "150");
            info = Label(AWindow, "PcImportInfoLabel");
        } else {
            // Both values are read before anything is typed, so they show the state in which the
            // dialog came back.
            keptPan = Child<QLineEdit>(AWindow, "PcImportPanXEdit")->text();
            keptScale = Child<QComboBox>(AWindow, "PcImportScaleCombo")->currentText();
            Type(AWindow, "PcImportPanXEdit", "-40");
        }
        Click(AWindow, "PcImportOkButton");
    }));
    EXPECT_FALSE(panEnabledWhenStretched);
    EXPECT_EQ(info, "Przesuniecie X musi byc liczba z zakresu -100..100.");
    // Exactly one box is expected: typing 150 only fills the info label, the first OK opens the
    // box, and the second OK with -40 passes without one.
    EXPECT_EQ(Boxes, std::vector<std::string>{"Przesuniecie X musi byc liczba z zakresu -100..100."});
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(keptPan, "150");
    EXPECT_EQ(keptScale, "Dopasuj");
    EXPECT_EQ(Options.ScaleMode, TPcImageScaleMode::pismFit);
    EXPECT_EQ(Options.PanX, -40);

    // Letters read as no shift at all.
    ASSERT_TRUE(Run(agmFourColorWide, false, [&](QWidget& AWindow) {
        Choose(Child<QComboBox>(AWindow, "PcImportScaleCombo"), "Wypelnij i przytnij");
        Type(AWindow, "PcImportPanYEdit", "abc");
        Type(AWindow, "PcImportPanXEdit", "-40");
        Click(AWindow, "PcImportOkButton");
    }));
    EXPECT_EQ(Options.ScaleMode, TPcImageScaleMode::pismFillCrop);
    EXPECT_EQ(Options.PanX, -40);
    EXPECT_EQ(Options.PanY, 0);
}

// The owner's check runs at OK on the options as they would be imported. A refusal is told in a
// box and the dialog comes back with every choice; the next OK hands over the options the check
// took, and Cancel after a refusal hands over nothing.
TEST_F(PcImageImportDialogTest, OptionsTheOwnersCheckRefusesKeepTheDialogWithEveryChoice)
{
    // Gathers the width at each call of the check. The exact list compared later thus also proves
    // that the check runs once for each OK and not on the changes in between.
    std::vector<int> checkedWidths;
    const auto check = [&](const TPcImageImportOptions& AOptions, std::string& AError) {
        checkedWidths.push_back(AOptions.TargetWidth);
        // The limit lies between two profiles: the 48-byte one gives 192 and is refused, the
        // 40-byte one gives 160 and passes. The text put into AError is what the box must show.
        if (AOptions.TargetWidth <= 160) return true;
        AError = "Za szeroki obraz.";
        return false;
    };
    std::vector<QString> kept;
    int shows = 0;
    ASSERT_TRUE(Run(
        agmFourColorWide, false,
        [&](QWidget& AWindow) {
            if (++shows == 1) {
                Choose(Child<QComboBox>(AWindow, "PcImportProfileCombo"), "Atari Wide - 48B");
                Choose(Child<QComboBox>(AWindow, "PcImportDitherCombo"), "Bayer");
                Click(AWindow, "PcImportProportionalCheck");
                Child<QCheckBox>(AWindow, "PcImportRegEnabled3")->click();
            } else {
                // The state is collected before the profile is changed below, so it is what the
                // dialog brought back by itself. The result label belongs to it because the size
                // must be worked out again from the restored choices.
                kept = {Child<QComboBox>(AWindow, "PcImportProfileCombo")->currentText(),
                        Child<QComboBox>(AWindow, "PcImportDitherCombo")->currentText(),
                        Label(AWindow, "PcImportResultLabel"),
                        QString::number(Child<QCheckBox>(AWindow, "PcImportProportionalCheck")->isChecked()),
                        QString::number(Child<QCheckBox>(AWindow, "PcImportRegEnabled3")->isChecked())};
                // Only the profile is changed in the second showing. The dithering, the square
                // pixels and the disabled colour in the final options can therefore come only from
                // the first showing.
                Choose(Child<QComboBox>(AWindow, "PcImportProfileCombo"), "Atari Normal - 40B");
            }
            Click(AWindow, "PcImportOkButton");
        },
        check));
    EXPECT_EQ(checkedWidths, (std::vector<int>{192, 160}));
    EXPECT_EQ(Boxes, std::vector<std::string>{"Za szeroki obraz."});
    // The two check boxes are turned into numbers to fit the list: "1" is the square pixels
    // switched on, "0" is colour 3 switched off.
    EXPECT_EQ(kept, (std::vector<QString>{"Atari Wide - 48B", "Bayer", "Wynik: 192x96", "1", "0"}));
    EXPECT_EQ(Options.TargetWidth, 160);
    EXPECT_EQ(Options.TargetHeight, 96);
    EXPECT_EQ(Options.DitherMode, TPcImageDitherMode::pdmBayer);
    EXPECT_FALSE(Options.EnabledColors[3]);

    // The counter starts again because the callback below tells the two showings apart by it.
    shows = 0;
    EXPECT_FALSE(Run(
        agmFourColorWide, false,
        [&](QWidget& AWindow) {
            if (++shows == 1) Choose(Child<QComboBox>(AWindow, "PcImportProfileCombo"), "Atari Wide - 48B");
            // The first showing presses OK at 192 pixels and is refused; the second presses Cancel
            // without changing anything.
            Click(AWindow, shows == 1 ? "PcImportOkButton" : "PcImportCancelButton");
        },
        check));
    // Two showings prove that the false result comes from Cancel in the dialog that came back, and
    // not directly from the refusal.
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(Options.TargetWidth, 160); // the defaults
}

TEST_F(PcImageImportDialogTest, ChoosingAnotherIndexsRegisterSwapsThemAndDisabledColoursStayOut)
{
    ASSERT_TRUE(Run(agmFourColorWide, false, [&](QWidget& AWindow) {
        // Index 1 starts on COLPF0 and index 2 on COLPF1. Taking COLPF1 for index 1 must pass
        // COLPF0 to index 2, so that no two indexes share a register.
        Choose(Child<QComboBox>(AWindow, "PcImportRegCombo1"), "COLPF1");
        EXPECT_EQ(Child<QComboBox>(AWindow, "PcImportRegCombo2")->currentText(), "COLPF0");
        Child<QCheckBox>(AWindow, "PcImportRegEnabled3")->click();
        EXPECT_FALSE(Child<TRetroPaintBox>(AWindow, "PcImportRegColor3")->isEnabled());
        Click(AWindow, "PcImportOkButton");
    }));
    EXPECT_EQ(Options.RegisterMap[1], acrCOLPF1);
    EXPECT_EQ(Options.RegisterMap[2], acrCOLPF0);
    EXPECT_FALSE(Options.EnabledColors[3]);
    // Index 2 is the control: the swap moved its register, and that must not switch its colour
    // off.
    EXPECT_TRUE(Options.EnabledColors[2]);
    // Each index's colour went into its new register: index 1 showed COLPF0's colour.
    const TAtariColorRegisters base = DefaultColorRegisters();
    EXPECT_EQ(Options.ColorRegisters[acrCOLPF1], base[acrCOLPF0]);
    EXPECT_EQ(Options.ColorRegisters[acrCOLPF0], base[acrCOLPF1]);
}

// The colour page scrolls sideways only when the mode's columns do not fit, and never past the
// last of them.
TEST_F(PcImageImportDialogTest, TheColourPageScrollsOnlyAsFarAsTheModesColumns)
{
    struct TCase {
        TAtariGraphicsMode Mode;
        int Columns;
    };
    // The first row is the mode the dialog already has, the second needs fewer columns and the
    // third the full sixteen, so the page is measured both after shrinking and after growing.
    const TCase cases[] = {{agmFourColorWide, 4}, {agmMonoHires, 2}, {agmGtiaSixteenColors, 16}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(GetAtariGraphicsModeInfo(c.Mode).DisplayName);
        ASSERT_TRUE(Run(agmFourColorWide, false, [&](QWidget& AWindow) {
            Choose(Child<QComboBox>(AWindow, "PcImportModeCombo"),
                   QString::fromStdString(GetAtariGraphicsModeInfo(c.Mode).DisplayName));
            auto* scroll = Child<QScrollArea>(AWindow, "PcImportRegisterScroll");
            // The scroll area's parent is its tab page. It has to be in front before anything is
            // measured, since a page that was never shown may not have been laid out at its real
            // size.
            AWindow.findChild<QTabWidget*>()->setCurrentWidget(scroll->parentWidget());
            // Changes of layout are posted as events. Handling them here lets the positions and
            // the scroll range below reflect the new mode.
            QCoreApplication::processEvents();
            // The columns are numbered from 0, so four columns end at PcImportRegColor3.
            QWidget* last = Child<QWidget>(AWindow, ("PcImportRegColor" + std::to_string(c.Columns - 1)).c_str());
            ASSERT_TRUE(last->isVisibleTo(&AWindow));
            QScrollBar* bar = scroll->horizontalScrollBar();
            const int room = scroll->viewport()->width();
            // QRect::right() is the last pixel inside the rectangle, hence the strict comparison:
            // a box at x 100 that is 40 wide has its right side at 139 and just fits a room of
            // 140.
            if (last->geometry().right() < room) {
                EXPECT_EQ(bar->maximum(), 0) << "it scrolls though every column shows";
            } else {
                bar->setValue(bar->maximum());
                // The point one past the right edge is mapped into the viewport after scrolling to
                // the end, so it counts from the left edge of what is in sight.
                const int end = last->mapTo(scroll->viewport(), QPoint(last->width(), 0)).x();
                EXPECT_LE(end, room) << "the last column is not reached";
                // Together with the check above, this keeps the end within one box width of the
                // viewport's edge. With a room of 400 and a box 40 wide, an end at 390 passes,
                // while one at 350 would mean empty space behind the last column.
                EXPECT_LT(room - end, last->width()) << "it scrolls past the last column";
            }
            Click(AWindow, "PcImportOkButton");
        }));
    }
}

TEST_F(PcImageImportDialogTest, PastingABlockLocksTheDocumentsModeAndColours)
{
    const std::string gtia9 = GetAtariGraphicsModeInfo(agmGtiaNineColor).DisplayName;
    bool modeEnabled = true, autoEnabled = true, registerEnabled = true;
    ASSERT_TRUE(Run(agmFourColorWide, false, [&](QWidget& AWindow) {
        // A different mode and automatic colours are chosen first on purpose: the block placement
        // then has to undo both, not merely lock values that were right already.
        Choose(Child<QComboBox>(AWindow, "PcImportModeCombo"), QString::fromStdString(gtia9));
        Child<QCheckBox>(AWindow, "PcImportAutoColorsCheck")->click();
        Choose(Child<QComboBox>(AWindow, "PcImportPlacementCombo"), "Wklej jako blok");
        // All three states are read after the placement is chosen and before OK. Their variables
        // start as true, so a callback that did not run would fail the checks.
        modeEnabled = Child<QComboBox>(AWindow, "PcImportModeCombo")->isEnabled();
        autoEnabled = Child<QCheckBox>(AWindow, "PcImportAutoColorsCheck")->isEnabled();
        registerEnabled = Child<QComboBox>(AWindow, "PcImportRegCombo0")->isEnabled();
        Click(AWindow, "PcImportOkButton");
    }));
    EXPECT_FALSE(modeEnabled);
    EXPECT_FALSE(autoEnabled);
    EXPECT_FALSE(registerEnabled);
    EXPECT_EQ(Options.Placement, TPcImageImportPlacement::pcipPasteBlock);
    EXPECT_EQ(Options.GraphicsMode, agmFourColorWide);
    EXPECT_FALSE(Options.AutoColorRegisters);
    // The register map must be the one of the document's mode again, although GTIA 9 was chosen in
    // between.
    EXPECT_EQ(Options.RegisterMap, DefaultPcImportRegisterMap(agmFourColorWide));
}

TEST_F(PcImageImportDialogTest, ADocumentInTheCompatibleModeOpensInTheWideMode)
{
    // OK is pressed without touching the mode combo, so the wide mode in the options is the
    // dialog's own replacement for the mode it was given.
    ASSERT_TRUE(Run(agmFourColorCompat, false, [&](QWidget& AWindow) { Click(AWindow, "PcImportOkButton"); }));
    EXPECT_EQ(Options.GraphicsMode, agmFourColorWide);
}

TEST_F(PcImageImportDialogTest, CancelAndAFileWithoutAPicture)
{
    EXPECT_FALSE(Run(agmFourColorWide, false, [&](QWidget& AWindow) { Click(AWindow, "PcImportCancelButton"); }));
    EXPECT_EQ(Options.TargetWidth, 160); // the defaults are there even so

    // The picture is overwritten in place: the path stays valid and the file can be opened, but
    // its content cannot be decoded.
    std::ofstream(File, std::ios::binary | std::ios::trunc) << "not a picture";
    bool shown = false;
    // The exception has to leave the call before any window opens. The callback would set the
    // flag, so the flag staying false proves it.
    EXPECT_THROW(Run(agmFourColorWide, false, [&](QWidget&) { shown = true; }), Exception);
    EXPECT_FALSE(shown);
}

// The offscreen screen is 800 x 800, narrower than the window's full size: the window fits it in
// either style without scrolling its content; the previews give up the room, so that the crop row
// and the buttons stay whole in sight. OK ends it.
TEST_F(PcImageImportDialogTest, OnAScreenSmallerThanTheWindowItFitsWithItsButtonsInSight)
{
    // Puts the application-wide style back in its destructor, which also runs when an ASSERT
    // returns from the test early. Without it the retro style would stay on for the tests that
    // follow in the same process.
    struct TStyle {
        ~TStyle()
        {
            FreeTitleButtonManager();
            SetActiveAppStyle(SystemStyleName);
        }
    };
    for (const bool retro : {false, true}) {
        SCOPED_TRACE(retro ? "retro" : "system");
        // Created before the style is changed, and once for each pass, so every pass begins from
        // the system style.
        TStyle style;
        SetActiveAppStyle(retro ? RetroStyleName : SystemStyleName);
        EnableTitleBarButtons(nullptr, false);
        ASSERT_TRUE(Run(agmFourColorWide, false, [&](QWidget& AWindow) {
            // frameGeometry includes the frame the window system draws around the window, so the
            // whole window has to fit and not just its content.
            const QRect area = AWindow.screen()->availableGeometry();
            EXPECT_TRUE(area.contains(AWindow.frameGeometry()))
                << AWindow.frameGeometry().height() << " high on a screen " << area.height() << " high";
            // Searched with findChild directly because a missing widget is the good result here;
            // the Child helper would record a failure for it.
            EXPECT_EQ(AWindow.findChild<QScrollArea*>("WindowContentScrollArea"), nullptr) << "the content scrolls";
            QWidget* preview = Child<QWidget>(AWindow, "PcImportSourcePreview");
            EXPECT_LT(preview->width(), 390) << "the previews keep their full size";
            for (const char* name : {"PcImportPanXEdit", "PcImportPanYEdit", "PcImportOkButton", "PcImportCancelButton"}) {
                QWidget* control = Child<QWidget>(AWindow, name);
                // The control's rectangle is moved into the window's coordinates, since its own
                // position counts from its direct parent.
                const QRect shown(control->mapTo(&AWindow, QPoint(0, 0)), control->size());
                EXPECT_TRUE(AWindow.contentsRect().contains(shown)) << name;
                // The check above finds a control lying outside the window. This one finds a
                // control inside it that a parent clips or a sibling covers: whatever remains
                // after taking away the visible region is cut off.
                EXPECT_TRUE((QRegion(control->rect()) - control->visibleRegion()).isEmpty()) << name << " is cut";
            }
            // In the retro style the title bar is a widget inside the window and takes height from
            // the content, so it must end no lower than where the zoom row starts.
            if (retro) {
                auto* strip = AWindow.findChild<QWidget*>("AppTitleStrip");
                ASSERT_NE(strip, nullptr);
                EXPECT_LE(strip->geometry().bottom(), Child<QWidget>(AWindow, "PcImportZoomCombo")->geometry().top());
            }
            Click(AWindow, "PcImportOkButton");
        }));
    }
}

// The dialog keeps the picture it read: whatever the order of the option changes, the previews end
// as they are when the same options were reached another way, and OK hands over a picture that
// converts as a fresh read of the file does.
TEST_F(PcImageImportDialogTest, OptionChangesInAnyOrderEndWhereTheyWouldFromAFreshRead)
{
    // Narrower than the screen, so that a fitted picture leaves room to pan across.
    test::TRgbaPicture busy(32, 48);
    // Each channel follows its own pattern, so that dithering, scaling and panning leave visible
    // traces. The first two stay within a byte, 31 * 8 = 248 and 47 * 5 = 235, while x * y reaches
    // 1457 and is wrapped by the modulo.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 32; ++x)
            busy.Set(x, y, RGBToColor(std::uint8_t(x * 8), std::uint8_t(y * 5), std::uint8_t((x * y) % 256)));
    const test::Bytes png = test::EncodePng(busy);
    // Opening the file for output empties it first, so nothing of the fixture's picture is left
    // behind.
    std::ofstream(File, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));

    using TStep = std::function<void(QWidget&)>;
    // The step runs long after this call returns, so it captures by value. The captured pointers
    // stay good because they point to string literals.
    auto choose = [](const char* ACombo, const char* AText) {
        return TStep([=](QWidget& AWindow) { Choose(Child<QComboBox>(AWindow, ACombo), AText); });
    };
    const TStep narrow = choose("PcImportProfileCombo", "Atari Narrow - 32B");
    const TStep fit = choose("PcImportScaleCombo", "Dopasuj");
    const TStep floyd = choose("PcImportDitherCombo", "Floyd-Steinberg");
    const TStep bayer = choose("PcImportDitherCombo", "Bayer");
    const TStep mask = choose("PcImportMaskCombo", "Kolor 0 po konwersji");
    // Works only after the fit step, since the pan edit is disabled while the picture is
    // stretched. Each order below keeps that sequence.
    const TStep pan = [](QWidget& AWindow) { Type(AWindow, "PcImportPanXEdit", "40"); };
    // This is a toggle and not a setting, so an order has to contain it an odd number of times to
    // end with automatic colours on.
    const TStep automatic = [](QWidget& AWindow) { Click(AWindow, "PcImportAutoColorsCheck"); };
    // All four orders end on the same options: narrow, fitted, pan 40, Floyd-Steinberg, automatic
    // colours, mask. The detours have to leave no trace: Bayer is later replaced by
    // Floyd-Steinberg, and the last order switches the automatic colours on, off and on again.
    const std::vector<std::vector<TStep>> orders = {
        {narrow, fit, pan, floyd, automatic, mask},
        {bayer, automatic, mask, floyd, fit, narrow, pan},
        {automatic, floyd, fit, pan, narrow, mask},
        {fit, pan, mask, automatic, narrow, bayer, automatic, automatic, floyd},
    };

    std::optional<QImage> firstSource, firstResult;
    for (std::size_t order = 0; order < orders.size(); ++order) {
        SCOPED_TRACE(order);
        QImage source, result;
        ASSERT_TRUE(Run(agmFourColorWide, false, [&](QWidget& AWindow) {
            for (const TStep& step : orders[order]) step(AWindow);
            EXPECT_EQ(Label(AWindow, "PcImportInfoLabel"), "");
            // Both previews are drawn into images while the dialog is still open. The empty info
            // label just before means that no entry is being refused at that moment.
            source = Child<QWidget>(AWindow, "PcImportSourcePreview")->grab().toImage();
            result = Child<QWidget>(AWindow, "PcImportResultPreview")->grab().toImage();
            Click(AWindow, "PcImportOkButton");
        }));
        // The first order supplies the reference images. Its own comparison below passes
        // trivially, and the three later orders are the real test.
        if (!firstSource) {
            firstSource = source;
            firstResult = result;
        }
        EXPECT_TRUE(source == *firstSource);
        EXPECT_TRUE(result == *firstResult);

        // The picture is dereferenced further down, so a missing one must end the test here.
        ASSERT_NE(Options.Picture, nullptr);
        const TPcImageConversionSettings settings{.GraphicsMode = Options.GraphicsMode,
                                                  .ColorRegisters = Options.ColorRegisters,
                                                  .RegisterMap = Options.RegisterMap,
                                                  .EnabledColors = Options.EnabledColors,
                                                  .Width = Options.TargetWidth,
                                                  .Height = Options.TargetHeight,
                                                  .ProportionalPixels = Options.ProportionalPixels,
                                                  .DitherMode = Options.DitherMode,
                                                  .MaskMode = Options.MaskMode,
                                                  .ScaleMode = Options.ScaleMode,
                                                  .PanX = Options.PanX,
                                                  .PanY = Options.PanY};
        // These two values confirm that the steps really reached the options: 32 bytes at four
        // pixels each give 128, and the pan is the one typed. Otherwise two equally wrong
        // conversions could still agree.
        EXPECT_EQ(settings.Width, 128);
        EXPECT_EQ(settings.PanX, 40);
        TPixelImage kept(1, 1), fresh(1, 1);
        TMaskLayer keptMask(1, 1), freshMask(1, 1);
        // Both conversions share the palette and the settings, so they can differ only by their
        // source: the picture the dialog kept, or the file read again.
        ConvertPcImage(*Options.Picture, kept, keptMask, Palette, settings);
        ConvertPcImageFile(File, fresh, freshMask, Palette, settings);
        EXPECT_EQ(kept.SnapshotPixels(), fresh.SnapshotPixels());
        EXPECT_EQ(keptMask.SnapshotBits(), freshMask.SnapshotBits());
    }
}

} // namespace
} // namespace orvik::pc_image_import_dialog_tests
