/*
 * Opens the tool option popups and small dialogs with real mouse and key events, then checks the
 * returned flag and the output arguments. A Show call blocks while its window is open, so a test
 * stores its reaction in Answer first and the fixture's modal hook runs it from inside that call.
 * The hook takes message boxes itself and keeps their texts, which lets a test check both the
 * result and the complaints afterwards. The last test shows nothing: it loads a language, builds
 * forms and localizes them directly, and has to release the shared text catalogue at its end.
 */
#include "canvas/ui/ToolOptionDialogs.h"

#include "platform/AppText.h"
#include "platform/Json.h"
#include "platform/TestFolder.h"
#include "platform/qt/AppMessageBox.h"
#include "platform/qt/PopupForm.h"
#include "shell/AppTextCatalog.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "shell/ui/FormLocalizer.h"
#include "support/ModalAnswer.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvik::tool_option_dialogs_tests {
namespace {

// A window with the button the popups open at and another one to click outside them. Message
// boxes are recorded and closed with OK; every other modal window goes to Answer.
class ToolOptionDialogs : public ::testing::Test {
protected:
    // The hook tells message boxes from other windows by their class. A box is closed with OK and
    // never reaches Answer, so a popup that complains about its input gets past the complaint
    // without help from the test.
    ToolOptionDialogs()
        : Modal([this](QWidget& AWindow) {
              if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                  Messages.push_back(box->text().toStdString());
                  box->button(QMessageBox::Ok)->click();
                  return;
              }
              // Counted before Answer is looked at, so a window is noticed even in a test that has
              // set no answer.
              ++Shown;
              if (Answer) Answer(AWindow);
          })
    {
        InstallAppMessageBoxAdapter();
        Owner.resize(300, 200);
        // Both buttons are children of Owner, which deletes them, so the pointers kept here own
        // nothing. They stand well apart, so that a popup opened at the first one leaves the
        // second free to be clicked as a place outside.
        Anchor = new QPushButton(QStringLiteral("Opcje"), &Owner);
        Anchor->setGeometry(10, 10, 60, 24);
        Outside = new QPushButton(QStringLiteral("Inny"), &Owner);
        Outside->setGeometry(200, 150, 60, 24);
        Owner.show();
    }
    // The handler is not a member and would outlive the fixture, so it is emptied here before the
    // next test starts.
    ~ToolOptionDialogs() override { SetAppMessageBoxHandler({}); }

    // Both the object name and the class must match, at any depth below the window. A miss is
    // reported with the name, but EXPECT does not end the test, so null still goes back to the
    // caller.
    template <typename T>
    static T* Child(QWidget& AWindow, const char* AName)
    {
        T* child = AWindow.findChild<T*>(QString::fromLatin1(AName));
        EXPECT_NE(child, nullptr) << AName;
        return child;
    }
    // Looks for a push button and nothing else. Check boxes need Child<QCheckBox> with a mouse
    // click of their own.
    static void Click(QWidget& AWindow, const char* AName) { QTest::mouseClick(Child<QPushButton>(AWindow, AName), Qt::LeftButton); }
    // The field is emptied by keys first, because keyClicks with an empty text sends nothing and
    // would leave the old number standing. The closing Return is the only confirmation the number
    // cases give to their popup.
    static void Type(QLineEdit* AEdit, const std::string& AText)
    {
        AEdit->selectAll();
        QTest::keyClick(AEdit, Qt::Key_Delete);
        QTest::keyClicks(AEdit, QString::fromStdString(AText));
        QTest::keyClick(AEdit, Qt::Key_Return);
    }

    QWidget Owner;
    QPushButton* Anchor = nullptr;
    QPushButton* Outside = nullptr;
    // Runs inside the Show call. A lambda that captures locals by reference must be replaced
    // before another window opens once those locals are gone.
    std::function<void(QWidget&)> Answer;
    // Texts in the order the boxes appeared. They pile up until a test clears them.
    std::vector<std::string> Messages;
    int Shown = 0;
    // Declared last, so it is built after the members its hook uses and destroyed before them.
    TModalAnswer Modal;
};

// Each output starts at 7, a number no case types, so finding 7 afterwards means that the refused
// input was not stored. The messages are compared as a whole list, which makes a complaint given
// twice fail just as a missing one does.
TEST_F(ToolOptionDialogs, NumbersOutOfRangeAreReportedOnceClosedAndChangeNothing)
{
    const std::string border = "Brzeg automaski musi byc liczba od 0 do 32.";
    const std::string tile = "Wielkosc kafelka musi byc od 1 do 2048 pikseli.";
    const std::string roll = "Krok Roll musi byc liczba z zakresu 1..2048 pikseli.";
    struct TCase {
        const char* Popup;
        std::string Typed;
        bool Accepted;
        std::int32_t Value;
        std::string Message;
    };
    // The cases sit at the edges of the ranges. A border of 0 is valid and 33 is one too many,
    // while 0 is refused for the tile and the roll step. For the tile 2048 is still taken and 2049
    // is not. An empty field is refused like a bad number, not read as 0.
    const TCase cases[] = {
        {"auto mask", "33", false, 7, border}, {"auto mask", "", false, 7, border},
        {"auto mask", "0", true, 0, ""},       {"tile grid", "0", false, 7, tile},
        {"tile grid", "2049", false, 7, tile}, {"tile grid", "2048", true, 2048, ""},
        {"roll", "0", false, 7, roll},         {"roll", "12", true, 12, ""},
    };
    for (const TCase& c : cases) {
        const std::string popup = c.Popup;
        // Without this the complaint of an earlier case would be counted against the next one.
        Messages.clear();
        Answer = [&](QWidget& AWindow) {
            // The auto mask field is a plain line edit. The other two are composite controls, and
            // the keys have to go to the line edit inside them.
            QLineEdit* edit = popup == "auto mask"   ? Child<QLineEdit>(AWindow, "AutoMaskBorderEdit")
                              : popup == "tile grid" ? Child<TDimensionSpinEdit>(AWindow, "TileGridWidthEdit")->Edit()
                                                     : Child<TDimensionSpinEdit>(AWindow, "RollStepEdit")->Edit();
            Type(edit, c.Typed);
        };
        // The height differs from the width so that a mix-up of the two shows. Only the tile popup
        // receives it, and typing a width of 2048 must leave it at 8.
        std::int32_t value = 7, height = 8;
        bool accepted = false;
        if (popup == "auto mask") accepted = ShowAutoMaskPopup(&Owner, Anchor, value);
        else if (popup == "tile grid") accepted = ShowTileGridPopup(&Owner, Anchor, value, height);
        else accepted = ShowRollStepPopup(&Owner, Anchor, 4, value);
        EXPECT_EQ(accepted, c.Accepted) << popup << " " << c.Typed;
        EXPECT_EQ(value, c.Value) << popup << " " << c.Typed;
        EXPECT_EQ(height, 8);
        EXPECT_EQ(Messages, c.Message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Message})
            << popup << " " << c.Typed;
    }
}

// False covers two endings: the popup was dismissed, or it was applied with nothing different from
// the current state. A caller can therefore take true as the sign that there is something to
// change.
TEST_F(ToolOptionDialogs, TheGraphicsModePopupReportsOnlyAChangeThatWasApplied)
{
    using enum TAtariGraphicsMode;
    struct TCase {
        const char* Name;
        std::function<void(QWidget&)> Answer;
        bool Accepted;
        TAtariGraphicsMode Mode;
        bool Proportional;
    };
    const TCase cases[] = {
        {"a mode marked, then a click outside",
         [this](QWidget& AWindow) {
             // Pressing a mode button only marks it. The popup has to stay open until it is
             // applied or dismissed, and the click outside drops the mark.
             Click(AWindow, "GraphicsMode1Button");
             EXPECT_TRUE(AWindow.isVisible());
             QTest::mouseClick(Outside, Qt::LeftButton);
         },
         false, agmFourColorWide, false},
        {"the current mode applied", [](QWidget& AWindow) { Click(AWindow, "GraphicsModeApplyButton"); }, false,
         agmFourColorWide, false},
        {"another mode applied",
         [](QWidget& AWindow) {
             Click(AWindow, "GraphicsMode7Button");
             Click(AWindow, "GraphicsModeApplyButton");
         },
         true, agmHiresChar, false},
        {"square pixels applied",
         [](QWidget& AWindow) {
             // The box starts from the false passed in, so one click turns it on. Return sent to
             // the window must then work as the apply button does.
             QTest::mouseClick(Child<QCheckBox>(AWindow, "ProportionalPixelsCheck"), Qt::LeftButton);
             QTest::keyClick(&AWindow, Qt::Key_Return);
         },
         true, agmFourColorWide, true},
    };
    for (const TCase& c : cases) {
        Answer = c.Answer;
        // Both outputs start with values that differ from the current state passed to the popup.
        // The refused cases expect the four colour mode and false, so they also prove that the
        // popup writes the current state back when nothing was applied.
        TAtariGraphicsMode mode = agmGtiaNineColor;
        bool proportional = true;
        EXPECT_EQ(ShowGraphicsModePopup(&Owner, Anchor, agmFourColorWide, false, mode, proportional), c.Accepted) << c.Name;
        EXPECT_EQ(mode, c.Mode) << c.Name;
        EXPECT_EQ(proportional, c.Proportional) << c.Name;
    }
}

// Whether overscan is on depends on the four numbers and not on the width mode. The wide geometry
// has them all at zero, so switching off reports no change and leaves it wide, while 16, 8, 16, 8
// becomes four zeros and is accepted.
TEST_F(ToolOptionDialogs, TheOverscanPopupSwitchesOffOnlyWhatWasOn)
{
    const TAtariScreenGeometry off{TPmgScreenWidthMode::pswNormal, 0, 0, 0, 0};
    const TAtariScreenGeometry on{TPmgScreenWidthMode::pswNormal, 16, 8, 16, 8};
    const TAtariScreenGeometry wide{TPmgScreenWidthMode::pswWide, 0, 0, 0, 0};
    struct TCase {
        TAtariScreenGeometry Before;
        const char* Button; // nullptr: Esc
        bool Accepted;
        TAtariScreenGeometry After;
    };
    const TCase cases[] = {
        {on, "OverscanOffButton", true, off},
        {off, "OverscanOffButton", false, off},
        {wide, "OverscanOffButton", false, wide},
        {on, "OverscanApplyButton", false, on},
        {on, nullptr, false, on},
    };
    for (const TCase& c : cases) {
        Answer = [&](QWidget& AWindow) {
            // The key goes to the combo box and not to the window, so Esc must dismiss the popup
            // from inside a child control too.
            if (c.Button != nullptr) Click(AWindow, c.Button);
            else QTest::keyClick(Child<QComboBox>(AWindow, "OverscanWidthCombo"), Qt::Key_Escape);
        };
        // Starts equal to the geometry before the call, so a refused case shows that it ends
        // unchanged, not whether it was written.
        TAtariScreenGeometry after = c.Before;
        EXPECT_EQ(ShowOverscanPopup(&Owner, Anchor, c.Before, after), c.Accepted) << (c.Button ? c.Button : "Esc");
        EXPECT_EQ(after, c.After) << (c.Button ? c.Button : "Esc");
    }
}

// The two overlay flags go in as true to show that a disabled box is also unticked and that
// confirming turns its flag off.
TEST_F(ToolOptionDialogs, WithoutCharactersTheViewPopupOffersNoCharacterBoxes)
{
    TToolOptionViewFlags flags;
    flags.CharacterAttributeOverlayVisible = true;
    flags.CharacterOccurrenceOverlayVisible = true;
    Answer = [](QWidget& AWindow) {
        for (const char* name : {"ViewCharacterGridCheck", "ViewAttributeCheck", "ViewOccurrenceCheck"}) {
            EXPECT_FALSE(Child<QCheckBox>(AWindow, name)->isEnabled()) << name;
            EXPECT_FALSE(Child<QCheckBox>(AWindow, name)->isChecked()) << name;
        }
        QTest::mouseClick(Child<QCheckBox>(AWindow, "ViewMaskCheck"), Qt::LeftButton);
        Click(AWindow, "ViewOkButton");
    };
    ASSERT_TRUE(ShowViewOptionsPopup(&Owner, Anchor, TAtariGraphicsMode::agmFourColorWide, flags));
    EXPECT_FALSE(flags.MaskVisible);
    // The grid flag behaves differently from the overlays: its box was shown unticked and
    // disabled, yet the flag comes back true. A preference for the grid thus survives a mode that
    // has no characters.
    EXPECT_TRUE(flags.CharacterCellGridVisible);
    EXPECT_FALSE(flags.CharacterAttributeOverlayVisible);
    EXPECT_FALSE(flags.CharacterOccurrenceOverlayVisible);
}

// With a selection the selection-only box starts ticked, so leaving it alone gives true and one
// click gives false. Without a selection it is disabled and the answer is false.
TEST_F(ToolOptionDialogs, ClearAndAttributeChoicesCarryTheSelectionOnlyWithASelection)
{
    Answer = [](QWidget& AWindow) {
        EXPECT_FALSE(Child<QCheckBox>(AWindow, "ClearSelectionOnlyCheck")->isEnabled());
        Click(AWindow, "ClearMaskButton");
    };
    TClearImageOption clear;
    ASSERT_TRUE(ShowClearPopup(&Owner, Anchor, false, clear));
    EXPECT_EQ(clear.Action, TClearImageAction::ciaMask);
    EXPECT_FALSE(clear.SelectionOnly);

    Answer = [](QWidget& AWindow) { Click(AWindow, "ClearImageButton"); };
    ASSERT_TRUE(ShowClearPopup(&Owner, Anchor, true, clear));
    EXPECT_EQ(clear.Action, TClearImageAction::ciaImage);
    EXPECT_TRUE(clear.SelectionOnly);

    Answer = [](QWidget& AWindow) {
        QTest::mouseClick(Child<QCheckBox>(AWindow, "AttributeSelectionOnlyCheck"), Qt::LeftButton);
        Click(AWindow, "AttributeInvertButton");
    };
    TCharacterAttributeOption attribute;
    ASSERT_TRUE(ShowCharacterAttributePopup(&Owner, Anchor, TAtariGraphicsMode::agmHiresChar, true, attribute));
    EXPECT_EQ(attribute.Action, TCharacterAttributeAction::caaInvert);
    EXPECT_FALSE(attribute.SelectionOnly);

    // The option still holds ciaImage from the call before, so ciaNone proves that a dismissed
    // popup resets the action and does not leave the old one to be carried out again.
    Answer = [this](QWidget&) { QTest::mouseClick(Outside, Qt::LeftButton); };
    EXPECT_FALSE(ShowClearPopup(&Owner, Anchor, true, clear));
    EXPECT_EQ(clear.Action, TClearImageAction::ciaNone);
}

TEST_F(ToolOptionDialogs, ListPopupsAnswerWithTheChosenPlaceAndEmptyListsOpenNothing)
{
    const std::vector<std::string> zooms = {"1x", "2x", "4x", "8x"};
    Answer = [](QWidget& AWindow) {
        // Below its caption strip, where it shows one.
        EXPECT_EQ(AWindow.contentsRect().height(), ZoomPopupHeight(4));
        Click(AWindow, "ZoomOption8xButton");
    };
    // The chosen place counts from zero, so 8x in the four entries is 3. After Esc the index is 1,
    // the current place passed in, and not the 3 left from the first call.
    std::int32_t index = -1;
    ASSERT_TRUE(ShowZoomPopup(&Owner, Anchor, zooms, 1, index));
    EXPECT_EQ(index, 3);
    Answer = [](QWidget& AWindow) { QTest::keyClick(&AWindow, Qt::Key_Escape); };
    EXPECT_FALSE(ShowZoomPopup(&Owner, Anchor, zooms, 1, index));
    EXPECT_EQ(index, 1);

    Answer = [](QWidget& AWindow) {
        // One Down and Return give 2, the number of steps up to and including "2. b", not its row
        // index 1.
        QTest::keyClick(Child<QWidget>(AWindow, "UndoHistoryList"), Qt::Key_Down);
        QTest::keyClick(Child<QWidget>(AWindow, "UndoHistoryList"), Qt::Key_Return);
    };
    std::int32_t steps = 0;
    ASSERT_TRUE(ShowUndoListPopup(&Owner, Anchor, {"1. a", "2. b", "3. c"}, steps));
    EXPECT_EQ(steps, 2);

    // The windows above were counted too, so the count restarts here. Staying at zero shows that
    // the four calls returned without opening a window, with a null history treated like an empty
    // list.
    Shown = 0;
    EXPECT_FALSE(ShowZoomPopup(&Owner, Anchor, {}, 2, index));
    EXPECT_FALSE(ShowUndoListPopup(&Owner, Anchor, {}, steps));
    EXPECT_FALSE(ShowUndoHistoryPopup(&Owner, Anchor, nullptr, steps));
    std::int32_t chosen = 0;
    EXPECT_FALSE(ShowCharacterSetSharingDialog(&Owner, {}, 0, chosen));
    EXPECT_EQ(Shown, 0);
}

TEST_F(ToolOptionDialogs, TheSmallDialogsGiveTheChoiceOnlyWhenConfirmed)
{
    Answer = [](QWidget& AWindow) {
        EXPECT_EQ(AWindow.width(), 210);
        EXPECT_EQ(AWindow.findChildren<QComboBox*>().size(), 3);
        Child<QComboBox>(AWindow, "RemapColor0Combo")->setCurrentIndex(2);
        Click(AWindow, "RemapColorsOkButton");
    };
    // The map goes in as zeros, yet the untouched second colour comes back as 1, so each box
    // starts at its own colour. Entries past the three colours are filled as well: map[15] becomes
    // 2, which is still a valid colour.
    std::array<std::uint8_t, 16> map{};
    ASSERT_TRUE(ShowRemapColorsDialog(&Owner, 3, map));
    EXPECT_EQ(map[0], 2);
    EXPECT_EQ(map[1], 1);
    EXPECT_EQ(map[15], 2);

    Answer = [](QWidget& AWindow) {
        Child<QComboBox>(AWindow, "RemapColor5Combo")->setCurrentIndex(0);
        Click(AWindow, "RemapColorsCancelButton");
    };
    EXPECT_FALSE(ShowRemapColorsDialog(&Owner, 16, map));
    // Cancel leaves this entry at its own index and not at the 0 picked in the box.
    EXPECT_EQ(map[5], 5);

    Answer = [](QWidget& AWindow) {
        Child<QComboBox>(AWindow, "CharacterSetSharingCombo")->setCurrentIndex(2);
        Click(AWindow, "CharacterSetSharingApplyButton");
    };
    std::int32_t chosen = -1;
    // A list of three has no place 7, but the dialog still opens and the place picked in it is
    // returned.
    ASSERT_TRUE(ShowCharacterSetSharingDialog(&Owner, {"Wlasny", "Zestaw 1", "Zestaw 2"}, 7, chosen));
    EXPECT_EQ(chosen, 2);
}

// Texts that follow the state are looked up by their own Polish default, not replaced by the one
// text a control's key has in the other language.
TEST_F(ToolOptionDialogs, TextsThatFollowTheStateShowInTheChosenLanguage)
{
    const test::TTestFolder folder;
    CreateAppTexts(folder / "orvik.text-overrides.json", {});
    // Builds the key from the Polish text itself, so two texts of one control get two keys and can
    // be translated apart.
    const auto message = [](const char* APolish) { return HashedTextKey("message", APolish); };
    TJson english = TJson::object();
    english[message("Chron wybrany zestaw")] = "Protect the selected set";
    english[message("Wylacz ochrone wybranego")] = "Unprotect the selected set";
    english[message("Widok inverse")] = "Inverse view";
    english[message("Widok 7-bit")] = "Bit 7 view";
    english[message("Pokazuje marker inverse komorek znakowych")] = "Shows the inverse marker";
    english[message("Pokazuje marker bitu 7 komorek znakowych; dostepne tylko w trybie znakowym")] =
        "Shows the bit 7 marker";
    // The keys these controls had, with one text whatever the state.
    english["ui.tretropopupform_charsety.characterpreviewaction8.caption"] = "Unprotect the selected set";
    english["ui.tretropopupform_widok.viewattributecheck.caption"] = "Bit 7 view";
    english["ui.tretropopupform_widok.viewattributecheck.hint"] = "Shows the bit 7 marker";
    AppTextCatalogInstance()->LoadLanguageFromJsonText(english.dump());

    struct Case {
        const char* Name;
        // A function and not a finished form, so that each form is built and destroyed within its
        // own turn of the loop, while the language is loaded.
        std::function<std::unique_ptr<TRetroPopupForm>()> Build;
        const char* Control;
        std::string Caption;
        // Empty means that the hint is not checked.
        std::string Hint;
    };
    const Case cases[] = {
        {"unprotected set", [] { return CreateCharacterPreviewOptionsPopup(nullptr, false, false); },
         "CharacterPreviewAction8", "Protect the selected set", ""},
        {"protected set", [] { return CreateCharacterPreviewOptionsPopup(nullptr, true, false); },
         "CharacterPreviewAction8", "Unprotect the selected set", ""},
        {"hires characters",
         [] { return CreateViewOptionsPopup(nullptr, TAtariGraphicsMode::agmHiresChar, TToolOptionViewFlags{}); },
         "ViewAttributeCheck", "Inverse view", "Shows the inverse marker"},
        {"five colour characters",
         [] { return CreateViewOptionsPopup(nullptr, TAtariGraphicsMode::agmFiveColorChar, TToolOptionViewFlags{}); },
         "ViewAttributeCheck", "Bit 7 view", "Shows the bit 7 marker"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TRetroPopupForm> form = c.Build();
        // These forms are never shown, so the localizer is called by hand. This is the step that
        // could overwrite the text: for the unprotected set the control's own key says
        // "Unprotect", while the state calls for "Protect".
        LocalizeForm(form.get(), true);
        auto* control = Child<QAbstractButton>(*form, c.Control);
        // The lookup only records a failure, so the test has to stop here before the pointer is
        // used.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->text().toStdString(), c.Caption);
        if (!c.Hint.empty()) {
            EXPECT_EQ(control->toolTip().toStdString(), c.Hint);
        }
    }
    // The last form is already gone at this point. The localizer is freed before the texts, the
    // reverse of the order in which they came into use.
    FreeAppTextLocalizer();
    FreeAppTexts();
}

} // namespace
} // namespace orvik::tool_option_dialogs_tests
