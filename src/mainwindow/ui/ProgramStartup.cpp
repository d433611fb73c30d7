#include "mainwindow/ui/ProgramStartup.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/qt/AppEvents.h"
#include "platform/qt/AppMessageBox.h"
#include "platform/qt/OrvikApplication.h"
#include "platform/qt/ServerWindowPlace.h"
#include "shell/AppFont.h"
#include "shell/AppLanguages.h"
#include "shell/AppTextCatalog.h"
#include "shell/CommandLine.h"
#include "shell/SettingsFile.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/ExceptionSink.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/LanguageChooser.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/ShortcutFormSupport.h"
#include "shell/ui/SplashWindow.h"
#include "shell/ui/TitleBarButtons.h"

#include <QLocale>

#include <utility>

namespace orvik {

TProgramStartup::TProgramStartup(std::vector<std::string> AArguments) : FArguments(std::move(AArguments)) {}

TProgramStartup::~TProgramStartup() { Finish(); }

bool TProgramStartup::Start()
{
    ResetSettingsStore();
    TAppEvents::Instance();
    KeepPopupsAtTheirOwners();
    InstallPopupCloseShortcut();
    InstallPopupFormLook();
    InstallAppMessageBoxAdapter();
    // The font service needs the toolkit's fonts before it can resolve the setting.
    InstallQtAppFontPort();
    LoadAppFontSetting(SettingsFilePath());

    SetUserDecimalSeparator(QLocale().decimalPoint().toStdString());
    InitAppLanguages(LanguageChoiceFilePath(), SettingsFilePath());
    FLanguagesLoaded = true;
    if (!ChooseAppLanguageAtStart()) return false;

    CreateAppTexts();
    AppTextLocalizerInstance();
    FTextsCreated = true;
    if (std::string error; !LoadCurrentLanguageTexts(error)) throw Exception(error);
    // What the start met is told now, in the chosen language; the settings file's troubles are
    // told by the main window.
    for (const std::string& warning : AppLanguageStartWarnings())
        AppMessageDlg(warning, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});

    // The main window owns its taskbar entry, so the title shows as its caption; Qt's display name
    // is left unset because Qt would append it to every window title.
    QCoreApplication::setApplicationName("Orvik");
    QCoreApplication::setApplicationVersion("0.51");
    ShowSplashScreen();

    FMainForm = std::make_unique<TMainForm>(FArguments);
    FCommandLineProjectName = CommandLineProjectFile(FArguments);
    // Failures are reported by the form; the new picture stays.
    if (!FCommandLineProjectName.empty()) FMainForm->OpenProjectFromCommandLine(FCommandLineProjectName);
    FMainForm->UpdateWindowCaption();
    return true;
}

int TProgramStartup::RunMessageLoop()
{
    // The loop ends as soon as the main window's close is allowed, whatever else is open. Qt's own
    // rule (quit once the last window is closed) never comes while an option popup runs its loop,
    // and its quit is refused when a work window turns its close into hiding and another stays.
    const bool quitOnLastWindowClosed = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const QMetaObject::Connection ended =
        QObject::connect(FMainForm.get(), &TMainForm::Closed, qApp, [] { QCoreApplication::exit(0); });
    FMainForm->show();
    const int result = QApplication::exec();
    QObject::disconnect(ended);
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed);
    return result;
}

void TProgramStartup::Finish()
{
    FMainForm.reset();
    ResetSettingsStore();
    SetUserDecimalSeparator(".");
    FreeTitleButtonManager();
    if (FTextsCreated) {
        FreeAppTextLocalizer();
        FreeAppTexts();
        FTextsCreated = false;
    }
    if (FLanguagesLoaded) {
        FreeAppLanguages();
        FLanguagesLoaded = false;
    }
    FCommandLineProjectName.clear();
}

int TProgramStartup::Run()
{
    int result = 0;
    if (Start()) result = RunMessageLoop();
    Finish();
    return result;
}

int RunProgram(int& argc, char** argv, const TApplicationFactory& AMakeApplication)
{
    // Fixed now, before an update of the program can replace its file.
    ProgramFilePath();
    InstallAppExceptionHandler();
    // Destroyed in reverse: the start-up's texts and windows go before the application object.
    std::unique_ptr<QApplication> application;
    TProgramStartup startup(std::vector<std::string>(argv, argv + argc));
    try {
        application = AMakeApplication(argc, argv);
        return startup.Run();
    } catch (const Exception& error) {
        ReportFatalException(error);
        return 1;
    }
}

int RunProgram(int& argc, char** argv)
{
    return RunProgram(argc, argv, [](int& count, char** values) -> std::unique_ptr<QApplication> {
        return std::make_unique<TOrvikApplication>(count, values);
    });
}

} // namespace orvik
