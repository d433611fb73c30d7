#pragma once
// The controller behind the three DLI windows (registers, gradients, P/M paths). It owns no
// document: it edits the active screen's DLI program and automations that the window binds with
// UpdateData, and reports every change through its events, which the owner turns into undo steps,
// repaints and canvas updates.
//
// Rules every editor here keeps:
// - While FUpdating is set the controller itself is writing controls, and every change handler
//   returns at once: a value set by the program is never an edit.
// - An edit calls OnBeforeChange once right before it changes the model, then changes it,
//   refreshes the controls and calls NotifyChanged. An edit that changes nothing, a cancelled
//   picker or dialog, and a mere selection call neither.
//
// The gradient page, the path page and the preset tab are built in their own files
// (DliGradientPage.cpp, DliPathPage.cpp, DliPresetTab.cpp). They keep their controls and state in
// the page structs declared below and reach the controller through the hook functions marked
// "page hook" and through the shared members (they are friends).
#include "dli_pmg/DliFileRoom.h"
#include "model/AtariColorRegisters.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/DliHandlerTiming.h"
#include "model/DliHardwareLimits.h"
#include "platform/Color.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace orvik {

class TAtariPalette;
class TColorSwatch;
class TPmgObjectSettingsControl;
class TPmgPriorityControl;
class TStatusLine;
class TUpDown;

// Each event is optional: an empty one is skipped.
using TDliNotifyEvent = std::function<void()>;
// The selected entry's span for the canvas highlight, end exclusive; (-1, -1, false) for none.
using TDliSelectionChangedEvent = std::function<void(int AStartLine, int AEndLine, bool AVisible)>;
// Which path and point the canvas path editor shows; (-1, -1, false) hides it.
using TDliPathEditorEvent = std::function<void(int AAutomationIndex, int APointIndex, bool AVisible)>;
// The user asks to copy the automation to another screen; AForm is the window's form.
using TDliAutomationCopyEvent = std::function<void(QWidget* AForm, TDliAutomation* AAutomation)>;
// The preset preview to draw over the canvas, or nullptr to remove it. The automation belongs to
// the controller and stays valid until the next preview event.
using TDliAutomationPreviewEvent = std::function<void(const TDliAutomation* AAutomation)>;
// The table file chosen for the assembler table import; empty when the user cancelled. The main
// form fills it with the program's own file dialog.
using TDliChooseTableFileProc = std::function<std::string(QWidget* AOwner)>;
using TDliTableImportCheck = std::function<std::optional<std::string>(
    const std::vector<std::uint8_t>& AValues, int AStartLine, int AStep, const std::string& AName)>;
// The room the screen has for a new automation's points; unlimited by the screen when empty.
using TDliAutomationRoomQuery = std::function<TDliAutomationRoom()>;
// The refusal of a step named AStep that adds AAutomation to the screen, or that makes AProgram its
// manual program taking ARemoved (if any) from the screen; none when the project can still be
// saved after it. An empty one refuses nothing.
using TDliAddAutomationCheck =
    std::function<std::optional<std::string>(const TDliAutomation& AAutomation, const std::string& AStep)>;
using TDliReplaceProgramCheck = std::function<std::optional<std::string>(
    const TDliColorProgram& AProgram, const TDliAutomation* ARemoved, const std::string& AStep)>;

struct TDliColorDialogEvents {
    TDliNotifyEvent OnBeforeChange;
    TDliNotifyEvent OnChanged;
    TDliSelectionChangedEvent OnSelectionChanged;
    TDliPathEditorEvent OnPathEditor;
    TDliAutomationCopyEvent OnCopyAutomation;
    TDliAutomationPreviewEvent OnAutomationPreview;
    TDliChooseTableFileProc ChooseTableFile;
    TDliAutomationRoomQuery QueryAutomationRoom;
    TDliAddAutomationCheck CheckAddAutomation;
    TDliReplaceProgramCheck CheckReplaceProgram;
};

// Page parts defined in the files that build them.
struct TDliGradientPage;
struct TDliPathPage;
struct TDliPresetTab;

// The assembler table import window (DliTableImportDialog.cpp). True when the user pressed Import
// and a table was read; the out values are then filled.
bool ShowDliTableImportDialog(QWidget* AOwner, int AMaxLine, const TDliAutomationRoom& ARoom, int AInitialStartLine,
                              int AInitialStep, const TDliChooseTableFileProc& AChooseFile,
                              std::vector<std::uint8_t>& AValues, int& AStartLine, int& AStep, std::string& AName,
                              const TDliTableImportCheck& ACheck);

class TDliColorDialogController : public QObject {
    Q_OBJECT
    friend struct TDliGradientPage;
    friend struct TDliPathPage;
    friend struct TDliPresetTab;

public:
    explicit TDliColorDialogController(QObject* AParent = nullptr);
    ~TDliColorDialogController() override;

    // Inputs, set by the window's UpdateData; none is owned.
    QWidget* Form = nullptr;
    const TAtariPalette* Palette = nullptr;
    TAtariColorRegisters BaseRegisters{};
    TDliPmgRegisters BasePmgRegisters{};
    TDliColorProgram* ProgramData = nullptr;
    TDliAutomationCollection* Automations = nullptr;
    int MaxLine = 0;
    // The DMA the exported handlers run against: the status rates the lines they cannot serve.
    std::optional<TDliScreenTiming> Screen;

    // Controls, created by the window and handed over here.
    QTreeWidget* ListView = nullptr;
    QTabWidget* MainPageControl = nullptr;
    QWidget* ColorsTab = nullptr;
    QWidget* PmgTab = nullptr;
    QWidget* GradientTab = nullptr;
    QWidget* PathTab = nullptr;
    QTabWidget* ColorPageControl = nullptr;
    QWidget* PlayfieldColorsTab = nullptr;
    QWidget* PmgColorsTab = nullptr;
    QTabWidget* PmgObjectPageControl = nullptr;
    QWidget* PlayersPmgTab = nullptr;
    QWidget* MissilesPmgTab = nullptr;
    QLabel* LineLabel = nullptr;
    QLineEdit* LineEdit = nullptr;
    TUpDown* LineUpDown = nullptr;
    // Indexed by TAtariColorRegister.
    std::array<QCheckBox*, AtariColorRegisterCount> RegisterChecks{};
    std::array<QLabel*, AtariColorRegisterCount> RegisterNameLabels{};
    std::array<TColorSwatch*, AtariColorRegisterCount> RegisterPanels{};
    std::array<QLabel*, AtariColorRegisterCount> RegisterHexLabels{};
    std::array<QPushButton*, AtariColorRegisterCount> RegisterPickButtons{};
    // Objects 0..3 are the players P0..P3, 4..7 the missiles M0..M3.
    std::array<QCheckBox*, 8> PmgObjectChecks{};
    std::array<TPmgObjectSettingsControl*, 8> PmgObjectSettings{};
    QCheckBox* PriorityCheck = nullptr;
    TPmgPriorityControl* PriorityControl = nullptr;
    TStatusLine* HardwareStatusBar = nullptr;

    // The automation lists and their buttons (both automation windows build both pages).
    QListWidget* GradientList = nullptr;
    QListWidget* PathList = nullptr;
    QAbstractButton* GradientDuplicateButton = nullptr;
    QAbstractButton* GradientRenameButton = nullptr;
    QAbstractButton* GradientCopyButton = nullptr;
    QAbstractButton* GradientPresetButton = nullptr;
    QAbstractButton* GradientIntegrateButton = nullptr;
    QAbstractButton* GradientAddButton = nullptr;
    QAbstractButton* GradientDeleteButton = nullptr;
    QAbstractButton* PathDuplicateButton = nullptr;
    QAbstractButton* PathRenameButton = nullptr;
    QAbstractButton* PathCopyButton = nullptr;
    QAbstractButton* PathPresetButton = nullptr;
    QAbstractButton* PathIntegrateButton = nullptr;
    QAbstractButton* PathAddButton = nullptr;
    QAbstractButton* PathDeleteButton = nullptr;
    QPushButton* GradientConflictButton = nullptr;
    QPushButton* PathConflictButton = nullptr;
    QMenu* GradientPresetMenu = nullptr;
    QMenu* PathPresetMenu = nullptr;
    QAction* GradientImportMenuItem = nullptr;
    QAction* PathImportMenuItem = nullptr;

    // Removes the preset tab 1 ms after Apply or Cancel (made by the window).
    QTimer* PresetDestroyTimer = nullptr;

    void SetEvents(const TDliColorDialogEvents& AEvents) { FEvents = AEvents; }
    const TDliColorDialogEvents& Events() const { return FEvents; }
    // Set by the window to its layout routine.
    TDliNotifyEvent OnLayoutChanged;

    // Model queries.
    int FindEntryIndexByLine(int ALine) const;
    // The ARank-th entry (0 = the first) among those on ALine in program order; the first on the
    // line when there are not that many, -1 when none is.
    int FindEntryIndexByLine(int ALine, int ARank) const;
    TAtariColorRegisters EffectiveRegistersForLine(int ALine) const;
    TDliPmgRegisters EffectivePmgRegistersForLine(int ALine) const;
    // The entry of the selected list row, or nullptr.
    TDliColorEntry* SelectedEntry() const;
    int SelectedEntryIndex() const;
    TDliAutomation* SelectedGradient() const;
    TDliAutomation* SelectedPath() const;
    // Position in the whole collection, -1 when absent.
    int AutomationIndex(const TDliAutomation* AAutomation) const;

    // Selection and refresh.
    void SelectEntryByLine(int ALine);
    void RefreshList(TDliColorEntry* ASelectedEntry = nullptr);
    void RefreshListEntry(TDliColorEntry* AEntry);
    void RefreshEditor();
    void RefreshRegisterRow(TAtariColorRegister ARegister);
    void RefreshPmgObjectControls();
    void RefreshPriorityControl();
    void RefreshHardwareLimitInfo();
    void RefreshGradientList(TDliAutomation* ASelect = nullptr);
    void RefreshPathList(TDliAutomation* ASelect = nullptr);
    // The conflict buttons of both pages (end of every gradient and path editor refresh).
    void RefreshConflictCounter();
    // Enables the kind's list buttons for its selection.
    void RefreshAutomationButtons(TDliAutomationKind AKind);
    void ApplyTexts();
    void CaptureSelection();
    void RestoreSelection();
    // Rebinds every list and editor after UpdateData; fires the selection event.
    void RefreshAll();

    // Entry editor handlers.
    void AddClick();
    void DuplicateClick();
    void DeleteClick();
    void ClearClick();
    void ListClick();
    void ListCheckClick(QTreeWidgetItem* AItem);
    void LineChanged();
    void LineUpDownClick();
    void SetCurrentEntryLine(int ALine);
    void RegisterEnabledChanged(TAtariColorRegister ARegister);
    void PickRegisterColor(TAtariColorRegister ARegister);
    void PmgObjectEnabledChanged(int AObject);
    void PmgObjectColorClick(int AObject);
    void PmgObjectHPosChanged(int AObject);
    void PmgObjectWidthChanged(int AObject);
    void PriorityEnabledChanged();
    void PriorityValueChanged();
    // Main page switch: the status line and the canvas path editor follow the page.
    void PageControlChanged();

    // Automation list handlers.
    void GradientAddClick();
    void GradientDeleteClick();
    void PathAddClick();
    void PathDeleteClick();
    void GradientListClick();
    void PathListClick();
    // The list's item whose box changed.
    void GradientListCheckClick(QListWidgetItem* AItem);
    void PathListCheckClick(QListWidgetItem* AItem);
    // The selected automation of the kind's page.
    void AutomationDuplicateClick(TDliAutomationKind AKind);
    void AutomationRenameClick(TDliAutomationKind AKind);
    void AutomationCopyClick(TDliAutomationKind AKind);
    void AutomationPresetsClick(TDliAutomationKind AKind);
    void AutomationIntegrateClick(TDliAutomationKind AKind);
    void ConflictButtonClick(TDliAutomationKind AKind);
    // A preset menu item: Tag below 100 a gradient preset, from 100 a path preset.
    void PresetMenuItemClick(int ATag, const std::string& ACaption);
    void TableImportClick(TDliAutomationKind AKind);
    // The trimmed text (the default name when empty), then "text 2", "text 3", ... while another
    // automation of the collection has that name without regard to case.
    std::string MakeUniqueAutomationName(const std::string& AText, const TDliAutomation* ANamed) const;

    // Gradient page hooks (DliGradientPage.cpp).
    void BuildGradientPage(QWidget* APage);                                  // page hook
    void FreeGradientPage();                                                 // page hook
    // Places the gradient fields: the two-column arrangement when AWide, else one column from
    // ATop, AInnerWidth wide. Returns the bottom of the lowest field.
    int LayoutGradientPage(QWidget* APage, int AInnerWidth, bool AWide, int ATop); // page hook
    void RefreshGradientEditor();                                            // page hook
    void ApplyGradientTexts();                                               // page hook

    // Path page hooks (DliPathPage.cpp).
    void BuildPathPage(QWidget* APage);                                      // page hook
    void FreePathPage();                                                     // page hook
    int LayoutPathPage(QWidget* APage, int AInnerWidth, bool AWide, int ATop); // page hook
    void RefreshPathEditor();                                                // page hook
    void ApplyPathTexts();                                                   // page hook
    void NotifyPathEditor();                                                 // page hook
    void SelectPath(int AAutomationIndex);                                   // page hook
    void SelectPathPoint(int APointIndex);                                   // page hook
    void AddPathPoint(int ALine, int AValue);                                // page hook
    void DeletePathPoint(int APointIndex);                                   // page hook
    void MovePathPoint(int APointIndex, int ALine, int AValue);              // page hook

    // Preset tab hooks (DliPresetTab.cpp).
    void ShowPresetTab(bool AIsGradient, int APresetId, const std::string& ACaption); // page hook
    void CancelPreset();                                                     // page hook
    // Drops the preview; with ANotify the preview event fires with nullptr.
    void ClearPresetPreview(bool ANotify);                                   // page hook
    void DestroyPresetTab();                                                 // page hook
    void RebuildPresetPreview();                                             // page hook
    bool PresetTabOpen() const;                                              // page hook
    // Places the open tab's fields for the page's inner width; returns the height it needs, 0
    // without a tab.
    int LayoutPresetTab(int AInnerWidth);                                    // page hook

    // Shared by every editor.
    bool Updating() const { return FUpdating; }
    void BeforeChange();
    // Rebuilds a showing preset preview, then calls OnChanged.
    void NotifyChanged();
    void NotifySelectionChanged();
    // The selection span of the selected entry (end exclusive), or (-1, -1, false).
    void SelectionSpan(int& AStartLine, int& AEndLine, bool& AVisible) const;
    // The status line's text colour (by the timing risk, silver when nothing is measured); a seam
    // for tests, the label shows it.
    TColor StatusTextColor() const;

    // Selected key points of the gradient and the path graphs, -1 = none.
    int FGradientGraphPointIndex = -1;
    int FPathGraphPointIndex = -1;

private:
    // Sets FUpdating for its lifetime and restores the previous value.
    class TUpdatingScope {
    public:
        explicit TUpdatingScope(TDliColorDialogController& AOwner) : FOwner(AOwner), FWas(AOwner.FUpdating)
        {
            FOwner.FUpdating = true;
        }
        ~TUpdatingScope() { FOwner.FUpdating = FWas; }
        TUpdatingScope(const TUpdatingScope&) = delete;
        TUpdatingScope& operator=(const TUpdatingScope&) = delete;

    private:
        TDliColorDialogController& FOwner;
        bool FWas;
    };

    // A page's controls are made once, as the controller's own writes, and freed with the page.
    template <typename TPage>
    void BuildPage(TPage*& APage, QWidget* ATab)
    {
        if (APage != nullptr || ATab == nullptr) return;
        APage = new TPage(*this);
        TUpdatingScope updating(*this);
        APage->Build(ATab);
    }
    template <typename TPage>
    static void FreePage(TPage*& APage)
    {
        delete APage;
        APage = nullptr;
    }

    void SelectListRow(int AIndex);
    // Remembers the line of the entry at AIndex and its place among the entries on that line;
    // none for -1.
    void CaptureSelectedEntry(int AIndex);
    void FillListRow(QTreeWidgetItem* AItem, const TDliColorEntry& AEntry);
    void FinishEntryEdit();
    void FinishPmgEdit(TDliColorEntry* AEntry);
    void DeleteAutomationOfKind(TDliAutomationKind AKind);
    void AutomationCheckClick(TDliAutomationKind AKind, QListWidgetItem* AItem);
    void ApplyAutomationTexts();
    QListWidget* ListOfKind(TDliAutomationKind AKind) const;
    TDliAutomation* SelectedOfKind(TDliAutomationKind AKind) const;
    void RefreshAutomationList(TDliAutomationKind AKind, TDliAutomation* ASelect);
    void RefreshEditorOfKind(TDliAutomationKind AKind);
    void SelectAutomation(TDliAutomation* AAutomation);

    TDliColorDialogEvents FEvents;
    bool FUpdating = false;
    // The list rows stand for the bound program's entries; false until the next rebuild after the
    // program may have been swapped.
    bool FListBound = false;
    int FCapturedSelectedLine = -1;
    // Which of the entries on that line it is: several may share a line (a duplicate lands on the
    // line below its source), and the list finds its selection by line after the owner rebinds it.
    int FCapturedSelectedRank = 0;
    int FCapturedTopLine = -1;
    const TDliAutomation* FCapturedGradient = nullptr;
    const TDliAutomation* FCapturedPath = nullptr;
    // The rows of the gradient and the path lists chosen when the last step began (-1 = none): where
    // a step taken back (undo, the project's net) took the chosen automation away, it was there.
    std::array<int, 2> FAutomationRowsBeforeStep{-1, -1};
    std::vector<TDliAutomationConflict> FAutomationConflicts;
    TDliGradientPage* FGradientPage = nullptr;
    TDliPathPage* FPathPage = nullptr;
    TDliPresetTab* FPresetTab = nullptr;
    // The lines the screen's handlers make late, kept while the program and the screen stay.
    TDliScreenMissCache FScreenMisses;
};

} // namespace orvik
