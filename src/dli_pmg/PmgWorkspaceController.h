#pragma once
// The state of PMG editing on the graphics canvas (cursor, paint stroke, solo view, PMG
// clipboard, block move, HPOS drag), the bit operations on the active player or missile, and the
// pure planners that decide what a pointer event does. The PMG feature coordinator drives it.
#include "dli_pmg/PmgCanvasGeometry.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/Geometry.h"
#include "model/PmgGraphics.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orvik {

// Object bits (moves, transforms) or display pixels (the PMG clipboard), row by row; non-zero = set.
class TPmgClipboardBlock {
public:
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::uint8_t> Bits;
};

// A vertical run of display rows on which the active object's position, width and register
// source stay the same.
struct TPmgHposSegment {
    TRect Bounds; // canvas points
    TDliPmgRegister RegisterId = TDliPmgRegister::dprHPOSP0;
    TDliColorEntry* SourceEntry = nullptr; // the manual entry that sets the value; not owned
    TDliPmgRegisterSource Source;
    std::int32_t TopLine = 0;
    std::int32_t BottomLine = 0; // exclusive
    std::int32_t SubWidth = 0;
    std::uint8_t HPos = 0;
};

// How the canvas shows the screen: its overscan border, the image height, canvas points per
// image pixel, and hires pixels per image pixel.
struct TPmgCanvasLayout {
    TAtariScreenGeometry Geometry{};
    int ImageHeight = 0;
    int PixelScreenWidth = 0;
    int PixelScreenHeight = 0;
    int HardwareAspectX = 1;
};

enum class TPmgMovePointerDownAction : std::uint8_t {
    pmpdaNone, pmpdaOpenAutomationPath, pmpdaBeginHposDrag, pmpdaBeginBlockMove
};
enum class TPmgMovePointerMoveAction : std::uint8_t { pmpmaNone, pmpmaUpdateHpos, pmpmaUpdateBlock };
enum class TPmgMovePointerUpAction : std::uint8_t {
    pmpuaNone, pmpuaCancelHpos, pmpuaCommitHpos, pmpuaCancelBlock, pmpuaCommitBlock
};
enum class TPmgPaintPointerAction : std::uint8_t { pppaNone, pppaBeginStroke, pppaContinueStroke };

struct TPmgMovePointerDownPlan {
    bool Handled = false;
    TPmgMovePointerDownAction Action = TPmgMovePointerDownAction::pmpdaNone;
};
struct TPmgMovePointerMovePlan {
    bool Handled = false;
    TPmgMovePointerMoveAction Action = TPmgMovePointerMoveAction::pmpmaNone;
};
struct TPmgMovePointerUpPlan {
    bool Handled = false;
    TPmgMovePointerUpAction Action = TPmgMovePointerUpAction::pmpuaNone;
};
struct TPmgPaintPointerPlan {
    bool Handled = false;
    TPmgPaintPointerAction Action = TPmgPaintPointerAction::pppaNone;
    bool PaintValue = false;
};

using TPmgPixelReadMethod = std::function<bool(const TPoint& APixel)>;

TPmgMovePointerDownPlan PlanMovePointerDown(bool AEligible, bool AObjectLocked, bool AHasHposSegment,
                                            bool ASegmentUsesAutomation, bool AHasNativeBit);
TPmgMovePointerMovePlan PlanMovePointerMove(bool AEligible, bool ALeftPressed, bool AHposDragActive,
                                            bool AHasMoveBlock, bool AHasNativePoint);
TPmgMovePointerUpPlan PlanMovePointerUp(bool AEligible, bool AHposDragActive, bool AHposChanged, bool AHasMoveBlock,
                                        bool ABlockChanged);
TPmgPaintPointerPlan PlanPaintPointerDown(bool AEligible, bool AToolAllowsPaint, bool AButtonSupported,
                                          bool APointValid, bool APaintValue);
TPmgPaintPointerPlan PlanPaintPointerMove(bool AToolAllowsPaint, bool APainting, bool APointerButtonPressed,
                                          bool APointValid);

// The register source of a line, or the base source outside the cache.
TDliPmgRegisterSource HposSourceAtLine(const std::vector<TDliPmgRegisterSource>& ASourceCache, int ALine);

class TPmgWorkspaceController {
public:
    TPmgWorkspaceController();
    ~TPmgWorkspaceController();
    TPmgWorkspaceController(const TPmgWorkspaceController&) = delete;
    TPmgWorkspaceController& operator=(const TPmgWorkspaceController&) = delete;

    // Everything but the clipboard.
    void Reset();

    int CursorNativeLine() const { return FCursorNativeLine; }
    bool CursorNativeLineValid() const { return FCursorNativeLineValid; }
    int CursorSubX() const { return FCursorSubX; }
    bool CursorSubXValid() const { return FCursorSubXValid; }
    void SetCursorDetails(int ANativeLine, int ASubX);
    void ClearCursorDetails();

    bool Painting() const { return FPainting; }
    bool PaintValue() const { return FPaintValue; }
    bool PaintUndoPushed() const { return FPaintUndoPushed; }
    void BeginPainting(bool AValue);
    void EndPainting();
    void BeginPaintOperation();
    void MarkPaintUndoPushed();

    bool SoloMode() const { return FSoloMode; }
    void ToggleSolo();

    const TPmgClipboardBlock* ClipboardBlock() const { return FClipboardBlock.get(); }
    void SetClipboardBlock(std::unique_ptr<TPmgClipboardBlock> ABlock);
    void ClearClipboard();
    // One cell per display pixel of the rectangle (right and bottom exclusive).
    bool CopyDisplayRectToClipboard(const TRect& ARect, const TPmgPixelReadMethod& AReadPixel);

    // Bits of the active object: bit 0 is its leftmost pixel. Outside the object and its lines
    // bits read clear and writes are ignored.
    static bool ActiveObjectLocked(const TPmgDocument* ADocument);
    static bool NativeBitValue(const TPmgDocument* ADocument, int ABit, int ALine);
    static void SetNativeBitValue(TPmgDocument* ADocument, int ABit, int ALine, bool AValue);
    static std::unique_ptr<TPmgClipboardBlock> CaptureNativeRect(const TPmgDocument* ADocument, int ABitLeft,
                                                                 int ABitRight, int ALineTop, int ALineBottom);
    static void ClearNativeRect(TPmgDocument* ADocument, int ABitLeft, int ABitRight, int ALineTop, int ALineBottom);
    static void InvertNativeRect(TPmgDocument* ADocument, int ABitLeft, int ABitRight, int ALineTop, int ALineBottom);
    static void ClearNativeBlockBitsAt(TPmgDocument* ADocument, const TPmgClipboardBlock* ABlock, int ABitLeft,
                                       int ALineTop);
    // A transparent paste writes set cells only; an opaque one writes clear cells too.
    static void PasteNativeBlockAt(TPmgDocument* ADocument, const TPmgClipboardBlock* ABlock, int ABitLeft,
                                   int ALineTop, bool ATransparent);
    static void MirrorBlock(TPmgClipboardBlock* ABlock, bool AHorizontal);
    static void RollBlock(TPmgClipboardBlock* ABlock, int ADx, int ADy);
    static void RotateBlock(TPmgClipboardBlock* ABlock, bool AClockwise);

    const TPmgClipboardBlock* MoveBlock() const { return FMoveBlock.get(); }
    int MoveStartBitLeft() const { return FMoveStartBitLeft; }
    int MoveStartLineTop() const { return FMoveStartLineTop; }
    int MovePreviewBitLeft() const { return FMovePreviewBitLeft; }
    int MovePreviewLineTop() const { return FMovePreviewLineTop; }
    // A seam for tests: whether the moving block leaves its clear cells out; ApplyBlockMove reads it.
    bool MoveTransparent() const { return FMoveTransparent; }
    // With a selection the given range moves opaquely; without, the shape of set bits under the
    // start point moves transparently and its bounds are returned in the range arguments.
    bool BeginNativeBlockMoveAt(const TPmgDocument* ADocument, bool AUseSelection, int AStartBit, int AStartLine,
                                int& ABitLeft, int& ABitRight, int& ALineTop, int& ALineBottom);
    void BeginBlockMove(std::unique_ptr<TPmgClipboardBlock> ABlock, int ABitLeft, int ALineTop, bool ATransparent);
    void UpdateBlockMovePreview(int ABitLeft, int ALineTop);
    bool CalculateBlockMoveTarget(const TPmgDocument* ADocument, int ADeltaPixelX, int ADeltaNativeLine,
                                  double ABitImageWidth, int AMinVisibleLine, int AMaxVisibleLine, int& ABitLeft,
                                  int& ALineTop) const;
    bool BlockMoveChanged() const;
    void ApplyBlockMove(TPmgDocument* ADocument);

    bool HposDragActive() const { return FHposDragActive; }
    const TPmgHposSegment& HposDragSegment() const { return FHposDragSegment; }
    std::uint8_t HposDragPreviewValue() const { return FHposDragPreviewValue; }
    void BeginHposDrag(const TPmgHposSegment& ASegment, int AStartMouseSubX);
    bool UpdateHposDragPreview(std::uint8_t AValue);
    // One HPOS step per two sub-pixels, rounded half to even.
    bool UpdateHposDragFromSubX(int ACurrentMouseSubX);
    bool HposDragChanged() const;
    void ApplyHposDrag(TPmgDocument* ADocument);

    void EndMoveGesture();

    // The run of the active object's position whose outline lies under the canvas point.
    static bool FindHposSegmentAtPoint(const TPmgDocument* ADocument, const TDliPmgRegisters& ABaseRegisters,
                                       const TDliLinePmgRegisterCache& ARegisterCache,
                                       const std::vector<TDliPmgRegisterSource>& ASourceCache,
                                       const TPmgCanvasLayout& ALayout, int AX, int AY, TPmgHposSegment& ASegment);

private:
    std::int32_t FCursorNativeLine = 0;
    bool FCursorNativeLineValid = false;
    std::int32_t FCursorSubX = 0;
    bool FCursorSubXValid = false;
    bool FPainting = false;
    bool FPaintValue = true;
    bool FPaintUndoPushed = false;
    bool FSoloMode = false;
    std::unique_ptr<TPmgClipboardBlock> FClipboardBlock;
    std::unique_ptr<TPmgClipboardBlock> FMoveBlock;
    std::int32_t FMoveStartBitLeft = 0;
    std::int32_t FMoveStartLineTop = 0;
    std::int32_t FMovePreviewBitLeft = 0;
    std::int32_t FMovePreviewLineTop = 0;
    bool FMoveTransparent = false;
    bool FHposDragActive = false;
    TPmgHposSegment FHposDragSegment;
    std::uint8_t FHposDragStartValue = 0;
    std::uint8_t FHposDragPreviewValue = 0;
    std::int32_t FHposDragStartMouseSubX = 0;
};

} // namespace orvik
