// The gradients window's page through its widgets: adding a gradient, the key-point strip (double
// click, marker drags, right click), the point editor and fields, and updates that are no edits.
#include "DliPagesFixture.h"

#include "dli_pmg/DliAutomationEditing.h"
#include "shell/ui/RetroControls.h"
#include "support/ModalAnswer.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace orvik::dli_pages_tests {
namespace {

using TPoints = std::vector<std::pair<int, int>>;

class DliGradientPage : public ::testing::Test {
protected:
    DliGradientPage() : F(TDliColorWindowMode::dcwmGradients) {}

    TRetroPaintBox* Graph() const { return F.Find<TRetroPaintBox>("DliGradientPointGraph"); }
    TPoints Points() const
    {
        TPoints points;
        const TDliAutomationTrack& track = F.Automations.GetItem(0).GetTrack(0);
        for (int i = 0; i < track.Count(); ++i) points.emplace_back(track.GetPoint(i).Line, track.GetPoint(i).Value);
        return points;
    }
    // Where the strip shows a line, in the marker band or in the colours above it.
    QPoint Marker(int ALine) const
    {
        return {DliGraphXOfLine(ALine, Graph()->width(), 191), Graph()->height() - 4};
    }
    QPoint Strip(int ALine) const { return {DliGraphXOfLine(ALine, Graph()->width(), 191), 20}; }

    void AddGradient() { TDliPagesFixture::Click(F.C().GradientAddButton); }

    void Drag(QPoint AFrom, QPoint ATo)
    {
        TDliPagesFixture::Mouse(Graph(), QEvent::MouseButtonPress, AFrom, Qt::LeftButton, Qt::LeftButton);
        TDliPagesFixture::Mouse(Graph(), QEvent::MouseMove, ATo, Qt::NoButton, Qt::LeftButton);
        TDliPagesFixture::Mouse(Graph(), QEvent::MouseButtonRelease, ATo, Qt::LeftButton, Qt::NoButton);
    }

    TDliPagesFixture F;
};

TEST_F(DliGradientPage, AddingListsTheNewGradientOnTheScreensBackground)
{
    AddGradient();
    EXPECT_EQ(F.BeforeChanges, 1);
    EXPECT_EQ(F.Changes, 1);
    EXPECT_EQ(TDliPagesFixture::ItemText(F.C().GradientList, 0), "Gradient 0  [COLBK 0-191]");
    EXPECT_EQ(Points(), (TPoints{{0, 0x94}, {191, 0x94}}));
    EXPECT_EQ(F.Find<QLineEdit>("DliGradientPointLineEdit")->text(), "0");
    EXPECT_EQ(F.Find<QLabel>("DliGradientPointColorLabel")->text(), "$94");
}

TEST_F(DliGradientPage, ADoubleClickOnTheStripAddsOnePointAndStartsNoDrag)
{
    AddGradient();
    F.BeforeChanges = 0;
    // In the marker band, away from the markers: afterwards the new marker sits under the pointer,
    // and the button still held must not move it.
    const QPoint at = Marker(96);
    QTest::mouseDClick(Graph(), Qt::LeftButton, {}, at);
    TDliPagesFixture::Mouse(Graph(), QEvent::MouseMove, at + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    TDliPagesFixture::Mouse(Graph(), QEvent::MouseButtonRelease, at + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Points(), (TPoints{{0, 0x94}, {96, 0x94}, {191, 0x94}}));
    EXPECT_EQ(F.BeforeChanges, 1);
    EXPECT_EQ(F.Find<QLineEdit>("DliGradientPointLineEdit")->text(), "96");

    // On an end line the end point is selected instead.
    QTest::mouseDClick(Graph(), Qt::LeftButton, {}, Strip(0));
    EXPECT_EQ(Points().size(), 3u);
    EXPECT_EQ(F.BeforeChanges, 1);
    EXPECT_EQ(F.Find<QLineEdit>("DliGradientPointLineEdit")->text(), "0");
}

TEST_F(DliGradientPage, MarkerDragsStretchOrMoveAndMakeOneChange)
{
    AddGradient();
    QTest::mouseDClick(Graph(), Qt::LeftButton, {}, Strip(96));
    F.BeforeChanges = 0;

    Drag(Marker(0), Marker(0) + QPoint(2, 0)); // within the 2-pixel slack: a click
    EXPECT_EQ(F.BeforeChanges, 0);

    Drag(Marker(0), Marker(40)); // the first marker stretches the whole gradient
    EXPECT_EQ(F.BeforeChanges, 1);
    const TPoints stretched = Points();
    ASSERT_EQ(stretched.size(), 3u);
    EXPECT_EQ(stretched.front().first, 40);
    EXPECT_GT(stretched[1].first, 96);
    EXPECT_LT(stretched[1].first, 191);
    EXPECT_EQ(TDliPagesFixture::ItemText(F.C().GradientList, 0), "Gradient 0  [COLBK 40-191]");

    Drag(Marker(stretched[1].first), Marker(150)); // an inner marker moves alone
    EXPECT_EQ(F.BeforeChanges, 2);
    EXPECT_EQ(Points()[1].first, 150);
    EXPECT_EQ(Points().front().first, 40);

    // A right click deletes an inner marker, never an end one.
    QTest::mouseClick(Graph(), Qt::RightButton, {}, Marker(191));
    EXPECT_EQ(Points().size(), 3u);
    QTest::mouseClick(Graph(), Qt::RightButton, {}, Marker(150));
    EXPECT_EQ(Points(), (TPoints{{40, 0x94}, {191, 0x94}}));
    EXPECT_EQ(F.BeforeChanges, 3);
}

TEST_F(DliGradientPage, ThePointEditorKeepsPointsInOrder)
{
    AddGradient();
    QTest::mouseDClick(Graph(), Qt::LeftButton, {}, Strip(96));
    F.BeforeChanges = 0;
    QLineEdit* line = F.Find<QLineEdit>("DliGradientPointLineEdit");
    struct Case { const char* Typed; int Line; int Changes; };
    const Case cases[] = {
        {"191", 190, 1}, // up to one line before the next point
        {"abc", 190, 1}, // no number: nothing
        {"50", 50, 2},
        {"0", 1, 3},
    };
    for (const Case& c : cases) {
        TDliPagesFixture::TypeAndEnter(line, c.Typed);
        EXPECT_EQ(Points()[1].first, c.Line) << c.Typed;
        EXPECT_EQ(line->text().toStdString(), std::to_string(c.Line)) << c.Typed;
        EXPECT_EQ(F.BeforeChanges, c.Changes) << c.Typed;
    }
}

TEST_F(DliGradientPage, FieldsApplyOnceAndProgramUpdatesAreNoEdits)
{
    AddGradient();
    F.BeforeChanges = F.Changes = 0;
    F.Bind();
    F.C().RefreshGradientEditor();
    EXPECT_EQ(F.BeforeChanges, 0);
    EXPECT_EQ(F.Changes, 0);

    auto* reg = F.Find<QComboBox>("DliGradientRegisterCombo");
    reg->setCurrentIndex(static_cast<int>(TAtariColorRegister::acrCOLPF2));
    EXPECT_EQ(F.BeforeChanges, 1);
    EXPECT_EQ(TDliPagesFixture::ItemText(F.C().GradientList, 0), "Gradient 0  [COLPF2 0-191]");

    auto* step = F.Find<QLineEdit>("DliGradientStepEdit");
    TDliPagesFixture::TypeAndEnter(step, "4");
    EXPECT_EQ(F.Automations.GetItem(0).Step(), 4);
    TDliPagesFixture::TypeAndEnter(step, "4"); // the same value: nothing
    EXPECT_EQ(F.BeforeChanges, 2);
    // Repeat count and phase follow the repeat mode.
    EXPECT_FALSE(F.Find<QLineEdit>("DliGradientRepeatCountEdit")->isEnabled());
    F.Find<QComboBox>("DliGradientRepeatModeCombo")->setCurrentIndex(1);
    EXPECT_TRUE(F.Find<QLineEdit>("DliGradientRepeatCountEdit")->isEnabled());
    EXPECT_EQ(F.BeforeChanges, 3);
    EXPECT_EQ(F.Changes, 3);
}

TEST_F(DliGradientPage, TheImportMenuItemBuildsAGradientFromAPastedTable)
{
    AddGradient();
    TDliPagesFixture::TypeAndEnter(F.Find<QLineEdit>("DliGradientStepEdit"), "8");
    F.BeforeChanges = 0;
    int windows = 0;
    std::string start, step;
    {
        TModalAnswer answer([&](QWidget& AWindow) {
            ++windows;
            start = AWindow.findChild<QLineEdit*>("DliTableImportStartLineEdit")->text().toStdString();
            step = AWindow.findChild<QLineEdit*>("DliTableImportStepEdit")->text().toStdString();
            AWindow.findChild<QPlainTextEdit*>("DliTableImportSourceMemo")->insertPlainText("dta $10,$12,$14");
            QTest::mouseClick(AWindow.findChild<QPushButton*>("DliTableImportAcceptButton"), Qt::LeftButton);
        });
        F.C().GradientImportMenuItem->trigger();
    }
    EXPECT_EQ(windows, 1);
    // The selected gradient's start and step are the window's defaults.
    EXPECT_EQ(start, "0");
    EXPECT_EQ(step, "8");
    ASSERT_EQ(F.Automations.Count(), 2);
    EXPECT_EQ(F.BeforeChanges, 1);
    EXPECT_EQ(TDliPagesFixture::ItemText(F.C().GradientList, 1), "Importowana tabela  [COLBK 0-16]");
    EXPECT_EQ(F.C().SelectedGradient(), &F.Automations.GetItem(1));
}

// The import and the integration ask the owner about the project file before they change anything:
// the import window shows the screen's room, and a step the owner refuses is told in a message box
// and leaves the automations, the entries and the undo history alone.
TEST_F(DliGradientPage, TheImportAndTheIntegrationAskTheProjectFileFirst)
{
    AddGradient(); // selected
    const std::string refusal = "Krok nie zostal wykonany: po nim projektu nie daloby sie zapisac.";
    struct Case {
        const char* Name;
        TDliAutomationRoom Room;
        bool Refused;    // by the owner's check
        bool Integrate;  // else the table import of three bytes
        std::string ImportStatus; // as the window showed it
        std::vector<std::string> Asked;
        std::vector<std::string> Boxes;
    };
    const Case cases[] = {
        {"a table past the room", {2, TProjectFileLimit::pflDliPoints}, false, false,
         "Limit pliku: 65535 punktow DLI na ekran; miejsce na 2 punkty, tabela ma 3 bajty.", {}, {}},
        {"an import the file refuses", {}, true, false, "Gotowe: 3 bajtow, linie 0-2.",
         {"Import tabeli assemblera, points: 3"}, {refusal}},
        {"an integration the file refuses", {}, true, true, "", {"Integracja automatyzacji z DLI, entries: 1"},
         {refusal}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        F.Room = c.Room;
        F.Refusal = c.Refused ? std::optional<std::string>(refusal) : std::nullopt;
        F.Asked.clear();
        F.BeforeChanges = 0;
        std::string status;
        std::vector<std::string> boxes;
        {
            TModalAnswer answer([&](QWidget& AWindow) {
                if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                    boxes.push_back(box->text().toStdString());
                    box->button(QMessageBox::Ok)->click();
                    return;
                }
                QTest::keyClicks(AWindow.findChild<QPlainTextEdit*>("DliTableImportSourceMemo"), "dta 1,2,3");
                status = AWindow.findChild<QLabel*>("DliTableImportStatusLabel")->text().toStdString();
                QTest::mouseClick(AWindow.findChild<QPushButton*>("DliTableImportAcceptButton"), Qt::LeftButton);
                if (AWindow.isVisible())
                    QTest::mouseClick(AWindow.findChild<QPushButton*>("DliTableImportCancelButton"), Qt::LeftButton);
            });
            if (c.Integrate)
                TDliPagesFixture::Click(F.C().GradientIntegrateButton);
            else
                F.C().GradientImportMenuItem->trigger();
        }
        EXPECT_EQ(status, c.ImportStatus);
        EXPECT_EQ(F.Asked, c.Asked);
        EXPECT_EQ(boxes, c.Boxes);
        EXPECT_EQ(F.Automations.Count(), 1);
        EXPECT_EQ(F.Program.Count(), 0);
        EXPECT_EQ(F.BeforeChanges, 0);
    }
}

} // namespace
} // namespace orvik::dli_pages_tests
