#pragma once
// Everything behind one Character Studio window: the state of the window and every handler its
// controls are wired to. The form builds the controls and owns this object, the edit document and
// the icon sheet. Edits change only the edit document; the source document changes on a commit.
//
// The handlers are spread over several files by topic (view and input here; history, commit and
// block commands; popups; exchange); they all work on the fields below.
#include "characters/CharacterEditDocument.h"
#include "characters/CharacterStudioCanvas.h"
#include "characters/CharacterStudioContext.h"
#include "characters/CharacterStudioSafety.h"
#include "characters/ui/CharacterPreviewWindow.h"
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/Geometry.h"
#include "platform/Color.h"
#include "platform/qt/KeyPreview.h"
#include "shell/IconLayout.h"
#include "shell/IconSheet.h"
#include "shell/KeyboardShortcuts.h"

#include <QPoint>
#include <QRect>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace orvik {

class TAtariPalette;
class TCharacterDocument;
class TCharacterStudioEvents;
class TCharacterStudioForm;
class TDliColorProgram;
class TRetroPaintBox;
class TRetroScrollBox;

inline constexpr int CharacterStudioOperationCount = 16;

using TCharacterStudioIndexArray = std::vector<std::int32_t>;

struct TCharacterStudioChangedItem {
    std::int32_t CharacterSetIndex = 0;
    std::int32_t CharacterIndex = 0;
    bool operator==(const TCharacterStudioChangedItem&) const = default;
};
using TCharacterStudioChangedItems = std::vector<TCharacterStudioChangedItem>;

// The block last copied or cut in any studio, or last read from the clipboard; shared by every
// studio window and kept when they close. Empty at program start.
std::unique_ptr<TCharacterPixelBlock>& CharacterStudioClipboardBlock();

// Opens a modeless studio on the request's characters; false (nothing shown) without a palette,
// a document or characters. Errors of the edit document reach the caller, nothing left behind.
bool ShowCharacterStudio(const TCharacterStudioOpenRequest& ARequest);

// What the commit callbacks ask of their sender; a null sender gives an empty list and -1.
TCharacterStudioChangedItems CharacterStudioLastCommittedChanges(const TCharacterStudioEvents* ASender);
std::int32_t CharacterStudioCurrentSetIndex(const TCharacterStudioEvents* ASender);

// The studio's commit callbacks; the sender is the studio's events object.
using TCharacterStudioNotifyEvent = std::function<void(TCharacterStudioEvents& ASender)>;

// The form's controls that the studio drives; none is owned.
struct TCharacterStudioControls {
    TRetroScrollBox* ScrollBox = nullptr;
    TRetroPaintBox* PaintBox = nullptr;
    TRetroPaintBox* ByteStripBox = nullptr;
    QLabel* StatusBar = nullptr;
    QComboBox* ZoomCombo = nullptr;
    QComboBox* ScopeCombo = nullptr;
    QCheckBox* GridCheck = nullptr;
    QCheckBox* FilledCheck = nullptr;
    QPushButton* ApplyButton = nullptr;
    QToolButton* UndoButton = nullptr;
    QToolButton* RedoButton = nullptr;
    std::array<TRetroPaintBox*, 4> ColorPanels{};
    std::array<QToolButton*, CharacterStudioToolCount> ToolButtons{};
    QToolButton* FilledRectangleButton = nullptr;
    QToolButton* FilledEllipseButton = nullptr;
    std::array<QToolButton*, CharacterStudioOperationCount> OperationButtons{};
};

// Everything the events object is built from.
struct TCharacterStudioSetup {
    TCharacterStudioForm* Form = nullptr;
    TCharacterDocument* SourceDocument = nullptr;
    TCharacterEditDocument* EditDocument = nullptr;
    const TAtariPalette* Palette = nullptr;
    TAtariColorRegisters BaseRegisters;
    const TDliColorProgram* DliProgram = nullptr;
    std::int32_t ContextLine = -1;
    bool CharacterAttribute = false;
    TCharacterStudioDependencyReport DependencyReport;
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    bool ProportionalPixels = false;
    bool DeveloperMode = false;
    const TIconBitmap* IconAtlas = nullptr;
    TIconIndexMap IconIndices{};
    TIconColorMode IconColorMode = TIconColorMode::icmOriginal;
    TColor IconColor = 0xFFFFFF;
    TColor KeyboardCursorColor = 0xFFFFFF;
    // See TCharacterStudioOpenRequest::OnPrepareCommit and ShowsSource.
    std::function<bool()> OnPrepareCommit;
    std::function<bool()> ShowsSource;
    TCharacterStudioNotifyEvent OnBeforeCommit;
    TCharacterStudioNotifyEvent OnAfterCommit;
    TCharacterStudioControls Controls;
};

class TCharacterStudioEvents {
public:
    explicit TCharacterStudioEvents(const TCharacterStudioSetup& ASetup);
    ~TCharacterStudioEvents();
    TCharacterStudioEvents(const TCharacterStudioEvents&) = delete;
    TCharacterStudioEvents& operator=(const TCharacterStudioEvents&) = delete;

    // ---- canvas view ----
    TCharacterStudioGeometry Geometry() const;
    int PixelWidth() const;
    int PixelHeight() const;
    bool PixelAtMouse(int AX, int AY, TPoint& APixel) const;
    TRect PixelRect(int AX, int AY) const;
    void UpdateCanvasLayout();
    int ByteStripWidth() const;
    bool ByteStripVisible() const;
    void SetByteStripVisible(bool AValue);
    void RefreshStudio();
    void InvalidatePixelRect(const TRect& ARect);
    void InvalidatePendingChanges();
    void UpdateStatus(const TPoint& APoint);
    void UpdateApplyButton();
    void RepaintCanvas();
    void RepaintColorPanels();
    QString ColorPanelCaption(int AValue) const;
    TCharacterStudioAtariContext CurrentAtariContext() const;
    void ApplyAtariContext(const TCharacterStudioAtariContext& AContext);
    TColor PixelColor(int AValue) const;
    std::array<TColor, 4> ModeColors() const;
    int MaxPixelValue() const;
    void SetZoomIndex(int AIndex);
    void BeginViewPan(QWidget* AControl, int AX, int AY);
    void MoveViewPan(QWidget* AControl, int AX, int AY);
    void EndViewPan();

    // ---- canvas view handlers ----
    void Paint(TRetroPaintBox* ASender);
    void ByteStripPaint(TRetroPaintBox* ASender);
    void ColorPaint(TRetroPaintBox* ASender);
    void ColorClick(QWidget* ASender);
    void ZoomChange();
    void ZoomButtonClick(QToolButton* ASender);
    // The zoom popup without the icon-button checks (for keys).
    void ShowStudioZoomPopup(QWidget* AAnchor);
    // AGlobalPos in screen coordinates; true when the wheel was taken.
    bool MouseWheel(int AWheelDelta, const QPoint& AGlobalPos);
    void ScopeChange();
    void GridClick();
    void FormActivate();

    // ---- tools and input ----
    void MouseDown(QWidget* ASender, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY);
    void MouseMove(QWidget* ASender, Qt::MouseButtons AButtons, Qt::KeyboardModifiers AShift, int AX, int AY);
    void MouseUp(QWidget* ASender, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY);
    void MouseLeave(QWidget* ASender);
    // True when the studio consumed the key.
    bool FormKeyDown(const TKeyInput& AKey);
    void FormKeyUp(const TKeyInput& AKey);
    void ToolClick(QToolButton* ASender);
    void ToolMouseDown(QToolButton* ASender, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY);
    void ToolMouseMove(QToolButton* ASender, Qt::MouseButtons AButtons, int AX, int AY);
    void ToolMouseUp(QToolButton* ASender, Qt::MouseButton AButton, int AX, int AY);

    void PlotPixel(int AX, int AY);
    void PlotBrush(int AX, int AY);
    void DrawShapePreview(const TPoint& APixel);
    void FloodFill(const TPoint& APixel);
    void PickColor(const TPoint& APixel);
    void SetPixelSelection(const TPoint& AFrom, const TPoint& ATo);
    void SelectTool(TCharacterStudioTool ATool, bool AFilled);
    void SetFilled(bool AValue);
    bool Filled() const;
    void SetActiveColor(int AValue);

    void EnsureKeyboardCursor();
    void SetKeyboardCursor(const TPoint& APoint, bool AValid);
    void InvalidateCursor(const TPoint& APoint);
    void MoveKeyboardCursor(int ADx, int ADy, bool ADraw);
    void ApplyToolAtCursor();
    void ScrollCursorIntoView();
    void UpdateToolButtons();

    // ---- icon buttons ----
    // The checks every icon button's click makes first: a click that ends a developer-mode move
    // is dropped, and Ctrl+click in developer mode picks an icon. True when the click ends here.
    bool IconButtonClickHandled(QToolButton* ASender);
    bool HandleIconPick(QToolButton* ASender);
    void PaintButtonGlyph(QToolButton* AButton, bool AOptionsMarker);
    void UpdateShortcutHints();
    // The icon button of the form with this component name, or null.
    QToolButton* FindButton(const char* AName) const;
    // An error of a command in an error box with an OK button.
    void ShowError(const std::exception& AError) const;

    // ---- history, commit and block commands ----
    void BeginHistoryStep();
    void EndHistoryStep();
    void CancelHistoryStep();
    void ClearLocalHistory();
    void ApplyHistoryState(const TCharacterEditState* AState);
    void UndoLocal();
    void RedoLocal();
    void UpdateHistoryButtons();
    bool CommitChanges();
    // True, after a warning that says why, when the block's set or the screen's character mode is
    // gone: nothing can be written and the edits stay.
    bool SourceLost() const;
    // Whether the studio's set is one of ADocument's sets as the document shows them now.
    bool EditsSetOf(const TCharacterDocument* ADocument) const;
    // Whether the set ASetIndex of ADocument, as the document shows it now, is this studio's set.
    bool EditsCharacterSet(const TCharacterDocument* ADocument, int ASetIndex) const;
    // The set AIndex of the document the studio edits was just deleted. When it was the studio's
    // set, a later set may take its number, so none is written while the deletion stands; a
    // studio on a later set follows it down one.
    void CharacterSetDeleted(int AIndex);
    TRect OperationRect() const;
    TCharacterEditScope OperationScope() const;
    void ExecuteOperation(int ANumber);
    void CopySelection(bool ACut);
    void BeginPastePreview();
    void CancelPastePreview();
    void CommitPaste(const TPoint& APixel);
    void ShowColorSwapPopup(QWidget* AAnchor);
    void ShowMoveModePopup(QWidget* AAnchor);
    void ShowShadowPopup(QWidget* AAnchor);
    void OperationClick(QToolButton* ASender);
    void UndoButtonClick(QToolButton* ASender);
    void RedoButtonClick(QToolButton* ASender);
    void ApplyClick();
    void OkClick();
    void CancelClick();

    // ---- layout, variants, view and safety popups ----
    void ShowLayoutPopup(QWidget* AAnchor);
    void ShowVariantsPopup(QWidget* AAnchor);
    void ShowViewPopup(QWidget* AAnchor);
    void ShowSafetyPopup(QWidget* AAnchor);
    void EditCharacterSetCopy();
    std::string SafetySummaryText() const;
    bool ConfirmDestructiveChange(int ACount) const;
    void ViewButtonClick(QToolButton* ASender);
    void LayoutButtonClick(QToolButton* ASender);
    void VariantButtonClick(QToolButton* ASender);
    void SafetyButtonClick(QToolButton* ASender);

    // ---- exchange ----
    void ShowExchangePopup(QWidget* AAnchor);
    void ImportImage(const std::string& AFileName, int ADitherMode, int AScaleMode);
    void ExportPng(const std::string& AFileName, bool ASquarePixels);
    void ExportRawBytes(const std::string& AFileName);
    void ExportSource();
    void ExchangeButtonClick(QToolButton* ASender);

    // ---- state, shared by the handlers of every topic (and read by tests) ----
    TCharacterStudioForm* FForm = nullptr;
    TCharacterDocument* FSourceDocument = nullptr;
    TCharacterEditDocument* FEditDocument = nullptr;
    const TAtariPalette* FPalette = nullptr;
    TAtariColorRegisters FBaseColorRegisters;
    TAtariColorRegisters FColorRegisters;
    const TDliColorProgram* FDliProgram = nullptr;
    std::int32_t FContextLine = -1;
    bool FCharacterAttribute = false;
    TCharacterStudioDependencyReport FSafetyReport;
    std::int32_t FCurrentCharacterSetIndex = 0;
    TRetroScrollBox* FScrollBox = nullptr;
    TRetroPaintBox* FPaintBox = nullptr;
    TRetroPaintBox* FByteStripBox = nullptr;
    QLabel* FStatusBar = nullptr;
    QComboBox* FZoomCombo = nullptr;
    QComboBox* FScopeCombo = nullptr;
    QCheckBox* FGridCheck = nullptr;
    QCheckBox* FFilledCheck = nullptr;
    QPushButton* FApplyButton = nullptr;
    QToolButton* FUndoButton = nullptr;
    QToolButton* FRedoButton = nullptr;
    std::array<TRetroPaintBox*, 4> FColorPanels{};
    TCharacterStudioTool FTool = TCharacterStudioTool::cstPoint;
    std::uint8_t FActiveColor = 1;
    std::int32_t FZoom = 24;
    bool FProportionalPixels = false;
    TPoint FKeyboardCursor;
    bool FKeyboardCursorValid = false;
    TColor FKeyboardCursorColor = 0xFFFFFF;
    bool FMouseDrawing = false;
    bool FSelectingPixels = false;
    bool FPastePreviewActive = false;
    TPoint FPastePreviewPos;
    bool FHasPixelSelection = false;
    TRect FPixelSelectionRect;
    TPoint FSelectionStart;
    bool FRollWrap = true;
    TPoint FShadowOffset{1, 1};
    TPoint FStartPixel;
    TPoint FLastPixel;
    TCharacterTileArray FDragTiles;
    bool FDeveloperMode = false;
    const TIconBitmap* FIconAtlas = nullptr;
    TIconIndexMap FIconIndices{};
    TIconColorMode FIconColorMode = TIconColorMode::icmOriginal;
    TColor FIconColor = 0xFFFFFF;
    std::array<QToolButton*, CharacterStudioToolCount> FToolButtons{};
    QToolButton* FFilledRectangleButton = nullptr;
    QToolButton* FFilledEllipseButton = nullptr;
    std::array<QToolButton*, CharacterStudioOperationCount> FOperationButtons{};
    QPointer<QToolButton> FIconMoveButton;
    QPoint FIconMoveOffset;
    bool FSuppressNextIconClick = false;
    bool FUpdatingZoom = false;
    bool FViewPanActive = false;
    QPoint FViewPanStartMouse;
    std::int32_t FViewPanStartHorz = 0;
    std::int32_t FViewPanStartVert = 0;
    std::function<bool()> FOnPrepareCommit;
    std::function<bool()> FShowsSource;
    // The block's set was deleted in the numbering its items count in (the warning names it).
    bool FCharacterSetDeleted = false;
    TCharacterStudioNotifyEvent FOnBeforeCommit;
    TCharacterStudioNotifyEvent FOnAfterCommit;
    std::vector<std::unique_ptr<TCharacterEditState>> FUndoStack;
    std::vector<std::unique_ptr<TCharacterEditState>> FRedoStack;
    std::unique_ptr<TShortcutPressState> FShortcutPressState;
    std::unique_ptr<TCharacterEditState> FPendingHistoryState;
    TRect FPendingInvalidRect;
    TCharacterStudioChangedItems FLastCommittedChanges;
    // The wheel delta not yet turned into zoom steps.
    std::int32_t FWheelRemainder = 0;
    // The area of the paint in progress of the canvas or the byte strip.
    QRect FPaintRect;
};

} // namespace orvik
