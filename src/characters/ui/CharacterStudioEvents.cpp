/*
 * Turns mouse, wheel and key input in the character studio into edits of the edit document, and
 * paints the canvas, byte strip and colour panels from it. A stroke opens a history step, plots
 * into the document and repaints what differs from the pending state; releasing the button closes
 * the step. Key commands are looked up as shortcut actions and mostly call the same methods as the
 * buttons. Zoom, graphics mode and layout meet in Geometry, which is computed anew for each use.
 * The block last copied is shared by all studio windows.
 */
#include "characters/ui/CharacterStudioEvents.h"

#include "canvas/ui/ToolOptionDialogs.h"
#include "characters/CharacterStudioWindowRules.h"
#include "characters/ui/CharacterStudioForm.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "model/DrawingTools.h"
#include "platform/AppText.h"
#include "platform/IniFile.h"
#include "platform/qt/QtColor.h"
#include "shell/ShortcutProfiles.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/IconButtonPainter.h"
#include "shell/ui/IconPicker.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/VisualStyles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>

namespace orvik {

namespace character_studio_events_cpp {

using enum TCharacterStudioTool;
using enum TShortcutAction;

constexpr int ByteStripMinWidth = 52;

QString StudioText(const std::string& AText) { return QString::fromStdString(AText); }

// An empty rectangle must not take part in the minimum and maximum. Joining {0,0,0,0} with
// {8,8,10,10} would otherwise give {0,0,10,10} and repaint far more than changed.
TRect StudioUnitedRect(const TRect& A, const TRect& B)
{
    if (A.IsEmpty()) return B;
    if (B.IsEmpty()) return A;
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
}

QRect StudioQRect(const TRect& ARect) { return {ARect.Left, ARect.Top, ARect.Width(), ARect.Height()}; }

// A one-pixel outline that stays inside the rectangle (right and bottom exclusive), as a frame is drawn.
void StudioFrameRect(QPainter& APainter, const TRect& ARect)
{
    // QPainter draws a one-pixel outline one pixel wider and higher than the size it is given,
    // hence the minus one. Thicker pens still spill over the edge, which the repaint margins
    // elsewhere allow for.
    APainter.drawRect(ARect.Left, ARect.Top, ARect.Width() - 1, ARect.Height() - 1);
}

// The colour panels' captions: small, and each panel as wide as its caption needs.
constexpr int ColorPanelLeft = 12;
constexpr int ColorPanelTop = 8;
constexpr int ColorPanelMinWidth = 64;
constexpr int ColorPanelHeight = 30;
constexpr int ColorPanelGap = 6;
constexpr int ColorPanelPadding = 8;

// RepaintColorPanels measures with this font and ColorPaint draws with it. Both must use the same
// one or the captions no longer fit their panels.
QFont ColorPanelFont(const QWidget& APanel)
{
    QFont font = APanel.font();
    font.setPointSize(7);
    return font;
}

// The size follows the zoom within 6 to 9 points: a zoom of 8 gives 4 and is raised to 6, 12 gives
// 8, and 16 gives 12 and is lowered to 9.
QFont ByteStripFont(int AZoom) { return QFont(QStringLiteral("Consolas"), std::clamp(AZoom - 4, 6, 9)); }

// These tools are redrawn from the starting pixel at each mouse move, while the point and brush
// tools add to what they have already drawn.
bool IsShapeTool(TCharacterStudioTool ATool) { return ATool == cstLine || ATool == cstRectangle || ATool == cstEllipse; }

// Opens a popup at the named button; no button, no popup.
void AtButton(TCharacterStudioEvents& AEvents, const char* AName, void (TCharacterStudioEvents::*APopup)(QWidget*))
{
    if (QToolButton* button = AEvents.FindButton(AName)) (AEvents.*APopup)(button);
}

// The key commands of the studio; false for an action the studio does not take.
bool IsStudioKeyAction(TShortcutAction AAction)
{
    // FormKeyDown asks this before it records the key press, so this list and the cases of
    // RunStudioKeyAction must be kept in step. An action handled there but not listed here would
    // never run.
    switch (AAction) {
    case saAppZoom: case saExtensionZoom: case saAppViewMode: case saExtensionViewMode:
    case saCharacterStudioAtariContext: case saEditUndo: case saEditRedo: case saEditCut: case saEditCopy:
    case saEditPaste: case saToolPoint: case saToolBrush: case saToolLine: case saToolFill: case saToolSelect:
    case saCharacterStudioPicker: case saToolRectangle: case saToolEllipse: case saToolFilledRectangle:
    case saToolFilledEllipse: case saColor0: case saColor1: case saColor2: case saColor3: case saCursorLeft:
    case saCursorRight: case saCursorUp: case saCursorDown: case saDrawAtCursor: case saDeleteAtCursor:
    case saCancelOperation: case saEditMirrorHorizontal: case saEditMirrorVertical: case saEditRotateLeft:
    case saEditRotateRight: case saEditRollLeft: case saEditRollRight: case saEditRollUp: case saEditRollDown:
    case saCharacterStudioCenter: case saCharacterStudioTrim: case saCharacterStudioOutline:
    case saCharacterStudioShadow: case saCharacterStudioSwapColors: case saOptionZoom8x: case saOptionZoom12x:
    case saOptionZoom16x: case saOptionZoom24x: case saOptionZoom32x: case saOptionShapeOutline:
    case saOptionShapeFilled: case saCharacterStudioLayout: case saCharacterStudioVariants:
    case saCharacterStudioSafety: case saCharacterStudioExchange: case saCharacterStudioToggleGrid:
    case saCharacterStudioToggleBytes: case saCharacterStudioScopeEach: case saCharacterStudioScopeWhole:
    case saCharacterStudioSelectAll: return true;
    default: return false;
    }
}

// Only these actions may be combined with the modifier that draws while the cursor moves.
bool IsCursorMove(TShortcutAction AAction)
{
    return AAction == saCursorLeft || AAction == saCursorRight || AAction == saCursorUp || AAction == saCursorDown;
}

// Runs a key command; false when the key is left to the platform.
bool RunStudioKeyAction(TCharacterStudioEvents& E, TShortcutAction AAction, bool ADraw)
{
    switch (AAction) {
    case saAppZoom:
    case saExtensionZoom: AtButton(E, "CharacterStudioZoomButton", &TCharacterStudioEvents::ShowStudioZoomPopup); break;
    case saAppViewMode:
    case saExtensionViewMode:
    case saCharacterStudioAtariContext:
        AtButton(E, "CharacterStudioViewButton", &TCharacterStudioEvents::ShowViewPopup);
        break;
    case saEditUndo: E.UndoLocal(); break;
    case saEditRedo: E.RedoLocal(); break;
    // The plain numbers handed to ExecuteOperation are operation numbers, the same ones
    // OperationClick derives from a button's position. Reordering the operations means changing
    // them here too.
    case saEditCut: E.ExecuteOperation(9); break;
    case saEditCopy: E.CopySelection(false); break;
    case saEditPaste: E.ExecuteOperation(10); break;
    // SelectTool also sets the fill option, so tools without a filled form pass the current value
    // back to leave it unchanged. The rectangle and ellipse keys below set it explicitly.
    case saToolPoint: E.SelectTool(cstPoint, E.Filled()); break;
    case saToolBrush: E.SelectTool(cstBrush, E.Filled()); break;
    case saToolLine: E.SelectTool(cstLine, E.Filled()); break;
    case saToolFill: E.SelectTool(cstFill, E.Filled()); break;
    case saToolSelect: E.SelectTool(cstSelect, E.Filled()); break;
    case saCharacterStudioPicker: E.SelectTool(cstPicker, E.Filled()); break;
    case saToolRectangle: E.SelectTool(cstRectangle, false); break;
    case saToolEllipse: E.SelectTool(cstEllipse, false); break;
    case saToolFilledRectangle: E.SelectTool(cstRectangle, true); break;
    case saToolFilledEllipse: E.SelectTool(cstEllipse, true); break;
    case saColor0:
    case saColor1:
    case saColor2:
    // Relies on the four colour actions being consecutive, so that saColor2 yields 2.
    // SetActiveColor lowers a value the graphics mode does not have, so the key for colour 3 picks
    // 1 where 1 is the highest.
    case saColor3: E.SetActiveColor(static_cast<int>(AAction) - static_cast<int>(saColor0)); break;
    case saCursorLeft: E.MoveKeyboardCursor(-1, 0, ADraw); break;
    case saCursorRight: E.MoveKeyboardCursor(1, 0, ADraw); break;
    case saCursorUp: E.MoveKeyboardCursor(0, -1, ADraw); break;
    case saCursorDown: E.MoveKeyboardCursor(0, 1, ADraw); break;
    case saDrawAtCursor: E.ApplyToolAtCursor(); break;
    case saDeleteAtCursor:
        // Deleting with a selection clears it according to the chosen scope; without one, only the
        // pixel under the cursor is set to 0. Either way it is a single undo step.
        E.BeginHistoryStep();
        if (E.FHasPixelSelection) {
            E.FEditDocument->ClearRect(E.FPixelSelectionRect, E.OperationScope());
        } else {
            E.EnsureKeyboardCursor();
            if (E.FKeyboardCursorValid) E.FEditDocument->SetPixel(E.FKeyboardCursor.X, E.FKeyboardCursor.Y, 0);
        }
        E.EndHistoryStep();
        E.UpdateStatus(E.FKeyboardCursor);
        break;
    case saCancelOperation:
        // One press undoes one thing: the paste preview first, then the selection. With neither
        // present the key is reported as not handled, so the platform can use it.
        if (E.FPastePreviewActive) {
            E.CancelPastePreview();
        } else if (E.FHasPixelSelection) {
            E.FHasPixelSelection = false;
            E.FPixelSelectionRect = {};
            E.RefreshStudio();
        } else {
            return false;
        }
        break;
    case saEditMirrorHorizontal: E.ExecuteOperation(0); break;
    case saEditMirrorVertical: E.ExecuteOperation(1); break;
    case saEditRotateLeft: E.ExecuteOperation(2); break;
    case saEditRotateRight: E.ExecuteOperation(3); break;
    case saEditRollLeft: E.ExecuteOperation(4); break;
    case saEditRollRight: E.ExecuteOperation(5); break;
    case saEditRollUp: E.ExecuteOperation(6); break;
    case saEditRollDown: E.ExecuteOperation(7); break;
    case saCharacterStudioCenter: E.ExecuteOperation(12); break;
    case saCharacterStudioTrim: E.ExecuteOperation(13); break;
    case saCharacterStudioOutline: E.ExecuteOperation(14); break;
    case saCharacterStudioShadow: E.ExecuteOperation(15); break;
    case saCharacterStudioSwapColors:
        // The popup opens at its button, so the key works only while a button of that name exists
        // in the form.
        AtButton(E, "CharacterStudioSwapColorsButton", &TCharacterStudioEvents::ShowColorSwapPopup);
        break;
    case saOptionZoom8x:
    case saOptionZoom12x:
    case saOptionZoom16x:
    case saOptionZoom24x:
    // The zoom actions must be consecutive and in the order of the zoom combo's entries:
    // saOptionZoom16x is two after saOptionZoom8x and selects entry 2.
    case saOptionZoom32x: E.SetZoomIndex(static_cast<int>(AAction) - static_cast<int>(saOptionZoom8x)); break;
    case saOptionShapeOutline:
    case saOptionShapeFilled:
        E.SetFilled(AAction == saOptionShapeFilled);
        E.UpdateToolButtons();
        break;
    case saCharacterStudioLayout:
        AtButton(E, "CharacterStudioLayoutButton", &TCharacterStudioEvents::ShowLayoutPopup);
        break;
    case saCharacterStudioVariants:
        AtButton(E, "CharacterStudioVariantsButton", &TCharacterStudioEvents::ShowVariantsPopup);
        break;
    case saCharacterStudioSafety:
        AtButton(E, "CharacterStudioSafetyButton", &TCharacterStudioEvents::ShowSafetyPopup);
        break;
    case saCharacterStudioExchange:
        AtButton(E, "CharacterStudioExchangeButton", &TCharacterStudioEvents::ShowExchangePopup);
        break;
    case saCharacterStudioToggleGrid:
        if (E.FGridCheck) {
            // With signals blocked the tick changes silently, and the canvas is then repainted
            // once by the call below.
            const QSignalBlocker block(E.FGridCheck);
            E.FGridCheck->setChecked(!E.FGridCheck->isChecked());
        }
        E.RepaintCanvas();
        break;
    case saCharacterStudioToggleBytes:
        E.SetByteStripVisible(!E.ByteStripVisible());
        E.RefreshStudio();
        break;
    case saCharacterStudioScopeEach:
    case saCharacterStudioScopeWhole:
        if (E.FScopeCombo) {
            // The combo is changed without its signal, and ScopeChange is called by hand
            // afterwards, so the status line is refreshed exactly once. Entry 1 must remain the
            // whole block, as OperationScope reads it.
            const QSignalBlocker block(E.FScopeCombo);
            E.FScopeCombo->setCurrentIndex(AAction == saCharacterStudioScopeWhole ? 1 : 0);
        }
        E.ScopeChange();
        break;
    case saCharacterStudioSelectAll:
        E.FPixelSelectionRect = {0, 0, E.FEditDocument->CanvasWidth(), E.FEditDocument->CanvasHeight()};
        // On an empty canvas the rectangle is empty too, and then no selection is reported.
        E.FHasPixelSelection = !E.FPixelSelectionRect.IsEmpty();
        E.RefreshStudio();
        break;
    default: return false;
    }
    return true;
}

// Takes the drawing modifier out of the shift state so that the rest of the key can be looked up
// as a plain cursor move. A key other than Shift, Ctrl or Alt leaves the state unchanged.
TShiftState WithoutModifierKey(TShiftState AShift, std::uint16_t AModifierKey)
{
    switch (AModifierKey) {
    case vk::Shift: AShift.Exclude(TShiftStateItem::ssShift); break;
    case vk::Ctrl: AShift.Exclude(TShiftStateItem::ssCtrl); break;
    case vk::Alt: AShift.Exclude(TShiftStateItem::ssAlt); break;
    default: break;
    }
    return AShift;
}

} // namespace character_studio_events_cpp

using namespace character_studio_events_cpp;

// Returns the storage itself, not just the block, so callers can move a new block in. It lives for
// the whole run, so a block copied in one studio window can be pasted in another. The pointer is
// null until the first copy or successful clipboard read.
std::unique_ptr<TCharacterPixelBlock>& CharacterStudioClipboardBlock()
{
    static std::unique_ptr<TCharacterPixelBlock> block;
    return block;
}

// Returns an empty list for a null sender. Otherwise it is the outcome of the latest commit
// attempt, which is empty if that attempt was refused.
TCharacterStudioChangedItems CharacterStudioLastCommittedChanges(const TCharacterStudioEvents* ASender)
{
    return ASender ? ASender->FLastCommittedChanges : TCharacterStudioChangedItems{};
}

std::int32_t CharacterStudioCurrentSetIndex(const TCharacterStudioEvents* ASender)
{
    return ASender ? ASender->FCurrentCharacterSetIndex : -1;
}

TCharacterStudioEvents::TCharacterStudioEvents(const TCharacterStudioSetup& ASetup)
    : FForm(ASetup.Form), FSourceDocument(ASetup.SourceDocument), FEditDocument(ASetup.EditDocument),
      FPalette(ASetup.Palette), FBaseColorRegisters(ASetup.BaseRegisters), FDliProgram(ASetup.DliProgram),
      FContextLine(ASetup.ContextLine), FCharacterAttribute(ASetup.CharacterAttribute),
      FSafetyReport(ASetup.DependencyReport), FCurrentCharacterSetIndex(ASetup.DependencyReport.CharacterSetIndex),
      FScrollBox(ASetup.Controls.ScrollBox), FPaintBox(ASetup.Controls.PaintBox),
      FByteStripBox(ASetup.Controls.ByteStripBox), FStatusBar(ASetup.Controls.StatusBar),
      FZoomCombo(ASetup.Controls.ZoomCombo), FScopeCombo(ASetup.Controls.ScopeCombo),
      FGridCheck(ASetup.Controls.GridCheck), FFilledCheck(ASetup.Controls.FilledCheck),
      FApplyButton(ASetup.Controls.ApplyButton), FUndoButton(ASetup.Controls.UndoButton),
      FRedoButton(ASetup.Controls.RedoButton), FColorPanels(ASetup.Controls.ColorPanels),
      FProportionalPixels(ASetup.ProportionalPixels), FKeyboardCursorColor(ASetup.KeyboardCursorColor),
      FDeveloperMode(ASetup.DeveloperMode), FIconAtlas(ASetup.IconAtlas), FIconIndices(ASetup.IconIndices),
      FIconColorMode(ASetup.IconColorMode), FIconColor(ASetup.IconColor), FToolButtons(ASetup.Controls.ToolButtons),
      FFilledRectangleButton(ASetup.Controls.FilledRectangleButton),
      FFilledEllipseButton(ASetup.Controls.FilledEllipseButton), FOperationButtons(ASetup.Controls.OperationButtons),
      FOnPrepareCommit(ASetup.OnPrepareCommit), FShowsSource(ASetup.ShowsSource), FOnBeforeCommit(ASetup.OnBeforeCommit),
      FOnAfterCommit(ASetup.OnAfterCommit),
      FShortcutPressState(std::make_unique<TShortcutPressState>())
{
    // The mode goes into the document first, because the geometry, the highest pixel value and the
    // colour context used further down all read it from there.
    if (FEditDocument) FEditDocument->SetGraphicsMode(ASetup.GraphicsMode);
    // A display list line counts only when there is a program and the line is not negative.
    // UpdateStatus and CurrentAtariContext repeat this test, so all three have to change together.
    FColorRegisters = BuildCharacterStudioAtariContext(ASetup.GraphicsMode, FBaseColorRegisters, FDliProgram,
                                                       FDliProgram != nullptr && FContextLine >= 0, FContextLine,
                                                       FCharacterAttribute)
                          .EffectiveRegisters;
    // Only buttons carrying the OrvHelpKeyword property receive a studio icon here. OrvOptions
    // decides whether the marker for extra options is drawn on it.
    if (FForm)
        for (QToolButton* button : FForm->findChildren<QToolButton*>())
            if (button->property("OrvHelpKeyword").isValid())
                PaintButtonGlyph(button, button->property("OrvOptions").toBool());
    UpdateCanvasLayout();
    RepaintColorPanels();
    RefreshStudio();
}

// The pan cursor is set for the whole application, so a studio destroyed in the middle of a pan
// has to give it back.
TCharacterStudioEvents::~TCharacterStudioEvents() { EndViewPan(); }

// ---- canvas view ----

TCharacterStudioGeometry TCharacterStudioEvents::Geometry() const
{
    if (!FEditDocument) return {};
    return TCharacterStudioGeometry::Of(*FEditDocument, FZoom, FProportionalPixels);
}

int TCharacterStudioEvents::PixelWidth() const { return Geometry().PixelWidth; }

int TCharacterStudioEvents::PixelHeight() const { return Geometry().PixelHeight; }

// Being inside the canvas is not enough: a pixel that the document does not map counts as a miss.
// APixel should therefore be used only when the result is true.
bool TCharacterStudioEvents::PixelAtMouse(int AX, int AY, TPoint& APixel) const
{
    return FEditDocument && Geometry().PixelAt(AX, AY, APixel) && FEditDocument->IsPixelMapped(APixel.X, APixel.Y);
}

TRect TCharacterStudioEvents::PixelRect(int AX, int AY) const { return Geometry().PixelRect(AX, AY); }

// Must run after any change of zoom, graphics mode or canvas size, since the control sizes and
// scroll ranges are set only here.
void TCharacterStudioEvents::UpdateCanvasLayout()
{
    if (!FPaintBox || !FEditDocument) return;
    const TCharacterStudioGeometry g = Geometry();
    FPaintBox->resize(g.ControlWidth(), g.ControlHeight());
    int width = FPaintBox->x() + FPaintBox->width();
    if (FByteStripBox) {
        // The strip starts at the canvas's right edge with the same top and height, so that each
        // line of bytes stands beside its row of pixels.
        FByteStripBox->setGeometry(FPaintBox->x() + FPaintBox->width(), FPaintBox->y(), ByteStripWidth(),
                                   FPaintBox->height());
        FByteStripBox->update();
        // A hidden strip is still positioned but adds nothing to the surface width, so it leaves
        // no blank area to scroll into.
        if (ByteStripVisible()) width += FByteStripBox->width();
    }
    // The surface both lie on sets the scroll ranges.
    if (QWidget* surface = FPaintBox->parentWidget(); surface && FScrollBox && FScrollBox->widget() == surface)
        surface->resize(width, FPaintBox->y() + FPaintBox->height());
}

// Sets the strip's font as a side effect, since the width has to be measured in the size used at
// the current zoom.
int TCharacterStudioEvents::ByteStripWidth() const
{
    if (!FByteStripBox || !FEditDocument) return ByteStripMinWidth;
    FByteStripBox->setFont(ByteStripFont(FZoom));
    const int n = std::min(FEditDocument->SelectionCount(), FEditDocument->Columns());
    const QFontMetrics metrics(FByteStripBox->font());
    // Each byte takes two digits, with a blank between bytes: four columns need 3 * 4 - 1 = 11
    // characters. The lower limit of 2 covers a count of zero, which would give -1.
    const int text = metrics.horizontalAdvance(QString(std::max(3 * n - 1, 2), QLatin1Char('0')));
    return std::max(text + 10, ByteStripMinWidth);
}

// Asks whether the strip was explicitly hidden, not whether it is on screen. The answer is
// therefore already right while the window itself has not been shown yet.
bool TCharacterStudioEvents::ByteStripVisible() const { return FByteStripBox && !FByteStripBox->isHidden(); }

void TCharacterStudioEvents::SetByteStripVisible(bool AValue)
{
    if (!FByteStripBox) return;
    FByteStripBox->setVisible(AValue);
    // The surface is wider with the strip than without it, so the layout has to follow the change.
    UpdateCanvasLayout();
}

void TCharacterStudioEvents::RefreshStudio()
{
    RepaintCanvas();
    // The point {-1, -1} stands for no pixel under the cursor, here and in the other status
    // updates.
    UpdateStatus({-1, -1});
    UpdateApplyButton();
    UpdateHistoryButtons();
}

void TCharacterStudioEvents::RepaintCanvas()
{
    if (FPaintBox) FPaintBox->update();
    if (FByteStripBox) FByteStripBox->update();
}

void TCharacterStudioEvents::RepaintColorPanels()
{
    // The captions change with the mode and the character attribute; the panels follow their widths.
    int left = ColorPanelLeft;
    for (std::size_t i = 0; i < FColorPanels.size(); ++i) {
        TRetroPaintBox* panel = FColorPanels[i];
        if (!panel) continue;
        // The caption is measured with the font ColorPaint uses and not with the panel's own font,
        // which may be larger.
        const int caption = QFontMetrics(ColorPanelFont(*panel)).horizontalAdvance(ColorPanelCaption(static_cast<int>(i)));
        // A caption 70 pixels wide gives a panel of 78, while one of 40 stays at the minimum of
        // 64.
        const int width = std::max(ColorPanelMinWidth, caption + ColorPanelPadding);
        panel->setGeometry(left, ColorPanelTop, width, ColorPanelHeight);
        // Hidden panels get a size but no room of their own, so the visible ones stand side by
        // side. Visibility must therefore be set before this method runs, as ApplyAtariContext
        // does.
        if (!panel->isHidden()) left += width + ColorPanelGap;
        panel->update();
    }
}

QString TCharacterStudioEvents::ColorPanelCaption(int AValue) const
{
    return StudioText("#" + std::to_string(AValue) + " " + CharacterStudioPixelRegisterName(CurrentAtariContext(), AValue));
}

void TCharacterStudioEvents::UpdateApplyButton()
{
    if (FApplyButton && FEditDocument) FApplyButton->setEnabled(FEditDocument->HasChanges());
}

// Takes canvas pixels, not screen coordinates. Besides repainting, it refreshes the status line
// and Apply button, so callers need to do that themselves only for an empty rectangle, which
// returns at once.
void TCharacterStudioEvents::InvalidatePixelRect(const TRect& ARect)
{
    if (ARect.IsEmpty()) return;
    // The two extra pixels on each side cover the grid and selection lines, which are drawn with a
    // wider pen and reach over the pixel's edge.
    if (FPaintBox) FPaintBox->update(StudioQRect(Geometry().ScreenRect(ARect)).adjusted(-2, -2, 2, 2));
    if (FByteStripBox)
        FByteStripBox->update(0, CharacterStudioCanvasMargin + FZoom * ARect.Top, FByteStripBox->width(),
                              FZoom * ARect.Height());
    UpdateStatus({-1, -1});
    UpdateApplyButton();
}

void TCharacterStudioEvents::InvalidatePendingChanges()
{
    // Without an open step there is no earlier state to compare with, so only the status line and
    // the button are refreshed.
    if (!FPendingHistoryState || !FEditDocument) {
        UpdateStatus({-1, -1});
        UpdateApplyButton();
        return;
    }
    // The comparison is with the state at the start of the step and not with the previous move, so
    // the rectangle covers the whole stroke so far.
    const TRect changed = FEditDocument->ChangedRectComparedTo(FPendingHistoryState.get());
    // What changed at the previous move is repainted too: a shape preview may have shrunk.
    InvalidatePixelRect(StudioUnitedRect(changed, FPendingInvalidRect));
    // Only the current difference is remembered, not the union just repainted. Otherwise the area
    // would keep growing during a drag even when the shape gets smaller.
    FPendingInvalidRect = changed;
}

// Gathers the whole state for the text each time, so callers supply only the point. A negative
// point means that there is no pixel to report.
void TCharacterStudioEvents::UpdateStatus(const TPoint& APoint)
{
    if (!FStatusBar || !FEditDocument) return;
    TCharacterStudioStatusInfo info;
    const TCharacterPixelBlock* block = CharacterStudioClipboardBlock().get();
    // The flag alone is not enough: a preview is reported only while there is also a block to
    // show.
    info.PastePreview = FPastePreviewActive && block != nullptr;
    info.PastePosition = FPastePreviewPos;
    if (block) {
        info.BlockWidth = block->Width;
        info.BlockHeight = block->Height;
    }
    info.SelectionLength = FEditDocument->SelectionCount();
    info.Columns = FEditDocument->Columns();
    info.Rows = FEditDocument->Rows();
    info.Cursor = APoint;
    info.HasPixelSelection = FHasPixelSelection;
    info.SelectionWidth = FPixelSelectionRect.Width();
    info.SelectionHeight = FPixelSelectionRect.Height();
    info.WholeBlockScope = OperationScope() == TCharacterEditScope::cesWholeBlock;
    info.ChangedCount = FEditDocument->ChangedCount();
    info.GraphicsMode = FEditDocument->GraphicsMode();
    info.CharacterAttribute = FCharacterAttribute;
    info.UseDliLine = FDliProgram != nullptr && FContextLine >= 0;
    info.ContextLine = FContextLine;
    info.CharacterSetIndex = FCurrentCharacterSetIndex;
    info.SafetySummary = SafetySummaryText();
    const QString text = StudioText(CharacterStudioStatusText(info));
    // The label is left alone when the text is the same, since this runs on nearly every mouse
    // move.
    if (FStatusBar->text() != text) FStatusBar->setText(text);
}

// Puts the colour context together from separate fields, with the graphics mode taken from the
// document. Changing the returned copy has no effect until it is passed to ApplyAtariContext.
TCharacterStudioAtariContext TCharacterStudioEvents::CurrentAtariContext() const
{
    TCharacterStudioAtariContext context;
    if (FEditDocument) context.GraphicsMode = FEditDocument->GraphicsMode();
    context.BaseRegisters = FBaseColorRegisters;
    context.EffectiveRegisters = FColorRegisters;
    context.CharacterAttribute = FCharacterAttribute;
    context.UseDliLine = FDliProgram != nullptr && FContextLine >= 0;
    // With no line chosen the field holds -1, which becomes 0 here; UseDliLine is false in that
    // case and tells the two situations apart.
    context.DliLine = std::clamp(FContextLine, 0, CharacterStudioMaxDliLine);
    return context;
}

// The order matters. The mode must be in the document before MaxPixelValue is asked, the panels
// must be shown or hidden before they are laid out, and the cursor must be cleared before a new
// one is sought.
void TCharacterStudioEvents::ApplyAtariContext(const TCharacterStudioAtariContext& AContext)
{
    FBaseColorRegisters = AContext.BaseRegisters;
    FContextLine = AContext.UseDliLine ? AContext.DliLine : -1;
    FCharacterAttribute = AContext.CharacterAttribute;
    if (FEditDocument) FEditDocument->SetGraphicsMode(AContext.GraphicsMode);
    FColorRegisters = AContext.EffectiveRegisters;
    // A colour the new mode lacks is lowered to its highest one: 3 becomes 1 when the mode allows
    // only 0 and 1. Otherwise the next stroke would plot a value outside the mode.
    FActiveColor = static_cast<std::uint8_t>(std::clamp<int>(FActiveColor, 0, MaxPixelValue()));
    for (std::size_t i = 0; i < FColorPanels.size(); ++i)
        if (FColorPanels[i]) FColorPanels[i]->setVisible(static_cast<int>(i) <= MaxPixelValue());
    FKeyboardCursorValid = false;
    UpdateCanvasLayout();
    EnsureKeyboardCursor();
    RepaintColorPanels();
    RefreshStudio();
}

TColor TCharacterStudioEvents::PixelColor(int AValue) const
{
    if (!FPalette) return 0;
    return FPalette->Color(CharacterStudioPixelColor(CurrentAtariContext(), AValue));
}

std::array<TColor, 4> TCharacterStudioEvents::ModeColors() const
{
    // Always four entries, also in a mode with fewer pixel values, because the clipboard functions
    // take an array of fixed size.
    return {PixelColor(0), PixelColor(1), PixelColor(2), PixelColor(3)};
}

int TCharacterStudioEvents::MaxPixelValue() const
{
    return FEditDocument ? CharacterMaxPixelValue(FEditDocument->GraphicsMode()) : 1;
}

// The combo's own signal is blocked and ZoomChange is called directly, so the new zoom is applied
// once, even if the entry was already selected.
void TCharacterStudioEvents::SetZoomIndex(int AIndex)
{
    if (!FZoomCombo) return;
    {
        const QSignalBlocker block(FZoomCombo);
        FZoomCombo->setCurrentIndex(AIndex);
    }
    ZoomChange();
}

void TCharacterStudioEvents::BeginViewPan(QWidget* AControl, int AX, int AY)
{
    if (!AControl || !FScrollBox) return;
    // Qt keeps override cursors on a stack. A second press during a pan must not add another,
    // because EndViewPan removes only one.
    if (!FViewPanActive) QApplication::setOverrideCursor(Qt::SizeAllCursor);
    FViewPanActive = true;
    // Global coordinates are used because the control itself moves while the view scrolls;
    // positions relative to it would feed the movement back into the pan.
    FViewPanStartMouse = AControl->mapToGlobal(QPoint(AX, AY));
    FViewPanStartHorz = FScrollBox->horizontalScrollBar()->value();
    FViewPanStartVert = FScrollBox->verticalScrollBar()->value();
}

void TCharacterStudioEvents::MoveViewPan(QWidget* AControl, int AX, int AY)
{
    if (!FViewPanActive || !AControl || !FScrollBox) return;
    const QPoint at = AControl->mapToGlobal(QPoint(AX, AY));
    QScrollBar* horz = FScrollBox->horizontalScrollBar();
    QScrollBar* vert = FScrollBox->verticalScrollBar();
    // Measured from the start of the pan, so rounding and clamping do not add up. From a scroll
    // value of 100, moving the mouse 30 pixels to the left gives 130.
    horz->setValue(std::clamp(FViewPanStartHorz + FViewPanStartMouse.x() - at.x(), 0, horz->maximum()));
    vert->setValue(std::clamp(FViewPanStartVert + FViewPanStartMouse.y() - at.y(), 0, vert->maximum()));
}

// Does nothing when no pan is running, so both MouseUp and the destructor can call it without
// checking and the cursor is restored once.
void TCharacterStudioEvents::EndViewPan()
{
    if (!FViewPanActive) return;
    FViewPanActive = false;
    QApplication::restoreOverrideCursor();
}

// ---- canvas view handlers ----

void TCharacterStudioEvents::Paint(TRetroPaintBox* ASender)
{
    if (!ASender || ASender != FPaintBox || !ASender->Canvas() || !FEditDocument) return;
    QPainter& p = *ASender->Canvas();
    const TCharacterStudioGeometry g = Geometry();
    // An empty paint rectangle is taken to mean that the whole control has to be drawn.
    const QRect clip = FPaintRect.isEmpty() ? ASender->rect() : FPaintRect;
    // The scroll box's own colours, so the margin matches the area around it in every style.
    p.fillRect(ASender->rect(), ASender->palette().color(QPalette::Window));
    // QRect's right and bottom are the last pixels inside, while TRect's are the first outside, so
    // one is added to both.
    const TRect range = g.PixelRange({clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1});
    const bool grid = FGridCheck && FGridCheck->isChecked();
    const QPen gridPen(Qt::gray, 1);
    for (int y = range.Top; y < range.Bottom; ++y)
        for (int x = range.Left; x < range.Right; ++x) {
            // Pixels the document does not map are left in the window colour, so gaps in the
            // canvas look like the margin.
            if (!FEditDocument->IsPixelMapped(x, y)) continue;
            const TRect r = g.PixelRect(x, y);
            p.fillRect(StudioQRect(r), ToQColor(PixelColor(FEditDocument->PixelAt(x, y))));
            if (grid) {
                p.setPen(gridPen);
                p.setBrush(Qt::NoBrush);
                StudioFrameRect(p, r);
            }
        }
    const int m = CharacterStudioCanvasMargin;
    // The tile lines are drawn after the pixel loop, which would otherwise paint over them. The
    // loops run up to and including the tile count to get the closing line on the right and at the
    // bottom.
    if (grid) {
        p.setPen(QPen(ThemedColor(QPalette::Highlight), 2));
        const int right = m + g.CanvasWidth * g.PixelWidth, bottom = m + g.CanvasHeight * g.PixelHeight;
        for (int t = 0; t <= FEditDocument->Columns(); ++t) {
            const int x = m + t * g.PixelWidth * FEditDocument->TileWidth();
            p.drawLine(x, m, x, bottom);
        }
        for (int t = 0; t <= FEditDocument->Rows(); ++t) {
            const int y = m + t * g.PixelHeight * FEditDocument->TileHeight();
            p.drawLine(m, y, right, y);
        }
    }
    const QColor cursorColor = ToQColor(FKeyboardCursorColor);
    const QPen dashed(cursorColor, 2, Qt::DashLine);
    p.setBrush(Qt::NoBrush);
    if (FHasPixelSelection && !FPixelSelectionRect.IsEmpty()) {
        p.setPen(dashed);
        StudioFrameRect(p, g.ScreenRect(FPixelSelectionRect));
    }
    const TCharacterPixelBlock* block = CharacterStudioClipboardBlock().get();
    // The preview is painted over the canvas only, and the document stays unchanged until
    // CommitPaste. Clipboard pixels appear in the colours of the current mode.
    if (FPastePreviewActive && block) {
        for (int i = 0; i < block->Height; ++i)
            for (int j = 0; j < block->Width; ++j) {
                const int x = FPastePreviewPos.X + j, y = FPastePreviewPos.Y + i;
                // Skips positions the block does not cover and those without a mapped pixel below,
                // so the preview does not paint outside the canvas.
                if (!block->Covers(j, i) || !FEditDocument->IsPixelMapped(x, y)) continue;
                // The block's pixels are stored row by row: in a block 8 wide, row 2 and column 3
                // is entry 19.
                const std::uint8_t value = block->Pixels[static_cast<std::size_t>(i * block->Width + j)];
                p.fillRect(StudioQRect(g.PixelRect(x, y)), ToQColor(PixelColor(value)));
            }
        p.setPen(dashed);
        // The outline shows the full block size, even where part of it lies past the canvas edge.
        StudioFrameRect(p, g.ScreenRect({FPastePreviewPos.X, FPastePreviewPos.Y, FPastePreviewPos.X + block->Width,
                                   FPastePreviewPos.Y + block->Height}));
    }
    // During a paste preview the block's outline marks the position, so the cursor is not drawn.
    if (FKeyboardCursorValid && !FPastePreviewActive) {
        const TPoint c = FKeyboardCursor;
        if (FTool == cstBrush) {
            // The brush frame spans one pixel to each side and is cut at the edges: at column 0 it
            // runs from 0 to 2, two pixels wide instead of three. InvalidateCursor computes the
            // same area.
            const TRect area = g.ScreenRect({std::max(c.X - 1, 0), std::max(c.Y - 1, 0),
                                             std::min(c.X + 1, g.CanvasWidth - 1) + 1,
                                             std::min(c.Y + 1, g.CanvasHeight - 1) + 1});
            // A wide black line lies under the thin coloured one, so the frame stays visible on
            // pixels of the cursor's own colour.
            p.setPen(QPen(Qt::black, 3));
            StudioFrameRect(p, area);
            p.setPen(QPen(cursorColor, 1));
            StudioFrameRect(p, area);
        } else {
            p.setPen(QPen(cursorColor, 1, Qt::DotLine));
            StudioFrameRect(p, g.PixelRect(c.X, c.Y));
        }
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::SolidPattern);
}

void TCharacterStudioEvents::ByteStripPaint(TRetroPaintBox* ASender)
{
    if (!ASender || ASender != FByteStripBox || !ASender->Canvas() || !FEditDocument) return;
    QPainter& p = *ASender->Canvas();
    const QRect clip = FPaintRect.isEmpty() ? ASender->rect() : FPaintRect;
    const int width = ASender->width();
    p.fillRect(ASender->rect(), ASender->palette().color(QPalette::Window));
    const QColor shadow = ThemedColor(QPalette::Dark);
    p.setPen(shadow);
    p.drawLine(0, 0, 0, ASender->height() - 1);
    p.setFont(ByteStripFont(FZoom));
    const QFontMetrics metrics(p.font());
    const TCharacterStudioGeometry g = Geometry();
    const TRect range = g.PixelRange({clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1});
    const int columns = FEditDocument->Columns(), tileHeight = FEditDocument->TileHeight();
    const int count = FEditDocument->SelectionCount();
    const int m = CharacterStudioCanvasMargin;
    for (int y = range.Top; y < range.Bottom; ++y) {
        // A canvas row is split into the tile row and the byte within the tile: with tiles 8 high,
        // row 10 is byte 2 of tile row 1.
        const int r = y / tileHeight;
        QString text;
        // The second condition ends the line early when the last tile row is not full, so no tile
        // past the selection is requested.
        for (int c = 0; c < columns && r * columns + c < count; ++c) {
            const TCharacterTile tile = FEditDocument->GetTile(r * columns + c);
            const std::uint8_t value = tile.Data[static_cast<std::size_t>(y % tileHeight)];
            if (c > 0) text += QLatin1Char(' ');
            text += QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
        }
        // The rows are spaced by the zoom factor alone, and InvalidatePixelRect relies on exactly
        // this spacing.
        const int top = m + FZoom * y, bottom = m + FZoom * (y + 1);
        // Centres the text in its row. Where the font is taller than the row it starts at the top,
        // and the clip rectangle cuts off the rest so that it cannot run into the next line.
        const int textTop = top + std::max(0, (FZoom - metrics.height()) / 2);
        p.save();
        p.setClipRect(QRect(0, top, width - 3, bottom - top));
        p.setPen(ASender->palette().color(QPalette::WindowText));
        p.drawText(QRect(5, textTop, width - 8, metrics.height()), Qt::AlignLeft | Qt::AlignTop, text);
        // Lifts the clip before the separating line is drawn, as that line runs across the full
        // width.
        p.restore();
        p.setPen(shadow);
        p.drawLine(0, bottom - 1, width - 1, bottom - 1);
    }
}

void TCharacterStudioEvents::ColorPaint(TRetroPaintBox* ASender)
{
    if (!ASender || !ASender->Canvas()) return;
    QPainter& p = *ASender->Canvas();
    const int value = ASender->property("OrvColorValue").toInt();
    const TCharacterStudioAtariContext context = CurrentAtariContext();
    const std::uint8_t code = CharacterStudioPixelColor(context, value);
    const QColor fill = ToQColor(PixelColor(value));
    p.fillRect(ASender->rect(), fill);
    // Weighs red, green and blue by perceived brightness, with weights that add up to 1000, so
    // 128000 is half of the scale. Full red gives 76245 and gets white text, while white gives
    // 255000 and gets black.
    const bool dark = 299 * fill.red() + 587 * fill.green() + 114 * fill.blue() < 128000;
    const QString label = ColorPanelCaption(value);
    const QString hint = label + QStringLiteral(" | $") + QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
    // The hint is set only when it differs, since this runs at every repaint of the panel.
    if (ASender->toolTip() != hint) ASender->setToolTip(hint);
    p.setFont(ColorPanelFont(*ASender));
    p.setPen(dark ? Qt::white : Qt::black);
    p.drawText(ASender->rect(), Qt::AlignCenter | Qt::TextSingleLine, label);
    const int frame = value == FActiveColor ? 3 : 1;
    p.setPen(QPen(ThemedColor(QPalette::WindowText), frame, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // Moves the frame inwards by half its pen so the three-pixel frame of the active colour stays
    // inside the panel: a width of 3 gives 1, a width of 1 gives 0. The further minus one is for
    // drawRect's extra pixel.
    const int inset = frame / 2;
    p.drawRect(ASender->rect().adjusted(inset, inset, -inset - 1, -inset - 1));
}

void TCharacterStudioEvents::ColorClick(QWidget* ASender)
{
    if (!ASender) return;
    SetActiveColor(ASender->property("OrvColorValue").toInt());
}

void TCharacterStudioEvents::SetActiveColor(int AValue)
{
    // Accepts any number and limits it to the mode's range, so keys and panels need no check of
    // their own.
    FActiveColor = static_cast<std::uint8_t>(std::clamp(AValue, 0, MaxPixelValue()));
    RepaintColorPanels();
}

void TCharacterStudioEvents::ZoomChange()
{
    // MouseWheel sets this flag while it changes the combo, because it applies the zoom itself and
    // still has to place the scroll bars.
    if (FUpdatingZoom || !FZoomCombo) return;
    const int index = FZoomCombo->currentIndex();
    if (index < 0 || index >= static_cast<int>(CharacterStudioZoomSteps.size())) return;
    FZoom = CharacterStudioZoomSteps[static_cast<std::size_t>(index)];
    UpdateCanvasLayout();
    RefreshStudio();
}

void TCharacterStudioEvents::ZoomButtonClick(QToolButton* ASender)
{
    if (IconButtonClickHandled(ASender)) return;
    ShowStudioZoomPopup(ASender);
}

void TCharacterStudioEvents::ShowStudioZoomPopup(QWidget* AAnchor)
{
    if (!FZoomCombo || !AAnchor) return;
    std::vector<std::string> items;
    for (int i = 0; i < FZoomCombo->count(); ++i) items.push_back(FZoomCombo->itemText(i).toStdString());
    std::int32_t chosen = FZoomCombo->currentIndex();
    // Works from the combo's texts, so the popup and the combo list the same entries. The zoom
    // changes only if the popup reports a choice.
    if (orvik::ShowZoomPopup(FForm, AAnchor, items, FZoomCombo->currentIndex(), chosen)) SetZoomIndex(chosen);
}

// Zooms so that the point under the mouse stays in place. False leaves the event to others; true
// is returned even at the smallest or largest zoom, so the wheel does not start scrolling there.
bool TCharacterStudioEvents::MouseWheel(int AWheelDelta, const QPoint& AGlobalPos)
{
    if (AWheelDelta == 0 || !FPaintBox || !FScrollBox || !FZoomCombo) return false;
    QWidget* viewport = FScrollBox->viewport();
    const QPoint s = viewport->mapFromGlobal(AGlobalPos);
    if (!viewport->rect().contains(s)) return false;
    const QPoint c = FPaintBox->mapFromGlobal(AGlobalPos);
    // The mouse position on the canvas and the old pixel size must be taken before the zoom
    // changes, because the new scroll position is worked out from both.
    const int pw0 = PixelWidth(), ph0 = PixelHeight();
    const int last = static_cast<int>(CharacterStudioZoomSteps.size()) - 1;
    // A combo without a selection reports -1, which is treated as the first step.
    const int h = std::clamp(FZoomCombo->currentIndex(), 0, last);
    const int n = std::clamp(h + TakeWheelZoomSteps(FWheelRemainder, AWheelDelta), 0, last);
    if (n == h) return true;
    FUpdatingZoom = true;
    FZoomCombo->setCurrentIndex(n);
    FUpdatingZoom = false;
    FZoom = CharacterStudioZoomSteps[static_cast<std::size_t>(n)];
    // The new surface size has to be set before the scroll bars are used, as their ranges depend
    // on it.
    UpdateCanvasLayout();
    QScrollBar* horz = FScrollBox->horizontalScrollBar();
    QScrollBar* vert = FScrollBox->verticalScrollBar();
    horz->setValue(ZoomAnchoredScrollPosition(c.x(), pw0, PixelWidth(), s.x(), horz->maximum()));
    vert->setValue(ZoomAnchoredScrollPosition(c.y(), ph0, PixelHeight(), s.y(), vert->maximum()));
    RefreshStudio();
    return true;
}

void TCharacterStudioEvents::ScopeChange() { UpdateStatus(FKeyboardCursorValid ? FKeyboardCursor : TPoint{-1, -1}); }

void TCharacterStudioEvents::GridClick() { RepaintCanvas(); }

void TCharacterStudioEvents::FormActivate() { UpdateShortcutHints(); }

// ---- tools and input ----

void TCharacterStudioEvents::MouseDown(QWidget* ASender, Qt::MouseButton AButton, Qt::KeyboardModifiers, int AX, int AY)
{
    // The middle button is handled before everything else, so the view can be panned from the byte
    // strip too. The cursor is hidden while the view moves.
    if (AButton == Qt::MiddleButton) {
        SetKeyboardCursor({0, 0}, false);
        BeginViewPan(ASender, AX, AY);
        return;
    }
    if (ASender == FByteStripBox) return;
    // Comes before the pixel test, so a right click cancels the preview even beside the mapped
    // pixels.
    if (FPastePreviewActive && AButton == Qt::RightButton) {
        CancelPastePreview();
        return;
    }
    TPoint pixel;
    if (!PixelAtMouse(AX, AY, pixel)) return;
    SetKeyboardCursor(pixel, true);
    // While a preview is shown no tool is used: the left button places the block and other buttons
    // do nothing.
    if (FPastePreviewActive) {
        if (AButton == Qt::LeftButton) CommitPaste(pixel);
        return;
    }
    // The right button picks a colour with whichever tool is selected, and no history step is
    // needed because the document does not change.
    if (AButton == Qt::RightButton || FTool == cstPicker) {
        PickColor(pixel);
        return;
    }
    if (AButton != Qt::LeftButton) return;
    if (FTool == cstSelect) {
        FSelectingPixels = true;
        FSelectionStart = pixel;
        // Start and end are the same pixel at first, so a click without dragging selects one
        // pixel.
        SetPixelSelection(pixel, pixel);
        return;
    }
    // Opened before the first pixel is plotted, so undo restores the canvas as it was before the
    // press.
    BeginHistoryStep();
    FMouseDrawing = true;
    FStartPixel = FLastPixel = pixel;
    switch (FTool) {
    case cstPoint: PlotPixel(pixel.X, pixel.Y); break;
    case cstBrush: PlotBrush(pixel.X, pixel.Y); break;
    case cstLine:
    case cstRectangle:
    case cstEllipse:
        // Keeps a copy of each tile as it was at the press. DrawShapePreview writes these back
        // before each redraw.
        FDragTiles.clear();
        for (int i = 0; i < FEditDocument->SelectionCount(); ++i) FDragTiles.push_back(FEditDocument->GetTile(i));
        DrawShapePreview(pixel);
        break;
    case cstFill:
        FloodFill(pixel);
        // A fill is complete at the press, so its step is closed here and later mouse moves must
        // not continue it.
        FMouseDrawing = false;
        EndHistoryStep();
        break;
    default: break;
    }
    InvalidatePendingChanges();
}

void TCharacterStudioEvents::MouseMove(QWidget* ASender, Qt::MouseButtons AButtons, Qt::KeyboardModifiers, int AX, int AY)
{
    if (FViewPanActive) {
        MoveViewPan(ASender, AX, AY);
        return;
    }
    if (ASender == FByteStripBox) {
        // Passing the present position with false hides the cursor without moving it.
        SetKeyboardCursor(FKeyboardCursor, false);
        return;
    }
    TPoint pixel;
    if (!PixelAtMouse(AX, AY, pixel)) {
        SetKeyboardCursor(FKeyboardCursor, false);
        UpdateStatus({-1, -1});
        return;
    }
    SetKeyboardCursor(pixel, true);
    if (FPastePreviewActive) {
        // The canvas is repainted only when the preview reaches another pixel, not for each small
        // movement within one.
        if (!(pixel == FPastePreviewPos)) {
            FPastePreviewPos = pixel;
            RepaintCanvas();
        }
        UpdateStatus(pixel);
        return;
    }
    UpdateStatus(pixel);
    const bool left = (AButtons & Qt::LeftButton) != 0;
    if (FSelectingPixels) {
        if (left)
            SetPixelSelection(FSelectionStart, pixel);
        else
            FSelectingPixels = false;
    }
    if (!FMouseDrawing) return;
    if (!left) {
        // Released outside the window: the stroke ends here.
        FMouseDrawing = false;
        EndHistoryStep();
        return;
    }
    // Movement within a pixel changes nothing, so it is skipped before anything is plotted or
    // compared.
    if (pixel == FLastPixel) return;
    switch (FTool) {
    case cstPoint:
        // Mouse events can be several pixels apart. Plotting along the line from the last pixel
        // closes the gaps in a fast stroke.
        RasterizeLine(FLastPixel.X, FLastPixel.Y, pixel.X, pixel.Y, [this](int x, int y) { PlotPixel(x, y); });
        break;
    case cstBrush:
        RasterizeLine(FLastPixel.X, FLastPixel.Y, pixel.X, pixel.Y, [this](int x, int y) { PlotBrush(x, y); });
        break;
    case cstLine:
    case cstRectangle:
    case cstEllipse: DrawShapePreview(pixel); break;
    default: break;
    }
    FLastPixel = pixel;
    InvalidatePendingChanges();
}

void TCharacterStudioEvents::MouseUp(QWidget* ASender, Qt::MouseButton AButton, Qt::KeyboardModifiers, int AX, int AY)
{
    if (AButton == Qt::MiddleButton) {
        EndViewPan();
        return;
    }
    if (AButton != Qt::LeftButton || ASender != FPaintBox) return;
    TPoint pixel;
    const bool onPixel = PixelAtMouse(AX, AY, pixel);
    if (FSelectingPixels) {
        // Released beside the canvas, the selection keeps the extent of the last pixel it reached.
        if (onPixel) SetPixelSelection(FSelectionStart, pixel);
        FSelectingPixels = false;
        return;
    }
    // Draws the shape up to the pixel of the release, which may differ from that of the last move.
    if (FMouseDrawing && onPixel && IsShapeTool(FTool)) DrawShapePreview(pixel);
    FMouseDrawing = false;
    FDragTiles.clear();
    // Also reached after a left press that opened no step, such as a colour pick, so ending must
    // be harmless when nothing is pending.
    EndHistoryStep();
}

void TCharacterStudioEvents::MouseLeave(QWidget*)
{
    // A running pan has already hidden the cursor at the press, so there is nothing to do then.
    if (!FViewPanActive) SetKeyboardCursor(FKeyboardCursor, false);
}

// Returns true when the key has been used up. The exact combination is looked up first; only if
// that fails is the drawing modifier removed and the remainder tried as a cursor move. A shortcut
// bound to the full combination therefore wins over drawing.
bool TCharacterStudioEvents::FormKeyDown(const TKeyInput& AKey)
{
    const TShortcutContexts contexts{TShortcutContext::scCharacterStudio};
    TShortcutAction action{};
    bool draw = false;
    if (!FindShortcutAction(AKey.Key, AKey.Shift, contexts, TShortcutTrigger::stPress, action)) {
        std::uint16_t modifier = 0;
        if (!ShortcutModifierActive(saDrawAtCursor, AKey.Shift, modifier)) return false;
        if (!FindShortcutAction(AKey.Key, WithoutModifierKey(AKey.Shift, modifier), contexts, TShortcutTrigger::stPress,
                                action) ||
            !IsCursorMove(action))
            return false;
        draw = true;
    }
    if (!IsStudioKeyAction(action)) return false;
    // A fresh press is never held, even when its release went to another window.
    const bool held = AKey.Repeat || (AKey.Event != nullptr && AKey.Event->isAutoRepeat());
    if (!held) FShortcutPressState->Release(AKey.Key);
    // A held key whose action may not repeat is ignored but still counts as handled, so the
    // platform does not act on the repeats.
    if (!FShortcutPressState->Press(AKey.Key, GetShortcutActionInfo(action).RepeatAllowed)) return true;
    try {
        return RunStudioKeyAction(*this, action, draw);
    } catch (const std::exception& error) {
        // Commands such as the operations leave their step open when they throw, and it is closed
        // here before the message is shown.
        CancelHistoryStep();
        ShowError(error);
        return true;
    }
}

void TCharacterStudioEvents::FormKeyUp(const TKeyInput& AKey) { FShortcutPressState->Release(AKey.Key); }

void TCharacterStudioEvents::ToolClick(QToolButton* ASender)
{
    if (!ASender || IconButtonClickHandled(ASender)) return;
    CancelPastePreview();
    const auto icon = static_cast<TIconButtonId>(ComponentTag(ASender));
    // The outlined and the filled button of a shape select the same tool; only the icon number
    // tells them apart, so the fill option is set from it first.
    if (icon == TIconButtonId::ibToolRectangle || icon == TIconButtonId::ibToolEllipse) SetFilled(false);
    if (icon == TIconButtonId::ibToolFilledRectangle || icon == TIconButtonId::ibToolFilledEllipse) SetFilled(true);
    // The tool number is stored on the button. A button without the property reads as 0, and a
    // number out of range is limited, so the cast below stays within the tool list.
    const int tool = std::clamp(ASender->property("OrvHelpContext").toInt(), 0, CharacterStudioToolCount - 1);
    SelectTool(static_cast<TCharacterStudioTool>(tool), Filled());
}

void TCharacterStudioEvents::SelectTool(TCharacterStudioTool ATool, bool AFilled)
{
    FTool = ATool;
    SetFilled(AFilled);
    // The fill option can be changed only for the two tools that have a filled form, but its state
    // is kept for the others.
    if (FFilledCheck) FFilledCheck->setEnabled(ATool == cstRectangle || ATool == cstEllipse);
    UpdateToolButtons();
    RepaintCanvas();
}

// The tick box is the only place the option is stored, so without one the value is dropped and
// Filled returns false.
void TCharacterStudioEvents::SetFilled(bool AValue)
{
    if (!FFilledCheck) return;
    const QSignalBlocker block(FFilledCheck);
    FFilledCheck->setChecked(AValue);
}

bool TCharacterStudioEvents::Filled() const { return FFilledCheck && FFilledCheck->isChecked(); }

void TCharacterStudioEvents::ToolMouseDown(QToolButton* ASender, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift,
                                           int AX, int AY)
{
    if (!ASender) return;
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::AltModifier;
    // In developer mode Ctrl, Alt and the left button start moving the icon button itself. The
    // grab point is kept so the button does not jump to the mouse.
    if (FDeveloperMode && AButton == Qt::LeftButton && (AShift & both) == both) {
        FIconMoveButton = ASender;
        FIconMoveOffset = QPoint(AX, AY);
        ASender->raise();
        return;
    }
    if (AButton != Qt::RightButton) return;
    // A right click opens the options behind a button. The four roll directions share one setting
    // and so open the same popup.
    switch (static_cast<TIconButtonId>(ComponentTag(ASender))) {
    case TIconButtonId::ibRollLeft:
    case TIconButtonId::ibRollRight:
    case TIconButtonId::ibRollUp:
    case TIconButtonId::ibRollDown: ShowMoveModePopup(ASender); break;
    case TIconButtonId::ibCharacterShadow: ShowShadowPopup(ASender); break;
    case TIconButtonId::ibZoom: ShowStudioZoomPopup(ASender); break;
    case TIconButtonId::ibViewMode: ShowViewPopup(ASender); break;
    case TIconButtonId::ibCharacterCanvas: ShowLayoutPopup(ASender); break;
    case TIconButtonId::ibCharacterVariants: ShowVariantsPopup(ASender); break;
    case TIconButtonId::ibCharacterPreview: ShowSafetyPopup(ASender); break;
    case TIconButtonId::ibCharacterExchange:
        // Errors from the exchange popup are shown right here, as this is a mouse handler outside
        // the catch of FormKeyDown and OperationClick.
        try {
            ShowExchangePopup(ASender);
        } catch (const std::exception& error) {
            ShowError(error);
        }
        break;
    default: break;
    }
}

void TCharacterStudioEvents::ToolMouseMove(QToolButton* ASender, Qt::MouseButtons AButtons, int AX, int AY)
{
    if (!ASender || FIconMoveButton != ASender || (AButtons & Qt::LeftButton) == 0) return;
    const QWidget* parent = ASender->parentWidget();
    if (!parent) return;
    // Snapped toward zero to the 4-pixel grid, inside the parent.
    const auto place = [](int AStart, int AMouse, int AOffset, int ALimit) {
        // The mouse position is relative to the button, so the button's own place is added. At 40,
        // with the mouse at 13 and a grab point of 2, the result is 51, snapped to 48. The max
        // keeps the range valid if the button is larger than its parent.
        return std::clamp((AStart + AMouse - AOffset) / 4 * 4, 0, std::max(ALimit, 0));
    };
    ASender->move(place(ASender->x(), AX, FIconMoveOffset.x(), parent->width() - ASender->width()),
                  place(ASender->y(), AY, FIconMoveOffset.y(), parent->height() - ASender->height()));
}

void TCharacterStudioEvents::ToolMouseUp(QToolButton* ASender, Qt::MouseButton AButton, int, int)
{
    if (!ASender || FIconMoveButton != ASender || AButton != Qt::LeftButton) return;
    const std::string key = IconButtonKey(static_cast<TIconButtonId>(ComponentTag(ASender)));
    WriteCharacterStudioSettings("CharacterStudioIcons", {{key + ".left", std::to_string(ASender->x())},
                                                          {key + ".top", std::to_string(ASender->y())}});
    FIconMoveButton = nullptr;
    // Letting go of the button also counts as a click. The flag makes IconButtonClickHandled
    // swallow that one, so moving an icon does not start its command.
    FSuppressNextIconClick = true;
}

void TCharacterStudioEvents::PlotPixel(int AX, int AY)
{
    if (FEditDocument) PlotCharacterPixel(*FEditDocument, AX, AY, FActiveColor);
}

void TCharacterStudioEvents::PlotBrush(int AX, int AY)
{
    if (FEditDocument) PlotCharacterBrush(*FEditDocument, AX, AY, FActiveColor);
}

// Puts back the tiles saved at the press and then draws the shape from the start to this pixel.
// Without the first part each move would leave its shape behind, and dragging back could not make
// it smaller.
void TCharacterStudioEvents::DrawShapePreview(const TPoint& APixel)
{
    if (!FEditDocument) return;
    for (std::size_t i = 0; i < FDragTiles.size(); ++i) FEditDocument->SetTile(static_cast<int>(i), FDragTiles[i]);
    DrawCharacterShape(*FEditDocument, FTool, FStartPixel, APixel, Filled(), FActiveColor);
}

void TCharacterStudioEvents::FloodFill(const TPoint& APixel)
{
    if (FEditDocument) FloodFillCharacterCanvas(*FEditDocument, APixel, FActiveColor);
}

// Changes only the active colour, so it opens no history step. Unmapped pixels have no value to
// take and are ignored.
void TCharacterStudioEvents::PickColor(const TPoint& APixel)
{
    if (!FEditDocument || !FEditDocument->IsPixelMapped(APixel.X, APixel.Y)) return;
    FActiveColor = FEditDocument->PixelAt(APixel.X, APixel.Y);
    RepaintColorPanels();
    UpdateStatus(APixel);
}

void TCharacterStudioEvents::SetPixelSelection(const TPoint& AFrom, const TPoint& ATo)
{
    if (!FEditDocument) return;
    const int w = FEditDocument->CanvasWidth(), h = FEditDocument->CanvasHeight();
    // Works for a drag in any direction and includes both end pixels: from column 5 back to column
    // 2 the selection runs from 2 to the exclusive 6, four pixels wide.
    FPixelSelectionRect = {std::clamp(std::min(AFrom.X, ATo.X), 0, w), std::clamp(std::min(AFrom.Y, ATo.Y), 0, h),
                           std::clamp(std::max(AFrom.X, ATo.X) + 1, 0, w), std::clamp(std::max(AFrom.Y, ATo.Y) + 1, 0, h)};
    FHasPixelSelection = !FPixelSelectionRect.IsEmpty();
    RepaintCanvas();
    UpdateStatus(ATo);
}

// Keeps a cursor that is valid and still on a mapped pixel, and otherwise moves it to the first
// mapped one. If there is none the cursor stays invalid, so callers must check the flag before
// using the position.
void TCharacterStudioEvents::EnsureKeyboardCursor()
{
    if (!FEditDocument) return;
    if (FKeyboardCursorValid && FEditDocument->IsPixelMapped(FKeyboardCursor.X, FKeyboardCursor.Y)) return;
    TPoint first;
    FKeyboardCursorValid = FirstMappedCharacterPixel(*FEditDocument, first);
    if (FKeyboardCursorValid) FKeyboardCursor = first;
}

void TCharacterStudioEvents::SetKeyboardCursor(const TPoint& APoint, bool AValid)
{
    // Two hidden cursors count as equal wherever they are, so nothing is repainted and the new
    // point is not stored in that case.
    if (AValid == FKeyboardCursorValid && (!AValid || APoint == FKeyboardCursor)) return;
    const TPoint old = FKeyboardCursor;
    const bool oldValid = FKeyboardCursorValid;
    FKeyboardCursor = APoint;
    FKeyboardCursorValid = AValid;
    // The old place is repainted as well as the new one, or the previous frame would stay on the
    // canvas.
    if (oldValid) InvalidateCursor(old);
    if (AValid) InvalidateCursor(APoint);
}

void TCharacterStudioEvents::InvalidateCursor(const TPoint& APoint)
{
    if (!FPaintBox || !FEditDocument) return;
    const TCharacterStudioGeometry g = Geometry();
    const TRect area = FTool == cstBrush ? g.ScreenRect({std::max(APoint.X - 1, 0), std::max(APoint.Y - 1, 0),
                                                         std::min(APoint.X + 1, g.CanvasWidth - 1) + 1,
                                                         std::min(APoint.Y + 1, g.CanvasHeight - 1) + 1})
                                         : g.PixelRect(APoint.X, APoint.Y);
    // The three extra pixels cover the wide pen of the brush frame. The result is cut to the
    // control, so a cursor outside it causes no repaint.
    const QRect r = StudioQRect(area).adjusted(-3, -3, 3, 3) & FPaintBox->rect();
    if (!r.isEmpty()) FPaintBox->update(r);
}

void TCharacterStudioEvents::MoveKeyboardCursor(int ADx, int ADy, bool ADraw)
{
    EnsureKeyboardCursor();
    if (!FKeyboardCursorValid) return;
    const TPoint next = NextKeyboardCursorPixel(*FEditDocument, FKeyboardCursor, ADx, ADy);
    SetKeyboardCursor(next, true);
    // The tool is applied at the pixel just reached, not at the one left behind, so the starting
    // pixel needs its own draw command.
    if (ADraw)
        ApplyToolAtCursor();
    else
        UpdateStatus(FKeyboardCursor);
    ScrollCursorIntoView();
}

// Each call is a history step of its own, so a line drawn with the cursor keys is undone one pixel
// at a time. The shape tools have no start and end here and plot a single pixel; the selection
// tool does nothing.
void TCharacterStudioEvents::ApplyToolAtCursor()
{
    EnsureKeyboardCursor();
    if (!FKeyboardCursorValid) return;
    const TPoint c = FKeyboardCursor;
    if (FTool == cstPicker) {
        PickColor(c);
        return;
    }
    if (FTool == cstSelect) return;
    BeginHistoryStep();
    try {
        if (FTool == cstBrush)
            PlotBrush(c.X, c.Y);
        else if (FTool == cstFill)
            FloodFill(c);
        else
            PlotPixel(c.X, c.Y);
    } catch (...) {
        // Rolls back whatever the tool managed to change. The error is then passed on to
        // FormKeyDown, which shows it.
        CancelHistoryStep();
        throw;
    }
    EndHistoryStep();
    UpdateStatus(c);
}

void TCharacterStudioEvents::ScrollCursorIntoView()
{
    if (!FKeyboardCursorValid || !FScrollBox || !FPaintBox) return;
    const TRect r = PixelRect(FKeyboardCursor.X, FKeyboardCursor.Y);
    const auto follow = [](QScrollBar* ABar, int ANear, int AFar, int AClient) {
        int p = ABar->value();
        // Keeps the cursor 16 pixels away from the edge. At scroll value 100 a near edge of 110
        // moves the view to 94; with a view 200 wide, a far edge of 300 moves it to 116. In
        // between it stays put.
        if (ANear < p + 16)
            p = std::max(0, ANear - 16);
        else if (p + AClient - 16 < AFar)
            p = AFar - AClient + 16;
        ABar->setValue(std::clamp(p, 0, ABar->maximum()));
    };
    follow(FScrollBox->horizontalScrollBar(), r.Left, r.Right, FScrollBox->viewport()->width());
    follow(FScrollBox->verticalScrollBar(), r.Top, r.Bottom, FScrollBox->viewport()->height());
}

void TCharacterStudioEvents::UpdateToolButtons()
{
    if (!FIconAtlas) return;
    const bool filled = Filled();
    for (int i = 0; i < CharacterStudioToolCount; ++i) {
        QToolButton* button = FToolButtons[static_cast<std::size_t>(i)];
        if (!button) continue;
        const auto tool = static_cast<TCharacterStudioTool>(i);
        // A shape's plain button is shown pressed only for the outline form. When the fill option
        // is on, the separate filled button below is pressed instead, so the two are not down
        // together.
        const bool down = FTool == tool && (!(tool == cstRectangle || tool == cstEllipse) || !filled);
        const QSignalBlocker block(button);
        button->setChecked(down);
        PaintButtonGlyph(button, false);
    }
    for (auto [button, tool] :
         {std::pair{FFilledRectangleButton, cstRectangle}, std::pair{FFilledEllipseButton, cstEllipse}}) {
        if (!button) continue;
        const QSignalBlocker block(button);
        button->setChecked(FTool == tool && filled);
        PaintButtonGlyph(button, false);
    }
    // Operations 4 to 7, the roll directions, and 15, the shadow, get the options marker. They are
    // the ones whose buttons open a settings popup on a right click in ToolMouseDown.
    for (int i = 0; i < CharacterStudioOperationCount; ++i)
        if (QToolButton* button = FOperationButtons[static_cast<std::size_t>(i)])
            PaintButtonGlyph(button, (i >= 4 && i <= 7) || i == 15);
}

// ---- icon buttons ----

bool TCharacterStudioEvents::IconButtonClickHandled(QToolButton* ASender)
{
    // The flag works for one click only and is cleared here. Click handlers must call this first,
    // otherwise it would stay set and swallow a later click.
    if (FSuppressNextIconClick) {
        FSuppressNextIconClick = false;
        return true;
    }
    return HandleIconPick(ASender);
}

// True means that the click was meant for the icon and must not run the command. That includes
// closing the picker without a choice.
bool TCharacterStudioEvents::HandleIconPick(QToolButton* ASender)
{
    if (!FDeveloperMode || !ASender || !FIconAtlas ||
        (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) == 0)
        return false;
    if (!PickIconForButton(FForm, ASender, *FIconAtlas, FIconColor, FIconColorMode, FIconIndices)) return true;
    const auto id = static_cast<TIconButtonId>(ComponentTag(ASender));
    const std::string key = IconButtonKey(id);
    const std::int32_t index = FIconIndices[static_cast<std::size_t>(id)];
    try {
        // The file is read again just before it is written, and only its icon section is replaced,
        // so the other sections are carried over.
        TIniLines ini = TIniLines::LoadFromFile(IconLayoutFilePath());
        std::vector<TIniKeyValue> icons;
        // Copies the entries except those for this button, then adds the new one at the end, so
        // the key appears once even if it was there several times.
        for (const TIniKeyValue& kv : ini.ReadSection("Icons"))
            if (TrimBlanks(kv.Key) != key) icons.push_back(kv);
        icons.push_back({key, std::to_string(index)});
        ini.ReplaceSection("Icons", icons);
        ini.SaveToFile(IconLayoutFilePath());
    } catch (const std::exception&) {
        // The new picture stays for this run.
    }
    // The main window may have a button with the same icon. It is found by its name and repainted,
    // so both show the new picture without a restart.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (ComponentClassName(window) == "TMainForm")
            if (auto* button = window->findChild<QToolButton*>(StudioText("IconButton_" + key)))
                PaintIconButton(button, *FIconAtlas, id, true, button->isEnabled(), FIconColor, FIconColorMode, index);
    UpdateToolButtons();
    return true;
}

void TCharacterStudioEvents::PaintButtonGlyph(QToolButton* AButton, bool AOptionsMarker)
{
    if (!AButton || !FIconAtlas) return;
    const auto id = static_cast<TIconButtonId>(ComponentTag(AButton));
    PaintIconButton(AButton, *FIconAtlas, id, AOptionsMarker, AButton->isEnabled(), FIconColor, FIconColorMode,
                    FIconIndices[static_cast<std::size_t>(id)]);
}

// Can be called any number of times: an earlier shortcut suffix is removed before the current one
// is added. UpdateHistoryButtons relies on this after writing fresh hints.
void TCharacterStudioEvents::UpdateShortcutHints()
{
    if (!FForm) return;
    for (QToolButton* button : FForm->findChildren<QToolButton*>()) {
        const QVariant keyword = button->property("OrvHelpKeyword");
        TShortcutAction action{};
        if (!keyword.isValid() || !FindShortcutActionById(keyword.toString().toStdString(), action)) continue;
        QString hint = button->toolTip();
        // Looks for the last opening bracket, so brackets earlier in the hint survive. The
        // position must be above 0, which keeps a hint made up of nothing but the suffix from
        // becoming empty.
        const qsizetype open = hint.lastIndexOf(QStringLiteral(" ["));
        if (hint.endsWith(QLatin1Char(']')) && open > 0) hint = hint.left(open).trimmed();
        // An action without an assigned shortcut gets no brackets at all.
        if (const std::string text = ActiveShortcutText(action); !text.empty())
            hint += QStringLiteral(" [") + StudioText(text) + QStringLiteral("]");
        if (button->toolTip() != hint) button->setToolTip(hint);
    }
}

// Null when there is no form or no tool button of that name; AtButton turns this into doing
// nothing.
QToolButton* TCharacterStudioEvents::FindButton(const char* AName) const
{
    return FForm ? FForm->findChild<QToolButton*>(QString::fromLatin1(AName)) : nullptr;
}

void TCharacterStudioEvents::ShowError(const std::exception& AError) const
{
    AppMessageDlg(AError.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

} // namespace orvik
