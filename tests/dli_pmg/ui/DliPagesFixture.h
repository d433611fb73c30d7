/*
 * Builds a real colour window on data the fixture owns and shows it, so tests can drive its
 * widgets and then read the results. Edits land in Program and Automations, while the window's
 * callbacks write to the counters and lists. Room and Refusal work the other way: a test sets them
 * beforehand and the callbacks hand them to the controller. Bind passes the data to the window
 * again, as a program update would.
 */
#pragma once
// A DLI automation window (gradients or paths) over a 192-line screen, with a fake owner that
// counts before-change and changed calls and keeps what the preview and path-editor events said.
#include "dli_pmg/ui/DliColorWindow.h"

#include "model/AtariPalette.h"
#include "platform/TestFolder.h"
#include "platform/qt/AppMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace orvik::dli_pages_tests {

// What a preview event carried: none, or the automation's first key point values.
struct TPreviewSeen {
    // Tells a null automation from one without points, since both leave Values empty.
    bool Shown = false;
    std::vector<int> Values;
};

struct TPathEditorSeen {
    int Automation;
    int Point;
    bool Visible;
    bool operator==(const TPathEditorSeen&) const = default;
};

class TDliPagesFixture {
public:
    explicit TDliPagesFixture(TDliColorWindowMode AMode)
    {
        InstallAppMessageBoxAdapter();
        // A gradient added on COLBK starts with this colour at both ends, so the page tests expect
        // $94.
        Base[TAtariColorRegister::acrCOLBK] = 0x94;
        BasePmg[TDliPmgRegister::dprHPOSP0] = 48;
        TDliColorWindowEvents events;
        // The handlers capture this, so the fixture must stay at one address while the window
        // lives.
        events.Controller.OnBeforeChange = [this] { ++BeforeChanges; };
        events.Controller.OnChanged = [this] { ++Changes; };
        events.Controller.OnAutomationPreview = [this](const TDliAutomation* AAutomation) {
            TPreviewSeen seen;
            seen.Shown = AAutomation != nullptr;
            if (AAutomation != nullptr && AAutomation->TrackCount() > 0)
                for (int i = 0; i < AAutomation->GetTrack(0).Count(); ++i)
                    seen.Values.push_back(AAutomation->GetTrack(0).GetPoint(i).Value);
            Previews.push_back(seen);
        };
        events.Controller.OnPathEditor = [this](int AAutomation, int APoint, bool AVisible) {
            PathEditor.push_back({AAutomation, APoint, AVisible});
        };
        // Room and Refusal are read at call time, so a test can change them between cases without
        // building a new window.
        events.Controller.QueryAutomationRoom = [this] { return Room; };
        events.Controller.CheckAddAutomation = [this](const TDliAutomation& AAutomation, const std::string& AStep) {
            // The step and its size are joined into one text, such as "Import tabeli assemblera,
            // points: 3"; an empty Refusal lets the step go on.
            Asked.push_back(AStep + ", points: " + std::to_string(AAutomation.GetTrack(0).Count()));
            return Refusal;
        };
        events.Controller.CheckReplaceProgram = [this](const TDliColorProgram& AProgram, const TDliAutomation*,
                                                       const std::string& AStep) {
            Asked.push_back(AStep + ", entries: " + std::to_string(AProgram.Count()));
            return Refusal;
        };
        TDliColorWindowOptions options;
        // Settings go to the test's own folder, so stored ones cannot sway the result.
        options.SettingsFile = Folder / "settings.ini";
        options.IconLayoutFile = Folder / "icons.ini";
        Window = std::make_unique<TDliColorWindow>(nullptr, &Palette, AMode, events, options);
        Bind();
        Window->ShowNear(nullptr);
        // Lets pending show and layout events run before tests work out positions from widget
        // sizes.
        QApplication::processEvents();
    }

    TDliColorDialogController& C() const { return Window->Controller(); }
    void Bind() { Window->UpdateData(&Palette, Base, BasePmg, 192, &Program, &Automations); }

    template <typename T>
    T* Find(const char* AName) const
    {
        // Gives null when no child has both this name and this type.
        return Window->ContentControl()->findChild<T*>(QString::fromLatin1(AName));
    }

    static void Click(QAbstractButton* AButton) { QTest::mouseClick(AButton, Qt::LeftButton); }
    // Replaces the edit's text as typed and leaves it with Enter.
    static void TypeAndEnter(QLineEdit* AEdit, const char* AText)
    {
        AEdit->setFocus();
        AEdit->selectAll();
        QTest::keyClicks(AEdit, QString::fromLatin1(AText));
        QTest::keyClick(AEdit, Qt::Key_Return);
    }
    static std::string ItemText(const QListWidget* AList, int ARow)
    {
        return AList->item(ARow) != nullptr ? AList->item(ARow)->text().toStdString() : std::string("<none>");
    }

    // A pointer event as the mouse sends it, buttons held as given.
    static void Mouse(QWidget* AWidget, QEvent::Type AType, QPoint APosition, Qt::MouseButton AButton,
                      Qt::MouseButtons AButtons)
    {
        // AButton is the button that changed and AButtons those held afterwards: a drag's move has
        // none and left, its release left and none.
        QMouseEvent event(AType, APosition, AWidget->mapToGlobal(APosition), AButton, AButtons, Qt::NoModifier);
        QApplication::sendEvent(AWidget, &event);
    }

    test::TTestFolder Folder;
    TAtariPalette Palette;
    TAtariColorRegisters Base = DefaultColorRegisters();
    TDliPmgRegisters BasePmg{};
    TDliColorProgram Program;
    TDliAutomationCollection Automations;
    int BeforeChanges = 0;
    int Changes = 0;
    std::vector<TPreviewSeen> Previews;
    std::vector<TPathEditorSeen> PathEditor;
    // What the owner answers about the project file, and the steps that asked it.
    TDliAutomationRoom Room;
    std::optional<std::string> Refusal;
    std::vector<std::string> Asked;
    // Declared last so that it is destroyed first, while the data and lists it was given still
    // exist.
    std::unique_ptr<TDliColorWindow> Window;
};

} // namespace orvik::dli_pages_tests
