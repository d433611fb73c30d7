#include "mainwindow/ui/MainForm.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <QApplication>
#include <QScreen>

#include <exception>
#include <filesystem>

namespace orvik {

TMainForm::TMainForm(QWidget* AParent)
    : QMainWindow(AParent), FDocument(NewScreenViewDocument()), FViewWindow(new TScreenViewWindow(FDocument, this))
{
    setCentralWidget(FViewWindow);
    setWindowTitle(QString::fromUtf8(ApplicationTitle.data(), static_cast<qsizetype>(ApplicationTitle.size())));
    const QSize wanted = FViewWindow->View()->sizeHint() + QSize(4, 4);
    const QScreen* screen = QApplication::primaryScreen();
    const QSize available = screen != nullptr ? screen->availableSize() * 9 / 10 : QSize(1024, 768);
    resize(wanted.boundedTo(available));
}

bool TMainForm::OpenProjectFromCommandLine(const std::string& AFileName)
{
    try {
        std::error_code ec;
        if (!std::filesystem::exists(AFileName, ec))
            throw EFOpenError(Format("Nie znaleziono pliku projektu: %s", {AFileName}));
        LoadScreenViewProject(AFileName, FDocument);
        // The loaded picture may differ in size and mode.
        FViewWindow->View()->SetZoom(FViewWindow->View()->Zoom());
        return true;
    } catch (const std::exception& e) {
        AppMessageDlg(e.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
}

void TMainForm::UpdateWindowCaption()
{
    setWindowTitle(QString::fromStdString(MainWindowCaption(FDocument.FileName.string())));
}

} // namespace orvik
