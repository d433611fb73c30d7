// One key typed into a long text being placed, in the real main window offscreen: about 100 KB
// of prose in lines of 60 characters, placed as pixels on a 320 x 192 character picture, drawn
// from the screen's character set or from an installed font. The key goes to the text tool's
// hidden input at the end of the text and the canvas repaints; only the named key is timed, the
// one that brings the text back to its length is not. Target: a key costs about the same
// whatever the text's length, a few milliseconds.
#include "BenchChecks.h"
#include "BenchSettingsFolder.h"
#include "QtBenchApplication.h"
#include "mainwindow/ui/MainForm.h"
#include "model/CharacterGraphics.h"
#include "model/EditorSession.h"
#include "texttool/TextToolFeatureCoordinator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace orvik::text_tool_typing_bench {
namespace {

QString LongText(int ACharacters)
{
    const QString words = QStringLiteral("the quick brown fox jumps over the lazy dog ");
    QString text;
    text.reserve(ACharacters + 64);
    int column = 0;
    while (text.size() < ACharacters) {
        const QChar c = words[text.size() % words.size()];
        if (column == 60) {
            text += QChar(u'\n');
            column = 0;
        } else {
            text += c;
            ++column;
        }
    }
    return text;
}

void Key(QWidget* AInput, int AKey, const QString& AText)
{
    QKeyEvent press(QEvent::KeyPress, AKey, Qt::NoModifier, AText);
    QApplication::sendEvent(AInput, &press);
    QKeyEvent release(QEvent::KeyRelease, AKey, Qt::NoModifier, AText);
    QApplication::sendEvent(AInput, &release);
    QApplication::processEvents();
}

void Letter(QWidget* AInput) { Key(AInput, Qt::Key_X, QStringLiteral("x")); }
void Backspace(QWidget* AInput) { Key(AInput, Qt::Key_Backspace, QString()); }

// Arguments: the text's length, 0 for a letter or 1 for Backspace, 0 for the character set or 1
// for an installed font.
void BM_TextToolKeyIntoLongText(benchmark::State& state)
{
    bench::EnsureQtApplication();
    const bench::TBenchSettingsFolder settings;
    {
        auto form = std::make_unique<TMainForm>(std::vector<std::string>{"orvik"});
        form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        form->UpdateModeSpecificControls();
        form->SyncCharacterDocument(true);
        form->resize(1180, 900);
        form->show();
        QApplication::processEvents();
        form->SelectTool(static_cast<int>(TDrawTool::dtText));
        TTextToolFeatureCoordinator& coordinator = form->TextToolCoordinator();
        coordinator.SetAnchorAtPixel({8, 8});
        if (state.range(2) == 1) {
            TTextPlacementOptions options = coordinator.PlacementSession().Options();
            options.GlyphSourceKind = TTextGlyphSourceKind::tgskWindowsFont;
            coordinator.PlacementSession().SetOptions(options);
            coordinator.WindowPreviewChanged();
        }
        auto* input = static_cast<QPlainTextEdit*>(form->TextToolInput());
        input->setPlainText(LongText(static_cast<int>(state.range(0))));
        input->moveCursor(QTextCursor::End);
        QApplication::processEvents();
        if (coordinator.PlacementSession().Text().size() < std::size_t(state.range(0)))
            state.SkipWithError("the text did not reach the session");
        if (coordinator.Preview().IsEmpty()) state.SkipWithError("nothing is previewed");
        const bool letter = state.range(1) == 0;
        const std::size_t length = coordinator.PlacementSession().Text().size();
        for (auto _ : state) {
            if (letter) {
                Letter(input);
                state.PauseTiming();
                const bool typed = coordinator.PlacementSession().Text().size() == length + 1;
                Backspace(input);
                state.ResumeTiming();
                if (!bench::Require(state, typed, "the letter did not reach the text")) break;
            } else {
                Backspace(input);
                state.PauseTiming();
                const bool typed = coordinator.PlacementSession().Text().size() + 1 == length;
                Letter(input);
                state.ResumeTiming();
                if (!bench::Require(state, typed, "the Backspace did not reach the text")) break;
            }
        }
        state.SetLabel(std::to_string(coordinator.PlacementSession().Text().size()) + " units");
    }
}
BENCHMARK(BM_TextToolKeyIntoLongText)
    ->ArgNames({"length", "backspace", "font"})
    ->ArgsProduct({{1000, 100000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::text_tool_typing_bench
