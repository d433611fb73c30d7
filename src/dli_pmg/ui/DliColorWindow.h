#pragma once
// The DLI tool window. One class serves three windows chosen at construction: the registers
// window (entry list, colour and PMG pages), the gradients window and the P/M paths window. Every
// window builds the controls of all three and hides what its mode does not use; it owns one
// TDliColorDialogController, which does the editing.
//
// All content sits in ContentControl(): docking moves that widget into a dock pane and back (the
// window only notices through the content's resize, and re-lays itself out for the new host).
#include "dli_pmg/ui/DliColorDialogController.h"
#include "shell/IconLayout.h"
#include "shell/IconSheet.h"

#include <QPoint>
#include <QPointer>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QEvent;
class QKeyEvent;
class QObject;
class QScrollArea;
class QWidget;

namespace orvik {

class TIniLines;
struct TDliWindowData;

enum class TDliColorWindowMode : std::uint8_t { dcwmDli, dcwmGradients, dcwmPaths };

// The owner's callbacks; each is optional. The coordinator passes to the registers window the
// before-change, changed, selection and close handlers; to the gradients window before-change,
// changed, close, copy and preview; to the paths window the same plus the path-editor handler.
struct TDliColorWindowEvents {
    TDliColorDialogEvents Controller;
    // The window was closed by the user (it is only hidden).
    std::function<void()> OnClose;
};

struct TDliColorWindowOptions {
    bool DeveloperMode = false;
    TIconColorMode IconColorMode = TIconColorMode::icmOriginal;
    TColor IconColor = 0;
    // The settings INI that keeps the icon positions and the icon layout file; empty for the
    // program's own files.
    std::filesystem::path SettingsFile;
    std::filesystem::path IconLayoutFile;
    // The height at the foot of the owner's client area (its bottom bar) that the window's first
    // place leaves uncovered.
    int OwnerFootClearance = 0;
};

class TDliColorWindow {
public:
    // If building fails the error propagates and nothing is left behind.
    TDliColorWindow(QWidget* AOwner, const TAtariPalette* APalette, TDliColorWindowMode AMode,
                    const TDliColorWindowEvents& AEvents, const TDliColorWindowOptions& AOptions = {});
    ~TDliColorWindow();
    TDliColorWindow(const TDliColorWindow&) = delete;
    TDliColorWindow& operator=(const TDliColorWindow&) = delete;

    // The floating tool window.
    QWidget* Form() const { return FForm; }
    // The panel that holds all content; docking moves it.
    QWidget* ContentControl() const { return FContentControl; }
    TDliColorDialogController& Controller() const { return *FController; }
    TDliColorWindowMode Mode() const { return FMode; }

    // Binds the active screen's data (nothing owned) and refreshes every list and editor.
    // Fires no before-change and no changed event.
    void UpdateData(const TAtariPalette* APalette, const TAtariColorRegisters& ABaseRegisters,
                    const TDliPmgRegisters& ABasePmgRegisters, int AImageHeight, TDliColorProgram* ADliProgram,
                    TDliAutomationCollection* ADliAutomations);
    void UpdateData(const TDliWindowData& AData);

    // Around docking moves and program swaps: keep the selection and the list's scroll.
    void CaptureViewState();
    void RestoreViewState();

    void SelectLine(int ALine);
    void SelectPath(int AAutomationIndex);
    void SelectPathPoint(int APointIndex);
    void AddPathPoint(int ALine, int AValue);
    void DeletePathPoint(int APointIndex);
    void MovePathPoint(int APointIndex, int ALine, int AValue);

    void ConfigureIconAppearance(TIconColorMode AIconColorMode, TColor AIconColor);

    // Shows the floating window near the owner (first time: 96 in from its right edge, 120
    // below its top), localised, laid out and in front.
    void ShowNear(QWidget* AOwnerForm);
    // Hides the form; the canvas path editor is told to hide.
    void Hide();
    bool Visible() const;
    // The content is in another parent than the form.
    bool Docked() const;

    // The layout routine (content resize, ShowNear, RestoreViewState, preset tab shown).
    void LayoutContent();

private:
    class TEventFilter;
    enum class TIconHost : std::uint8_t { Floating, Docked, DockedWide };
    struct TIconPositionSet {
        TIconCustomPositionMap Custom{};
        TIconPositionMap Lefts{};
        TIconPositionMap Tops{};
    };

    void BuildForm(QWidget* AOwner);
    void BuildRegistersSection();
    void BuildPageControl();
    void BuildColorRows(QWidget* ATab, int AFirst, int ACount);
    void BuildPmgPage();
    void BuildAutomationPage(QWidget* ATab, TDliAutomationKind AKind);
    void FinishMode();
    void SetCaption();
    void ApplyWindowTexts();
    void AddDeveloperHints();
    QAbstractButton* AddIconButton(QWidget* AParent, const char* AName, TIconButtonId AId, int ALeft, int ATop);
    void ButtonClicked(QAbstractButton* AButton);

    void LayoutRegisters(int AWorkWidth, bool ADockedWide);
    void LayoutColorRows(QWidget* ATab, int AFirst, int ACount, int AWidth);
    void LayoutPmgRows(int AWidth, bool ADockedWide);
    int LayoutAutomationPage(QWidget* ATab, TDliAutomationKind AKind, int AInnerWidth);

    void PrepareIcons();
    std::filesystem::path SettingsFile() const;
    void ReadIconPositions();
    void MigrateIconSections(TIniLines& AIni);
    TIconHost CurrentIconHost() const;
    TIconPositionSet& PositionSet(TIconHost AHost);
    std::string IconSection(TIconHost AHost) const;
    void ApplyIconPositions();
    void PaintIconButtons();
    bool IconMouseEvent(QAbstractButton* AButton, QEvent* AEvent);

    void FormClosing();

    // Guarded: a dock pane may free the content panel it holds before the window goes.
    QPointer<QWidget> FForm;
    QPointer<QWidget> FContentControl;
    QScrollArea* FContentScrollBox = nullptr;
    QWidget* FWorkPanel = nullptr;
    std::unique_ptr<TDliColorDialogController> FController;
    std::function<void()> FOnClose;
    TDliColorWindowMode FMode;
    TDliColorWindowOptions FOptions;
    int FDesignContentWidth = 0;
    int FDesignContentHeight = 0;
    bool FAdjustingContent = false;
    bool FShownOnce = false;
    TIconBitmap FIconAtlas;
    TIconIndexMap FIconIndices{};
    TIconPositionSet FFloatingPositions;
    TIconPositionSet FDockedPositions;
    TIconPositionSet FDockedWidePositions;
    TIconPositionMap FIconDefaultLefts{};
    TIconPositionMap FIconDefaultTops{};
    bool FAutomationWideLayout = false;
    std::vector<QAbstractButton*> FActionIconButtons;
    QPointer<QAbstractButton> FIconMoveButton;
    QPoint FIconMoveOffset;
    bool FSuppressNextIconClick = false;
    TEventFilter* FEventFilter = nullptr;

    // Registers section and page widgets the layout moves.
    QWidget* FEntryListLabel = nullptr;
    QWidget* FEntryListPanel = nullptr;
    QWidget* FOperationsGroup = nullptr;
};

} // namespace orvik
