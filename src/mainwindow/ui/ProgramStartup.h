#pragma once
// The program's start-up and shut-down around the main window. main() is RunProgram; the steps are
// reachable one by one so that they can be driven without the event loop.
#include "mainwindow/ui/MainForm.h"

#include <QApplication>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvik {

class TProgramStartup {
public:
    // The arguments whole, argument 0 being the program.
    explicit TProgramStartup(std::vector<std::string> AArguments);
    // Finishes when that has not happened yet, so texts and windows go also after an error.
    ~TProgramStartup();
    TProgramStartup(const TProgramStartup&) = delete;
    TProgramStartup& operator=(const TProgramStartup&) = delete;

    // Everything before the event loop, with the application object in place: application
    // services, font, languages, texts, title, the main window and the command-line project.
    // False when the program is to end at once (no language chosen). A language whose texts cannot
    // be loaded raises.
    bool Start();
    // Shows the main window and runs the event loop until the main window closes.
    int RunMessageLoop();
    // Frees the main window, the localiser, the catalogue and the language data, in this order.
    void Finish();
    // Start, the event loop and Finish.
    int Run();

    TMainForm* MainForm() const { return FMainForm.get(); }
    // A seam for tests: the project the command line named.
    const std::string& CommandLineProjectName() const { return FCommandLineProjectName; }

private:
    std::vector<std::string> FArguments;
    std::string FCommandLineProjectName;
    std::unique_ptr<TMainForm> FMainForm;
    bool FLanguagesLoaded = false;
    bool FTextsCreated = false;
};

// Makes the application object; null means one exists already (tests run inside their own).
using TApplicationFactory = std::function<std::unique_ptr<QApplication>(int& argc, char** argv)>;

// The whole program: the exception sink first, then the application object and the start-up
// steps inside one handler. An error of the program's classes escaping them is reported as fatal
// while the application object still exists, and the result is 1.
int RunProgram(int& argc, char** argv, const TApplicationFactory& AMakeApplication);
// With the program's own application object.
int RunProgram(int& argc, char** argv);

} // namespace orvik
