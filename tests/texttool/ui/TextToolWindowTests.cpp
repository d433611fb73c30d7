// The "Tekst" window on its real widgets: option edits reaching the session, the scale text, effect
// layers, profiles through files, and values set by the program never counting as edits.
#include "texttool/ui/TextToolWindow.h"

#include "platform/IniFile.h"
#include "platform/TestFolder.h"
#include "platform/TextFiles.h"
#include "platform/qt/AppMessageBox.h"
#include "shell/AppTextCatalog.h"
#include "shell/ui/FormLocalizer.h"
#include "support/ModalAnswer.h"
#include "texttool/TextPlacementSession.h"
#include "texttool/TextToolProfile.h"
#include "texttool/WindowsFontRasterizer.h"
#include "texttool/ui/QtTextFontBackend.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvik::text_tool_window_tests {
namespace {

// Clicks and types into the window's widgets, found by object name, then reads the session's
// options, the callback counters and the files written. The fixture begins a session with a
// Windows font in raster placement, and Open builds a window on it with the file dialogs replaced
// by callbacks. A user's edit has to change the session and ask for a preview; a change made
// directly in the session reaches the controls through a refresh call. Dialogs are modal, so the
// object that answers them must exist before the click that raises one.
class TextToolWindow : public ::testing::Test {
protected:
    TextToolWindow()
    {
        // The overrides path lies in the test folder, where no test writes such a file, so the
        // captions compared below are the built-in ones.
        CreateAppTexts(FFolder / "orvik.text-overrides.json", {});
        InstallAppMessageBoxAdapter();
        TTextPlacementOptions options;
        options.GlyphSourceKind = TTextGlyphSourceKind::tgskWindowsFont;
        options.PlacementMode = TTextPlacementMode::tpmRaster;
        FSession.BeginSession({10, 20}, options, u"AB");
    }
    ~TextToolWindow() override
    {
        // The window goes first, while the texts and the message box handler still exist. Left to
        // the member destructors it would go only after this body had freed them.
        FWindow.reset();
        SetAppMessageBoxHandler({});
        FreeAppTextLocalizer();
        FreeAppTexts();
    }

    // Builds and shows a window on the fixture's session. The session keeps its options, so a test
    // can set them first and see how a new window shows them. On a second call the new window is
    // constructed before the assignment destroys the old one, unless the test has reset FWindow.
    // The counters are not cleared.
    TTextToolWindow& Open()
    {
        TTextToolWindowServices services;
        // An empty FLoadFile plays the part of a cancelled dialog.
        services.ChooseProfileLoadFile = [this](std::string& AFileName) {
            AFileName = FLoadFile;
            return !FLoadFile.empty();
        };
        // The file name is fixed whatever the window suggests; the suggestion is kept in
        // FSaveRequests, whose size also tells whether the dialog was reached at all.
        services.ChooseProfileSaveFile = [this](const TTextToolProfileSaveRequest& ARequest, std::string& AFileName) {
            FSaveRequests.push_back(ARequest);
            AFileName = (FFolder / "saved.orvtextprofile").string();
            return true;
        };
        TTextToolWindowOptions options;
        // A test that needs stored settings writes orvik.ini into the same folder before it calls
        // Open.
        options.SettingsFile = FFolder / "orvik.ini";
        options.IconLayoutFile = FFolder / "icons.ini";
        FWindow = std::make_unique<TTextToolWindow>(nullptr, &FSession, services, options);
        TTextToolWindowEvents events;
        // The events are attached after construction and before ShowNear, so a preview asked for
        // while showing would be counted. ValuesSetByTheProgramAreNeverEdits depends on that.
        events.OnPreviewChanged = [this] { ++FPreviewChanges; };
        events.OnApply = [this] { ++FApplies; };
        events.OnClose = [this] { ++FCloses; };
        events.OnCancel = [this] { ++FCancels; };
        FWindow->SetEvents(events);
        FWindow->ShowNear();
        // Pending show and layout events run here, so positions and visibility are settled when
        // the caller gets the window.
        QApplication::processEvents();
        return *FWindow;
    }
    // A wrong name is reported with EXPECT, since the fatal ASSERT form cannot be used in a
    // function that returns a value. The null pointer is then handed on to the caller.
    template <typename T>
    T* Find(const char* AName) const
    {
        T* widget = FWindow->Form()->findChild<T*>(QString::fromLatin1(AName));
        EXPECT_NE(widget, nullptr) << AName;
        return widget;
    }
    // The caption of a closed section starts with a plus sign. Testing for it keeps a second call
    // from folding an open section up again.
    void OpenSection(const char* AHeader)
    {
        auto* header = Find<QPushButton>(AHeader);
        if (header->text().startsWith(QLatin1Char('+'))) QTest::mouseClick(header, Qt::LeftButton);
    }
    // The text arrives key by key, so the window also meets what lies between: "2,5x" passes
    // through an empty text, "2", "2," and "2,5". The combo box must be editable, as otherwise it
    // has no line edit.
    void TypeInto(QComboBox* ACombo, const QString& AText)
    {
        ACombo->lineEdit()->selectAll();
        QTest::keyClick(ACombo->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(ACombo->lineEdit(), AText);
    }
    // A disabled button ignores the click, so callers check the effect afterwards.
    void ClickEnabled(const char* AName) { QTest::mouseClick(Find<QToolButton>(AName), Qt::LeftButton); }
    // The standard profile is counted too, so a fresh window gives 1.
    int ProfileCount() const { return Find<QComboBox>("TextToolProfileCombo")->count(); }

    test::TTestFolder FFolder;
    TTextPlacementSession FSession;
    std::unique_ptr<TTextToolWindow> FWindow;
    std::string FLoadFile;
    std::vector<TTextToolProfileSaveRequest> FSaveRequests;
    int FPreviewChanges = 0, FApplies = 0, FCloses = 0, FCancels = 0;
};

// Answers the profile name query with ANames in turn and every question with AAnswer.
struct TProfileAnswers {
    // Taken from the front. Once the list is empty the name query gets an empty text and is still
    // accepted.
    std::vector<QString> Names;
    QMessageBox::StandardButton Answer = QMessageBox::Yes;
    // The text of each message box in order of appearance, error messages included.
    std::vector<std::string> Questions;
};
// AAnswers is captured by reference: it must outlive the returned object, and a test can read or
// refill it between dialogs.
TModalAnswer AnswerWith(TProfileAnswers& AAnswers)
{
    return TModalAnswer([&AAnswers](QWidget& AWindow) {
        if (auto* query = qobject_cast<QInputDialog*>(&AWindow)) {
            query->setTextValue(AAnswers.Names.empty() ? QString() : AAnswers.Names.front());
            if (!AAnswers.Names.empty()) AAnswers.Names.erase(AAnswers.Names.begin());
            query->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
            AAnswers.Questions.push_back(box->text().toStdString());
            // A box without the wanted button gets its first one clicked, so an error message met
            // while the answer is Yes cannot leave the modal loop waiting.
            QAbstractButton* button = box->button(AAnswers.Answer);
            (button ? button : box->buttons().front())->click();
        }
    });
}

TEST_F(TextToolWindow, TheScaleTextReadsEitherSeparatorWhateverTheLocale)
{
    // The default locale belongs to the whole process, so it is saved before the change and put
    // back at the end for the tests that follow. German writes a decimal comma, which makes "2.5"
    // the case a locale-bound reader would get wrong.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German));
    Open();
    auto* scale = Find<QComboBox>("TextToolScaleCombo");
    // The number times 1000 is held to 100 to 4000: "9x" would be 9000 and gives 4000, "0.05"
    // would be 50 and gives 100. "abc" leaves the scale alone.
    const struct {
        const char* Text;
        std::int32_t Expected;
    } cases[] = {{"2,5x", 2500}, {"2.5", 2500}, {"9x", 4000}, {"0.05", 100}, {"abc", 1700}, {"1,25 X", 1250}};
    for (const auto& c : cases) {
        // Each case starts from 1700, which no readable case ends at, so the 1700 expected for
        // "abc" cannot be left over from the case before. The session is changed behind the
        // window's back, hence the refresh.
        TTextPlacementOptions o = FSession.Options();
        o.ScaleXPermille = o.ScaleYPermille = 1700;
        FSession.SetOptions(o);
        FWindow->RefreshTransformFromSession();
        ASSERT_EQ(scale->currentText(), "1.7x");
        TypeInto(scale, QString::fromLatin1(c.Text));
        EXPECT_EQ(FSession.Options().ScaleXPermille, c.Expected) << c.Text;
        EXPECT_EQ(FSession.Options().ScaleYPermille, c.Expected) << c.Text;
    }
    // The arrows step tenths from the shown scale and write the text.
    TTextPlacementOptions o = FSession.Options();
    o.ScaleXPermille = o.ScaleYPermille = 1700;
    FSession.SetOptions(o);
    FWindow->RefreshTransformFromSession();
    const int before = FPreviewChanges;
    // The first button found is the up arrow. The step also writes the combo's text, and that must
    // not ask for a second preview.
    QTest::mouseClick(Find<QWidget>("TextToolScaleSpin")->findChildren<QToolButton*>().front(), Qt::LeftButton);
    EXPECT_EQ(scale->currentText(), "1.8x");
    EXPECT_EQ(FSession.Options().ScaleXPermille, 1800);
    EXPECT_EQ(FPreviewChanges, before + 1);
    // After a typed scale they step from that one; a text that is no number keeps the scale.
    const QList<QToolButton*> arrows = Find<QWidget>("TextToolScaleSpin")->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    // These cases build on each other without a reset: "3x" stepped down leaves 2900, "abc" keeps
    // it and the up arrow makes 3000. At "0.1" the scale is already at its lower limit, so the
    // down arrow stays at 100.
    const struct {
        const char* Text;
        bool Up;
        const char* Shown;
        std::int32_t Expected;
    } typed[] = {{"2,5", true, "2.6x", 2600}, {"3x", false, "2.9x", 2900}, {"abc", true, "3.0x", 3000},
                 {"0.1", false, "0.1x", 100}};
    for (const auto& c : typed) {
        TypeInto(scale, QString::fromLatin1(c.Text));
        QTest::mouseClick(arrows[c.Up ? 0 : 1], Qt::LeftButton);
        EXPECT_EQ(scale->currentText().toStdString(), c.Shown) << c.Text;
        EXPECT_EQ(FSession.Options().ScaleXPermille, c.Expected) << c.Text;
    }
    QLocale::setDefault(previous);
}

TEST_F(TextToolWindow, EveryOptionEditReachesTheSessionAndAsksForAPreview)
{
    Open();
    OpenSection("TextToolKerningHeaderButton");
    OpenSection("TextToolPathHeaderButton");
    OpenSection("TextToolRasterHeaderButton");
    // The edits add up in one window and their order matters: the ellipse comes before the path
    // side, because the path options can be edited only once a path is chosen.
    const struct {
        const char* Name;
        std::function<void()> Edit;
        std::function<bool(const TTextPlacementOptions&)> Holds;
    } cases[] = {
        {"spacing X typed",
         [&] {
             auto* spin = Find<QSpinBox>("TextToolSpacingXEdit");
             // Selecting first makes the typed digits replace the value on show instead of joining
             // it.
             spin->selectAll();
             QTest::keyClicks(spin, "-7");
         },
         [](const TTextPlacementOptions& o) { return o.SpacingX == -7; }},
        {"bold button", [&] { ClickEnabled("TextToolFontBoldButton"); },
         [](const TTextPlacementOptions& o) { return o.WindowsFontStyles.Contains(TTextFontStyleFlag::tfsBold); }},
        {"centre alignment", [&] { ClickEnabled("TextToolAlignCenterButton"); },
         [](const TTextPlacementOptions& o) { return o.HorizontalAlignment == TTextHorizontalAlignment::thaCenter; }},
        {"ellipse path", [&] { ClickEnabled("TextToolPathEllipseButton"); },
         [](const TTextPlacementOptions& o) { return o.PathMode == TTextPathMode::tpthEllipse; }},
        {"path side",
         [&] {
             auto* side = Find<QComboBox>("TextToolPathSideCombo");
             side->setFocus();
             QTest::keyClick(side, Qt::Key_Down);
         },
         [](const TTextPlacementOptions& o) { return o.PathSide == TTextPathSide::tpsLeft; }},
        {"raster mode", [&] { QTest::keyClick(Find<QComboBox>("TextToolRasterModeCombo"), Qt::Key_Down); },
         [](const TTextPlacementOptions& o) { return o.FontRasterMode == TTextFontRasterMode::tfrmThreshold; }},
        {"font aspect unticked", [&] { QTest::mouseClick(Find<QCheckBox>("TextToolPreserveFontAspectCheck"), Qt::LeftButton); },
         [](const TTextPlacementOptions& o) { return !o.PreserveFontAspect; }},
        {"font name typed", [&] { TypeInto(Find<QComboBox>("TextToolFontNameCombo"), "Serif"); },
         [](const TTextPlacementOptions& o) { return o.WindowsFontName == "Serif"; }},
        {"rotate right", [&] { ClickEnabled("TextToolRotateRightButton"); },
         [](const TTextPlacementOptions& o) { return o.Rotation == TTextRotation::trClockwise90; }},
    };
    for (const auto& c : cases) {
        const int before = FPreviewChanges;
        c.Edit();
        EXPECT_TRUE(c.Holds(FSession.Options())) << c.Name;
        // More than one preview is allowed, as typing "Serif" changes the text with each key.
        EXPECT_GT(FPreviewChanges, before) << c.Name;
    }
    // Once a path is chosen its options can be edited; the threshold shows for its raster mode.
    EXPECT_TRUE(Find<QSpinBox>("TextToolPathStartEdit")->isEnabled());
    EXPECT_TRUE(Find<QSpinBox>("TextToolThresholdEdit")->isVisible());
    EXPECT_FALSE(Find<QSpinBox>("TextToolDitherStrengthEdit")->isVisible());
}

TEST_F(TextToolWindow, ValuesSetByTheProgramAreNeverEdits)
{
    // The values are picked so that the controls cannot show them exactly: tcmSequential appears
    // as "Indeks ASCII", and the two scales share one text that reads back as the first. Any
    // write-back while the controls are filled would therefore alter the options and be noticed.
    TTextPlacementOptions o = FSession.Options();
    o.GlyphSourceKind = TTextGlyphSourceKind::tgskAtariCharset;
    o.MapKind = TTextCharacterMapKind::tcmSequential;
    o.SpacingY = 3;
    o.ScaleXPermille = 1500;
    o.ScaleYPermille = 2000;
    FSession.SetOptions(o);
    Open();
    // Taken after Open, so the comparison covers the calls below; for Open itself the preview
    // count has to stay at zero.
    const TTextPlacementOptions shown = FSession.Options();
    // Called twice, because the second call refills a list that already has a selection, and that
    // must not pass for a choice by the user.
    FWindow->SetCharsetChoices({"Set 0", "Ekran 2: Set 1"}, {7, 2}, {0, 1}, 7, 2, 1);
    FWindow->SetCharsetChoices({"Set 0", "Ekran 2: Set 1"}, {7, 2}, {0, 1}, 7, 2, 1);
    FWindow->SetEffectColors({0x0000FF, 0x00FF00});
    FWindow->SetPatternDefinition(nullptr);
    FWindow->SetRasterPreviewInfo("Serif", 40, 8);
    FWindow->RefreshFromSession();
    FWindow->RefreshTransformFromSession();
    FWindow->ConfigureIcons(false, TIconColorMode::icmLight, 0xFFFFFF);
    FWindow->ShowNear();
    EXPECT_EQ(FPreviewChanges, 0);
    EXPECT_EQ(FSession.Options(), shown) << "filling the controls wrote nothing back";
    EXPECT_EQ(Find<QComboBox>("TextToolScaleCombo")->currentText(), "1.5x / 2.0x");
    EXPECT_EQ(Find<QComboBox>("TextToolMappingCombo")->currentText(), "Indeks ASCII");
    EXPECT_EQ(Find<QComboBox>("TextToolCharsetCombo")->currentIndex(), 0) << "the session names no other set";

    // The first edit of any control writes what the controls show.
    QTest::keyClick(Find<QComboBox>("TextToolAttributeCombo"), Qt::Key_Down);
    EXPECT_EQ(FSession.Options().CharacterAttributeMode, TTextCharacterAttributeMode::tcamClear);
    // Only the attribute was edited, yet the mapping moves from tcmSequential to the entry on
    // show, because one edit writes the other controls as well.
    EXPECT_EQ(FSession.Options().MapKind, TTextCharacterMapKind::tcmAsciiIndex);
    EXPECT_EQ(FSession.Options().SpacingY, 3);
    EXPECT_EQ(FSession.Options().ScaleXPermille, 1500) << "a two-axis text reads as its first scale";
}

// A face asked for by name shows in the font box as the entry of the face the text is drawn with.
TEST_F(TextToolWindow, TheFontListSelectsTheFaceANameResolvesTo)
{
    TQtTextFontBackend backend;
    // The expected face is asked of the resolver, since the font that stands in for a missing one
    // depends on the machine.
    const std::string consolas = ResolveWindowsFontFace(backend, "Consolas");
    const std::pair<const char*, std::string> cases[] = {
        {"Consolas", consolas},           // not installed: drawn with another face
        {"dejavu serif", "DejaVu Serif"}, // installed, asked for in another case
    };
    for (const auto& [asked, face] : cases) {
        TTextPlacementOptions o = FSession.Options();
        o.WindowsFontName = asked;
        FSession.SetOptions(o);
        // Each case gets a new window, which has to find the face from the name already in the
        // session.
        Open();
        const auto* fonts = Find<QComboBox>("TextToolFontNameCombo");
        EXPECT_EQ(fonts->currentText().toStdString(), face) << asked;
        // An editable box can show the right text with no entry selected, so the index is checked
        // apart from the text.
        ASSERT_GE(fonts->currentIndex(), 0) << asked;
        EXPECT_EQ(fonts->itemText(fonts->currentIndex()).toStdString(), face) << asked;
        EXPECT_EQ(FSession.Options().WindowsFontName, asked) << "showing the face changes no option";
    }
}

TEST_F(TextToolWindow, CharacterCellPlacementShowsOnlyWhatAppliesToCells)
{
    Open();
    // With only the Atari source on offer the window switches the session over by itself, from
    // raster placement to character cells, and the source box is disabled as there is nothing left
    // to choose.
    FWindow->SetSourceAvailability(true, false);
    EXPECT_EQ(FSession.Options().GlyphSourceKind, TTextGlyphSourceKind::tgskAtariCharset);
    EXPECT_EQ(FSession.Options().PlacementMode, TTextPlacementMode::tpmCharacterCells);
    // Opened first, so that a control of this section found hidden is hidden by the placement and
    // not by a folded section.
    OpenSection("TextToolTransformHeaderButton");
    EXPECT_FALSE(Find<QComboBox>("TextToolSourceCombo")->isEnabled());
    for (const char* hidden : {"TextToolPathHeaderButton", "TextToolEffectsHeaderButton", "TextToolRasterHeaderButton",
                               "TextToolScaleCombo", "TextToolRotateLeftButton", "TextToolWindowsOptionsPanel"})
        EXPECT_FALSE(Find<QWidget>(hidden)->isVisible()) << hidden;
    for (const char* shown : {"TextToolDirectionTopToBottomButton", "TextToolAssignCharsetCheck", "TextToolCharsetCombo"})
        EXPECT_TRUE(Find<QWidget>(shown)->isVisible()) << shown;

    // The way back is checked too: the effects return and the character set check disappears
    // without a new window.
    FWindow->SetSourceAvailability(false, true);
    EXPECT_EQ(FSession.Options().GlyphSourceKind, TTextGlyphSourceKind::tgskWindowsFont);
    EXPECT_TRUE(Find<QWidget>("TextToolEffectsHeaderButton")->isVisible());
    EXPECT_FALSE(Find<QWidget>("TextToolAssignCharsetCheck")->isVisible());
}

TEST_F(TextToolWindow, EffectLayersStopAtSixteen)
{
    Open();
    OpenSection("TextToolEffectsHeaderButton");
    auto* list = Find<QListWidget>("TextToolEffectLayerList");
    auto* add = Find<QToolButton>("TextToolEffectLayerAddButton");
    auto* addShadow = Find<QAction>("TextToolAddShadowMenuItem");
    // Two layers are there from the start, so fourteen more fit.
    ASSERT_EQ(list->count(), 2);
    list->setCurrentRow(1);
    // The button only opens the menu; the layer is added by the menu's action.
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_TRUE(Find<QMenu>("TextToolEffectLayerAddMenu")->isVisible());
    // Triggering an action from code does not close the popup, so it is hidden by hand.
    Find<QMenu>("TextToolEffectLayerAddMenu")->hide();
    addShadow->trigger();
    EXPECT_EQ(list->currentRow(), 2) << "the new layer follows the selected one";
    EXPECT_EQ(list->item(2)->text(), "Cien 2");
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
    while (list->count() < 16) addShadow->trigger();
    EXPECT_EQ(FSession.Options().EffectDefinitions.size(), 16u);
    EXPECT_FALSE(add->isEnabled());

    const int before = FPreviewChanges;
    // The actions can be triggered without the disabled button, so the limit has to hold for them
    // too, and a refused layer must not ask for a preview.
    addShadow->trigger();
    Find<QAction>("TextToolAddOutlineMenuItem")->trigger();
    EXPECT_EQ(list->count(), 16);
    EXPECT_EQ(FSession.Options().EffectDefinitions.size(), 16u);
    EXPECT_EQ(FPreviewChanges, before);

    // Deleting the last layer selects the new last one and frees a place.
    list->setCurrentRow(15);
    // Rows count from 0: row 15 is the sixteenth layer, and row 14 is the last once it is gone.
    ClickEnabled("TextToolEffectLayerDeleteButton");
    EXPECT_EQ(list->currentRow(), 14);
    EXPECT_TRUE(add->isEnabled());
}

TEST_F(TextToolWindow, TheLayerEditorWritesTheSelectedLayerWithinTheColours)
{
    Open();
    OpenSection("TextToolEffectsHeaderButton");
    // A highest index of 3 gives four entries, #0 to #3.
    FWindow->SetMaximumColorIndex(3);
    auto* list = Find<QListWidget>("TextToolEffectLayerList");
    list->setCurrentRow(1); // the default outline
    auto* colour = Find<QComboBox>("TextToolOutlineColorCombo");
    EXPECT_EQ(colour->count(), 4);
    EXPECT_EQ(colour->itemText(3), "#3");
    EXPECT_FALSE(colour->isEnabled()) << "the default outline is off";
    // The check box in the list switches the layer on, and with it the controls that edit it.
    list->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(FSession.Options().EffectDefinitions[1].Enabled);
    ASSERT_TRUE(colour->isEnabled());
    colour->setFocus();
    // End jumps to the last entry, which is the highest colour allowed.
    QTest::keyClick(colour, Qt::Key_End);
    EXPECT_EQ(FSession.Options().EffectDefinitions[1].ColorIndex, 3);
    auto* thickness = Find<QSpinBox>("TextToolOutlineThicknessEdit");
    thickness->selectAll();
    QTest::keyClicks(thickness, "5");
    EXPECT_EQ(FSession.Options().EffectDefinitions[1].Thickness, 5);
    // The thickness is held in two places, the layer and the plain OutlineThickness option, and
    // one edit must keep them equal.
    EXPECT_EQ(FSession.Options().OutlineThickness, 5);
    EXPECT_TRUE(Find<QWidget>("TextToolOutlinePanel")->isVisible());
    EXPECT_FALSE(Find<QWidget>("TextToolShadowPanel")->isVisible());
}

TEST_F(TextToolWindow, AProfileSavedAndLoadedBringsItsOptionsBack)
{
    Open();
    auto* spacing = Find<QSpinBox>("TextToolSpacingXEdit");
    // setValue raises the same change signal as typing, so it counts as an edit and reaches the
    // session.
    spacing->setValue(5);
    ClickEnabled("TextToolFontItalicButton");
    // The blanks around the name must be gone from the profile, from the suggested file name and
    // from the metadata.
    TProfileAnswers answers{{"  Tytul "}, QMessageBox::Yes, {}};
    {
        const TModalAnswer answer = AnswerWith(answers);
        ClickEnabled("TextToolProfileNewButton");
        ClickEnabled("TextToolProfileSaveButton");
    }
    EXPECT_TRUE(answers.Questions.empty()) << "a font profile never asks about a character set";
    ASSERT_EQ(FSaveRequests.size(), 1u);
    EXPECT_EQ(FSaveRequests[0].SuggestedFileName, "Tytul.orvtextprofile");
    EXPECT_EQ(FSaveRequests[0].MetadataLines[0], "Nazwa: Tytul");
    // The file is read back without the window, so a fault in saving cannot be hidden by a
    // matching one in loading.
    const auto saved = LoadTextToolProfile(FFolder / "saved.orvtextprofile");
    EXPECT_EQ(saved->Name(), "Tytul");
    EXPECT_EQ(saved->Options().SpacingX, 5);

    // Changed afterwards, then loaded back over the profile of the same name.
    spacing->setValue(0);
    // A second click turns italic off again, so both options differ from the file before it is
    // loaded.
    ClickEnabled("TextToolFontItalicButton");
    EXPECT_EQ(FSession.Options().SpacingX, 0);
    FLoadFile = (FFolder / "saved.orvtextprofile").string();
    {
        const TModalAnswer answer = AnswerWith(answers);
        ClickEnabled("TextToolProfileLoadButton");
    }
    ASSERT_EQ(answers.Questions.size(), 1u);
    EXPECT_EQ(answers.Questions[0], "Profil \"Tytul\" juz istnieje. Zastapic go?");
    // The standard profile and one "Tytul": the loaded profile took the place of the old one and
    // was not added beside it.
    EXPECT_EQ(ProfileCount(), 2);
    EXPECT_EQ(Find<QComboBox>("TextToolProfileCombo")->currentText(), "Tytul");
    EXPECT_EQ(FSession.Options().SpacingX, 5);
    EXPECT_TRUE(FSession.Options().WindowsFontStyles.Contains(TTextFontStyleFlag::tfsItalic));
    EXPECT_EQ(spacing->value(), 5);
}

TEST_F(TextToolWindow, ProfileFileErrorsAreShownAndChangeNothing)
{
    Open();
    // The text is well-formed JSON with the wrong format name, so it is turned away for what it
    // says and not for its syntax.
    WriteTextFile(FFolder / "broken.orvtextprofile", "{\"format\":\"nie to\"}", false);
    FLoadFile = (FFolder / "broken.orvtextprofile").string();
    TProfileAnswers answers{{}, QMessageBox::Ok, {}};
    {
        const TModalAnswer answer = AnswerWith(answers);
        ClickEnabled("TextToolProfileLoadButton");
    }
    ASSERT_EQ(answers.Questions.size(), 1u);
    // rfind from position 0 tests for a prefix; the reason that follows the line break is left
    // open.
    EXPECT_EQ(answers.Questions[0].rfind("Nie mozna wczytac profilu tekstu:\n", 0), 0u) << answers.Questions[0];
    EXPECT_EQ(ProfileCount(), 1);

    // An Atari profile whose set cannot be found is not saved.
    FWindow->SetSourceAvailability(true, false);
    // Yes agrees to include the set. The error message that follows is closed with the same answer
    // or, lacking that button, with its first one.
    answers = {{"Atari"}, QMessageBox::Yes, {}};
    {
        const TModalAnswer answer = AnswerWith(answers);
        ClickEnabled("TextToolProfileNewButton");
        ClickEnabled("TextToolProfileSaveButton");
    }
    // The question comes before the search for the set, and the search before the file dialog,
    // which is why no save request is recorded.
    ASSERT_EQ(answers.Questions.size(), 2u);
    EXPECT_EQ(answers.Questions[0], "Dolaczyc do profilu definicje wybranego charsetu?");
    EXPECT_EQ(answers.Questions[1],
              "Nie mozna zapisac profilu tekstu:\nNie mozna odnalezc charsetu wybranego w profilu.");
    EXPECT_TRUE(FSaveRequests.empty());
}

TEST_F(TextToolWindow, AProfileWithACharacterSetAsksWhereTheSetGoes)
{
    TTextToolEmbeddedCharset charset;
    // The bytes play no part in the checks; what counts is that the profile carries a set.
    charset.Data.assign(1024, 0x3C);
    TTextPlacementOptions options;
    options.SpacingY = 6;
    SaveTextToolProfileFile(FFolder / "set.orvtextprofile", "Z setem", options, charset);
    FLoadFile = (FFolder / "set.orvtextprofile").string();
    // At the first question Cancel drops the profile, No keeps it without importing the set, and
    // Yes asks for the place. There Yes means the active screen and No a new one. If the place is
    // cancelled or the import callback returns false, the profile is not added either.
    const struct {
        const char* Name;
        std::vector<QMessageBox::StandardButton> Answers; // the question, then the place
        bool ImportAllows;
        std::vector<TTextToolCharsetImportTarget> ExpectedImports;
        bool ExpectedAdded;
    } cases[] = {
        {"cancelled", {QMessageBox::Cancel}, true, {}, false},
        {"kept out of the project", {QMessageBox::No}, true, {}, true},
        {"into a new screen", {QMessageBox::Yes, QMessageBox::No}, true, {TTextToolCharsetImportTarget::tcitNewScreen}, true},
        {"into the active screen, refused", {QMessageBox::Yes, QMessageBox::Yes}, false,
         {TTextToolCharsetImportTarget::tcitActiveScreen}, false},
        {"no place chosen", {QMessageBox::Yes, QMessageBox::Cancel}, true, {}, false},
    };
    for (const auto& c : cases) {
        // The session outlives the windows, so the 6 loaded by an earlier case is set back to 0.
        // Otherwise a case that must change nothing would find the 6 still there.
        TTextPlacementOptions fresh = FSession.Options();
        fresh.SpacingY = 0;
        FSession.SetOptions(fresh);
        Open();
        std::vector<TTextToolCharsetImportTarget> imports;
        TTextToolWindowEvents events;
        events.OnProfileCharsetImport = [&](const TTextToolProfile& AProfile, TTextToolCharsetImportTarget ATarget) {
            EXPECT_TRUE(AProfile.HasEmbeddedCharset());
            imports.push_back(ATarget);
            return c.ImportAllows;
        };
        FWindow->SetEvents(events);
        std::vector<QMessageBox::StandardButton> answers = c.Answers;
        std::vector<std::string> places;
        {
            const TModalAnswer answer([&](QWidget& AWindow) {
                auto* box = qobject_cast<QMessageBox*>(&AWindow);
                ASSERT_NE(box, nullptr);
                ASSERT_FALSE(answers.empty()) << c.Name;
                // Both questions are message boxes and are told apart by their text. In the second
                // one the No button has a caption of its own, which is recorded here.
                if (box->text().startsWith(QStringLiteral("Wybierz ekran")))
                    places.push_back(box->button(QMessageBox::No)->text().toStdString());
                box->button(answers.front())->click();
                answers.erase(answers.begin());
            });
            ClickEnabled("TextToolProfileLoadButton");
        }
        // An answer left over would mean that an expected question never came.
        EXPECT_TRUE(answers.empty()) << c.Name;
        EXPECT_EQ(imports, c.ExpectedImports) << c.Name;
        EXPECT_EQ(ProfileCount(), c.ExpectedAdded ? 2 : 1) << c.Name;
        EXPECT_EQ(FSession.Options().SpacingY, c.ExpectedAdded ? 6 : 0) << c.Name;
        if (c.Answers.size() > 1) {
            EXPECT_EQ(places, std::vector<std::string>{"Nowy ekran"}) << c.Name;
        }
        // The events refer to locals of this pass, so the window must go before they do.
        FWindow.reset();
    }
}

TEST_F(TextToolWindow, TheStandardProfileCannotBeDeleted)
{
    Open();
    auto* combo = Find<QComboBox>("TextToolProfileCombo");
    auto* remove = Find<QToolButton>("TextToolProfileDeleteButton");
    ASSERT_EQ(combo->currentText(), "Standardowy");
    EXPECT_FALSE(remove->isEnabled());
    // The first name makes an ordinary profile. The second is the standard name once blanks and
    // case are ignored.
    TProfileAnswers answers{{"Naglowek", " STANDARDOWY "}, QMessageBox::Yes, {}};
    {
        const TModalAnswer answer = AnswerWith(answers);
        // Clicked while disabled: neither a question nor a deletion may follow.
        QTest::mouseClick(remove, Qt::LeftButton);
        EXPECT_TRUE(answers.Questions.empty());
        ClickEnabled("TextToolProfileNewButton");
        EXPECT_TRUE(remove->isEnabled());
        // The standard name in other letters and blanks replaces the standard profile, never adds one.
        ClickEnabled("TextToolProfileNewButton");
        EXPECT_EQ(answers.Questions.back(), "Profil \"Standardowy\" juz istnieje. Zastapic go?");
        EXPECT_EQ(ProfileCount(), 2);
        EXPECT_EQ(combo->currentIndex(), 0);
        EXPECT_FALSE(remove->isEnabled());
        // Row 0 stays with the standard profile, so the added one is at row 1.
        combo->setCurrentIndex(1);
        ClickEnabled("TextToolProfileDeleteButton");
    }
    EXPECT_EQ(answers.Questions.back(), "Usunac profil \"Naglowek\"?");
    EXPECT_EQ(ProfileCount(), 1);
    // No other profile is selected in place of the deleted one.
    EXPECT_EQ(combo->currentIndex(), -1);
}

TEST_F(TextToolWindow, KeysApplyAndCloseTheWindow)
{
    Open();
    // The keys go to a control inside the window, to show that the window gets its shortcuts even
    // while a spin box has the focus.
    QWidget* spin = Find<QSpinBox>("TextToolSpacingXEdit");
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_EQ(FApplies, 0) << "Enter alone is the control's";
    QTest::keyClick(spin, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(FApplies, 1);
    // Escape has to do several things at once: hide the window, report both the close and the
    // cancel, and end the session. Without a session there is nothing left to apply.
    QTest::keyClick(spin, Qt::Key_Escape);
    EXPECT_FALSE(FWindow->Visible());
    EXPECT_EQ(FCloses, 1);
    EXPECT_EQ(FCancels, 1);
    EXPECT_FALSE(FSession.Active()) << "closing cancels the text";
    EXPECT_FALSE(FWindow->ApplyButton()->isEnabled());
}

TEST_F(TextToolWindow, ATitleStripPutOnTopPushesTheFirstRowBelowIt)
{
    Open();
    QWidget* form = FWindow->Form();
    // What the retro look's title strip does to a shown window: it takes room above the contents,
    // and the window keeps its size.
    const QSize size = form->size();
    form->setContentsMargins(0, 24, 0, 0);
    // The layout answers a change of margins through posted events, so the new positions hold only
    // after these have run.
    QApplication::processEvents();
    ASSERT_EQ(form->size(), size);
    for (const char* name : {"TextToolProfileCombo", "TextToolProfileNewButton", "TextToolProfileSaveButton"}) {
        const QWidget* control = Find<QWidget>(name);
        // Positions are mapped to the window because a control's own y counts from its parent
        // panel and would miss the margin.
        EXPECT_GE(control->mapTo(form, QPoint(0, 0)).y(), 24) << name;
    }
}

TEST_F(TextToolWindow, StoredIconPlacesStayInsideTheirPanel)
{
    // One place lies outside on both axes, left 9999 and top -5. The other has a left value but no
    // top. The file must be there before Open.
    WriteTextFile(FFolder / "orvik.ini",
                  "[Other]\nkeep=1\n[TextToolIcons]\ntext_profile_load.left=9999\ntext_profile_load.top=-5\n"
                  "text_profile_save.left=40\n",
                  false);
    Open();
    auto* load = Find<QToolButton>("TextToolProfileLoadButton");
    const QWidget* panel = load->parentWidget();
    // 9999 is held to the furthest place where the whole button still fits, the panel width less
    // the button width, and -5 is raised to 0.
    EXPECT_EQ(load->x(), panel->width() - load->width());
    EXPECT_EQ(load->y(), 0);
    EXPECT_NE(Find<QToolButton>("TextToolProfileSaveButton")->x(), 40) << "a place needs both keys";

    // In developer mode Ctrl+Alt drags a button on the 4-pixel grid; the place is stored at once.
    FWindow->ConfigureIcons(true, TIconColorMode::icmOriginal, 0xFFFFFF);
    auto* newButton = Find<QToolButton>("TextToolProfileNewButton");
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::AltModifier;
    const QPoint grip(5, 5);
    // Mouse positions count from the button's own corner. This one asks for a left edge of 37,
    // with the grip offset added, and the grid brings it to 36.
    const QPoint to(37 - newButton->x() + grip.x(), grip.y());
    // The events are built by hand because QTest::mouseMove takes neither buttons nor modifiers,
    // and the drag needs both held during the move.
    QMouseEvent press(QEvent::MouseButtonPress, grip, newButton->mapToGlobal(grip), Qt::LeftButton, Qt::LeftButton, both);
    QApplication::sendEvent(newButton, &press);
    QMouseEvent move(QEvent::MouseMove, to, newButton->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, both);
    QApplication::sendEvent(newButton, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, grip, newButton->mapToGlobal(grip), Qt::LeftButton, Qt::NoButton, both);
    QApplication::sendEvent(newButton, &release);
    EXPECT_EQ(newButton->x(), 36);
    EXPECT_EQ(ProfileCount(), 1) << "the drag is no click";
    const TIniLines ini = TIniLines::LoadFromFile(FFolder / "orvik.ini");
    // Storing one place must leave the rest of the file alone: the other section stays, and so
    // does the raw 9999, although the button is shown further in.
    EXPECT_EQ(FirstIniValue(ini.ReadSection("Other"), "keep"), "1");
    EXPECT_EQ(FirstIniValue(ini.ReadSection("TextToolIcons"), "text_profile_new.left"), "36");
    EXPECT_EQ(FirstIniValue(ini.ReadSection("TextToolIcons"), "text_profile_load.left"), "9999");
}

} // namespace
} // namespace orvik::text_tool_window_tests
