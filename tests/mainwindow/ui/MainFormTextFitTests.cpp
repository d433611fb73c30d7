// The main window shows its texts whole as the program shows it: the controls placed by hand in it
// and in the work windows docked in it make room for their texts when it shows.
#include "mainwindow/ui/MainForm.h"
#include "MainFormFixture.h"

#include "mainwindow/coordinators/ui/MainFormLayout.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "platform/AppText.h"
#include "platform/Json.h"
#include "platform/TestFolder.h"
#include "shell/WorkWindowDocking.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/MainWindowCoordinator.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace orvik::main_form_text_fit_tests {
namespace {

class MainFormTextFitTest : public test::TMainFormFixture {};

// A label of the docked DLI window placed narrower than its text, as a longer translation leaves
// it, shows its whole text once the main window shows.
TEST_F(MainFormTextFitTest, ControlsPlacedByHandInTheWindowAndItsDocksWidenToTheirTextsWhenItShows)
{
    QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibDliColors), Qt::LeftButton);
    ASSERT_TRUE(Form->WindowCoordinator().DockWindow(TWorkWindowId::wwDliColors, TDockEdge::deRight, 0));
    auto* label = Form->findChild<QLabel*>("DliEntryListLabel");
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->window(), Form.get()) << "the DLI window is docked";

    Form->hide();
    label->resize(12, label->height());
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    QApplication::processEvents();
    EXPECT_TRUE(label->isVisible());
    EXPECT_GE(label->width(), label->sizeHint().width()) << "\"" << label->text().toStdString() << "\"";
}

// In a character mode the pointer over the canvas makes the longest status line, too long for the
// bar in any window up to the usual width in either language: the bar gives up what a person reads
// least first, never the undo and redo counts nor what lies under the pointer, and the picture's
// size and the tool only after everything else that may go. Measured in the bar's own font.
TEST_F(MainFormTextFitTest, TheStatusLineTooLongForTheBarKeepsTheUndoCountsThePointerTheSizeAndTheTool)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    Form->UpdateModeSpecificControls();
    Form->SyncCharacterDocument(true);
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(2, 2));
    ASSERT_EQ(Form->Session().UndoManager().Count(), 1);
    auto* bar = Form->findChild<TStatusBar*>();
    ASSERT_NE(bar, nullptr);

    const TJson english =
        ParseJson(test::ReadFile(std::filesystem::path(ORVIK_SOURCE_DIR) / "resources" / "texts" / "en.json"));
    struct TLookupGuard {
        ~TLookupGuard()
        {
            SetAppTextLookup({});
            NotifyAppTextsChanged();
        }
    } guard;
    struct TCase {
        const char* Language;
        TAppTextLookup Lookup;
        std::vector<const char*> Kept;
    };
    const TCase cases[] = {
        {"pl", {}, {"Undo: 1 | Redo: 0", "Kursor: 57,30", "Komorka: 14,3 + 1,6", "Rozmiar: 160x192 px", "Narzedzie: "}},
        {"en",
         [&english](std::string_view AKey, std::string_view ADefault) {
             const auto it = english.find(std::string(AKey));
             return it != english.end() ? it->get<std::string>() : std::string(ADefault);
         },
         {"Undo: 1 | Redo: 0", "Cursor: 57,30", "Cell: 14,3 + 1,6", "Size: 160x192 px", "Tool: "}},
    };
    for (const int width : {1024, 1180, 1280}) {
        SCOPED_TRACE(width);
        Form->resize(width, Form->height());
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Language);
            SetAppTextLookup(c.Lookup);
            NotifyAppTextsChanged();
            QTest::mouseMove(Canvas(), At(56, 30));
            QTest::mouseMove(Canvas(), At(57, 30));
            QApplication::processEvents();
            ASSERT_EQ(Form->width(), width);

            // As the panel draws it: 6 pixels in from either end.
            const int room = bar->width() - 12;
            const QFontMetrics metrics(bar->font());
            ASSERT_GT(metrics.horizontalAdvance(bar->PanelText()), room) << bar->PanelText().toStdString();
            const QString shown = bar->ShownText(room);
            EXPECT_LE(metrics.horizontalAdvance(shown), room) << shown.toStdString();
            for (const char* part : c.Kept)
                EXPECT_TRUE(shown.contains(QLatin1String(part))) << part << " in " << shown.toStdString();
        }
    }
}

} // namespace
} // namespace orvik::main_form_text_fit_tests
