#pragma once
// Everything behind the character-set preview window: the set list, the grid's painting and
// selection gestures, the character clipboard with its paste preview, the status line, the view
// options and the set commands. The window builds the controls and hands them over.
#include "characters/CharacterPreviewGrid.h"
#include "characters/ui/CharacterPreviewWindow.h"
#include "platform/qt/KeyPreview.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QMouseEvent;
class QPainter;
class QTimer;
class QTreeWidget;
class QWidget;

namespace orvik {

class TRetroPaintBox;

struct TCharacterPreviewControls {
    QWidget* Form = nullptr;
    QWidget* ContentControl = nullptr;
    QWidget* OptionBar = nullptr;
    QCheckBox* OptimizeCheck = nullptr;
    QLabel* ZoomLabel = nullptr;
    QComboBox* ZoomCombo = nullptr;
    QCheckBox* CompactCheck = nullptr;
    QWidget* MiddlePanel = nullptr;
    QTreeWidget* ListView = nullptr;
    QWidget* ScrollBox = nullptr;
    TRetroPaintBox* PaintBox = nullptr;
    QLabel* StatusBar = nullptr;
    QAction* CutMenuItem = nullptr;
    QAction* CopyMenuItem = nullptr;
    QAction* PasteOriginalMenuItem = nullptr;
    QAction* PasteSequentialMenuItem = nullptr;
    QAction* PreserveLayoutMenuItem = nullptr;
    QAction* CompactLayoutMenuItem = nullptr;
};

class TCharacterPreviewEvents {
public:
    TCharacterPreviewEvents(const TCharacterPreviewControls& AControls, const TCharacterPreviewWindowEvents& AEvents);
    ~TCharacterPreviewEvents();
    TCharacterPreviewEvents(const TCharacterPreviewEvents&) = delete;
    TCharacterPreviewEvents& operator=(const TCharacterPreviewEvents&) = delete;

    void UpdateDocument(TCharacterDocument* ADocument, const TAtariPalette* APalette, bool AProportionalPixels);
    void UpdateStudioContext(TAtariGraphicsMode AGraphicsMode, const TAtariColorRegisters& ABaseRegisters,
                             const TDliColorProgram* ADliProgram, int AContextLine, bool ACharacterAttribute,
                             const TScreenWorldProject* AProject, std::uint32_t AActiveScreenId,
                             const TTileProject* ATileProject);
    void RefreshLayout();
    void SelectCharacter(int ASetIndex, int ACharacterIndex);
    void EditSelectedCharacter();
    std::unique_ptr<TCharacterSelectionRange> BuildSelectedRange(bool AAttribute) const;
    void InvalidateGrid();

    // Queries.
    int SelectedSetIndex() const;
    int CurrentCharacter() const { return FSelection.Current; }
    TCharacterIndexArray SelectedCharacterIndices() const { return FSelection.Indices(); }
    void SetSelectionLayoutMode(TCharacterRangeLayoutMode AValue);
    bool OptimizationEnabled() const { return FOptimizationEnabled; }
    void SetOptimizationEnabled(bool AValue);
    bool Modified() const { return FModified; }
    bool PastePreviewActive() const { return FPastePreviewActive; }
    int PastePosition() const { return FPastePreviewIndex; }
    TCharacterPreviewGridGeometry Geometry() const;
    std::string StatusText() const;

    // Seams for tests: the character clipboard, and whether a click's single selection still
    // waits out the double-click time.
    const TCharacterPreviewClipboard& Clipboard() const { return FClipboard; }
    bool PendingSingleSelection() const { return FPendingSingleSelection; }

    // The double-click time in milliseconds; the system's by default. A seam for tests, which
    // set their own time instead of waiting on the system's.
    void SetDoubleClickInterval(std::function<int()> AInterval) { FDoubleClickInterval = std::move(AInterval); }

    // Character clipboard.
    void CopySelection();
    void CutSelection();
    void StartPaste(TCharacterPreviewPasteMode AMode);
    void CommitPaste();
    void CancelPaste();

    // Set commands.
    void NewCharacterSet();
    void AppendCharacterSets();
    void LoadCharacterSets();
    void SaveCharacterSets();
    void SaveSelectedCharacterSet();
    void ClearSelectedCharacterSet();
    void DeleteSelectedCharacterSet();
    void ToggleSelectedCharacterSetProtection();
    bool SelectedCharacterSetProtected() const;
    void ManageSharing();

    // Control handlers.
    void Paint();
    void PaintBoxMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AModifiers, int AX, int AY);
    void PaintBoxMouseMove(Qt::MouseButtons AButtons, int AX, int AY);
    void PaintBoxMouseUp(Qt::MouseButton AButton, int AX, int AY);
    void PaintBoxDblClick();
    bool FormKeyDown(const TKeyInput& AKey);
    // A row chosen by a click, or by a key that moves in the list: its set, character 0 alone.
    void ListClick();
    void ListRightButtonDown(int ARow);
    // The set numbers show whole, in the list's font, however many sets there are.
    void FitNumberColumn();
    void GridMenuPopup();
    void OptimizeClick();
    void ZoomChange();
    void CompactClick();

private:
    const TCharacterSet* SelectedSet() const;
    TCharacterSet* SelectedSetForEdit();
    void Notify(const TCharacterSelectionBits& AOldFlags, int AOldCurrent, bool AForce);
    void UpdateStatus();
    void UpdateOptionControls();
    void RebuildList();
    int ListRow() const;
    void SelectListRow(int ARow);
    void StartPendingSingleSelection(int ACharacter);
    void CancelPendingSingleSelection();
    void ApplyPendingSingleSelection();
    void RepaintCharacter(int ACharacter);
    void EndDrag();
    void DragTo(int ACharacter);
    void AfterSetsChanged(int ARow);
    void TakeSnapshot();
    bool CallBeforeChange();
    void CallChanged(const TCharacterSelection& AStudioChanges);
    void PaintCharacter(QPainter& APainter, const TCharacterPreviewGridGeometry& AGeometry, int ASlot,
                        const TCharacterTile& ATile) const;
    // False, told in an error box, when the document cannot take AAdded more sets.
    bool RoomForSets(std::int64_t AAdded, std::string_view AStep) const;
    std::string ChooseFile(bool ASave, const std::string& ATitleKey, const std::string& AContext,
                           const std::string& ASuggestedName) const;

    TCharacterPreviewControls FC;
    TCharacterPreviewWindowEvents FEvents;
    // The number column's designed width; wider only where a number needs it.
    int FNumberColumnWidth = 0;
    TCharacterDocument* FDocument = nullptr;
    const TAtariPalette* FPalette = nullptr;
    bool FProportionalPixels = false;
    bool FOptimizationEnabled = true;
    int FPreviewScale = 4;
    bool FCompactView = false;
    TCharacterPreviewSelection FSelection;
    TCharacterRangeLayoutMode FSelectionLayoutMode = TCharacterRangeLayoutMode::crlmPreservePositions;
    bool FDraggingSelection = false;
    int FDragStartCharacterIndex = -1;
    int FDragLastCharacterIndex = -1;
    bool FDragToggleSelection = false;
    TCharacterSelectionBits FDragBaseSelection{};
    QTimer* FSelectionClickTimer = nullptr;
    std::function<int()> FDoubleClickInterval;
    bool FPendingSingleSelection = false;
    int FPendingSingleCharacterIndex = -1;
    bool FCharacterAreaActive = false;
    bool FModified = false;
    bool FUpdatingControls = false;
    bool FUpdatingLayout = false;
    std::string FStatusText;
    // What was painted last, so an update repaints only what changed.
    // The characters of the set shown when the snapshot was taken (-1: none).
    std::vector<TCharacterTile> FSnapshotTiles;
    int FSnapshotTilesSet = -1;
    std::vector<int> FSnapshotCounts;
    std::vector<bool> FSnapshotPreserved;
    std::vector<std::string> FSnapshotSourceFileNames;
    std::vector<std::uint32_t> FSnapshotSharedGroupIds;
    TAtariGraphicsMode FSnapshotGraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    bool FSnapshotProportionalPixels = false;
    bool FSnapshotValid = false;
    // Studio context.
    TAtariGraphicsMode FStudioGraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    TAtariColorRegisters FStudioBaseRegisters;
    const TDliColorProgram* FStudioDliProgram = nullptr;
    int FStudioContextLine = -1;
    bool FStudioCharacterAttribute = false;
    const TScreenWorldProject* FStudioProject = nullptr;
    std::uint32_t FStudioActiveScreenId = 0;
    const TTileProject* FStudioTileProject = nullptr;
    TCharacterPreviewClipboard FClipboard;
    bool FPastePreviewActive = false;
    TCharacterPreviewPasteMode FPastePreviewMode = TCharacterPreviewPasteMode::cppmOriginalBlock;
    int FPastePreviewIndex = 0;
};

} // namespace orvik
