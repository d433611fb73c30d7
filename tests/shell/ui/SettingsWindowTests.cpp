// The settings window on its real widgets: colours typed, rows chosen, keys pressed in the capture
// window, boxes answered, as a user does it.
#include "shell/ui/SettingsWindow.h"

#include "platform/TestFolder.h"
#include "platform/qt/AppMessageBox.h"
#include "shell/AppTextCatalog.h"
#include "shell/RetroLook.h"
#include "shell/ShortcutProfiles.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/VisualStyles.h"
#include "support/ModalAnswer.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace orvik::settings_window_tests {
namespace {

namespace fs = std::filesystem;
using enum TShortcutAction;

using TStep = std::function<void(QWidget&)>;

// Answers the modal windows in the order they come; a window nobody expected is cancelled.
class TScript {
public:
    // The lambda holds this, so a script has to stay where it was built for as long as it lives;
    // every test here keeps it as a local around the modal call.
    explicit TScript(std::deque<TStep> ASteps)
        : FSteps(std::move(ASteps)), FAnswer([this](QWidget& AWindow) { Next(AWindow); })
    {
    }
    // This body runs before the members are destroyed, so FSteps still holds the steps no window
    // has used. A test that listed two boxes and met one fails here even if its own checks pass.
    ~TScript() { EXPECT_TRUE(FSteps.empty()) << FSteps.size() << " expected windows never came"; }

private:
    // Called by FAnswer for a modal window; it uses up one step per window, so the order of the
    // list is the order in which the windows must open.
    void Next(QWidget& AWindow)
    {
        // With no step left the test has failed, but the window must still go away, or the modal
        // call behind it would keep waiting. Hiding a dialog ends its loop, while a message box
        // gets a click on its first button.
        if (FSteps.empty()) {
            ADD_FAILURE() << "unexpected window " << AWindow.windowTitle().toStdString();
            if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) box->buttons().front()->click();
            else AWindow.hide();
            return;
        }
        // The step leaves the queue before it runs, because a click inside it may open another
        // modal window. Next is then entered again while this step is still on the stack, and must
        // find the following step at the front.
        const TStep step = std::move(FSteps.front());
        FSteps.pop_front();
        step(AWindow);
    }

    // Declared ahead of FAnswer on purpose: members are built in this order and destroyed in
    // reverse, so the queue is there whenever the callback can be called.
    std::deque<TStep> FSteps;
    TModalAnswer FAnswer;
};

// ASSERT_NE returns from this helper only. The step that called it carries on after the failure,
// so it still reaches the click that closes its window.
void Click(QWidget& AForm, const char* AName)
{
    auto* button = AForm.findChild<QPushButton*>(QString::fromLatin1(AName));
    ASSERT_NE(button, nullptr) << AName;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces the whole text by keystrokes, so the window reacts as it does to a user. The old text
// is removed with its own Backspace, which is why an empty AText leaves an empty field instead of
// the former value.
void Type(QWidget& AForm, const QString& AName, const char* AText)
{
    auto* edit = AForm.findChild<QLineEdit*>(AName);
    ASSERT_NE(edit, nullptr) << AName.toStdString();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QString::fromLatin1(AText));
}

std::string Text(QWidget& AForm, const QString& AName)
{
    return AForm.findChild<QLineEdit*>(AName)->text().toStdString();
}

// A message box: its text goes to AText, then the button of that role is clicked.
TStep Box(std::string& AText, QMessageBox::ButtonRole ARole)
{
    // AText is held by reference, so the caller's string must outlive the script. The text is
    // copied before the click, since the click closes the box.
    return [&AText, ARole](QWidget& AWindow) {
        auto* box = qobject_cast<QMessageBox*>(&AWindow);
        ASSERT_NE(box, nullptr) << AWindow.windowTitle().toStdString();
        AText = box->text().toStdString();
        // The button is found by role, not by caption, so the step does not depend on the language
        // of the texts. The return matters: after the click the box is closing and the loop must
        // not go on.
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == ARole) return QTest::mouseClick(button, Qt::LeftButton);
        FAIL() << "no button of that role";
    };
}

// The capture window: the keys pressed, then OK.
TStep Capture(int AKey, Qt::KeyboardModifiers AModifiers)
{
    // The key goes to the window itself and not to a control in it; the choice counts only once OK
    // is pressed, so both belong to one step.
    return [AKey, AModifiers](QWidget& AWindow) {
        QTest::keyClick(&AWindow, static_cast<Qt::Key>(AKey), AModifiers);
        Click(AWindow, "ShortcutCaptureOkButton");
    };
}

// An action's row stores its number plus one under UserRole: action 0 is stored as 1. An item
// without that data reads as 0 and so matches no action. The result is null when the filter has
// removed the row.
QTreeWidgetItem* ActionItem(QTreeWidget* ATree, TShortcutAction AAction)
{
    for (QTreeWidgetItemIterator it(ATree); *it != nullptr; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == static_cast<int>(AAction) + 1) return *it;
    return nullptr;
}

// Filters the tree down to the action's name and clicks its row.
void ChooseAction(QWidget& AForm, const char* AFilter, TShortcutAction AAction)
{
    // Filtering comes first so that few rows remain and the wanted one is likely to lie in view;
    // the click below is aimed at its place on the screen.
    Type(AForm, QStringLiteral("ShortcutFilterEdit"), AFilter);
    auto* tree = AForm.findChild<QTreeWidget*>(QStringLiteral("ShortcutTree"));
    QTreeWidgetItem* item = ActionItem(tree, AAction);
    ASSERT_NE(item, nullptr) << AFilter;
    // Item views take mouse events on their viewport, and visualItemRect is given in the
    // viewport's coordinates, so the click must go there and not to the tree itself.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    // Shows that the click really chose the row; otherwise the buttons pressed next would act on
    // another action or on none.
    ASSERT_EQ(tree->currentItem(), item);
}

// One text per action, with action i at index i. Comparing two of these lists covers the entire
// profile, so a binding lost or gained on an unrelated action shows up too.
std::vector<std::string> AllBindings(const TShortcutProfile* AProfile)
{
    std::vector<std::string> texts;
    for (int i = 0; i < ShortcutActionCount; ++i)
        texts.push_back(TShortcutProfile::GetBindingsText(AProfile, static_cast<TShortcutAction>(i)));
    return texts;
}

// Colours are numbers with red in the lowest byte: 0x00FFFF has red and green full and blue empty,
// which is yellow and appears as #ffff00 in the swatch test.
TEditorSettingsValues InitialValues()
{
    TEditorSettingsValues v;
    v.LanguageId = "pl";
    v.PaletteItemIndex = 1;
    v.PixelGridColor = 0xD0D0D0;
    v.TileGridColor = 0x00FFFF;
    v.CharacterGridColor = 0x606060;
    v.SelectionColor = 0x00FFFF;
    v.ThumbnailViewColor = 0xFFFF00;
    v.IconColor = 0xFFFFFF;
    v.MaskOverlayColor = 0x0000FF;
    v.KeyboardCursorColor = 0xFFFFFF;
    v.AppStyleName = "system";
    v.IconColorMode = 1;
    v.MouseWheelZoom = true;
    return v;
}

// A catalogue of built-in defaults, message boxes through the modal runner, and live profiles in a
// folder of their own with a user profile active.
class SettingsWindow : public ::testing::Test {
protected:
    // The override file is placed in the test's own folder and the list of defaults files is
    // emptied, so the Polish texts compared below do not depend on files installed on the machine.
    SettingsWindow()
    {
        TAppTextCatalogSources sources = DefaultAppTextCatalogSources();
        sources.DefaultsFiles.clear();
        CreateAppTexts(FFolder / "orvik.text-overrides.json", sources);
        InstallAppMessageBoxAdapter();
        Live.CreateProfile("Moj profil", nullptr);
        // The order counts: InitialValues starts at "pl", entry 0, and one press of Down in the
        // colour test has to land on "en", entry 1.
        Services.Languages = {{"pl", "Polski"}, {"en", "English"}};
        Services.PaletteNames = {"altirra", "jakub", "g2f"};
    }
    // The handler, the localizer and the texts are shared by the whole process, so they are taken
    // down here before the next test's constructor sets up its own.
    ~SettingsWindow() override
    {
        SetAppMessageBoxHandler({});
        FreeAppTextLocalizer();
        FreeAppTexts();
    }

    // Shows the settings window modally and answers it and whatever it opens with ASteps. The
    // script is a local, so its check for unused steps is made after the dialog has returned. The
    // result is true for OK and false for Cancel, and AValues carries the edits back only on OK.
    bool Run(TEditorSettingsValues& AValues, std::deque<TStep> ASteps)
    {
        TScript script(std::move(ASteps));
        return ShowSettingsDialog(nullptr, Services, &Live, false, AValues);
    }

    // Must stay the first member: the path of Live is built from it, and being destroyed last it
    // outlives the manager that uses it.
    test::TTestFolder FFolder;
    TShortcutProfileManager Live{(FFolder / "keyboard-profiles").string()};
    TSettingsDialogServices Services;
};

// Bad colours are told one at a time, so the script alternates window, box, window, box, window.
// The first OK stops at the empty pixel grid colour; once that is mended, the second stops at
// "zz"; the third goes through.
TEST_F(SettingsWindow, ABadColourIsToldAndTheWindowComesBackWithEveryEditKept)
{
    TEditorSettingsValues values = InitialValues();
    std::string firstBox, secondBox;
    const bool accepted = Run(
        values,
        {[](QWidget& form) {
             Type(form, "SettingsPixelGridColorEdit", "");
             Type(form, "SettingsTileGridColorEdit", "zz");
             Type(form, "SettingsSelectionColorEdit", "#112233");
             auto* language = form.findChild<QComboBox*>("SettingsLanguageCombo");
             // The combo needs the focus for the key; Down then moves it from entry 0 to entry 1.
             language->setFocus();
             QTest::keyClick(language, Qt::Key_Down);
             // A check box reacts to clicks on its indicator and label, not across its full width.
             // The point near the left edge hits the indicator however wide the layout makes the
             // box.
             QTest::mouseClick(form.findChild<QCheckBox*>("SettingsMouseWheelZoomCheck"), Qt::LeftButton, {},
                               QPoint(8, 10));
             Click(form, "SettingsOkButton");
         },
         Box(firstBox, QMessageBox::AcceptRole),
         [](QWidget& form) {
             // Everything typed before the failed OK has to be back, the bad texts as well as the
             // good ones, together with the language and the check box.
             EXPECT_EQ(Text(form, "SettingsPixelGridColorEdit"), "");
             EXPECT_EQ(Text(form, "SettingsTileGridColorEdit"), "zz");
             EXPECT_EQ(Text(form, "SettingsSelectionColorEdit"), "#112233");
             EXPECT_EQ(form.findChild<QComboBox*>("SettingsLanguageCombo")->currentIndex(), 1);
             EXPECT_FALSE(form.findChild<QCheckBox*>("SettingsMouseWheelZoomCheck")->isChecked());
             Type(form, "SettingsPixelGridColorEdit", "$00010203");
             Click(form, "SettingsOkButton");
         },
         Box(secondBox, QMessageBox::AcceptRole),
         [](QWidget& form) {
             Type(form, "SettingsTileGridColorEdit", "0x00040506");
             Click(form, "SettingsOkButton");
         }});
    ASSERT_TRUE(accepted);
    // The message ends with the offending text, so for the empty field nothing follows the colon
    // and the space.
    EXPECT_EQ(firstBox, "Nieprawidlowa wartosc koloru: ");
    EXPECT_EQ(secondBox, "Nieprawidlowa wartosc koloru: zz");

    // The comparison takes in the complete set of values, so a field that changes without being
    // edited fails as well. The prefixes $, 0x and # all give the number as written: #112233
    // becomes 0x112233, without swapping bytes.
    TEditorSettingsValues expected = InitialValues();
    expected.LanguageId = "en";
    expected.PixelGridColor = 0x010203;
    expected.TileGridColor = 0x040506;
    expected.SelectionColor = 0x112233;
    expected.MouseWheelZoom = false;
    expected.AppFontName = values.AppFontName; // whatever fonts this machine has
    EXPECT_EQ(values, expected);
}

// The colour the swatch shows, read from its painting.
std::string SwatchColour(QWidget& AForm, const char* AName)
{
    auto* swatch = AForm.findChild<QFrame*>(QString::fromLatin1(AName));
    if (swatch == nullptr) {
        // A function that returns a value cannot use the ASSERT macros, so the failure is recorded
        // by hand and an empty name returned.
        ADD_FAILURE() << AName;
        return {};
    }
    // The centre pixel keeps clear of the frame's border. The name has the form #rrggbb with red
    // first, the reverse of the numbers typed into the edits.
    return swatch->grab().toImage().pixelColor(swatch->rect().center()).name().toStdString();
}

// All cases run in one open window, one after another, so each starts from the colour the case
// before it left behind.
TEST_F(SettingsWindow, TheSwatchFollowsTheColourTypedOrChosen)
{
    struct TCase {
        const char* Typed;
        QColor Shown;
        std::string Name() const { return Shown.name().toStdString(); }
    };
    // The lowest byte is red: $000000FF is red and 0x00FF0000 is blue. Short and decimal numbers
    // count too: $00FF is 255, again red, and 65280 is 0x00FF00, green, with the blanks around it
    // ignored. The empty text and "zz" keep the red of "$00FF", so moving these rows would change
    // what they expect.
    const TCase cases[] = {
        {"$000000FF", QColor(255, 0, 0)},
        {"#00FF00", QColor(0, 255, 0)},
        {"0x00FF0000", QColor(0, 0, 255)},
        {"$00FF", QColor(255, 0, 0)},
        {"", QColor(255, 0, 0)}, // no colour: the last one that read
        {"zz", QColor(255, 0, 0)},
        {" 65280 ", QColor(0, 255, 0)},
    };
    TEditorSettingsValues values = InitialValues();
    Run(values, {[&cases](QWidget& form) {
                     // Read before any typing, to show at the end that edits to the selection
                     // colour left the neighbouring swatch alone.
                     const std::string pixelGrid = SwatchColour(form, "SettingsPixelGridColorPanel");
                     EXPECT_EQ(SwatchColour(form, "SettingsSelectionColorPanel"), "#ffff00");
                     for (const TCase& c : cases) {
                         Type(form, "SettingsSelectionColorEdit", c.Typed);
                         EXPECT_EQ(SwatchColour(form, "SettingsSelectionColorPanel"), c.Name()) << c.Typed;
                     }
                     EXPECT_EQ(SwatchColour(form, "SettingsPixelGridColorPanel"), pixelGrid);
                     // This click returns only after the colour dialog has been answered by the
                     // second step, so the checks that follow already see the chosen colour.
                     Click(form, "SettingsSelectionColorButton");
                     // Red 1, green 2 and blue 3 give 0x030201 as a number, because blue sits in
                     // the highest of the three bytes, while the swatch's name lists red first:
                     // #010203.
                     EXPECT_EQ(Text(form, "SettingsSelectionColorEdit"), "$00030201");
                     EXPECT_EQ(SwatchColour(form, "SettingsSelectionColorPanel"), "#010203");
                     Click(form, "SettingsCancelButton");
                 },
                 [](QWidget& dialog) {
                     auto* colours = qobject_cast<QColorDialog*>(&dialog);
                     ASSERT_NE(colours, nullptr) << dialog.objectName().toStdString();
                     colours->setCurrentColor(QColor(1, 2, 3));
                     colours->accept();
                 }});
}

// Style files cannot be read here: a chosen one is refused by name and the style stays.
TEST_F(SettingsWindow, ALoadedStyleFileIsRefusedAndTheStyleStays)
{
    // Stands in for the file picker: true means a file was picked. The path goes unchanged into
    // the message checked below.
    Services.ChooseStyleFile = [](std::string& AFileName) {
        AFileName = "/styles/Glow.vsf";
        return true;
    };
    TEditorSettingsValues values = InitialValues();
    std::string box;
    // The box comes and goes inside the button's click; the window stays open for OK.
    const bool accepted = Run(values, {[](QWidget& form) {
                                           Click(form, "SettingsStyleLoadButton");
                                           Click(form, "SettingsOkButton");
                                       },
                                       Box(box, QMessageBox::AcceptRole)});
    ASSERT_TRUE(accepted);
    EXPECT_EQ(box, "Nieprawidlowy plik skorki VCL: /styles/Glow.vsf");
    EXPECT_EQ(values.AppStyleName, InitialValues().AppStyleName);
}

// The same edits are made twice, first dropped by Cancel and then kept by OK. The second run can
// reuse values because the first is shown to have left them as they were.
TEST_F(SettingsWindow, CancelLeavesTheValuesAndTheLiveProfilesWhileOkSavesAndHandsOverTheProfiles)
{
    const TShortcutBinding undo = TShortcutBinding::Create('Z', {TShortcutModifier::smCtrl});
    const auto clearUndo = [](QWidget& form) {
        ChooseAction(form, "Cofnij", saEditUndo);
        Click(form, "ShortcutClearButton");
        Type(form, "SettingsSelectionColorEdit", "$00000001");
    };
    TEditorSettingsValues values = InitialValues();
    EXPECT_FALSE(Run(values, {[&](QWidget& form) {
                         clearUndo(form);
                         Click(form, "SettingsCancelButton");
                     }}));
    EXPECT_EQ(values, InitialValues());
    // The window works on its own copy of the profiles, so clearing the row has not touched Live.
    // This also shows that Ctrl+Z was bound to begin with, without which its absence after OK
    // would prove nothing.
    EXPECT_TRUE(Live.ActiveProfile()->HasBinding(saEditUndo, undo));
    EXPECT_FALSE(fs::exists(Live.DirectoryName())) << "profiles are written only on OK";

    EXPECT_TRUE(Run(values, {[&](QWidget& form) {
                        clearUndo(form);
                        Click(form, "SettingsOkButton");
                    }}));
    EXPECT_EQ(values.SelectionColor, 1u);
    EXPECT_FALSE(Live.ActiveProfile()->HasBinding(saEditUndo, undo));
    // A second manager on the same folder knows only what is on disk, so equal bindings show that
    // OK wrote the profile as well as changing it in memory.
    TShortcutProfileManager reread(Live.DirectoryName().string());
    std::string warning;
    reread.Load(Live.ActiveProfileId(), warning);
    EXPECT_EQ(AllBindings(reread.ActiveProfile()), AllBindings(Live.ActiveProfile()));
}

// One window is taken through its states in turn: a filter that matches some rows, one that
// matches none, and then the built-in profile.
TEST_F(SettingsWindow, TheFilterNarrowsTheTreeAndTheButtonsFollowTheProfileAndTheRow)
{
    TEditorSettingsValues values = InitialValues();
    Run(values, {[](QWidget& form) {
        auto* tree = form.findChild<QTreeWidget*>("ShortcutTree");
        auto* set = form.findChild<QPushButton*>("ShortcutSetButton");
        Type(form, "ShortcutFilterEdit", "F");
        int rows = 0;
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
            // Top-level items are the group headings; only the rows under them are actions.
            if ((*it)->parent() == nullptr) continue;
            ++rows;
            // A row may stay because of its heading, its name or its keys, so the three are
            // searched together. The help action stays in the list through its key, F1.
            const QString seen = (*it)->parent()->text(0) + (*it)->text(0) + (*it)->text(1);
            EXPECT_TRUE(seen.contains(u'f', Qt::CaseInsensitive)) << seen.toStdString();
        }
        // Without this an empty tree would pass, as the loop above would have checked nothing.
        EXPECT_GT(rows, 0);
        EXPECT_NE(ActionItem(tree, saAppHelp), nullptr) << "bound to F1";
        EXPECT_FALSE(set->isEnabled()) << "no row chosen yet";
        ChooseAction(form, "F", saAppHelp);
        EXPECT_TRUE(set->isEnabled());

        Type(form, "ShortcutFilterEdit", "zzzq");
        // Headings whose rows are all filtered out go too. The chosen row is gone with them, so
        // the buttons that act on a row must be off.
        EXPECT_EQ(tree->topLevelItemCount(), 0);
        for (const char* name : {"ShortcutSetButton", "ShortcutClearButton", "ShortcutRestoreButton"})
            EXPECT_FALSE(form.findChild<QPushButton*>(name)->isEnabled()) << name;

        // The built-in profile is read-only: only duplicating it is offered.
        Type(form, "ShortcutFilterEdit", "");
        auto* profiles = form.findChild<QComboBox*>("ShortcutProfileCombo");
        profiles->setFocus();
        // Home picks the first entry of the combo, which has to be the built-in profile.
        QTest::keyClick(profiles, Qt::Key_Home);
        EXPECT_EQ(profiles->currentText(), "Domyslny");
        // A row is chosen first, so that the buttons found disabled below are off because of the
        // profile and not for want of a row.
        ChooseAction(form, "Pedzel", saToolBrush);
        for (const char* name : {"ShortcutSetButton", "ShortcutClearButton", "ShortcutRestoreButton",
                                 "ShortcutRestoreProfileButton", "ShortcutProfileRenameButton",
                                 "ShortcutProfileDeleteButton"})
            EXPECT_FALSE(form.findChild<QPushButton*>(name)->isEnabled()) << name;
        EXPECT_TRUE(form.findChild<QPushButton*>("ShortcutProfileDuplicateButton")->isEnabled());
        Click(form, "SettingsCancelButton");
    }});
}

// The columns of a row's picture that are of the colour from two pixels below its top to three above
// its bottom: drawn vertical lines.
std::vector<int> LineColumns(const QImage& AImage, const QRect& ARow, const QColor& AColour)
{
    std::vector<int> columns;
    for (int x = ARow.left(); x <= ARow.right(); ++x) {
        bool line = true;
        // QRect's bottom and right are the last pixels inside it, hence the <= in both loops. In a
        // row 20 pixels high with its top at 0, y runs from 2 to 17, and a single pixel of another
        // colour rules the column out.
        for (int y = ARow.top() + 2; y <= ARow.bottom() - 2 && line; ++y) line = AImage.pixel(x, y) == AColour.rgb();
        if (line) columns.push_back(x);
    }
    return columns;
}

// One exact pixel is enough: smoothed letters are mostly blends of text and background, and only
// the core of a stroke has the pure colour.
bool HasPixelOf(const QImage& AImage, const QRect& AArea, const QColor& AColour)
{
    for (int y = AArea.top(); y <= AArea.bottom(); ++y)
        for (int x = AArea.left(); x <= AArea.right(); ++x)
            if (AImage.pixel(x, y) == AColour.rgb()) return true;
    return false;
}

// An action row shows its name and its keys on either side of a drawn line, in colours that stand
// out from the row under either style, also where the style's own would not.
TEST_F(SettingsWindow, AnActionRowDrawsALineBetweenItsNameAndItsKeys)
{
    struct TCase {
        const char* Name;
        std::string_view Style;
        bool Selected;
        bool DimTexts; // the list's texts near its background
    };
    const TCase cases[] = {
        {"system", SystemStyleName, false, false},
        {"system, the row chosen", SystemStyleName, true, false},
        {"the retro style", RetroStyleName, false, false},
        {"the retro style, the row chosen", RetroStyleName, true, false},
        {"the retro style, texts near the background", RetroStyleName, false, true},
    };
    // Back to the system style however the case ends.
    struct TSystemStyleAfterwards {
        ~TSystemStyleAfterwards() { SetActiveAppStyle(SystemStyleName); }
    } systemStyleAfterwards;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetActiveAppStyle(c.Style);
        // Built directly instead of through Run, because the window has to be looked at without a
        // modal loop. It is destroyed at the end of each pass, before the next case changes the
        // style.
        const std::unique_ptr<QDialog> form = CreateSettingsWindow(nullptr, Services, &Live, false, InitialValues());
        form->findChild<QTabWidget*>()->setCurrentIndex(1);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        auto* tree = form->findChild<QTreeWidget*>("ShortcutTree");
        QTreeWidgetItem* item = ActionItem(tree, saAppHelp);
        ASSERT_NE(item, nullptr);
        // Clearing the current item explicitly keeps the unselected cases apart from any choice
        // the window makes for itself on opening.
        if (c.Selected) tree->setCurrentItem(item);
        else tree->setCurrentItem(nullptr);
        if (c.DimTexts) {
            QPalette palette = tree->palette();
            palette.setColor(QPalette::Base, QColor(0x30, 0x30, 0x30));
            palette.setColor(QPalette::Text, QColor(0x50, 0x50, 0x50));
            palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x40, 0x40, 0x40));
            tree->setPalette(palette);
        }
        // Qt paints with a different colour group when the window is not active, and whether a
        // test window becomes active depends on the platform, so the expected colours come from
        // the group in force.
        const QPalette::ColorGroup group = tree->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
        const QPalette& palette = tree->palette();
        QColor text = palette.color(group, c.Selected ? QPalette::HighlightedText : QPalette::Text);
        QColor line = c.Style == SystemStyleName ? palette.color(group, QPalette::Dark)
                                                 : palette.color(QPalette::Disabled, QPalette::Text);
        // Text of 0x50 on a base of 0x30 is too close to read, so white is expected in its place.
        // The line lies halfway between row and text: (0x30 + 0xFF) / 2 is (48 + 255) / 2, rounded
        // down to 151, or 0x97.
        if (c.DimTexts) {
            text = Qt::white;
            line = QColor(0x97, 0x97, 0x97); // between the row and its text
        }

        const QImage picture = tree->viewport()->grab().toImage();
        // Cut to the viewport, because the picture has no pixels beyond it.
        const QRect row = tree->visualItemRect(item).intersected(tree->viewport()->rect());
        const std::vector<int> lines = LineColumns(picture, row, line);
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines) << " of " << line.name().toStdString();
        const int x = lines.front();
        // Both areas leave out the line's own column, so the line cannot pass for text where the
        // colours happen to agree.
        EXPECT_TRUE(HasPixelOf(picture, QRect(QPoint(row.left(), row.top()), QPoint(x - 1, row.bottom())), text))
            << "the name in " << text.name().toStdString();
        EXPECT_TRUE(HasPixelOf(picture, QRect(QPoint(x + 1, row.top()), row.bottomRight()), text))
            << "the keys in " << text.name().toStdString();
    }
}

// A dialog normally closes on Esc, but here Esc must be recordable as a shortcut, so only the
// buttons may end the window.
TEST_F(SettingsWindow, TheCaptureWindowTakesEscAsAKeyAndClosesOnlyByItsButtons)
{
    TShortcutBinding binding;
    bool alternative = false;
    bool stillOpen = false;
    std::string shown;
    {
        // The block around this script ends it, and runs its check for unused steps, before the
        // second script below takes over the modal windows.
        TScript script({[&](QWidget& window) {
            QTest::keyClick(&window, Qt::Key_Escape);
            // Looked at between the key and the OK click, the only moment at which an open window
            // proves anything.
            stillOpen = window.isVisible();
            shown = window.findChild<QLineEdit*>("ShortcutCaptureEdit")->text().toStdString();
            QTest::mouseClick(window.findChild<QCheckBox*>("ShortcutCaptureAlternativeCheck"), Qt::LeftButton, {},
                              QPoint(8, 10));
            Click(window, "ShortcutCaptureOkButton");
        }});
        ASSERT_TRUE(CaptureShortcut(nullptr, binding, alternative));
    }
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(shown, "Esc");
    EXPECT_EQ(binding, TShortcutBinding::Create(vk::Esc, {}));
    EXPECT_TRUE(alternative);

    // Two steps for two calls, one window each. The binding passed in still holds Esc from above,
    // so the first refusal also shows that an old value does not count as a key pressed.
    TScript script({[](QWidget& window) { Click(window, "ShortcutCaptureOkButton"); },
                    [](QWidget& window) {
                        QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
                        Click(window, "ShortcutCaptureCancelButton");
                    }});
    EXPECT_FALSE(CaptureShortcut(nullptr, binding, alternative)) << "OK without a key";
    EXPECT_FALSE(CaptureShortcut(nullptr, binding, alternative)) << "a key, then Anuluj";
}

// The key already belongs to two actions, so taking it needs two answers. Yes to the first and No
// to the second must undo the whole move; keeping the first half would take the key from one
// action without giving it to the brush.
TEST_F(SettingsWindow, ANoInAConflictChainLeavesEveryBindingAsItWas)
{
    const TShortcutBinding key = TShortcutBinding::Create('K', {TShortcutModifier::smCtrl, TShortcutModifier::smShift});
    // The key is put on both actions directly in the live profile, which gives the window two
    // owners to ask about, one after the other.
    Live.ActiveProfile()->AddBinding(saEditUndo, key);
    Live.ActiveProfile()->AddBinding(saEditRedo, key);
    const std::vector<std::string> before = AllBindings(Live.ActiveProfile());
    std::string first, second;
    TEditorSettingsValues values = InitialValues();
    ASSERT_TRUE(Run(values, {[](QWidget& form) {
                                 ChooseAction(form, "Pedzel", saToolBrush);
                                 Click(form, "ShortcutSetButton");
                                 // The click above returns only after the capture and both boxes,
                                 // so this reads the row as the refused move left it.
                                 EXPECT_EQ(form.findChild<QTreeWidget*>("ShortcutTree")->currentItem()->text(1), "B");
                                 // Leaving by OK is essential: Cancel would drop the window's
                                 // changes anyway and hide a move that was half done.
                                 Click(form, "SettingsOkButton");
                             },
                             Capture(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier),
                             Box(first, QMessageBox::YesRole), Box(second, QMessageBox::NoRole)}));
    EXPECT_EQ(first, "Skrot Ctrl+Shift+K jest przypisany do funkcji \"Cofnij\". Przeniesc go?");
    EXPECT_EQ(second, "Skrot Ctrl+Shift+K jest przypisany do funkcji \"Ponow\". Przeniesc go?");
    EXPECT_EQ(AllBindings(Live.ActiveProfile()), before);
}

// Both refusals come after the capture window has been accepted, so each case scripts the window,
// the capture and one box.
TEST_F(SettingsWindow, ReservedCombinationsAndHeldActionsWithoutAModifierAreToldAndNotTaken)
{
    struct TCase {
        const char* Filter;
        TShortcutAction Action;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Box;
    };
    const TCase cases[] = {
        {"Pedzel", saToolBrush, Qt::Key_F4, Qt::AltModifier,
         "Kombinacja Alt+F4 jest zarezerwowana przez system operacyjny."},
        {"Przezroczystosc", saPointerTransparentOperation, Qt::Key_Q, Qt::NoModifier,
         "Ta funkcja chwilowa wymaga klawisza Ctrl, Shift lub Alt."},
    };
    for (const TCase& c : cases) {
        // Taken anew for each case, so that one case is not judged by what another did to the
        // shared live profile.
        const std::vector<std::string> before = AllBindings(Live.ActiveProfile());
        std::string box;
        TEditorSettingsValues values = InitialValues();
        ASSERT_TRUE(Run(values, {[&c](QWidget& form) {
                                     ChooseAction(form, c.Filter, c.Action);
                                     Click(form, "ShortcutSetButton");
                                     Click(form, "SettingsOkButton");
                                 },
                                 Capture(c.Key, c.Modifiers), Box(box, QMessageBox::AcceptRole)}));
        EXPECT_EQ(box, c.Box);
        EXPECT_EQ(AllBindings(Live.ActiveProfile()), before) << c.Filter;
    }
}

} // namespace
} // namespace orvik::settings_window_tests
