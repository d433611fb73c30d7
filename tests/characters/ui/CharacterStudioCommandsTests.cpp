// The studio's history, commit, block commands and popups on a real studio window: clicks on its
// canvas and buttons, message boxes and popups answered as they open.
#include "characters/ui/CharacterStudioEvents.h"
#include "characters/ui/CharacterStudioForm.h"
#include "characters/ui/CharacterStudioPopupForms.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "platform/TestFolder.h"
#include "platform/qt/AppMessageBox.h"
#include "platform/qt/PopupForm.h"
#include "shell/AppTextCatalog.h"
#include "shell/ShortcutProfiles.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"
#include "support/ModalAnswer.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QComboBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvik::character_studio_commands_ui_tests {
namespace {

using enum TAtariGraphicsMode;

// Sets all the bytes of a tile to one value, so the first byte alone tells which write a character
// last received: 0 for the reset, 0x11 for a change made outside the studio, anything else for the
// studio's own commit.
TCharacterTile Filled(std::uint8_t AValue)
{
    TCharacterTile tile;
    tile.Data.fill(AValue);
    return tile;
}

// One studio on characters 0 to 3 of set 0 (five-colour, 2 x 2). Message boxes are recorded and
// answered with MessageAnswer; any other modal window (the popups) goes to Answer.
class CharacterStudioCommands : public ::testing::Test {
protected:
    // The modal hook is initialised last because FModal is the last member declared. The lambda
    // uses Messages, Popups, Answer and MessageAnswer through this, so those have to exist before
    // a window can reach it, and they outlive it on destruction.
    CharacterStudioCommands()
        : FModal([this](QWidget& AWindow) {
              // Message boxes are taken out first and return early, so they never show up in
              // Popups and never reach Answer.
              if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                  Messages.push_back(box->text().toStdString());
                  // QMessageBox::button gives null for a standard button the box does not have. A
                  // test that expects a Yes/No question therefore has to set MessageAnswer before
                  // the click that raises it.
                  box->button(MessageAnswer)->click();
                  return;
              }
              // The name is recorded before the answer runs, so Popups keeps the order of opening.
              // The check on Answer is needed because calling an empty std::function throws.
              Popups.push_back(AWindow.objectName().toStdString());
              if (Answer) Answer(AWindow);
          })
    {
        CreateAppTexts(FFolder / "orvik.text-overrides.json", {});
        InstallAppMessageBoxAdapter();
        FDocument.SetGraphicsMode(agmFiveColorChar);
        FDocument.Screen().Resize(4, 2);
        TCharacterSet& set = FDocument.AddCharacterSet();
        // Characters 0 to 7 count as used. The layout test moves its block within that range (4 to
        // 7), while the variants test goes past it, to slots 8 and 9.
        set.SetUsedCount(8);
        FOwner.resize(200, 100);
        FOwner.show();
    }
    ~CharacterStudioCommands() override
    {
        // The form is a child of FOwner, which is destroyed only after this body ends. Deleting it
        // here takes it down while the texts and the message box adapter still exist. If a test
        // has already closed the studio, the QPointer is null and the delete does nothing.
        delete Form.data();
        SetAppMessageBoxHandler({});
        FreeAppTextLocalizer();
        FreeAppTexts();
    }

    // Opens a studio on the given characters and fills Form, Events and Edit. It returns void
    // because gtest's ASSERT macros need that, and they leave only this function, not the calling
    // test. Changes to the document that the studio should see as its starting state must be made
    // before the call.
    void Open(std::vector<std::int32_t> AIndices = {0, 1, 16, 17})
    {
        TCharacterStudioOpenRequest request;
        request.Owner = &FOwner;
        request.Palette = &FPalette;
        request.Document = &FDocument;
        request.GraphicsMode = agmFiveColorChar;
        // Four distinct greys, so that a picture's colours tell the pixel values apart.
        request.BaseRegisters[TAtariColorRegister::acrCOLBK] = 0x00;
        request.BaseRegisters[TAtariColorRegister::acrCOLPF0] = 0x40;
        request.BaseRegisters[TAtariColorRegister::acrCOLPF1] = 0x80;
        request.BaseRegisters[TAtariColorRegister::acrCOLPF2] = 0xC0;
        request.CharacterIndices = AIndices;
        // The report is built from the same indices as the request and reflects the document as it
        // is now, so a shared group has to be set on the character set before Open.
        request.Dependencies = BuildCharacterStudioDependencyReport(&FDocument, nullptr, 0, nullptr, 0,
                                                                    std::vector<int>(AIndices.begin(), AIndices.end()));
        // Takes a copy of character 0 at the moment of the call. A test can then prove that the
        // document still held its old bytes when the owner was told about the coming commit.
        request.OnBeforeCommit = [this] {
            Calls.push_back("before");
            SourceAtBefore = FDocument.GetCharacterSet(0).TileAt(0);
        };
        // Calls receives one word per callback, so a comparison with {"before", "after"} checks
        // the order and also that neither ran twice.
        request.OnAfterCommit = [this](const TCharacterStudioCommitReport& AReport) {
            Calls.push_back("after");
            Reports.push_back(AReport);
        };
        // The call returns with the window still open, which is why the tests can go on clicking.
        // The form is then found by its object name among the owner's children.
        ASSERT_TRUE(ShowCharacterStudio(request));
        Form = FOwner.findChild<TCharacterStudioForm*>(QStringLiteral("CharacterStudioForm"));
        ASSERT_NE(Form, nullptr);
        // Both pointers are reached through the form and are usable only while it lives. Form
        // itself turns null when the window is deleted, so it is the one to test first.
        Events = Form->Events();
        Edit = Form->EditDocument();
    }

    // A missing child is reported with EXPECT, since ASSERT cannot be used in a function that
    // returns a value. The null pointer still goes back to the caller.
    template <typename T>
    T* Child(const char* AName) const
    {
        T* child = Form->findChild<T*>(QString::fromLatin1(AName));
        EXPECT_NE(child, nullptr) << AName;
        return child;
    }
    // The same lookup in any window. It is static so that the popup answers, which are lambdas
    // without a capture, can call it.
    template <typename T>
    static T* ChildOf(QWidget& AWindow, const char* AName)
    {
        T* child = AWindow.findChild<T*>(QString::fromLatin1(AName));
        EXPECT_NE(child, nullptr) << AName;
        return child;
    }
    // QAbstractButton covers tool buttons and push buttons alike, so one helper serves the whole
    // window. The click goes through real mouse events and returns after any modal popup it opened
    // has been answered.
    void Click(const char* AName) { QTest::mouseClick(Child<QAbstractButton>(AName), Qt::LeftButton); }
    // The roll and shadow buttons open their settings popup on the right button and carry out the
    // operation on the left one.
    void RightClick(const char* AName) { QTest::mouseClick(Child<QAbstractButton>(AName), Qt::RightButton); }
    static void ClickIn(QWidget& AWindow, const char* AName)
    {
        QTest::mouseClick(ChildOf<QAbstractButton>(AWindow, AName), Qt::LeftButton);
    }
    // A click with the active tool on a canvas pixel.
    void ClickPixel(int AX, int AY, Qt::MouseButton AButton = Qt::LeftButton)
    {
        const TRect r = Events->PixelRect(AX, AY);
        QWidget* canvas = Events->FPaintBox;
        QTest::mouseClick(canvas, AButton, {}, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    }
    // Objects released with deleteLater stay alive until their DeferredDelete event is handled.
    // Sending those events now makes Form null at once if the studio has closed.
    static void Flush() { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    test::TTestFolder FFolder;
    TAtariPalette FPalette;
    TCharacterDocument FDocument;
    QWidget FOwner;
    // A QPointer, so that a closed and deleted studio can be told from an open one.
    QPointer<TCharacterStudioForm> Form;
    TCharacterStudioEvents* Events = nullptr;
    TCharacterEditDocument* Edit = nullptr;
    std::vector<std::string> Calls;
    std::vector<TCharacterStudioCommitReport> Reports;
    TCharacterTile SourceAtBefore;
    std::vector<std::string> Messages;
    std::vector<std::string> Popups;
    // Has to name a button the expected box really offers. Ok suits plain notices, and tests with
    // questions switch it to Yes or No.
    QMessageBox::StandardButton MessageAnswer = QMessageBox::Ok;
    // Must be set before the click that opens the popup, because the popup is modal and is
    // answered inside that click. It stays in force for later popups until it is replaced.
    std::function<void(QWidget&)> Answer;

private:
    // Declared last, so it is destroyed first and cannot call into members that are already gone.
    TModalAnswer FModal;
};

TEST_F(CharacterStudioCommands, AStrokeIsUndoneRedoneAndApplied)
{
    Open();
    ClickPixel(0, 0);
    // A left click draws with colour 1, the active colour of a newly opened studio.
    ASSERT_EQ(Edit->PixelAt(0, 0), 1);
    QToolButton* undo = Child<QToolButton>("CharacterStudioUndoButton");
    EXPECT_TRUE(undo->isEnabled());
    // The number in brackets is the count of local undo steps: 1 after the stroke and 0 after the
    // commit below.
    EXPECT_TRUE(undo->toolTip().startsWith(QStringLiteral("Cofnij lokalnie (1)")));

    Click("CharacterStudioUndoButton");
    EXPECT_EQ(Edit->PixelAt(0, 0), 0);
    EXPECT_FALSE(undo->isEnabled());
    Click("CharacterStudioRedoButton");
    EXPECT_EQ(Edit->PixelAt(0, 0), 1);

    Click("CharacterStudioApplyButton");
    EXPECT_EQ(Calls, (std::vector<std::string>{"before", "after"}));
    // The copy was taken in the before callback, while the pixel was already drawn in the studio.
    // A zero here shows that drawing stays in the working copy until the commit.
    EXPECT_EQ(SourceAtBefore.Data[0], 0) << "the document was written before the undo step";
    // Each pixel takes two bits, with the leftmost in the highest ones: colour 1 followed by three
    // pixels of colour 0 is 01 00 00 00, or 0x40.
    EXPECT_EQ(FDocument.GetCharacterSet(0).TileAt(0).Data[0], 0x40);
    ASSERT_EQ(Reports.size(), 1u);
    // Four characters are open but only one was drawn on, and the report names just that one.
    EXPECT_EQ(Reports[0].Changes, (TCharacterSelection{{0, 0}}));
    EXPECT_EQ(Reports[0].CurrentSetIndex, 0);
    // The local history ends at a commit.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(undo->toolTip().startsWith(QStringLiteral("Cofnij lokalnie (0)")));
    EXPECT_FALSE(Child<QToolButton>("CharacterStudioRedoButton")->isEnabled());
    // Applying leaves the window open, unlike OK in the next test.
    EXPECT_TRUE(Form);
}

// Each row opens a fresh studio, may draw a pixel, may change the source behind its back, and then
// presses one button. Written tells who wrote last: 0x00 nobody, 0x40 the studio, 0x11 the outside
// change.
TEST_F(CharacterStudioCommands, OkCancelAndTheConflictRefusal)
{
    struct Case {
        const char* Name;
        bool Draw;
        bool ChangeOutside;
        const char* Button;
        bool Closes;
        std::vector<std::string> Calls;
        std::uint8_t Written;
        int Messages;
    };
    const Case cases[] = {
        {"OK without changes", false, false, "CharacterStudioOkButton", true, {}, 0x00, 0},
        {"OK writes and closes", true, false, "CharacterStudioOkButton", true, {"before", "after"}, 0x40, 0},
        {"Anuluj drops the edits", true, false, "CharacterStudioCancelButton", true, {}, 0x00, 0},
        {"Zastosuj refused", true, true, "CharacterStudioApplyButton", false, {}, 0x11, 1},
        {"OK refused", true, true, "CharacterStudioOkButton", false, {}, 0x11, 1},
    };
    for (const Case& c : cases) {
        // The row that writes leaves 0x40 in the shared document, so character 0 is cleared before
        // each opening. Otherwise the next studio would start with that pixel already set.
        FDocument.GetCharacterSet(0).SetTile(0, Filled(0));
        Calls.clear();
        Messages.clear();
        Open();
        if (c.Draw) ClickPixel(0, 0);
        // Has to come after Open: the conflict exists only if the source differs from what the
        // studio read when it opened.
        if (c.ChangeOutside) FDocument.GetCharacterSet(0).SetTile(0, Filled(0x11));
        Click(c.Button);
        // Without this a closing form could still be waiting for its deletion, and Form would not
        // yet be null.
        Flush();
        EXPECT_EQ(Form.isNull(), c.Closes) << c.Name;
        EXPECT_EQ(Calls, c.Calls) << c.Name;
        EXPECT_EQ(FDocument.GetCharacterSet(0).TileAt(0).Data[0], c.Written) << c.Name;
        // Fatal, because the code below reads Messages[0].
        ASSERT_EQ(static_cast<int>(Messages.size()), c.Messages) << c.Name;
        if (c.Messages > 0) {
            // rfind with start position 0 matches only at the beginning, so this is a prefix check
            // and the rest of the message is left open.
            EXPECT_EQ(Messages[0].rfind("Nie mozna zastosowac zmian. 1 edytowanych znakow zostalo zmienionych", 0), 0u)
                << Messages[0];
            // A refusal must not cost the user any work: the edits and the local history are both
            // still there.
            EXPECT_TRUE(Edit->HasChanges()) << c.Name;
            EXPECT_TRUE(Child<QToolButton>("CharacterStudioUndoButton")->isEnabled()) << c.Name;
        }
        // Removes a studio that a refused commit left open, so that the next Open finds the new
        // form and not this one. For a closed studio the pointer is null and nothing happens.
        delete Form.data();
    }
}

TEST_F(CharacterStudioCommands, OperationButtonsMakeOneStepEachAndCopyNone)
{
    Open();
    ClickPixel(0, 0);
    // Later checks count from here, so the steps made by the stroke itself do not matter.
    const std::size_t steps = Events->FUndoStack.size();
    Click("CharacterStudioMirrorHorizontalButton");
    // The block is two characters wide, 8 pixels, and a mirror takes x to 7 - x. The pixel at 0
    // therefore moves to 7, in the neighbouring character; a mirror of one character alone would
    // have put it at 3.
    EXPECT_EQ(Edit->PixelAt(0, 0), 0);
    EXPECT_EQ(Edit->PixelAt(7, 0), 1) << "the scope starts as the whole block";
    EXPECT_EQ(Events->FUndoStack.size(), steps + 1);

    Click("CharacterStudioCopyButton");
    // Copying changes no pixel, so the count stays where the mirror left it.
    EXPECT_EQ(Events->FUndoStack.size(), steps + 1);
    ASSERT_NE(CharacterStudioClipboardBlock(), nullptr);
    EXPECT_EQ(CharacterStudioClipboardBlock()->Width, 8);

    Click("CharacterStudioCutButton");
    EXPECT_EQ(Edit->PixelAt(7, 0), 0);
    EXPECT_EQ(Events->FUndoStack.size(), steps + 2);

    // A quarter turn of the 8 x 16 block is refused and leaves no step.
    Click("CharacterStudioRotateRightButton");
    // Two characters of 4 pixels across and two of 8 down make 8 x 16, which is not square. The
    // operation ends in a message, and the step count below is still the one from the cut.
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "Obrot o 90 stopni wymaga kwadratowego zakresu pikseli.");
    EXPECT_EQ(Events->FUndoStack.size(), steps + 2);

    // Paste floats the block until a click puts it down; undo first ends the preview only.
    Click("CharacterStudioPasteButton");
    EXPECT_TRUE(Events->FPastePreviewActive);
    // While a preview floats, undo only drops it. The pixel stays 0, which shows that the cut
    // before it was not undone by the same click.
    Click("CharacterStudioUndoButton");
    EXPECT_FALSE(Events->FPastePreviewActive);
    EXPECT_EQ(Edit->PixelAt(7, 0), 0);
    Click("CharacterStudioPasteButton");
    // The clicked pixel becomes the block's top left corner, so the block's pixel (7, 0) lands at
    // (7 + 0, 0 + 8). The lower half of the 16 rows falls outside the canvas.
    ClickPixel(0, 8);
    EXPECT_FALSE(Events->FPastePreviewActive);
    EXPECT_EQ(Edit->PixelAt(7, 8), 1);
    EXPECT_EQ(Edit->PixelAt(7, 0), 0);

}

TEST_F(CharacterStudioCommands, TheSystemClipboardCarriesBlocksAndForeignPictures)
{
    Open({0});
    // Writes straight into the edit document, without a stroke, just to have something to
    // recognise in the copy.
    Edit->SetPixel(0, 0, 2);
    Click("CharacterStudioCopyButton");
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->hasFormat(QStringLiteral("Orvik Character Studio Block")));
    ASSERT_TRUE(copied->hasImage());
    // One character is 4 x 8 pixels in this mode, and doubling the width gives 8 x 8.
    EXPECT_EQ(qvariant_cast<QImage>(copied->imageData()).size(), QSize(8, 8)) << "wide pixels drawn twice";

    // Another program's picture, two screen pixels per Atari pixel: colours 3 and 1.
    const std::array<TColor, 4> colors = Events->ModeColors();
    QImage picture(4, 1, QImage::Format_RGB32);
    for (int x = 0; x < 4; ++x) {
        const TColor c = colors[x < 2 ? 3 : 1];
        // The picture uses the studio's own mode colours, so each one has an exact match: x 0 and
        // 1 get colour 3, x 2 and 3 get colour 1.
        picture.setPixel(x, 0, qRgb(ColorRed(c), ColorGreen(c), ColorBlue(c)));
    }
    // Replaces everything on the clipboard, the studio's own format included, so the paste below
    // has only the picture to read.
    QGuiApplication::clipboard()->setImage(picture);
    Click("CharacterStudioPasteButton");
    ASSERT_TRUE(Events->FPastePreviewActive);
    ASSERT_NE(CharacterStudioClipboardBlock(), nullptr);
    // Four screen pixels at two per Atari pixel make a block 2 wide, and that also shows the
    // earlier block of width 4 was replaced.
    EXPECT_EQ(CharacterStudioClipboardBlock()->Width, 2);
    // Puts the 2 x 1 block down with its left pixel at x = 1, so colour 3 goes to x = 1 and colour
    // 1 to x = 2. The pixel at (0, 0) lies outside it and keeps its value.
    ClickPixel(1, 4);

    EXPECT_EQ(Edit->PixelAt(1, 4), 3);
    EXPECT_EQ(Edit->PixelAt(2, 4), 1);
    EXPECT_EQ(Edit->PixelAt(0, 0), 2);
}

// Text on the clipboard and no block copied or read before: Ctrl+V and the paste button say so, and
// nothing changes.
TEST_F(CharacterStudioCommands, PastingTextAloneSaysSoAndChangesNothing)
{
    // The keys as the program binds them.
    TShortcutProfile keys{"default", "Domyslny", true};
    SetActiveShortcutProfile(&keys);
    // The active profile is a pointer to the local variable above. The guard is declared after it
    // and so is destroyed before it, which clears the pointer in time even when an assertion
    // leaves the test early.
    struct TKeysGuard {
        ~TKeysGuard() { SetActiveShortcutProfile(nullptr); }
    } guard;
    Open({0});
    Edit->SetPixel(0, 0, 2);
    const std::size_t steps = Events->FUndoStack.size();
    const std::function<void()> pastes[] = {
        [this] {
            // Keys go to the widget that would receive them from a user. If nothing in the form
            // has the focus, the form itself takes the key.
            QWidget* focus = Form->focusWidget();
            QTest::keyClick(focus != nullptr ? focus : Form.data(), Qt::Key_V, Qt::ControlModifier);
        },
        [this] { Click("CharacterStudioPasteButton"); },
    };
    for (const auto& paste : pastes) {
        // The copied block lives outside the fixture and can survive from an earlier test or pass.
        // It is emptied each time, since a block left there could be pasted in place of the text.
        CharacterStudioClipboardBlock().reset();
        QGuiApplication::clipboard()->setText(QStringLiteral("just words"));
        Messages.clear();
        paste();
        // Compares the whole list, so a second box for the same paste would fail as well.
        EXPECT_EQ(Messages, std::vector<std::string>{"Schowek nie zawiera bloku znakow ani obrazu."});
        EXPECT_FALSE(Events->FPastePreviewActive);
        EXPECT_EQ(Events->FUndoStack.size(), steps);
        EXPECT_EQ(Edit->PixelAt(0, 0), 2);
    }
    EXPECT_TRUE(Calls.empty()) << "the character set was not written";
}

TEST_F(CharacterStudioCommands, SmallPopupsSetSwapMoveModeAndShadow)
{
    Open({0});
    ClickPixel(0, 0);

    // Swap: colour 1 is active, so 1 and 0 are offered; choose 1 -> 3.
    Answer = [](QWidget& APopup) {
        EXPECT_EQ(ChildOf<QComboBox>(APopup, "CharacterStudioColorSwapFirstCombo")->currentIndex(), 1);
        EXPECT_EQ(ChildOf<QComboBox>(APopup, "CharacterStudioColorSwapSecondCombo")->currentIndex(), 0);
        ChildOf<QComboBox>(APopup, "CharacterStudioColorSwapSecondCombo")->setCurrentIndex(3);
        ClickIn(APopup, "CharacterStudioColorSwapApplyButton");
    };
    Click("CharacterStudioSwapColorsButton");
    EXPECT_EQ(Edit->PixelAt(0, 0), 3);

    // Move mode: shift loses what leaves the edge.
    Answer = [](QWidget& APopup) {
        ChildOf<QRadioButton>(APopup, "CharacterStudioMoveModeShiftRadio")->click();
        ClickIn(APopup, "CharacterStudioMoveModeApplyButton");
    };
    // Opens the mode popup without rolling anything; the left click two lines down does the roll.
    RightClick("CharacterStudioRollLeftButton");
    EXPECT_FALSE(Events->FRollWrap);
    Click("CharacterStudioRollLeftButton");
    // The pixel at x = 0 leaves on the left. With wrapping it would come back at x = 3, the last
    // column of a single character, so a 0 there proves the shift mode.
    EXPECT_EQ(Edit->PixelAt(3, 0), 0);

    // Shadow offset (2, 0): the shadow lands two pixels right.
    Answer = [](QWidget& APopup) {
        ChildOf<QSpinBox>(APopup, "CharacterStudioShadowXEdit")->setValue(2);
        ChildOf<QSpinBox>(APopup, "CharacterStudioShadowYEdit")->setValue(0);
        ClickIn(APopup, "CharacterStudioShadowApplyButton");
    };
    RightClick("CharacterStudioShadowButton");
    EXPECT_EQ(Events->FShadowOffset, (TPoint{2, 0}));
    Edit->SetPixel(0, 1, 2);
    Click("CharacterStudioShadowButton");
    // The pixel at (0, 1) throws its shadow to (0 + 2, 1 + 0), drawn in the active colour and not
    // in the pixel's own colour 2.
    EXPECT_EQ(Edit->PixelAt(2, 1), Events->FActiveColor);

    // Closing without "Zastosuj" changes nothing.
    Answer = [](QWidget& APopup) { static_cast<TRetroPopupForm&>(APopup).SetModalResult(mrCancel); };
    RightClick("CharacterStudioShadowButton");
    EXPECT_EQ(Events->FShadowOffset, (TPoint{2, 0}));
    // Four names in order: the left clicks on the roll and shadow buttons added none, so they
    // opened no popup.
    EXPECT_EQ(Popups, (std::vector<std::string>{"CharacterStudioColorSwapPopupForm", "CharacterStudioMoveModePopupForm",
                                                "CharacterStudioShadowPopupForm", "CharacterStudioShadowPopupForm"}));
}

TEST_F(CharacterStudioCommands, LayoutPopupReshapesOrMovesTheBlock)
{
    Open();
    ClickPixel(0, 0);
    // View only: one column, four rows, same characters; undoable.
    Answer = [](QWidget& APopup) {
        ChildOf<QSpinBox>(APopup, "CharacterStudioLayoutColumnsEdit")->setValue(1);
        // The row count follows the columns while the block stays the same: 4 characters in 1
        // column need 4 rows. No message is expected either, because no character leaves the
        // block.
        EXPECT_EQ(ChildOf<QSpinBox>(APopup, "CharacterStudioLayoutRowsEdit")->value(), 4);
        ClickIn(APopup, "CharacterStudioLayoutApplyButton");
    };
    Click("CharacterStudioLayoutButton");
    EXPECT_EQ(Edit->Columns(), 1);
    EXPECT_EQ(Edit->Rows(), 4);
    EXPECT_TRUE(Messages.empty());

    // Moving to slots 4..7 drops the edited character 0: No keeps everything, Yes moves.
    Answer = [](QWidget& APopup) {
        // With reallocation on, the block covers new slots from the first one: 2 x 2 from slot 4
        // is 4, 5, 6 and 7. The edited character 0 is not among them, which is what raises the
        // question about losing 1 edited character.
        ChildOf<QCheckBox>(APopup, "CharacterStudioLayoutReallocateCheck")->click();
        ChildOf<QSpinBox>(APopup, "CharacterStudioLayoutColumnsEdit")->setValue(2);
        ChildOf<QSpinBox>(APopup, "CharacterStudioLayoutRowsEdit")->setValue(2);
        ChildOf<QSpinBox>(APopup, "CharacterStudioLayoutFirstSlotEdit")->setValue(4);
        ClickIn(APopup, "CharacterStudioLayoutApplyButton");
    };
    MessageAnswer = QMessageBox::No;
    Click("CharacterStudioLayoutButton");
    EXPECT_EQ(Messages, std::vector<std::string>{"Nowy uklad usunie robocze zmiany w 1 znakach. Kontynuowac?"});
    EXPECT_EQ(Edit->Columns(), 1);
    EXPECT_EQ(Edit->GetSelectionItem(0).CharacterIndex, 0);

    // Answer is still the one set above, so the same request is repeated and only the reply to the
    // question differs.
    MessageAnswer = QMessageBox::Yes;
    Click("CharacterStudioLayoutButton");
    EXPECT_EQ(Edit->Columns(), 2);
    EXPECT_EQ(Edit->GetSelectionItem(0).CharacterIndex, 4);
    EXPECT_FALSE(Edit->HasChanges());

    // One undo step brings back the selection, the layout and the discarded pixel together, so
    // losing edits to a new layout is reversible.
    Click("CharacterStudioUndoButton");
    EXPECT_EQ(Edit->GetSelectionItem(0).CharacterIndex, 0);
    EXPECT_EQ(Edit->Columns(), 1);
    EXPECT_EQ(Edit->PixelAt(0, 0), 1);
}

TEST_F(CharacterStudioCommands, VariantsViewAndSafetyPopups)
{
    // Set before Open because the dependency report is built there. The safety popup at the end of
    // the test shows this group as @5.
    FDocument.GetCharacterSet(0).SetSharedGroupId(5);
    Open({2});
    Edit->SetPixel(0, 0, 1);

    // Variants: a left-right mirror pair in new slots 8 and 9 of the shared set.
    Answer = [](QWidget& APopup) {
        ChildOf<QSpinBox>(APopup, "CharacterStudioVariantsFirstSlotEdit")->setValue(8);
        EXPECT_FALSE(ChildOf<QSpinBox>(APopup, "CharacterStudioVariantsFramesEdit")->isEnabled());
        ClickIn(APopup, "CharacterStudioVariantsApplyButton");
    };
    // The default Ok would find no button in a Yes/No box, so the reply is switched before the
    // variants are applied.
    MessageAnswer = QMessageBox::Yes;
    Click("CharacterStudioVariantsButton");
    ASSERT_EQ(Edit->SelectionCount(), 2);
    EXPECT_EQ(Edit->Columns(), 2);
    EXPECT_EQ(Edit->GetSelectionItem(0).CharacterIndex, 8);
    // Two characters side by side give 8 columns. The source pixel at x = 0 stays in the first,
    // and its mirror image sits at x = 3 of the second, which is 4 + 3 = 7 on the canvas.
    EXPECT_EQ(Edit->PixelAt(0, 0), 1);
    EXPECT_EQ(Edit->PixelAt(7, 0), 1);

    // View: grid off, byte strip on, shown as hires.
    Answer = [](QWidget& APopup) {
        EXPECT_EQ(APopup.objectName(), QStringLiteral("CharacterStudioViewPopupForm"));
        ChildOf<QCheckBox>(APopup, "CharacterStudioViewGridCheck")->setChecked(false);
        ChildOf<QCheckBox>(APopup, "CharacterStudioViewBytesCheck")->setChecked(true);
        // Entry 1 is the hires mode, as the check after the popup confirms. The choice takes
        // effect at once inside the popup: the colours list shrinks to one entry and the line
        // field is disabled.
        ChildOf<QComboBox>(APopup, "CharacterStudioContextModeCombo")->setCurrentIndex(1);
        EXPECT_EQ(ChildOf<QComboBox>(APopup, "CharacterStudioContextColorsCombo")->count(), 1);
        EXPECT_FALSE(ChildOf<QSpinBox>(APopup, "CharacterStudioContextLineEdit")->isEnabled());
        ClickIn(APopup, "CharacterStudioContextApplyButton");
    };
    Click("CharacterStudioViewButton");
    EXPECT_FALSE(Events->FGridCheck->isChecked());
    EXPECT_TRUE(Events->ByteStripVisible());
    EXPECT_EQ(Edit->GraphicsMode(), agmHiresChar);

    // Safety: "Edytuj kopie" moves the block to a new unshared set, edits kept, history gone.
    Answer = [](QWidget& APopup) {
        // Read through the plainText property, so the test does not depend on the class of the
        // memo.
        const std::string memo = ChildOf<QWidget>(APopup, "CharacterStudioSafetyMemo")->property("plainText").toString().toStdString();
        EXPECT_NE(memo.find("wspoldzielony @5"), std::string::npos) << memo;
        ClickIn(APopup, "CharacterStudioSafetyEditCopyButton");
    };
    Calls.clear();
    Click("CharacterStudioSafetyButton");
    // Making the copy adds a set to the document, so the owner is told before and after, just as
    // for a commit.
    EXPECT_EQ(Calls, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(FDocument.CharacterSetCount(), 2);
    EXPECT_EQ(CharacterStudioCurrentSetIndex(Events), 1);
    EXPECT_EQ(Edit->GetSelectionItem(0).CharacterSetIndex, 1);
    // The edits are carried over to the new set but not yet written as a commit would, so they
    // still count as changes. The undo steps are gone.
    EXPECT_TRUE(Edit->HasChanges());
    EXPECT_TRUE(Events->FUndoStack.empty());
    EXPECT_EQ(FDocument.GetCharacterSet(1).SharedGroupId(), 0u);
}

TEST_F(CharacterStudioCommands, VariantsPopupFollowsItsControlsAndAnimates)
{
    TCharacterTile tile;
    tile.Data[0] = 0xC0;
    // The popup is built directly, without a studio or a modal run, so its state can be read
    // between two control changes.
    TCharacterStudioVariantsPopup popup(nullptr, false, 2, 0, tile, agmFiveColorChar, {}, &FPalette, &FDocument);
    auto* type = ChildOf<QComboBox>(popup, "CharacterStudioVariantsTypeCombo");
    auto* frames = ChildOf<QSpinBox>(popup, "CharacterStudioVariantsFramesEdit");
    auto* apply = ChildOf<QPushButton>(popup, "CharacterStudioVariantsApplyButton");
    // The type shown first has a fixed number of frames, two, and so the frame count cannot be
    // edited.
    EXPECT_EQ(popup.Frames().size(), 2u);
    EXPECT_FALSE(frames->isEnabled());

    // This type takes a free number of frames, which enables the field. With 20 frames the target
    // is 8 columns wide, so the block needs three rows, the last holding 4.
    type->setCurrentIndex(3);
    EXPECT_TRUE(frames->isEnabled());
    frames->setValue(20);
    EXPECT_EQ(popup.Frames().size(), 20u);
    EXPECT_EQ(popup.TargetColumns(), 8);
    EXPECT_EQ(popup.TargetSelection().front().CharacterIndex, 2);
    EXPECT_TRUE(apply->isEnabled());

    popup.show();
    const int first = popup.CurrentFrame();
    // qWait keeps the event loop running, which lets the animation advance; a plain sleep would
    // block it.
    QTest::qWait(300);
    EXPECT_NE(popup.CurrentFrame(), first);

    // 20 slots from 120 do not fit the set.
    ChildOf<QSpinBox>(popup, "CharacterStudioVariantsFirstSlotEdit")->setValue(120);
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_TRUE(popup.TargetSelection().empty());
    EXPECT_EQ(ChildOf<QLabel>(popup, "CharacterStudioVariantsReportLabel")->text().toStdString(),
              "Blok 20 znakow od slotu #120 przekracza limit 128 znakow.");
}

} // namespace
} // namespace orvik::character_studio_commands_ui_tests
