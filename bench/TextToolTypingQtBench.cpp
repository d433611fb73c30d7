// One key typed into a long text being placed, in the real main window offscreen: about 100 KB
// of prose in lines of 60 characters, placed as pixels on a 320 x 192 character picture. The key
// goes to the text tool's hidden input and the canvas repaints; the keys alternate between a
// letter at the end and Backspace, so the text keeps its length. Target: a key costs about the
// same whatever the text's length, a few milliseconds.
#include "QtBenchApplication.h"
#include "mainwindow/ui/MainForm.h"
#include "model/CharacterGraphics.h"
#include "model/EditorSession.h"
#include "platform/Paths.h"
#include "texttool/TextToolFeatureCoordinator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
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
}

void BM_TextToolKeyIntoLongText(benchmark::State& state)
{
    bench::EnsureQtApplication();
    std::random_device random;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvik-bench-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    SetProgramFilePathOverride(folder / "orvik");
    {
        auto form = std::make_unique<TMainForm>(std::vector<std::string>{"orvik"});
        form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        form->UpdateModeSpecificControls();
        form->SyncCharacterDocument(true);
        form->resize(1180, 900);
        form->show();
        QApplication::processEvents();
        form->SelectTool(static_cast<int>(TDrawTool::dtText));
        form->TextToolCoordinator().SetAnchorAtPixel({8, 8});
        auto* input = static_cast<QPlainTextEdit*>(form->TextToolInput());
        input->setPlainText(LongText(static_cast<int>(state.range(0))));
        input->moveCursor(QTextCursor::End);
        QApplication::processEvents();
        if (form->TextToolCoordinator().PlacementSession().Text().size() < std::size_t(state.range(0)))
            state.SkipWithError("the text did not reach the session");
        bool letter = true;
        for (auto _ : state) {
            if (letter) Key(input, Qt::Key_X, QStringLiteral("x"));
            else Key(input, Qt::Key_Backspace, QString());
            letter = !letter;
            QApplication::processEvents();
        }
        state.SetLabel(std::to_string(form->TextToolCoordinator().PlacementSession().Text().size()) + " units");
    }
    SetProgramFilePathOverride(std::nullopt);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_TextToolKeyIntoLongText)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::text_tool_typing_bench
