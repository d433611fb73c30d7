// A size the project file has no room for, typed into the real New world map and New screen
// dialogs: the refusal is told, the dialog stays with the largest size that fits in its fields,
// and a second OK makes the step within the file's limits.
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/ui/ScreenDialog.h"
#include "workspaces/ui/WorldMapWindows.h"

#include "model/DialogAcceptCheck.h"
#include "model/EditorSession.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/qt/AppMessageBox.h"
#include "support/ModalAnswer.h"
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

QLineEdit* Edit(QWidget& AWindow, const char* AName)
{
    auto* edit = AWindow.findChild<QLineEdit*>(QString::fromLatin1(AName));
    if (edit == nullptr) ADD_FAILURE() << "no " << AName;
    return edit;
}

void Type(QWidget& AWindow, const char* AEdit, const QString& AText)
{
    QLineEdit* edit = Edit(AWindow, AEdit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, AText);
}

void ClickOk(QWidget& AWindow)
{
    QTest::mouseClick(AWindow.findChild<QAbstractButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
}

// Types the size into the dialog's first show and presses OK; notes the error box; notes the size
// the dialog shows again and presses OK once more.
struct TTwoOks {
    QString Width;
    QString Height;
    std::vector<std::string> Boxes;
    QString ShownWidth;
    QString ShownHeight;
    int DialogShows = 0;

    void operator()(QWidget& AWindow)
    {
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
        }
        ClickOk(AWindow);
    }
};

class SizeProposal : public ::testing::Test {
protected:
    SizeProposal()
    {
        InstallAppMessageBoxAdapter();
        TScreenFeatureDialogPort dialogs;
        dialogs.ShowError = [this](const std::string& AText) { Errors.push_back(AText); };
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
    TProjectFileTotals Measure() const { return MeasureProjectFile(Session); }
    void ExpectWithinLimits() const
    {
        const std::optional<std::string> excess = ProjectFileLimitExcess(Measure());
        EXPECT_FALSE(excess.has_value()) << excess.value_or("");
    }

    TEditorSession Session{160, 192};
    TScreenWorkspaceController Screens;
    TWorldMapWorkspaceController WorldMaps;
    std::unique_ptr<TScreenFeatureCoordinator> Feature;
    std::vector<std::string> Errors;
};

TEST_F(SizeProposal, ANewWorldMapTooLargeComesBackAsTheLargestThatFits)
{
    // Room for 4,000 more world-map cells.
    const std::int64_t room = 4000;
    const std::int64_t filled = ProjectMaxWorldMapCells - room;
    Project().AddMap("Pas", 4096, static_cast<int>(filled / 4096));
    Project().AddMap("Reszta", static_cast<int>(filled % 4096), 1);
    const int maps = Project().MapCount();

    TTwoOks run{QStringLiteral("100"), QStringLiteral("100"), {}, {}, {}};
    {
        TModalAnswer answer(std::ref(run));
        EXPECT_TRUE(Feature->RunWorldMapCommand(TWorldMapCommand::wmcNew, 0));
    }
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

} // namespace
} // namespace orvik::size_proposal_tests
