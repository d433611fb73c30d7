/*
 * Connects the session's PMG document with canvas painting, block commands, the move tools and the
 * PMG settings window. Mouse handlers gather facts, let a Plan function choose an action and carry
 * it out, with gesture state kept in FWorkspace and the selection, cursor and drag state in
 * FMainCanvas. To find the bit under a pixel, the base registers are combined with the DLI program
 * into a per-line table, because an object's position and size can change from line to line.
 * Canvas edits push an undo step before they touch the document, then mark the session modified.
 */
#include "dli_pmg/PmgFeatureCoordinator.h"

#include "canvas/EditorRenderer.h"
#include "dli_pmg/PmgCanvasOverlay.h"
#include "model/AtariGraphicsModes.h"
#include "model/DliAutomation.h"
#include "model/EditorSession.h"
#include "platform/AppText.h"
#include "platform/Color.h"
#include "platform/Errors.h"

#include <algorithm>

namespace orvik {

TPmgFeatureCoordinator::TPmgFeatureCoordinator(TEditorSession* ASession, const TAtariPalette* APalette,
                                               TPmgWorkspaceController* AWorkspace, TMainCanvasController* AMainCanvas,
                                               TPmgFeatureUiPort AUi, TPmgFeatureHostPort AHost)
    : FSession(ASession), FPalette(APalette), FWorkspace(AWorkspace), FMainCanvas(AMainCanvas), FUi(std::move(AUi)),
      FHost(std::move(AHost))
{
    // Later methods use these four without a check, so a missing one is refused here; the
    // callbacks in the two ports may stay empty and are tested or passed to Call.
    if (!FSession || !FPalette || !FWorkspace || !FMainCanvas)
        throw EArgumentNilException(AppMessageText("Koordynator PMG wymaga formularza, sesji, palety i workspace."));
    // The factory captures this and runs when the host asks for the window, so it must not be
    // called after the coordinator is gone.
    if (FHost.RegisterFactory) FHost.RegisterFactory([this] { CreatePmgWindow(); });
}

TPmgFeatureCoordinator::~TPmgFeatureCoordinator()
{
    // Unregisters while the window still exists, so the host is not asked to let go of one already
    // destroyed.
    if (FHost.UnregisterWindow) FHost.UnregisterWindow();
    FWindow.reset();
}

// ---- derived values ----

int TPmgFeatureCoordinator::PixelScreenWidth() const
{
    const int value = FUi.QueryPixelScreenWidth ? FUi.QueryPixelScreenWidth() : 1;
    // Pointer positions are divided by this value, so zero or a negative answer becomes 1, as does
    // a missing callback.
    return value > 0 ? value : 1;
}

int TPmgFeatureCoordinator::PixelScreenHeight() const
{
    const int value = FUi.QueryPixelScreenHeight ? FUi.QueryPixelScreenHeight() : 1;
    return value > 0 ? value : 1;
}

TDrawTool TPmgFeatureCoordinator::CurrentDrawTool() const
{
    // Without a callback the point tool is assumed, which ToolPaints counts as a painting tool.
    return FUi.QueryDrawTool ? FUi.QueryDrawTool() : TDrawTool::dtPoint;
}

int TPmgFeatureCoordinator::HardwareAspectX() const
{
    return std::max(1, static_cast<int>(GetAtariGraphicsModeInfo(FSession->GraphicsMode()).PixelAspectX));
}

bool TPmgFeatureCoordinator::HasImage() const { return FSession->Image().Width() > 0 && FSession->Image().Height() > 0; }
int TPmgFeatureCoordinator::ImageHeight() const { return FSession->Image().Height(); }
const TAtariScreenGeometry& TPmgFeatureCoordinator::Geometry() const { return FSession->ScreenGeometry(); }

int TPmgFeatureCoordinator::DisplayWidth() const
{
    // Zero without an image, which the pointer and cursor methods test to refuse their work.
    return HasImage() ? GeometryTotalWidth(FSession->Image().Width(), Geometry()) : 0;
}

int TPmgFeatureCoordinator::DisplayHeight() const
{
    return HasImage() ? GeometryTotalHeight(FSession->Image().Height(), Geometry()) : 0;
}

int TPmgFeatureCoordinator::LinesPerRow() const
{
    return PmgLinesPerImageRow(FSession->ProportionalPixels(), HardwareAspectX());
}

TPmgDocument* TPmgFeatureCoordinator::Document() const { return &FSession->PmgDocument(); }
bool TPmgFeatureCoordinator::EnabledDocument() const { return Document()->Enabled(); }

const TDliColorProgram* TPmgFeatureCoordinator::ManualProgram() const
{
    // The active screen's own program comes first, and the session's program stands in when it has
    // none, so the result is not null.
    const TDliColorProgram* manual = FSession->ActiveScreenContext().CurrentDliProgram();
    return manual ? manual : &FSession->DliProgram();
}

bool TPmgFeatureCoordinator::ToolPaints() const
{
    const TDrawTool tool = CurrentDrawTool();
    return tool != TDrawTool::dtSelect && tool != TDrawTool::dtMove;
}

// ---- window ----

void TPmgFeatureCoordinator::CreatePmgWindow()
{
    // A second request keeps the existing window. The event lambdas capture this, so the window
    // must not outlive the coordinator.
    if (FWindow || !FHost.CreateWindow) return;
    TPmgFeatureWindowEvents events;
    events.OnBeforeChange = [this] { WindowBeforeChange(); };
    events.OnChanged = [this](bool APreviewOnly) { WindowChanged(APreviewOnly); };
    events.OnClose = [this] { PmgWindowClosed(); };
    FWindow = FHost.CreateWindow(events);
}

void TPmgFeatureCoordinator::SynchronizeWindow()
{
    FWindowUndoPushed = false;
    if (FWindow) FWindow->UpdateData(FPalette, Document());
}

bool TPmgFeatureCoordinator::WindowVisible() const
{
    // True implies that FWindow exists, which RefreshWindow relies on when it calls through the
    // pointer.
    return FWindow && FHost.WindowVisible && FHost.WindowVisible();
}

void TPmgFeatureCoordinator::ToggleWindow()
{
    // A missing callback counts as being in the graphics workspace, as in CanvasEditActive.
    if (FHost.IsGraphicsWorkspace && !FHost.IsGraphicsWorkspace()) return;
    if (WindowVisible()) {
        HideWindow();
        return;
    }
    // The host gets the refresh as a callback to run for the window it shows, and the button goes
    // down after it reports success.
    if (FHost.ShowWindowNear && FHost.ShowWindowNear([this] { SynchronizeWindow(); }) && FUi.SetSettingsButtonDown)
        FUi.SetSettingsButtonDown(true);
}

void TPmgFeatureCoordinator::HideWindow()
{
    if (WindowVisible() && FHost.HideWindow) FHost.HideWindow();
    // Runs even when the window was hidden already, so the button cannot stay down without it.
    if (FUi.SetSettingsButtonDown) FUi.SetSettingsButtonDown(false);
}

void TPmgFeatureCoordinator::RefreshWindow()
{
    // The document was replaced or changed from outside (new, open, undo, another screen): the
    // next edit in the window starts an undo step of its own, which also drops the redo steps.
    FWindowUndoPushed = false;
    if (WindowVisible()) FWindow->UpdateData(FPalette, Document());
}

void TPmgFeatureCoordinator::WindowBeforeChange()
{
    // A run of window edits shares one undo step: the flag stays set until SynchronizeWindow,
    // RefreshWindow or PmgWindowClosed clears it. Pushing comes before the change, so the step
    // holds the state to return to.
    if (FWindowUndoPushed) return;
    Call(FUi.PushUndo);
    FWindowUndoPushed = true;
}

void TPmgFeatureCoordinator::WindowChanged(bool APreviewOnly)
{
    // The document is fitted to the image height before the views read it; without an image there
    // is no height to fit to.
    if (HasImage())
        RebasePmgForImageHeight(Document(), ImageHeight(), FSession->GraphicsMode(), FSession->ProportionalPixels());
    FSession->SetModified(true);
    // A preview change updates the canvas, edit buttons and status and leaves out the rest:
    // capturing the screen and refreshing mode controls, DLI windows and other views. Those catch
    // up when the window reports a full change.
    if (APreviewOnly) {
        Call(FUi.UpdateEditButtons);
        Call(FUi.InvalidateCanvas);
    } else {
        Call(FUi.CaptureActiveScreen);
        RefreshToolControls();
        Call(FUi.RefreshDliWindows);
        Call(FUi.InvalidateViews);
    }
    Call(FUi.UpdateStatus);
}

void TPmgFeatureCoordinator::PmgWindowClosed()
{
    // FWindow is kept, so the window can be shown again without being rebuilt; just the undo run
    // ends here.
    FWindowUndoPushed = false;
    Call(FHost.WindowClosed);
    if (FUi.SetSettingsButtonDown) FUi.SetSettingsButtonDown(false);
    Call(FUi.SaveSettings);
}

void TPmgFeatureCoordinator::WindowDocked()
{
    // Data goes in first, so the docked window shows the present document before the button and
    // settings follow.
    SynchronizeWindow();
    if (FUi.SetSettingsButtonDown) FUi.SetSettingsButtonDown(true);
    Call(FUi.SaveSettings);
}

void TPmgFeatureCoordinator::RefreshToolControls()
{
    Call(FUi.UpdateModeSpecificControls);
    // A slot panel callback takes the place of UpdateEditButtons; the two are not both called.
    if (FUi.UpdateSlotPanels) FUi.UpdateSlotPanels();
    else Call(FUi.UpdateEditButtons);
}

// ---- object choice ----

void TPmgFeatureCoordinator::ToggleEditObject(int ATag)
{
    // Tags 0..3 are players and 4..7 missiles: tag 6 means missile 2. Values outside are clamped,
    // so the remainder below stays in 0..3.
    ATag = std::clamp(ATag, 0, 7);
    TPmgDocument* pmg = Document();
    const TPmgObjectKind kind = ATag < 4 ? TPmgObjectKind::pokPlayer : TPmgObjectKind::pokMissile;
    const int index = ATag % 4;
    const bool wasEnabled = pmg->Enabled();
    Call(FUi.PushUndo);
    // Picking the object already being edited switches canvas editing off and leaves PMG itself
    // enabled; another pick switches both on and changes the object.
    if (pmg->Enabled() && pmg->CanvasEditEnabled() && pmg->ActiveObjectKind() == kind &&
        pmg->ActiveObjectIndex() == index) {
        pmg->SetCanvasEditEnabled(false);
    } else {
        pmg->SetEnabled(true);
        pmg->SetCanvasEditEnabled(true);
        pmg->SetActiveObjectKind(kind);
        pmg->SetActiveObjectIndex(index);
    }
    FSession->SetModified(true);
    // This method can turn PMG on but not off, so the screen is captured just for the change from
    // disabled to enabled.
    if (wasEnabled != pmg->Enabled()) Call(FUi.CaptureActiveScreen);
    RefreshToolControls();
    RefreshWindow();
    Call(FUi.InvalidateViews);
    Call(FUi.UpdateStatus);
}

void TPmgFeatureCoordinator::ToggleSolo()
{
    // Pushes no undo step and leaves the modified flag alone, unlike the object choice above.
    FWorkspace->ToggleSolo();
    Call(FUi.UpdateEditButtons);
    Call(FUi.InvalidateCanvasAndThumbnail);
    Call(FUi.UpdateStatus);
}

bool TPmgFeatureCoordinator::CanvasEditActive() const
{
    if (FHost.IsGraphicsWorkspace && !FHost.IsGraphicsWorkspace()) return false;
    return EnabledDocument() && Document()->CanvasEditEnabled();
}

// ---- registers and mapping ----

TDliPmgRegisters TPmgFeatureCoordinator::BaseRegisters() const { return PmgPictureRegisters(*Document()); }

TDliPmgRegisters TPmgFeatureCoordinator::EffectiveRegistersForLine(int ALine) const
{
    // Builds the whole table for one line; a loop should take LineRegisters once and ask At, as
    // PixelMapping does.
    return LineRegisters().At(ALine);
}

TDliPmgRegisters TPmgFeatureCoordinator::TLineRegisters::At(int ALine) const
{
    if (ImageHeight <= 0) return Base;
    return DliLinePmgRegistersAt(Base, Lines, std::clamp(ALine, 0, ImageHeight - 1));
}

TPmgFeatureCoordinator::TLineRegisters TPmgFeatureCoordinator::LineRegisters() const
{
    // Built afresh for every question: the program changes under every DLI edit and a kept table
    // would go stale.
    TLineRegisters registers;
    registers.Base = BaseRegisters();
    registers.ImageHeight = ImageHeight();
    if (registers.ImageHeight <= 0) return registers;
    // The program used for rendering is preferred, so hit tests agree with what is drawn; the
    // manual program is the fallback.
    const TDliColorProgram* program = FHost.ActiveRenderProgram ? FHost.ActiveRenderProgram() : nullptr;
    if (!program) program = ManualProgram();
    BuildDliLinePmgRegisterCache(registers.Base, program, registers.ImageHeight, registers.Lines);
    return registers;
}

TPmgFeatureCoordinator::TPixelMapping TPmgFeatureCoordinator::PixelMapping() const
{
    TPixelMapping mapping;
    const TPmgDocument* pmg = Document();
    mapping.Enabled = pmg->Enabled();
    mapping.DisplayWidth = DisplayWidth();
    mapping.Aspect = HardwareAspectX();
    mapping.KeyboardCursor = FMainCanvas->KeyboardCursor();
    // A disabled document leaves Rows empty, and BitAtPixel refuses such a mapping.
    if (!mapping.Enabled) return mapping;
    const int height = DisplayHeight();
    const int top = Geometry().OverscanTop;
    const int linesPerRow = LinesPerRow();
    const TLineRegisters registers = LineRegisters();
    mapping.Rows.resize(static_cast<std::size_t>(std::max(0, height)));
    for (int y = 0; y < height; ++y) {
        TPixelMapping::TRow& row = mapping.Rows[static_cast<std::size_t>(y)];
        // A row counts when it shows a native line and the object's shape is known. Line and Span
        // hold for that row alone, since a DLI can move or widen the object lower down; y - top
        // may be negative, which At clamps.
        row.HasLine = PmgDisplayRowToNativeLine(pmg, y, height, row.Line, linesPerRow, top) &&
                      PmgObjectHorizontalGeometry(pmg, registers.At(y - top), Geometry(), row.Span, mapping.Aspect);
    }
    return mapping;
}

TDliPmgRegisters TPmgFeatureCoordinator::RegistersForDisplayRow(int ARow) const
{
    return RegistersForDisplayRow(ARow, LineRegisters());
}

TDliPmgRegisters TPmgFeatureCoordinator::RegistersForDisplayRow(int ARow, const TLineRegisters& ARegisters) const
{
    // With no display rows the upper limit falls back to 0, so the clamp keeps a valid range.
    const int row = std::clamp(ARow, 0, std::max(0, DisplayHeight() - 1));
    return ARegisters.At(row - Geometry().OverscanTop);
}

int TPmgFeatureCoordinator::NativeLineToDisplayImageY(int ALine) const
{
    return PmgNativeLineToDisplayRow(Document(), ALine, Geometry().OverscanTop, LinesPerRow());
}

bool TPmgFeatureCoordinator::NativeLineToScreenRect(int ALine, int& ATop, int& ABottom) const
{
    // PmgNativeLineScreenSpan takes bottom before top, the reverse of this method; both are int
    // references, so a swap would compile unnoticed.
    return PmgNativeLineScreenSpan(Document(), ALine, Geometry().OverscanTop, ABottom, ATop, LinesPerRow(),
                                   PixelScreenHeight());
}

bool TPmgFeatureCoordinator::ScreenYToNativeLine(int Y, int& ALine) const
{
    return PmgScreenYToNativeLine(Document(), Y, PixelScreenHeight(), ALine, LinesPerRow(), Geometry().OverscanTop,
                                  DisplayHeight());
}

bool TPmgFeatureCoordinator::ScreenPixelYToNativeLine(int ARow, int& ALine) const
{
    return PmgDisplayRowToNativeLine(Document(), ARow, DisplayHeight(), ALine, LinesPerRow(), Geometry().OverscanTop);
}

int TPmgFeatureCoordinator::SubXForPixel(TPoint APixel, TPoint AKeyboardCursor) const
{
    return SubXForPixel(APixel, AKeyboardCursor, HardwareAspectX());
}

int TPmgFeatureCoordinator::SubXForPixel(TPoint APixel, TPoint AKeyboardCursor, int AAspect) const
{
    // The cursor can remember a sub-pixel inside its pixel: at aspect 4, pixel 10 covers 40..43,
    // and a stored 42 may hit another bit than the pixel's left edge. Other pixels use their left
    // edge.
    if (FWorkspace->CursorSubXValid() && APixel == AKeyboardCursor) return FWorkspace->CursorSubX();
    return AAspect * APixel.X;
}

bool TPmgFeatureCoordinator::PixelCoordAtMouse(int X, int Y, TPoint& APixel, int& ANativeLine, int& ASubX) const
{
    APixel = {};
    ANativeLine = 0;
    ASubX = 0;
    const int width = DisplayWidth();
    const int height = DisplayHeight();
    // A small negative X would truncate to column 0 in the division below, so it is refused first.
    if (X < 0 || width <= 0 || height <= 0) return false;
    const int aspect = HardwareAspectX();
    // X 45 at aspect 2 and pixel width 4 gives sub-pixel 22, in column 11.
    const int subX = X * aspect / PixelScreenWidth();
    const int column = subX / aspect;
    if (column < 0 || column >= width) return false;
    int line = 0;
    if (!ScreenYToNativeLine(Y, line)) return false;
    ASubX = subX;
    ANativeLine = line;
    APixel = {column, std::clamp(NativeLineToDisplayImageY(line), 0, height - 1)};
    return true;
}

bool TPmgFeatureCoordinator::NativeBitIndexAtSubX(int ASubX, int ANativeLine, int& ABitIndex) const
{
    ABitIndex = -1;
    const TPmgDocument* pmg = Document();
    if (!pmg->Enabled() || ANativeLine < 0 || ANativeLine >= pmg->ActiveLineCount()) return false;
    // The object may lie elsewhere on other lines, so the registers come from the row that shows
    // this line.
    const TDliPmgRegisters registers = RegistersForDisplayRow(NativeLineToDisplayImageY(ANativeLine));
    return PmgBitIndexAtSubX(pmg, ASubX, registers, ABitIndex, HardwareAspectX(), Geometry());
}

bool TPmgFeatureCoordinator::CursorScreenRect(TPoint APixel, TPoint AKeyboardCursor, bool AKeyboardCursorValid,
                                              TRect& ARect) const
{
    ARect = {};
    const int width = DisplayWidth();
    if (!CanvasEditActive() || !AKeyboardCursorValid || width <= 0 || DisplayHeight() <= 0 || APixel.X < 0 ||
        APixel.X >= width)
        return false;
    // A display row can stand for several native lines; the stored line says which one the cursor
    // is on, and the row decides when none is stored.
    int line = 0;
    if (FWorkspace->CursorNativeLineValid()) line = FWorkspace->CursorNativeLine();
    else if (!ScreenPixelYToNativeLine(APixel.Y, line)) return false;
    const TPmgDocument* pmg = Document();
    if (line < 0 || line >= pmg->ActiveLineCount()) return false;
    const int row = NativeLineToDisplayImageY(line);
    if (row < 0 || row >= DisplayHeight()) return false;
    const int aspect = HardwareAspectX();
    const TDliPmgRegisters registers = EffectiveRegistersForLine(row - Geometry().OverscanTop);
    TPmgObjectSpan span;
    int bit = -1;
    if (!PmgObjectHorizontalGeometry(pmg, registers, Geometry(), span, aspect) ||
        !PmgBitIndexInSpan(span, SubXForPixel(APixel, AKeyboardCursor, aspect), bit))
        return false;
    int top = 0;
    int bottom = 0;
    if (!NativeLineToScreenRect(line, top, bottom)) return false;
    const int pw = PixelScreenWidth();
    const int maxX = width * pw;
    // Left rounds down and right rounds up, with one pixel more added at the right and bottom.
    // Pixel width 4, aspect 2, LeftSubX 10, bit 1 and BitSubWidth 4 give x 28 to 37.
    ARect.Left = std::clamp(pw * (span.LeftSubX + bit * span.BitSubWidth) / aspect, 0, maxX);
    ARect.Right =
        std::clamp((aspect + pw * (span.LeftSubX + (bit + 1) * span.BitSubWidth) - 1) / aspect + 1, 0, maxX + 1);
    ARect.Top = top;
    ARect.Bottom = bottom + 1;
    return !ARect.IsEmpty();
}

bool TPmgFeatureCoordinator::BitAtPixel(TPoint APixel, const TPixelMapping& AMapping, int& ABit, int& ALine) const
{
    if (!AMapping.Enabled || APixel.X < 0 || APixel.Y < 0 || APixel.X >= AMapping.DisplayWidth ||
        static_cast<std::size_t>(APixel.Y) >= AMapping.Rows.size())
        return false;
    const TPixelMapping::TRow& row = AMapping.Rows[static_cast<std::size_t>(APixel.Y)];
    if (!row.HasLine) return false;
    // The line is set before the bit test, so on false ALine may already be changed.
    ALine = row.Line;
    return PmgBitIndexInSpan(row.Span, SubXForPixel(APixel, AMapping.KeyboardCursor, AMapping.Aspect), ABit);
}

bool TPmgFeatureCoordinator::PixelValue(TPoint APixel, const TPixelMapping& AMapping) const
{
    int bit = -1, line = 0;
    return BitAtPixel(APixel, AMapping, bit, line) && TPmgWorkspaceController::NativeBitValue(Document(), bit, line);
}

bool TPmgFeatureCoordinator::SetPixelValue(TPoint APixel, bool AValue, const TPixelMapping& AMapping)
{
    TPmgDocument* pmg = Document();
    int bit = -1, line = 0;
    if (TPmgWorkspaceController::ActiveObjectLocked(pmg) || !BitAtPixel(APixel, AMapping, bit, line)) return false;
    // False also means that the bit already had this value. Undo and the modified flag are left to
    // the calling command.
    if (TPmgWorkspaceController::NativeBitValue(pmg, bit, line) == AValue) return false;
    TPmgWorkspaceController::SetNativeBitValue(pmg, bit, line, AValue);
    return true;
}

TRect TPmgFeatureCoordinator::NativeRectToImageRect(int ABitLeft, int ABitRight, int ALineTop, int ALineBottom) const
{
    return NativeRectToImageRect(ABitLeft, ABitRight, ALineTop, ALineBottom, LineRegisters());
}

TRect TPmgFeatureCoordinator::NativeRectToImageRect(int ABitLeft, int ABitRight, int ALineTop, int ALineBottom,
                                                    const TLineRegisters& ARegisters) const
{
    const TPmgDocument* pmg = Document();
    if (!HasImage()) return {};
    const int aspect = HardwareAspectX();
    TPmgObjectSpan span;
    // The horizontal shape is taken from the top line for the whole rectangle, so a rectangle over
    // lines with different HPOS follows its first line.
    if (!PmgObjectHorizontalGeometry(pmg, RegistersForDisplayRow(NativeLineToDisplayImageY(ALineTop), ARegisters),
                                     Geometry(), span, aspect))
        return {};
    // ALineBottom is exclusive, and its row is where the next line starts, which makes the display
    // bottom exclusive as well.
    return PmgBitRangeToDisplayRect(span, ABitLeft, ABitRight, DisplayHeight(), DisplayWidth(), aspect,
                                    NativeLineToDisplayImageY(ALineBottom), NativeLineToDisplayImageY(ALineTop));
}

TRect TPmgFeatureCoordinator::NativeRectToSelectionRect(int ABitLeft, int ABitRight, int ALineTop,
                                                        int ALineBottom) const
{
    TRect r = NativeRectToImageRect(ABitLeft, ABitRight, ALineTop, ALineBottom);
    // Selections count from the image's corner and display pixels from the overscan's: with left
    // overscan 8, display column 20 becomes 12, and columns in the left overscan turn negative.
    const int dx = Geometry().OverscanLeft;
    const int dy = Geometry().OverscanTop;
    return {r.Left - dx, r.Top - dy, r.Right - dx, r.Bottom - dy};
}

bool TPmgFeatureCoordinator::ActiveNativeRect(int& ABitLeft, int& ABitRight, int& ALineTop, int& ALineBottom) const
{
    ABitLeft = ABitRight = ALineTop = ALineBottom = 0;
    const TPmgDocument* pmg = Document();
    if (!pmg->Enabled() || !HasImage()) return false;
    TRect rect = FUi.QueryActiveRect ? FUi.QueryActiveRect()
                                     : TRect{0, 0, FSession->Image().Width(), FSession->Image().Height()};
    if (rect.IsEmpty()) return false;
    const int dx = Geometry().OverscanLeft;
    const int dy = Geometry().OverscanTop;
    rect = {rect.Left + dx, rect.Top + dy, rect.Right + dx, rect.Bottom + dy};
    const int count = pmg->ActiveLineCount();
    int top = 0;
    if (!ScreenPixelYToNativeLine(rect.Top, top)) top = NativeLineToDisplayImageY(0) < rect.Top ? count : 0;
    const int bottomRow = std::min(rect.Bottom, DisplayHeight()) - 1;
    int bottom = 0;
    if (bottomRow < rect.Top || !ScreenPixelYToNativeLine(bottomRow, bottom)) bottom = count;
    if (bottom < count) ++bottom;
    top = std::clamp(top, 0, count);
    bottom = std::clamp(bottom, 0, count);
    if (top >= bottom) return false;
    TPmgObjectSpan span;
    if (!PmgObjectHorizontalGeometry(pmg, RegistersForDisplayRow(NativeLineToDisplayImageY(top)), Geometry(), span,
                                     HardwareAspectX()))
        return false;
    int left = 0;
    int right = 0;
    // PmgBitRangeInDisplayRect returns right before left. The outputs are filled after this last
    // test, so a refusal leaves all four at 0.
    if (!PmgBitRangeInDisplayRect(rect, HardwareAspectX(), span, right, left)) return false;
    ABitLeft = left;
    ABitRight = right;
    ALineTop = top;
    ALineBottom = bottom;
    return true;
}

bool TPmgFeatureCoordinator::HposSegmentAtMouse(int X, int Y, TPmgHposSegment& ASegment) const
{
    ASegment = {};
    const TPmgDocument* pmg = Document();
    if (!CanvasEditActive() || CurrentDrawTool() != TDrawTool::dtMove ||
        TPmgWorkspaceController::ActiveObjectLocked(pmg) || !HasImage())
        return false;
    const int index = pmg->ActiveObjectIndex();
    // The cast relies on the enum order of four player positions followed by four missile
    // positions: missile 1 becomes 5.
    const auto reg = static_cast<TDliPmgRegister>(
        (pmg->ActiveObjectKind() == TPmgObjectKind::pokPlayer ? 0 : 4) + std::clamp(index, 0, 3));
    const TLineRegisters registers = LineRegisters();
    std::vector<TDliPmgRegisterSource> sources;
    // The sources tell what sets the position at a line; HandleMoveMouseDown later uses them to
    // choose between dragging and opening an automation path.
    ResolveDliPmgRegisterSources(ManualProgram(), FSession->ActiveScreenContext().CurrentDliAutomations(),
                                 ImageHeight(), FPalette, sources, reg);
    TPmgCanvasLayout layout;
    layout.Geometry = Geometry();
    layout.ImageHeight = ImageHeight();
    layout.PixelScreenWidth = PixelScreenWidth();
    layout.PixelScreenHeight = PixelScreenHeight();
    layout.HardwareAspectX = HardwareAspectX();
    return TPmgWorkspaceController::FindHposSegmentAtPoint(pmg, registers.Base, registers.Lines, sources, layout, X,
                                                          Y, ASegment);
}

// ---- painting ----

bool TPmgFeatureCoordinator::PaintBitAt(TPoint APixel, bool AValue)
{
    TPmgDocument* pmg = Document();
    if (!CanvasEditActive() || TPmgWorkspaceController::ActiveObjectLocked(pmg)) return false;
    const TPoint cursor = FMainCanvas->KeyboardCursor();
    const int subX = SubXForPixel(APixel, cursor);
    int line = 0;
    // For the cursor's own pixel the stored native line is used, as the row alone could name a
    // different line when it covers several.
    if (FWorkspace->CursorNativeLineValid() && APixel == cursor) line = FWorkspace->CursorNativeLine();
    else if (!ScreenPixelYToNativeLine(APixel.Y, line)) return false;
    if (line < 0 || line >= pmg->ActiveLineCount()) return false;
    int bit = -1;
    if (!NativeBitIndexAtSubX(subX, line, bit)) return false;
    if (TPmgWorkspaceController::NativeBitValue(pmg, bit, line) == AValue) return false;
    // The undo step is pushed with the first bit that really changes and shared by the rest of the
    // stroke, so a stroke over bits that already have the value leaves no step.
    if (!FWorkspace->PaintUndoPushed()) {
        Call(FUi.PushUndo);
        FWorkspace->MarkPaintUndoPushed();
    }
    TPmgWorkspaceController::SetNativeBitValue(pmg, bit, line, AValue);
    FSession->SetModified(true);
    // The screen preview and the thumbnails follow the stroke as they follow one of the picture.
    FSession->NotifyChange(TEditorSessionChange::Create({TEditorSessionChangePart::escPmg}));
    return true;
}

bool TPmgFeatureCoordinator::HandlePaintMouseDown(TEditorMouseButton AButton, int X, int Y)
{
    const bool eligible = CanvasEditActive();
    const bool toolPaints = ToolPaints();
    const bool buttonSupported = AButton == TEditorMouseButton::embLeft || AButton == TEditorMouseButton::embRight;
    TPoint pixel;
    int line = 0;
    int subX = 0;
    const bool pointValid = eligible && toolPaints && buttonSupported && PixelCoordAtMouse(X, Y, pixel, line, subX);
    const TPmgPaintPointerPlan plan = PlanPaintPointerDown(eligible, toolPaints, buttonSupported, pointValid,
                                                           AButton == TEditorMouseButton::embLeft);
    if (plan.Action == TPmgPaintPointerAction::pppaBeginStroke) {
        Call(FUi.ClearActiveControl);
        FWorkspace->BeginPainting(plan.PaintValue);
        // Cursor details and keyboard cursor are set before PaintBitAt, which reads the exact line
        // and sub-pixel from them when the pixel equals the cursor; otherwise it would fall back
        // to the pixel's left edge.
        FWorkspace->SetCursorDetails(line, subX);
        FMainCanvas->SetKeyboardCursor(pixel);
        if (PaintBitAt(pixel, plan.PaintValue)) {
            Call(FUi.InvalidateCanvasAndThumbnail);
            Call(FUi.UpdateStatus);
        }
    }
    return plan.Handled;
}

bool TPmgFeatureCoordinator::HandlePaintMouseMove(TShiftState AShift, int X, int Y)
{
    const bool toolPaints = ToolPaints();
    const bool pressed = AShift.Contains(TShiftStateItem::ssLeft) || AShift.Contains(TShiftStateItem::ssRight);
    TPoint pixel;
    int line = 0;
    int subX = 0;
    const bool pointValid =
        toolPaints && FWorkspace->Painting() && pressed && PixelCoordAtMouse(X, Y, pixel, line, subX);
    const TPmgPaintPointerPlan plan = PlanPaintPointerMove(toolPaints, FWorkspace->Painting(), pressed, pointValid);
    if (plan.Action == TPmgPaintPointerAction::pppaContinueStroke) {
        FWorkspace->SetCursorDetails(line, subX);
        FMainCanvas->SetKeyboardCursor(pixel);
        // The value was fixed when the stroke began, so pressing the other button midway does not
        // switch between setting and clearing.
        if (PaintBitAt(pixel, FWorkspace->PaintValue())) {
            Call(FUi.InvalidateCanvasAndThumbnail);
            Call(FUi.UpdateStatus);
        }
    }
    return plan.Handled;
}

void TPmgFeatureCoordinator::FinishPaintStroke()
{
    // Called without a stroke, this does nothing, so a stray mouse-up causes no repaint.
    if (!FWorkspace->Painting()) return;
    FWorkspace->EndPainting();
    Call(FUi.InvalidateCanvasAndThumbnail);
    Call(FUi.UpdateStatus);
}

bool TPmgFeatureCoordinator::DrawAtKeyboardCursor(bool AValue)
{
    if (!CanvasEditActive() || !ToolPaints()) return false;
    Call(FUi.EnsureKeyboardCursor);
    // A key press is one operation in itself, so BeginPaintOperation marks its start and, after
    // the dot, separates it from whatever is painted next.
    FWorkspace->BeginPaintOperation();
    const bool changed = PaintBitAt(FMainCanvas->KeyboardCursor(), AValue);
    FWorkspace->BeginPaintOperation();
    if (changed) {
        Call(FUi.InvalidateViews);
        Call(FUi.UpdateStatus);
    }
    return changed;
}

// ---- edit commands ----

void TPmgFeatureCoordinator::FinishBlockEdit()
{
    // Runs after the document was written: the capture must take the new bits, and RefreshWindow
    // also makes the next window edit start a fresh undo step.
    FSession->SetModified(true);
    Call(FUi.CaptureActiveScreen);
    RefreshWindow();
    Call(FUi.InvalidateViews);
    Call(FUi.InvalidateCanvasAndThumbnail);
    Call(FUi.UpdateStatus);
}

bool TPmgFeatureCoordinator::WholeObjectRange(int& ABitLeft, int& ABitRight, int& ALineTop, int& ALineBottom) const
{
    const TPmgDocument* pmg = Document();
    // On false the outputs are left as the caller set them.
    if (!pmg->Enabled() || !HasImage()) return false;
    ABitLeft = 0;
    ABitRight = ActiveObjectBitCount(pmg);
    ALineTop = 0;
    ALineBottom = pmg->ActiveLineCount();
    return true;
}

bool TPmgFeatureCoordinator::ScopeRange(bool ASelectionOnly, int& ABitLeft, int& ABitRight, int& ALineTop,
                                        int& ALineBottom) const
{
    // A selection that misses the object gives false and does not widen to the whole object;
    // without a selection the whole object is taken.
    if (ASelectionOnly && FMainCanvas->GetHasSelection()) return ActiveNativeRect(ABitLeft, ABitRight, ALineTop, ALineBottom);
    return WholeObjectRange(ABitLeft, ABitRight, ALineTop, ALineBottom);
}

TPmgFeatureOperationStatus TPmgFeatureCoordinator::ClearActiveScope(bool ASelectionOnly)
{
    TPmgDocument* pmg = Document();
    // A disabled document is reported as locked too.
    if (!pmg->Enabled() || TPmgWorkspaceController::ActiveObjectLocked(pmg)) return TPmgFeatureOperationStatus::pfosLocked;
    int left = 0, right = 0, top = 0, bottom = 0;
    // The range is settled before PushUndo, so a refused clear adds no undo step.
    if (!ScopeRange(ASelectionOnly, left, right, top, bottom)) return TPmgFeatureOperationStatus::pfosNoRange;
    Call(FUi.PushUndo);
    TPmgWorkspaceController::ClearNativeRect(pmg, left, right, top, bottom);
    FinishBlockEdit();
    return TPmgFeatureOperationStatus::pfosChanged;
}

// The block commands visit every pixel of a rectangle, a whole picture without selection: they
// share one mapping, since the registers a DLI program sets do not change under the bits written.
bool TPmgFeatureCoordinator::CopyRectToClipboard(const TRect& ARect)
{
    return CopyRectToClipboard(ARect, PixelMapping());
}

bool TPmgFeatureCoordinator::CopyRectToClipboard(const TRect& ARect, const TPixelMapping& AMapping)
{
    // The block is read pixel by pixel, so its sizes are display pixels; a bit two pixels wide is
    // stored twice.
    return FWorkspace->CopyDisplayRectToClipboard(
        ARect, [this, &AMapping](const TPoint& APixel) { return PixelValue(APixel, AMapping); });
}

TPmgFeatureOperationStatus TPmgFeatureCoordinator::CutRectToClipboard(const TRect& ARect)
{
    if (TPmgWorkspaceController::ActiveObjectLocked(Document())) return TPmgFeatureOperationStatus::pfosLocked;
    const TPixelMapping mapping = PixelMapping();
    // Copying comes first: if it fails, nothing is erased and no undo step is pushed.
    if (!CopyRectToClipboard(ARect, mapping)) return TPmgFeatureOperationStatus::pfosNoRange;
    Call(FUi.PushUndo);
    for (int y = ARect.Top; y < ARect.Bottom; ++y)
        for (int x = ARect.Left; x < ARect.Right; ++x) SetPixelValue({x, y}, false, mapping);
    FinishBlockEdit();
    return TPmgFeatureOperationStatus::pfosChanged;
}

TPmgFeatureOperationStatus TPmgFeatureCoordinator::PasteClipboardAt(int ALeft, int ATop)
{
    const TPmgClipboardBlock* block = FWorkspace->ClipboardBlock();
    if (!block || block->Width <= 0 || block->Height <= 0) return TPmgFeatureOperationStatus::pfosClipboardEmpty;
    if (TPmgWorkspaceController::ActiveObjectLocked(Document())) return TPmgFeatureOperationStatus::pfosLocked;
    Call(FUi.PushUndo);
    const TPixelMapping mapping = PixelMapping();
    const int width = DisplayWidth();
    const int height = DisplayHeight();
    for (int row = 0; row < block->Height; ++row) {
        for (int column = 0; column < block->Width; ++column) {
            const TPoint pixel{ALeft + column, ATop + row};
            // Pixels that fall off the display are skipped and the rest still lands, so a block
            // can be pasted across an edge.
            if (pixel.X < 0 || pixel.Y < 0 || pixel.X >= width || pixel.Y >= height) continue;
            const std::size_t at = static_cast<std::size_t>(row) * block->Width + column;
            // Clear bits are written as well, so the block replaces what lies beneath it; entries
            // past the end of Bits count as clear. Where several pixels show one bit, the last one
            // written decides.
            SetPixelValue(pixel, at < block->Bits.size() && block->Bits[at] != 0, mapping);
        }
    }
    FinishBlockEdit();
    return TPmgFeatureOperationStatus::pfosChanged;
}

TPmgFeatureOperationStatus TPmgFeatureCoordinator::ApplyTransform(const TWorkspaceCommandPlan& APlan)
{
    TPmgDocument* pmg = Document();
    if (TPmgWorkspaceController::ActiveObjectLocked(pmg)) return TPmgFeatureOperationStatus::pfosLocked;
    int left = 0, right = 0, top = 0, bottom = 0;
    if (!ScopeRange(FMainCanvas->GetHasSelection(), left, right, top, bottom))
        return TPmgFeatureOperationStatus::pfosNoRange;
    const TImageTransformKind kind = APlan.TransformKind;
    // Inverting works in place and needs no captured block.
    if (kind == TImageTransformKind::itkInvertMask) {
        Call(FUi.PushUndo);
        TPmgWorkspaceController::InvertNativeRect(pmg, left, right, top, bottom);
        FinishBlockEdit();
        return TPmgFeatureOperationStatus::pfosChanged;
    }
    const bool rotate = kind == TImageTransformKind::itkRotateLeft || kind == TImageTransformKind::itkRotateRight;
    // The turned range keeps its top-left corner and swaps its sizes.
    const int turnedRight = left + (bottom - top);
    const int turnedBottom = top + (right - left);
    // Tested before capture and undo, so a refusal changes nothing. A whole player of 8 bits and
    // 20 lines is refused, as 20 lines would need 20 bits.
    if (rotate && (turnedRight - left > ActiveObjectBitCount(pmg) || turnedBottom > pmg->ActiveLineCount()))
        return TPmgFeatureOperationStatus::pfosRotationDoesNotFit;
    std::unique_ptr<TPmgClipboardBlock> block =
        TPmgWorkspaceController::CaptureNativeRect(pmg, left, right, top, bottom);
    Call(FUi.PushUndo);
    if (kind == TImageTransformKind::itkMirrorHorizontal || kind == TImageTransformKind::itkMirrorVertical) {
        TPmgWorkspaceController::MirrorBlock(block.get(), kind == TImageTransformKind::itkMirrorHorizontal);
        TPmgWorkspaceController::PasteNativeBlockAt(pmg, block.get(), left, top, false);
    } else if (kind == TImageTransformKind::itkRoll) {
        TPmgWorkspaceController::RollBlock(block.get(), APlan.RollDelta.X, APlan.RollDelta.Y);
        TPmgWorkspaceController::PasteNativeBlockAt(pmg, block.get(), left, top, false);
    } else if (rotate) {
        // Old and turned ranges share a corner but can differ in shape, so both are cleared before
        // the paste; the bits survive in the block captured above.
        TPmgWorkspaceController::ClearNativeRect(pmg, left, right, top, bottom);
        TPmgWorkspaceController::ClearNativeRect(pmg, left, turnedRight, top, turnedBottom);
        TPmgWorkspaceController::RotateBlock(block.get(), kind == TImageTransformKind::itkRotateRight);
        TPmgWorkspaceController::PasteNativeBlockAt(pmg, block.get(), left, top, false);
        const TRect selection = NativeRectToSelectionRect(left, turnedRight, top, turnedBottom);
        FMainCanvas->SetSelectionRect(selection);
        // A result outside the display maps to an empty rectangle, and then the selection is
        // dropped.
        FMainCanvas->SetHasSelection(!selection.IsEmpty());
    }
    FinishBlockEdit();
    return TPmgFeatureOperationStatus::pfosChanged;
}

// ---- move and selection tools ----

bool TPmgFeatureCoordinator::MouseToImagePixel(int X, int Y, bool ARequireInside, TPoint& APixel) const
{
    const int width = DisplayWidth();
    const int height = DisplayHeight();
    if (width <= 0 || height <= 0) return false;
    // Floor division matters for drags that leave the canvas: at pixel width 4, X -1 is column -1,
    // where plain division gives 0.
    const int column = PmgFloorDiv(X, PixelScreenWidth());
    const int row = PmgFloorDiv(Y, PixelScreenHeight());
    if (ARequireInside && (column < 0 || row < 0 || column >= width || row >= height)) return false;
    APixel = {column - Geometry().OverscanLeft, row - Geometry().OverscanTop};
    return true;
}

TRect TPmgFeatureCoordinator::NormalizedSelectionRect(TPoint A, TPoint B) const
{
    if (!HasImage()) return {};
    const TAtariScreenGeometry& g = Geometry();
    const int minX = -g.OverscanLeft;
    const int maxX = FSession->Image().Width() + g.OverscanRight;
    const int minY = -g.OverscanTop;
    const int maxY = FSession->Image().Height() + g.OverscanBottom;
    // The + 1 turns two inclusive corners into an exclusive rectangle, so equal corners select one
    // pixel. The limits include the overscan on all sides.
    return {std::clamp(std::min(A.X, B.X), minX, maxX), std::clamp(std::min(A.Y, B.Y), minY, maxY),
            std::clamp(std::max(A.X, B.X) + 1, minX, maxX), std::clamp(std::max(A.Y, B.Y) + 1, minY, maxY)};
}

bool TPmgFeatureCoordinator::BlockMoveTargetAtPixel(TPoint APixel, int& ABitLeft, int& ALineTop) const
{
    return BlockMoveTargetAtPixel(APixel, LineRegisters(), ABitLeft, ALineTop);
}

bool TPmgFeatureCoordinator::BlockMoveTargetAtPixel(TPoint APixel, const TLineRegisters& ARegisters, int& ABitLeft,
                                                    int& ALineTop) const
{
    // Starts from the present preview, so an early false return leaves that position in the
    // outputs.
    ABitLeft = FWorkspace->MovePreviewBitLeft();
    ALineTop = FWorkspace->MovePreviewLineTop();
    const TPmgClipboardBlock* block = FWorkspace->MoveBlock();
    if (!block || !HasImage()) return false;
    const TRect start = NativeRectToImageRect(FWorkspace->MoveStartBitLeft(),
                                              FWorkspace->MoveStartBitLeft() + block->Width,
                                              FWorkspace->MoveStartLineTop(),
                                              FWorkspace->MoveStartLineTop() + block->Height, ARegisters);
    // Display pixels per object bit, rounded up and at least 1 because it converts the pointer's
    // pixel distance into bits: 8 bits over 16 columns give 2, over 4 columns 1.
    const double bitWidth = std::max(1, PmgCeilDiv(start.Width(), std::max(1, block->Width)));
    const TPoint startPixel = FMainCanvas->DragStartPixel();
    int lineNow = 0;
    int lineStart = 0;
    // Distance is counted in native lines when both rows show one; if either does not, the plain
    // row distance is used, so the drag goes on past the object's ends.
    const int lineDelta = ScreenPixelYToNativeLine(APixel.Y, lineNow) && ScreenPixelYToNativeLine(startPixel.Y, lineStart)
                              ? lineNow - lineStart
                              : APixel.Y - startPixel.Y;
    int lowest = 0;
    // The first and last display rows bound the target; where they show no line, the object's own
    // first or last line is the bound.
    if (!ScreenPixelYToNativeLine(0, lowest)) lowest = 0;
    int highest = 0;
    if (!ScreenPixelYToNativeLine(DisplayHeight() - 1, highest)) highest = Document()->ActiveLineCount() - 1;
    return FWorkspace->CalculateBlockMoveTarget(Document(), APixel.X - startPixel.X, lineDelta, bitWidth, lowest,
                                                highest, ABitLeft, ALineTop);
}

bool TPmgFeatureCoordinator::HandleMoveMouseDown(TEditorMouseButton AButton, int X, int Y)
{
    const TDrawTool tool = CurrentDrawTool();
    if (tool == TDrawTool::dtSelect && CanvasEditActive()) {
        TPoint pixel;
        if (AButton != TEditorMouseButton::embLeft || !MouseToImagePixel(X, Y, true, pixel)) return false;
        Call(FUi.ClearActiveControl);
        Call(FUi.FreeMoveBlock);
        FMainCanvas->SetDragging(true);
        FMainCanvas->SetDragStartPixel(pixel);
        FMainCanvas->SetDragCurrentPixel(pixel);
        // A click without a drag thus selects one pixel.
        FMainCanvas->SetSelectionRect(NormalizedSelectionRect(pixel, pixel));
        FMainCanvas->SetHasSelection(true);
        Call(FUi.InvalidateCanvas);
        Call(FUi.UpdateStatus);
        return true;
    }
    TPmgDocument* pmg = Document();
    const bool eligible = CanvasEditActive() && tool == TDrawTool::dtMove && AButton == TEditorMouseButton::embLeft;
    const bool locked = eligible && TPmgWorkspaceController::ActiveObjectLocked(pmg);
    TPmgHposSegment segment;
    bool hasSegment = false;
    bool hasBit = false;
    TPoint pixel;
    int line = 0;
    int subX = 0;
    int bit = -1;
    if (eligible && !locked) {
        // The HPOS segment is tried first, and the bit under the pointer counts when no segment is
        // hit.
        hasSegment = HposSegmentAtMouse(X, Y, segment);
        if (!hasSegment && PixelCoordAtMouse(X, Y, pixel, line, subX)) {
            FWorkspace->SetCursorDetails(line, subX);
            hasBit = NativeBitIndexAtSubX(subX, line, bit);
        }
    }
    // An automation computes this position from its key points, so the plan can open its path
    // instead of starting a drag.
    const bool usesAutomation = hasSegment && segment.Source.Kind == TDliPmgRegisterSourceKind::dprsAutomation;
    const TPmgMovePointerDownPlan plan = PlanMovePointerDown(eligible, locked, hasSegment, usesAutomation, hasBit);
    const int aspect = HardwareAspectX();
    switch (plan.Action) {
    case TPmgMovePointerDownAction::pmpdaOpenAutomationPath:
        FWorkspace->EndMoveGesture();
        FMainCanvas->SetDragging(false);
        if (FHost.OpenAutomationPath) FHost.OpenAutomationPath(segment.Source.AutomationIndex);
        Call(FUi.InvalidateCanvas);
        Call(FUi.UpdateStatus);
        break;
    case TPmgMovePointerDownAction::pmpdaBeginHposDrag:
        Call(FUi.ClearActiveControl);
        Call(FUi.FreeMoveBlock);
        // A drag measured in whole pixels would skip positions at aspects above 2, so sub-pixels
        // are passed.
        FWorkspace->BeginHposDrag(segment, X * aspect / PixelScreenWidth());
        FMainCanvas->SetDragging(true);
        Call(FUi.InvalidateCanvas);
        Call(FUi.UpdateStatus);
        break;
    case TPmgMovePointerDownAction::pmpdaBeginBlockMove: {
        int left = 0, right = 0, top = 0, bottom = 0;
        // The selection is moved when the clicked bit lies inside it; a click elsewhere goes to
        // BeginNativeBlockMoveAt without one, and the range found in left to bottom afterwards
        // becomes the new selection.
        const bool useSelection = FMainCanvas->GetHasSelection() && ActiveNativeRect(left, right, top, bottom) &&
                                  bit >= left && bit < right && line >= top && line < bottom;
        Call(FUi.ClearActiveControl);
        Call(FUi.FreeMoveBlock);
        if (FWorkspace->BeginNativeBlockMoveAt(pmg, useSelection, bit, line, left, right, top, bottom)) {
            if (!useSelection) {
                const TRect selection = NativeRectToSelectionRect(left, right, top, bottom);
                FMainCanvas->SetSelectionRect(selection);
                FMainCanvas->SetHasSelection(true);
            }
            FMainCanvas->SetDragging(true);
            // Block moves keep the drag start in display pixels, overscan included, while the
            // select tool above stores image pixels; BlockMoveTargetAtPixel relies on the former.
            FMainCanvas->SetDragStartPixel(pixel);
            FMainCanvas->SetDragCurrentPixel(pixel);
            const TRect range = NativeRectToImageRect(left, right, top, bottom);
            FMainCanvas->SetMoveStartRect(range);
            FMainCanvas->SetMovePreviewRect(range);
            Call(FUi.InvalidateCanvas);
            Call(FUi.UpdateStatus);
        }
        break;
    }
    case TPmgMovePointerDownAction::pmpdaNone: break;
    }
    return plan.Handled;
}

bool TPmgFeatureCoordinator::HandleMoveMouseMove(TShiftState AShift, int X, int Y)
{
    const TDrawTool tool = CurrentDrawTool();
    const bool left = AShift.Contains(TShiftStateItem::ssLeft);
    if (tool == TDrawTool::dtSelect && FMainCanvas->Dragging() && CanvasEditActive()) {
        TPoint pixel;
        // Positions outside the display are accepted here, and NormalizedSelectionRect clamps
        // them, so a drag can reach the edge.
        if (left && MouseToImagePixel(X, Y, false, pixel)) {
            FMainCanvas->SetDragCurrentPixel(pixel);
            FMainCanvas->SetSelectionRect(NormalizedSelectionRect(FMainCanvas->DragStartPixel(), pixel));
            Call(FUi.InvalidateCanvas);
            Call(FUi.UpdateStatus);
        }
        return true;
    }
    const bool eligible = CanvasEditActive() && tool == TDrawTool::dtMove && FMainCanvas->Dragging();
    TPoint pixel;
    int line = 0;
    int subX = 0;
    // The pixel is looked up just for a block move; an HPOS drag needs X alone and goes on where
    // no line lies under the pointer.
    const bool hasPoint = eligible && left && !FWorkspace->HposDragActive() && FWorkspace->MoveBlock() &&
                          PixelCoordAtMouse(X, Y, pixel, line, subX);
    const TPmgMovePointerMovePlan plan = PlanMovePointerMove(eligible, left, FWorkspace->HposDragActive(),
                                                             FWorkspace->MoveBlock() != nullptr, hasPoint);
    if (plan.Action == TPmgMovePointerMoveAction::pmpmaUpdateHpos) {
        if (FWorkspace->UpdateHposDragFromSubX(X * HardwareAspectX() / PixelScreenWidth())) {
            Call(FUi.InvalidateCanvas);
            Call(FUi.UpdateStatus);
        }
    } else if (plan.Action == TPmgMovePointerMoveAction::pmpmaUpdateBlock) {
        FWorkspace->SetCursorDetails(line, subX);
        FMainCanvas->SetDragCurrentPixel(pixel);
        FMainCanvas->SetKeyboardCursor(pixel);
        int bitLeft = 0;
        int lineTop = 0;
        // The drag runs a step per pointer move: one register table for the target and the frame.
        const TLineRegisters registers = LineRegisters();
        if (BlockMoveTargetAtPixel(pixel, registers, bitLeft, lineTop)) {
            // The preview moves while the document stays as it is until mouse up.
            FWorkspace->UpdateBlockMovePreview(bitLeft, lineTop);
            const TPmgClipboardBlock* block = FWorkspace->MoveBlock();
            FMainCanvas->SetMovePreviewRect(
                NativeRectToImageRect(bitLeft, bitLeft + block->Width, lineTop, lineTop + block->Height, registers));
            Call(FUi.InvalidateCanvas);
            Call(FUi.UpdateStatus);
        }
    }
    return plan.Handled;
}

bool TPmgFeatureCoordinator::HandleMoveMouseUp(TEditorMouseButton AButton, int X, int Y)
{
    const TDrawTool tool = CurrentDrawTool();
    if (tool == TDrawTool::dtSelect && FMainCanvas->Dragging() && CanvasEditActive()) {
        // Releasing another button leaves the selection drag running.
        if (AButton != TEditorMouseButton::embLeft) return false;
        TPoint pixel;
        if (MouseToImagePixel(X, Y, false, pixel))
            FMainCanvas->SetSelectionRect(NormalizedSelectionRect(FMainCanvas->DragStartPixel(), pixel));
        FMainCanvas->SetDragging(false);
        Call(FUi.InvalidateCanvas);
        Call(FUi.UpdateStatus);
        return true;
    }
    const bool eligible = CanvasEditActive() && tool == TDrawTool::dtMove;
    // The plan is made before dragging is switched off, from the flags of the running gesture; a
    // gesture that changed nothing is cancelled below without an undo step.
    const TPmgMovePointerUpPlan plan =
        PlanMovePointerUp(eligible, FWorkspace->HposDragActive(), FWorkspace->HposDragChanged(),
                          FWorkspace->MoveBlock() != nullptr, FWorkspace->BlockMoveChanged());
    if (!plan.Handled) return false;
    FMainCanvas->SetDragging(false);
    TPmgDocument* pmg = Document();
    switch (plan.Action) {
    case TPmgMovePointerUpAction::pmpuaCancelHpos:
    case TPmgMovePointerUpAction::pmpuaCancelBlock:
        FWorkspace->EndMoveGesture();
        Call(FUi.InvalidateCanvas);
        Call(FUi.UpdateStatus);
        break;
    case TPmgMovePointerUpAction::pmpuaCommitHpos:
        Call(FUi.PushUndo);
        FWorkspace->ApplyHposDrag(pmg);
        FinishBlockEdit();
        // FinishBlockEdit does not call these two refreshes, so the HPOS commit adds them itself.
        Call(FUi.RefreshDliWindows);
        Call(FUi.RefreshScreenPreview);
        break;
    case TPmgMovePointerUpAction::pmpuaCommitBlock: {
        const TPmgClipboardBlock* block = FWorkspace->MoveBlock();
        // Position and size are read before ApplyBlockMove, so the new selection does not depend
        // on the block outlasting the move.
        const int left = FWorkspace->MovePreviewBitLeft();
        const int top = FWorkspace->MovePreviewLineTop();
        const int right = left + block->Width;
        const int bottom = top + block->Height;
        Call(FUi.PushUndo);
        FWorkspace->ApplyBlockMove(pmg);
        const TRect selection = NativeRectToSelectionRect(left, right, top, bottom);
        FMainCanvas->SetSelectionRect(selection);
        FMainCanvas->SetHasSelection(!selection.IsEmpty());
        FinishBlockEdit();
        break;
    }
    case TPmgMovePointerUpAction::pmpuaNone: break;
    }
    return true;
}

// ---- drawing ----

void TPmgFeatureCoordinator::DrawMovePreview(TCanvas& ACanvas, bool AToolIsMove) const
{
    const TPmgClipboardBlock* block = FWorkspace->MoveBlock();
    if (!FMainCanvas->Dragging() || !AToolIsMove || !CanvasEditActive() || !block) return;
    const int pw = PixelScreenWidth();
    const int ph = PixelScreenHeight();
    TPmgMoveOverlayPresentation presentation;
    presentation.Canvas = &ACanvas;
    presentation.SelectionRect = FMainCanvas->MovePreviewRect();
    presentation.PixelWidth = pw;
    presentation.PixelHeight = ph;
    presentation.Color = RGBToColor(0, 255, 0);
    // The bits are drawn from the lifted block at the preview position; the document is written on
    // mouse up.
    presentation.BitRects = MovePreviewBitRects();
    PaintPmgMoveOverlay(presentation);
}

TCanvasRectArray TPmgFeatureCoordinator::MovePreviewBitRects() const
{
    const TPmgClipboardBlock* block = FWorkspace->MoveBlock();
    if (!block) return {};
    // Every set bit of the block is mapped on its own line, but all of them through one table:
    // a tall block has a thousand bits or more, and the table merges the DLI automations.
    const TLineRegisters registers = LineRegisters();
    return BuildPmgMoveOverlayRects(
        block->Bits, block->Width, block->Height,
        [this, &registers](int ABitLeft, int ABitRight, int ALineTop, int ALineBottom) {
            return NativeRectToImageRect(ABitLeft, ABitRight, ALineTop, ALineBottom, registers);
        },
        FWorkspace->MovePreviewBitLeft(), FWorkspace->MovePreviewLineTop(), PixelScreenHeight(), PixelScreenWidth());
}

void TPmgFeatureCoordinator::DrawHposDragPreview(TCanvas& ACanvas, bool AToolIsMove) const
{
    if (!FWorkspace->HposDragActive() || !AToolIsMove || !CanvasEditActive()) return;
    const TPmgHposSegment& segment = FWorkspace->HposDragSegment();
    // The preview value replaces the segment's own HPOS while rows and width stay; the register is
    // written when the drag is committed.
    const TRect rect = HposSegmentCanvasRect(FWorkspace->HposDragPreviewValue(), segment.TopLine, segment.BottomLine,
                                             PixelScreenHeight(), PixelScreenWidth(),
                                             HardwareAspectX(), Geometry(), segment.SubWidth);
    PaintHposDragOutline(&ACanvas, rect, RGBToColor(255, 255, 0));
}

} // namespace orvik
