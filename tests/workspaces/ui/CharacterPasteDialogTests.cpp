// The paste-mode dialog through its widgets: it opens on the mode given, OK returns the checked
// mode, Cancel and Escape keep the mode given.
#include "workspaces/ui/CharacterPasteDialog.h"

#include "support/ModalAnswer.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvik::character_paste_dialog_tests {
namespace {

using enum TCharacterCellPasteMode;

// Each radio's object name is paired with the mode it stands for, and the OK test runs the table
// against itself, so a further mode needs a row here to be covered.
const std::pair<const char*, TCharacterCellPasteMode> Radios[] = {
    {"CharacterPasteCellsOnlyRadio", ccpmCellsOnly},
    {"CharacterPasteSourceCharsetsRadio", ccpmSourceCharacterSets},
    {"CharacterPasteTargetCharsetsRadio", ccpmTargetCharacterSets},
};

template <typename T>
T* Child(QWidget& AWindow, const char* AName)
{
    // The search goes by object name through the whole widget tree, so regrouping the controls
    // does not break it while the names stay.
    T* child = AWindow.findChild<T*>(QString::fromLatin1(AName));
    if (child == nullptr) ADD_FAILURE() << "no " << AName;
    return child;
}

// Near the left edge, where a radio button has its mark.
void Click(QWidget& AWindow, const char* AName)
{
    auto* button = Child<QAbstractButton>(AWindow, AName);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

TEST(CharacterPasteDialog, OkReturnsTheModeOfTheClickedRadio)
{
    // Three given modes times three clicked radios make nine runs, among them a click on the radio
    // already checked.
    for (const auto& [current, currentMode] : Radios)
        for (const auto& [clicked, clickedMode] : Radios) {
            // The names of all checked radios are joined, so no check or two at once differ from
            // the one expected name.
            std::string shownChecked;
            // The init-capture gives the lambda an ordinary reference to the structured binding.
            TModalAnswer answer([&, &clicked = clicked](QWidget& AWindow) {
                for (const auto& [name, mode] : Radios)
                    if (Child<QRadioButton>(AWindow, name)->isChecked()) shownChecked += name;
                Click(AWindow, clicked);
                Click(AWindow, "CharacterPasteAcceptButton");
            });
            // Seeded with the given mode, so in the runs where another radio is clicked an
            // unwritten result fails.
            TCharacterCellPasteMode result = currentMode;
            ASSERT_TRUE(ShowCharacterPasteDialog(nullptr, currentMode, result)) << current << clicked;
            EXPECT_EQ(shownChecked, current);
            EXPECT_EQ(result, clickedMode) << current << clicked;
        }
}

TEST(CharacterPasteDialog, CancelAndEscapeKeepTheCurrentMode)
{
    const std::function<void(QWidget&)> closers[] = {
        [](QWidget& AWindow) { Click(AWindow, "CharacterPasteCancelButton"); },
        [](QWidget& AWindow) { QTest::keyClick(&AWindow, Qt::Key_Escape); },
    };
    for (const auto& close : closers) {
        TModalAnswer answer([&](QWidget& AWindow) {
            // Another mode is checked first, so that closing has a choice to throw away.
            Click(AWindow, "CharacterPasteCellsOnlyRadio");
            close(AWindow);
        });
        // The seed differs from the mode given: the last check passes only if the refusing dialog
        // writes that mode into the result.
        TCharacterCellPasteMode result = ccpmCellsOnly;
        EXPECT_FALSE(ShowCharacterPasteDialog(nullptr, ccpmSourceCharacterSets, result));
        EXPECT_EQ(result, ccpmSourceCharacterSets);
    }
}

TEST(CharacterPasteDialog, EnterAcceptsAndEveryModeIsExplained)
{
    TModalAnswer answer([](QWidget& AWindow) {
        EXPECT_EQ(AWindow.windowTitle(), QStringLiteral("Wklejanie znakow"));
        for (const char* label : {"CharacterPasteCellsOnlyInfoLabel", "CharacterPasteSourceCharsetsInfoLabel",
                                  "CharacterPasteTargetCharsetsInfoLabel"})
            EXPECT_FALSE(Child<QLabel>(AWindow, label)->text().isEmpty()) << label;
        // The key goes to the window and not to a button, so it has to find its own way to
        // accepting.
        QTest::keyClick(&AWindow, Qt::Key_Return);
    });
    TCharacterCellPasteMode result = ccpmCellsOnly;
    EXPECT_TRUE(ShowCharacterPasteDialog(nullptr, ccpmTargetCharacterSets, result));
    EXPECT_EQ(result, ccpmTargetCharacterSets);
}

} // namespace
} // namespace orvik::character_paste_dialog_tests
