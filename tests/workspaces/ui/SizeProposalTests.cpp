// A size the project file has no room for, typed into the real New world map, New screen and
// world-map resize dialogs: the refusal is told, the dialog stays with the largest size that fits
// (and keeps what is there) in its fields, and a second OK makes the step within the file's limits.
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/ui/ScreenDialog.h"
#include "workspaces/ui/WorldMapWindows.h"

#include "model/DialogAcceptCheck.h"
#include "model/EditorSession.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/qt/AppMessageBox.h"
#include "support/ModalAnswer.h"
#include "workspaces/ScreenWindowRules.h"
#include "workspaces/ScreenWorkspaceController.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvik::size_proposal_tests {
namespace {

// A missing field is recorded as a failure by name and returned as null.
QLineEdit* Edit(QWidget& AWindow, const char* AName)
{
    auto* edit = AWindow.findChild<QLineEdit*>(QString::fromLatin1(AName));
    if (edit == nullptr) ADD_FAILURE() << "no " << AName;
    return edit;
}

// Sends real key events, so the field reacts as it would to a user. The old text is removed first;
// otherwise the digits would mix with the size already there.
void Type(QWidget& AWindow, const char* AEdit, const QString& AText)
{
    QLineEdit* edit = Edit(AWindow, AEdit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, AText);
}

// The button is found by its object name, so the dialogs driven here must all call theirs
// OkButton.
void ClickOk(QWidget& AWindow)
{
    QTest::mouseClick(AWindow.findChild<QAbstractButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
}

// Types the size into the dialog's first show and presses OK; notes the error box; notes the size
// the dialog shows again and presses OK once more (or Cancel, without SecondOk).
struct TTwoOks {
    // The tests fill this struct by position, so the order of the fields matters. Leaving out the
    // last two gives no shows yet and a second OK.
    QString Width;
    QString Height;
    std::vector<std::string> Boxes;
    QString ShownWidth;
    QString ShownHeight;
    int DialogShows = 0;
    bool SecondOk = true;

    // Called for each window that opens, with its progress kept in the object between calls. Tests
    // therefore pass it through std::ref and read the results from their own copy.
    void operator()(QWidget& AWindow)
    {
        // Error boxes are told apart by type and leave early, so DialogShows counts only the size
        // dialog.
        if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
            Boxes.push_back(box->text().toStdString());
            box->button(QMessageBox::Ok)->click();
            return;
        }
        if (++DialogShows == 1) {
            Type(AWindow, "WidthEdit", Width);
            Type(AWindow, "HeightEdit", Height);
        } else {
            ShownWidth = Edit(AWindow, "WidthEdit")->text();
            ShownHeight = Edit(AWindow, "HeightEdit")->text();
            // Cancel is for a refusal without a proposal: the fields still hold the size that was
            // refused, and another OK would be refused again.
            if (!SecondOk)
                return QTest::mouseClick(AWindow.findChild<QAbstractButton*>(QStringLiteral("CancelButton")),
                                         Qt::LeftButton);
        }
        ClickOk(AWindow);
    }
};

// Runs the coordinator with the real dialogs, but without a parent window and with empty callback
// and window ports.
class SizeProposal : public ::testing::Test {
protected:
    SizeProposal()
    {
        InstallAppMessageBoxAdapter();
        TScreenFeatureDialogPort dialogs;
        // Errors the coordinator reports itself land here, apart from the boxes noted by TTwoOks,
        // so a test can require that there were none.
        dialogs.ShowError = [this](const std::string& AText) { Errors.push_back(AText); };
        // The port passes the check before the result and the dialog function takes them the other
        // way round, so the lambda reorders them. The new-screen port below does the same.
        dialogs.ExecuteWorldMapDefinitionDialog = [](const std::string& ACaption, bool AShowName, bool AShowAnchor,
                                                     const TWorldMapDialogOptions& ADefaults,
                                                     const TDialogAcceptCheck<TWorldMapDialogOptions>& ACheck,
                                                     TWorldMapDialogOptions& AResult) {
            return ExecuteWorldMapDefinitionDialog(nullptr, ACaption, AShowName, AShowAnchor, ADefaults, AResult,
                                                   ACheck);
        };
        dialogs.ExecuteNewScreenDialog = [](const TNewScreenOptions& ADefaults,
                                            const TDialogAcceptCheck<TNewScreenOptions>& ACheck,
                                            TNewScreenOptions& AResult) {
            return ExecuteNewScreenDialog(nullptr, ADefaults, AResult, ACheck);
        };
        // A project holds its world maps beside its screens.
        Project().AddScreen("Ekran 1", 160, 192);
        Feature = std::make_unique<TScreenFeatureCoordinator>(
            TScreenFeatureParts{&Session, &Screens, &WorldMaps, [] { return TEditorWorkspaceState::ewsGraphics; }}, TScreenFeatureCallbacks{},
            TScreenFeatureUiPort{}, dialogs, TScreenFeatureWindowPort{});
    }

    TScreenWorldProject& Project() { return Session.ActiveScreenContext().Project(); }
    // Measures the session afresh on every call, so the result includes whatever a test has just
    // added.
    TProjectFileTotals Measure() const { return MeasureProjectFile(Session); }
    void ExpectWithinLimits() const
    {
        // A value is the description of a broken limit, and no value means the project fits.
        const std::optional<std::string> excess = ProjectFileLimitExcess(Measure());
        EXPECT_FALSE(excess.has_value()) << excess.value_or("");
    }

    TEditorSession Session{160, 192};
    TScreenWorkspaceController Screens;
    TWorldMapWorkspaceController WorldMaps;
    // Holds pointers to the session and both controllers, so it is declared after them and
    // destroyed before them.
    std::unique_ptr<TScreenFeatureCoordinator> Feature;
    std::vector<std::string> Errors;
};

TEST_F(SizeProposal, ANewWorldMapTooLargeComesBackAsTheLargestThatFits)
{
    // Room for 4,000 more world-map cells.
    const std::int64_t room = 4000;
    const std::int64_t filled = ProjectMaxWorldMapCells - room;
    // Uses up the filled cells exactly: whole rows of 4,096 in one map and the remainder as a
    // single row in the next.
    Project().AddMap("Pas", 4096, static_cast<int>(filled / 4096));
    Project().AddMap("Reszta", static_cast<int>(filled % 4096), 1);
    // The count before the command is also the index at which the new map is expected.
    const int maps = Project().MapCount();

    // 100 x 100 asks for 10,000 cells where 4,000 are free. The proposal keeps the width and
    // lowers the height to 4,000 / 100 = 40.
    TTwoOks run{QStringLiteral("100"), QStringLiteral("100"), {}, {}, {}};
    {
        TModalAnswer answer(std::ref(run));
        EXPECT_TRUE(Feature->RunWorldMapCommand(TWorldMapCommand::wmcNew, 0));
    }
    // Must be fatal, since the next line reads the first box.
    ASSERT_EQ(run.Boxes.size(), 1u);
    EXPECT_NE(run.Boxes[0].find(DialogProposalNote()), std::string::npos) << run.Boxes[0];
    EXPECT_EQ(run.DialogShows, 2);
    EXPECT_EQ(run.ShownWidth, QStringLiteral("100"));
    EXPECT_EQ(run.ShownHeight, QStringLiteral("40"));
    EXPECT_TRUE(Errors.empty());
    ASSERT_EQ(Project().MapCount(), maps + 1);
    const TWorldMap& added = Project().GetMap(maps);
    EXPECT_EQ(added.WidthScreens(), 100);
    EXPECT_EQ(added.HeightScreens(), 40);
    ExpectWithinLimits();
}

TEST_F(SizeProposal, ANewScreenTooLargeComesBackAsTheLargestThatFits)
{
    // Room for 160 x 100 pixels more; the dialog opens with that size, and 320 x 200 is typed.
    const std::int64_t filled = ProjectMaxScreenPixels - 160 * 100 - Measure().ScreenPixels;
    // Fills the pixels with screens 2,048 wide and at most 2,048 high, then one single-row screen
    // for what is left. With 5,000 left, it adds 2,048 x 2 and then 904 x 1.
    for (std::int64_t left = filled; left > 0;) {
        const int rows = static_cast<int>(std::min<std::int64_t>(left / 2048, 2048));
        if (rows == 0) {
            Project().AddScreen("Reszta", static_cast<int>(left), 1);
            break;
        }
        Project().AddScreen("Duzy", 2048, rows);
        left -= std::int64_t{2048} * rows;
    }
    const int screens = Project().ScreenCount();

    // 320 x 200 needs 64,000 pixels and 16,000 are free, so the width stays and the height becomes
    // 16,000 / 320 = 50.
    TTwoOks run{QStringLiteral("320"), QStringLiteral("200"), {}, {}, {}};
    {
        TModalAnswer answer(std::ref(run));
        Feature->NewScreen();
    }
    ASSERT_EQ(run.Boxes.size(), 1u);
    EXPECT_NE(run.Boxes[0].find(DialogProposalNote()), std::string::npos) << run.Boxes[0];
    EXPECT_EQ(run.ShownWidth, QStringLiteral("320"));
    EXPECT_EQ(run.ShownHeight, QStringLiteral("50"));
    EXPECT_TRUE(Errors.empty());
    ASSERT_EQ(Project().ScreenCount(), screens + 1);
    const TScreenDocument& added = Project().GetScreen(screens);
    EXPECT_EQ(added.Image().Width(), 320);
    EXPECT_EQ(added.Image().Height(), 50);
    ExpectWithinLimits();
}

// A full 100 x 100 world map, a screen on every cell, and room for 4,000 cells more: a refused
// resize proposes only sizes that keep every cell, and none (nor the note) where no such size fits.
TEST_F(SizeProposal, AResizedWorldMapIsNeverProposedSmallerThanItIs)
{
    const std::uint32_t screen = Project().GetScreen(0).Id();
    // The map may grow to 10,000 + 4,000 = 14,000 cells, which is 140 x 100 or 100 x 140. Keeping
    // the typed 300 columns would leave only 46 rows and cut off placed screens, so the width
    // gives way instead. At 80 columns, screens are lost at any height, so nothing is proposed.
    const struct {
        const char* Case;
        QString Width, Height;
        std::optional<TUnitSize> Proposed;
    } cases[] = {
        {"wider", QStringLiteral("200"), QStringLiteral("100"), TUnitSize{140, 100}},
        {"taller", QStringLiteral("100"), QStringLiteral("300"), TUnitSize{100, 140}},
        {"wider and taller", QStringLiteral("300"), QStringLiteral("300"), TUnitSize{140, 100}},
        {"narrower and taller", QStringLiteral("80"), QStringLiteral("300"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        while (Project().MapCount() > 0) Project().DeleteMapById(Project().GetMap(0).Id());
        TWorldMap& full = Project().AddMap("Pelna", 100, 100);
        // The id is kept to find the map again after other maps are added and the command has run.
        const std::uint32_t id = full.Id();
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) full.SetScreenId(x, y, screen);
        // Measured after the full map is added, so its 10,000 cells are counted and exactly 4,000
        // stay free.
        const std::int64_t filled = ProjectMaxWorldMapCells - 4000 - Measure().WorldMapCells;
        Project().AddMap("Pas", 4096, static_cast<int>(filled / 4096));
        Project().AddMap("Reszta", static_cast<int>(filled % 4096), 1);

        // Without an expected proposal, the run ends with Cancel instead of a second OK.
        TTwoOks run{c.Width, c.Height, {}, {}, {}, 0, c.Proposed.has_value()};
        {
            TModalAnswer answer(std::ref(run));
            Feature->RunWorldMapCommand(TWorldMapCommand::wmcResize, id);
        }
        ASSERT_EQ(run.Boxes.size(), 1u);
        EXPECT_EQ(run.Boxes[0].find(DialogProposalNote()) != std::string::npos, c.Proposed.has_value()) << run.Boxes[0];
        // With no proposal, the dialog shows the typed 80 x 300 again, while the map itself stays
        // at 100 x 100.
        const TUnitSize shown = c.Proposed.value_or(TUnitSize{c.Width.toInt(), c.Height.toInt()});
        EXPECT_EQ(run.ShownWidth.toInt(), shown.Columns);
        EXPECT_EQ(run.ShownHeight.toInt(), shown.Rows);
        const TWorldMap* map = Project().FindMapById(id);
        ASSERT_NE(map, nullptr);
        const TUnitSize size = c.Proposed.value_or(TUnitSize{100, 100});
        EXPECT_EQ(map->WidthScreens(), size.Columns);
        EXPECT_EQ(map->HeightScreens(), size.Rows);
        // Every placed screen must survive, whether the map grew or the resize was cancelled.
        EXPECT_EQ(CountPlacedWorldMapCells(*map), 100 * 100);
        ExpectWithinLimits();
    }
    EXPECT_TRUE(Errors.empty());
}

} // namespace
} // namespace orvik::size_proposal_tests
