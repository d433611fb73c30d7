// Orvik's main block. Until the main window exists it shows the project named on the command
// line, or a new picture, in a plain window through the screen renderer.
#include "canvas/ui/ScreenViewWindow.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/qt/AppMessageBox.h"
#include "shell/AppTextCatalog.h"
#include "shell/CommandLine.h"

#include <QApplication>
#include <QScreen>

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace orvik::orvik_main_cpp {
namespace {

// Errors are shown in a message box; the new picture stays.
void OpenProjectFromCommandLine(const std::string& fileName, TScreenViewDocument& document)
{
    try {
        if (!std::filesystem::exists(fileName))
            throw EFOpenError(Format("Nie znaleziono pliku projektu: %s", {fileName}));
        LoadScreenViewProject(fileName, document);
    } catch (const std::exception& e) {
        AppMessageDlg(e.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

} // namespace
} // namespace orvik::orvik_main_cpp

int main(int argc, char** argv)
{
    using namespace orvik;
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orvik");
    QApplication::setApplicationVersion("0.51");
    InstallAppMessageBoxAdapter();
    CreateAppTexts();
    int result = 0;
    {
        TScreenViewDocument document = NewScreenViewDocument();
        const std::string projectFile = CommandLineProjectFile(std::vector<std::string>(argv, argv + argc));
        if (!projectFile.empty()) orvik_main_cpp::OpenProjectFromCommandLine(projectFile, document);

        TScreenViewWindow window(document);
        std::string caption = "Orvik 0.51";
        if (!document.FileName.empty()) caption += " - " + document.FileName.filename().string();
        window.setWindowTitle(QString::fromStdString(caption));
        const QSize wanted = window.View()->sizeHint() + QSize(4, 4);
        const QSize available = QApplication::primaryScreen() != nullptr
                                    ? QApplication::primaryScreen()->availableSize() * 9 / 10
                                    : QSize(1024, 768);
        window.resize(wanted.boundedTo(available));
        window.show();
        result = QApplication::exec();
    }
    FreeAppTexts();
    return result;
}
