#pragma once
// Runs the text tool for the main window: owns the placement session and the "Tekst" window,
// mirrors a hidden text input into the session, rebuilds and paints the preview, writes the text
// into the picture (moving character sets between screens where character cells need them), and
// drives the handles and path points on the canvas.
//
// Plain C++: the window, the hidden input, the caret timer, the work-window registry, the DLI
// colours, message boxes and everything else of the main window come through the interfaces and
// the port below. Every empty slot is skipped; an empty Boolean query allows.
#include "canvas/MainCanvasController.h"
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/Geometry.h"
#include "model/SelectionRegion.h"
#include "platform/AppText.h"
#include "platform/Color.h"
#include "platform/ModalResult.h"
#include "platform/ShiftState.h"
#include "shell/IconSheet.h"
#include "shell/SettingsFile.h"
#include "texttool/TextEditingLayout.h"
#include "texttool/TextGlyphRun.h"
#include "texttool/TextPlacementOptions.h"
#include "texttool/TextPlacementSession.h"
#include "texttool/TextRaster.h"
#include "texttool/TextToolProfile.h"
#include "texttool/TextToolWindowApi.h"
#include "texttool/TextTypingHistory.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class ITextFontBackend;
class TAtariPalette;
class TBrushDefinition;
class TCanvas;
class TCharacterDocument;
class TCharacterSet;
class TDrawingToolPatternState;
class TEditorSession;
class TMainCanvasController;
class TWindowsFontTextCache;

enum class TTextTransformDragKind : std::uint8_t {
    ttdkNone, ttdkMove, ttdkResizeLeft, ttdkResizeTop, ttdkResizeRight, ttdkResizeBottom, ttdkResizeTopLeft,
    ttdkResizeTopRight, ttdkResizeBottomLeft, ttdkResizeBottomRight
};

// The canvas cursor the tool asks for.
enum class TTextToolCursor : std::uint8_t {
    ttcCross, ttcIBeam, ttcSizeAll, ttcSizeWE, ttcSizeNS, ttcSizeNWSE, ttcSizeNESW
};

// The keys of the hidden input the coordinator acts on; every other key is tikOther.
enum class TTextInputKey : std::uint8_t { tikOther, tikReturn, tikEscape };

inline constexpr int TextCaretDefaultInterval = 530;
inline constexpr int TextCaretMinInterval = 100;
inline constexpr int TextCaretMaxInterval = 5000;
// Screen pixels around a handle that still hit it.
inline constexpr int TextHandleTolerance = 7;

// The caret's blink interval from the system's full flash cycle in ms (0 or less: no blinking).
int TextCaretBlinkInterval(int ASystemFlashTime);

TTextTransformDragKind HitTestTextTransformHandle(const TRect& ARect, TPoint APoint, int ATolerance);
TPoint TextRectCenter(const TRect& ARect);
// "U+20AC", "U+01F600".
std::string CodePointLabel(std::uint32_t ACodePoint);

// Tells what part of the canvas a preview change must repaint.
class TTextPreviewDamageTracker {
public:
    void Clear();
    // False (and ADirtyBounds empty) when nothing visible changed.
    bool Update(const TRect& ABounds, bool AVisible, TRect& ADirtyBounds, std::uint32_t AOverlayRevision,
                std::uint32_t ARevision);
    bool Update(const TRect& ABounds, bool AVisible, TRect& ADirtyBounds, std::uint32_t ARevision)
    {
        return Update(ABounds, AVisible, ADirtyBounds, 0, ARevision);
    }

private:
    TRect FBounds;
    std::uint32_t FOverlayRevision = 0;
    std::uint32_t FRevision = 0;
    bool FVisible = false;
};

// The hidden multi-line edit that receives typing. Its change, key-down, key-up, enter and exit
// events go to TextInputChange, TextInputKeyDown, TextInputKeyUp, TextInputEnter, TextInputExit.
class ITextToolTextInput {
public:
    virtual ~ITextToolTextInput() = default;
    virtual std::u16string Text() const = 0;
    virtual void SetText(std::u16string_view AText) = 0;
    // UTF-16 offsets.
    virtual std::int32_t SelectionStart() const = 0;
    virtual std::int32_t SelectionLength() const = 0;
    virtual void SetSelection(std::int32_t AStart, std::int32_t ALength) = 0;
    virtual bool Focused() const = 0;
    // The owner form is visible and the input can take the focus.
    virtual bool CanFocus() const = 0;
    virtual void SetFocus() = 0;
    // The owner form takes the focus back when it can, also when the input would get it again at
    // the owner's next activation.
    virtual void ReturnFocusToOwner() = 0;
};

// Each tick comes back through CaretTimerTick.
class ITextToolCaretTimer {
public:
    virtual ~ITextToolCaretTimer() = default;
    virtual void Start(int AInterval) = 0;
    virtual void Stop() = 0;
};

struct TTextToolUiPort {
    // One undo snapshot of the session before a change.
    std::function<void()> PushUndo;
    // One snapshot of the whole project; preferred over PushUndo where both are filled.
    std::function<void(const std::string& ADescription)> PushProjectUndo;
    // Stores the live documents into the project's active screen.
    std::function<void()> CaptureActiveScreen;
    // Image pixels.
    std::function<void(const TRect& ARect)> CommitCharacterChanges;
    std::function<void(const TRect& ARect)> CommitRasterChanges;
    std::function<void(const TRect& ARect)> InvalidatePreviewRect;
    std::function<void()> UpdateStatus;
    std::function<void()> RefreshScreenList;
    std::function<void()> RefreshCharacterPreview;
    std::function<void()> SaveSettings;
    // True when a selection limits writing; ARegion is then filled.
    std::function<bool(TSelectionRegion& ARegion)> QuerySelection;
    // False forces character cells (the workspace does not show the pixel image).
    std::function<bool()> RasterPlacementAllowed;
    // Leave the text tool (the host switches to another tool).
    std::function<void()> CloseTool;

    // The window, made once; the factory also registers it as work window wwTextTool.
    std::function<std::unique_ptr<ITextToolWindow>(const TTextToolWindowEvents& AEvents)> CreateWindow;
    std::function<void()> UnregisterWindow;
    // True when the registry showed the window.
    std::function<bool()> ShowWindowNear;
    // Not forced; empty: the window hides itself.
    std::function<bool()> HideWindow;
    std::function<void()> WindowClosed;

    // The image pixels the canvas can show, which may reach beyond the picture; the preview is
    // drawn there and over the picture. Empty: the whole preview is drawn.
    std::function<TRect()> PreviewDisplayRect;
    // The colour registers in effect on an image line (DLI included); empty: the session's.
    std::function<TAtariColorRegisters(int ALine)> EffectiveColorRegistersForLine;
    // The system's full caret flash cycle in ms; empty or 0: the caret does not blink.
    std::function<int()> QueryCaretFlashTime;
    // Empty: AppMessageDlg.
    std::function<TModalResult(const std::string& AText, TMsgDlgType AType, TMsgDlgButtons AButtons)> ShowMessage;
};

class TTextToolFeatureCoordinator {
public:
    // Session and palette are not owned and must outlive the coordinator (a missing session raises
    // EArgumentNilException). Canvas and font backend may be nullptr: no keyboard cursor, no
    // Windows-font text.
    TTextToolFeatureCoordinator(TEditorSession* AEditorSession, const TAtariPalette* APalette,
                                TMainCanvasController* AMainCanvas, ITextFontBackend* AFontBackend,
                                const TTextToolUiPort& AUi);
    // Unregisters the work window, then frees it.
    ~TTextToolFeatureCoordinator();
    TTextToolFeatureCoordinator(const TTextToolFeatureCoordinator&) = delete;
    TTextToolFeatureCoordinator& operator=(const TTextToolFeatureCoordinator&) = delete;

    // Either may be nullptr (detaches). The brush definition goes to the window as well.
    void AttachDrawingPattern(const TBrushDefinition* ABrushDefinition, const TDrawingToolPatternState* APatternState);
    void AttachTextInput(std::unique_ptr<ITextToolTextInput> AInput);
    void AttachCaretTimer(std::unique_ptr<ITextToolCaretTimer> ATimer);

    TTextPlacementSession& PlacementSession() { return FSession; }
    const TTextPlacementSession& PlacementSession() const { return FSession; }
    ITextToolWindow* Window() const { return FWindow.get(); }
    bool RestoreWindowVisible() const { return FRestoreWindowVisible; }
    bool Active() const { return FSession.Active(); }
    bool Visible() const;

    // Charset sources.
    std::uint32_t ActiveScreenId() const;
    // The live document, another screen's, or nullptr.
    TCharacterDocument* SourceCharacterDocument();
    bool SourceGraphicsMode(TAtariGraphicsMode& AMode) const;
    int SelectedCharsetIndex();
    int CharsetIndexForRow(int ARowOffset);
    bool IsRasterPlacementAllowed() const;
    void NormalizeOptionsForContext(TTextPlacementOptions& AOptions) const;
    bool CanPlaceText();

    // Window feeding.
    void RefreshCharsetChoices();
    void RefreshEffectColors();

    // Preview.
    void RebuildPreview();
    void ResetPathPoints(TTextPathMode AMode);
    void EnsurePathPoints();
    TRect PreviewDamageBounds() const;
    TRect PathHandleBounds() const;
    TRect EditingBounds() const;
    // Image pixel (X, Y) covers the canvas rectangle from (AOffsetX + X * APixelWidth,
    // AOffsetY + Y * APixelHeight), APixelWidth x APixelHeight.
    void DrawPreview(TCanvas& ACanvas, int APixelWidth, int APixelHeight, int AOffsetX, int AOffsetY,
                     TColor AOutlineColor);
    std::string QuickInfoText();
    std::string StatusText();

    // Seams for tests; the program draws through DrawPreview. The rasters hold the pixels inside
    // the display rectangle and the picture; their whole rectangles are PreviewBounds and
    // BasePreviewBounds. Then the carets and the path points.
    const TTextRaster& Preview() const { return FPreview; }
    const TTextRaster& BasePreview() const { return FBasePreview; }
    const TRect& PreviewBounds() const { return FPreviewBounds; }
    const TRect& BasePreviewBounds() const { return FBaseBounds; }
    const TTextCaretLayout& EditingLayout() const { return FEditingLayout; }
    const std::vector<TPoint>& PathPoints() const { return FPathPoints; }

    // Activation and input.
    void Activate();
    void Deactivate();
    void SyncActiveColor();
    void Cancel();
    void ProjectContextChanged();
    void DrawingPatternChanged();
    void ConfigureIcons(bool ADeveloperMode, TIconColorMode AIconColorMode, TColor AIconColor);
    // A click on an image pixel that no handle and no text claimed; true when it changed something.
    bool SetAnchorAtPixel(TPoint APixel);
    bool TextInputFocused() const;
    void FocusTextInput();
    // The undo (or, ARedo, the redo) key pressed in the hidden input. While a text is typed the
    // key is the text's own: its typing is taken back (brought back) a step, and true. False
    // leaves the key to the picture's history: the input is not typed into (no text, no typing to
    // take back or bring back).
    bool TypingHistoryKey(bool ARedo);
    // The main window's shortcuts get the keys back.
    void ReleaseKeyboard();
    bool TextOffsetAtPixel(TPoint APixel, std::int32_t& AOffset) const;
    bool HandleEditingMouseDown(TEditorMouseButton AButton, TShiftState AShift, TPoint APixel);
    bool HandleEditingMouseMove(TShiftState AShift, TPoint APixel);
    bool HandleEditingMouseUp(TEditorMouseButton AButton);
    // The window-visible key of [Settings].
    void LoadSettings(const std::filesystem::path& AFileName);
    // Lines of the form name=value, gathered for [Settings].
    void AppendSettings(TSettingLines& ALines);

    // Events of the hidden input and the caret timer. KeyDown returns true when it consumed the key.
    void TextInputChange();
    bool TextInputKeyDown(TTextInputKey AKey, TShiftState AShift);
    void TextInputKeyUp();
    void TextInputEnter();
    void TextInputExit();
    void CaretTimerTick();

    // The window's events, public for the tests.
    void WindowCancel();
    void WindowClose();
    void WindowPreviewChanged();

    // Applying.
    bool Apply();
    // Before the host switches workspace, screen or tool; true lets the change go ahead.
    bool ConfirmContextChange();
    bool ConfirmMissingGlyphs(const TTextGlyphRun* ARun);
    void ProfileCharsetExport(const TTextPlacementOptions& AOptions, TTextToolEmbeddedCharset& ACharset);
    // The profile's options are pointed at the imported set.
    bool ProfileCharsetImport(TTextToolProfile* AProfile, TTextToolCharsetImportTarget ATarget);

    // Handles and path points. AX, AY: zoomed image coordinates; APixelWidth, APixelHeight: zoom.
    bool HandleTransformMouseDown(TEditorMouseButton AButton, TShiftState AShift, int AX, int AY, int APixelWidth,
                                  int APixelHeight);
    bool HandleTransformMouseMove(TShiftState AShift, int AX, int AY, int APixelWidth, int APixelHeight);
    bool HandleTransformMouseUp(TEditorMouseButton AButton);
    // True when a handle or the text is under the pointer.
    bool TransformCursorAtMouse(int AX, int AY, TTextToolCursor& ACursor, int APixelWidth, int APixelHeight) const;
    TRect PreviewScreenBounds(int APixelWidth, int APixelHeight) const;
    // A seam for tests: what the running drag of the preview does, none between drags.
    TTextTransformDragKind TransformDragKind() const { return FTransformDragKind; }

private:
    void CreateWindow();
    TAtariColorRegisters RegistersForLine(int ALine) const;
    TModalResult ShowMessage(const std::string& AText, TMsgDlgType AType, TMsgDlgButtons AButtons);
    void PushSnapshot(const std::string& ADescription);
    // Apply for the window's button and Ctrl+Return: an error is shown, the text stays pending.
    bool ApplyShowingErrors();
    int LiveRowCharset(int ARow) const;
    bool IsLiveDocument(const TCharacterDocument* ADocument) const;
    void EndDrags();

    // The part of the picture and around it that the preview draws; none: all of it.
    std::optional<TRect> PreviewClip() const;
    // The rasters inside AClip; ALayout also carries the editing layout through the stages.
    void RenderPreview(const std::optional<TRect>& AClip, bool ALayout);
    // For character cells: the pixel anchor that puts the block on the cells it is written to,
    // and the block's first row from the anchor's.
    TPoint CellPreviewAnchor(const TTextGlyphRun& ARun, TTextSize AGlyphSize, int& ARowOffset) const;
    void RebuildEditingLayout();
    void TransformEditingLayoutToPreview(const TRect& ASourceRect, const TRect& ATargetRect);
    void MapEditingLayoutAlongPath(const TRect& ARect, int AMulX, int AMulY);
    void ApplyDrawingPatternToPreview();
    void ApplyEffectLayersToPreview(const TTextRaster& AShape, const std::optional<TRect>& AClip);
    void ClampBasePreviewColors();
    void RefreshPreviewDamage();
    void PreviewAspect(int& AAspectX, int& AAspectY) const;

    void SyncTextInputFromSession();
    void SyncSelectionFromTextInput();
    // The typing history follows the session's text: NoteTyping after each change of it,
    // ResetTyping when a text begins.
    void NoteTyping();
    void ResetTyping();
    void ShowTypingState(const TTextTypingState& AState);
    // The preview, the window's text, the caret and the status after the text or its selection
    // changed.
    void ShowTextChange(bool ATextChanged);
    void RestartCaretBlink();
    void InvalidateCaret();

    void FinishTextWrite();
    bool BuildCharsetRemap(const TCharacterDocument* ADocument, int ACharsetIndex, const TCharacterSet* ANewSet,
                           std::array<int, 128>& ARemap) const;
    void ApplyCharsetRemap(TCharacterDocument* ADocument, int ACharsetIndex, const TCharacterSet& ANewSet,
                           const std::array<int, 128>& ARemap);

    int PathPointAtPixel(TPoint APixel, int APixelWidth, int APixelHeight) const;
    void DragPathPoint(TPoint APixel);
    void ApplyResizeDrag(TPoint APixel, bool AUniform);
    void SetKeyboardCursor(TPoint APixel);

    TEditorSession* FEditorSession;
    const TAtariPalette* FPalette;
    const TBrushDefinition* FBrushDefinition = nullptr;
    const TDrawingToolPatternState* FDrawingPatternState = nullptr;
    TMainCanvasController* FMainCanvas;
    ITextFontBackend* FFontBackend;
    TTextPlacementSession FSession;
    std::unique_ptr<ITextToolWindow> FWindow;
    std::unique_ptr<ITextToolTextInput> FTextInput;
    bool FUpdatingTextInput = false;
    TTextTypingHistory FTyping;
    std::unique_ptr<ITextToolCaretTimer> FCaretTimer;
    bool FCaretVisible = true;
    TTextCaretLayout FEditingLayout;
    TTextAdvanceTables FAdvanceTables; // for the line metrics kept with the glyph run
    // What an installed font measured of the text, for its pixels and for its carets.
    std::unique_ptr<TWindowsFontTextCache> FFontRasterCache;
    std::unique_ptr<TWindowsFontTextCache> FFontCaretCache;
    bool FTextSelectionDragActive = false;
    std::int32_t FTextSelectionDragAnchor = 0;
    TTextRaster FBasePreview;
    TTextRaster FPreview;
    TRect FBaseBounds;
    TRect FPreviewBounds;
    std::optional<TRect> FPreviewClip; // where the rasters hold pixels; none: everywhere
    std::string FPreviewFace;
    TTextPreviewDamageTracker FDamageTracker;
    TTextToolUiPort FUi;
    bool FRestoreWindowVisible = false;
    bool FDeveloperMode = false;
    TIconColorMode FIconColorMode = TIconColorMode::icmOriginal;
    TColor FIconColor = 0xFFFFFF;
    TTextTransformDragKind FTransformDragKind = TTextTransformDragKind::ttdkNone;
    TPoint FTransformDragStart;
    TPoint FTransformDragAnchor;
    TRect FTransformDragBounds;
    TTextPlacementOptions FTransformDragOptions;
    TTextPathMode FPathMode = TTextPathMode::tpthNone;
    std::vector<TPoint> FPathPoints;
    bool FPathDragActive = false;
    int FPathDragIndex = -1;
    TPoint FPathDragStart;
    std::vector<TPoint> FPathDragPoints;
    std::uint32_t FPathRevision = 0;
    bool FCharsetSourceAvailable = false;
};

} // namespace orvik
