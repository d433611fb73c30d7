/*
 * Shows the selected tile set as a scrollable grid of thumbnails in a tool window, with action
 * buttons, a zoom bar and popups for the tile sets. The outer class forwards to one inner object,
 * which holds the state and also filters the events of the widgets. UpdateProject hands over the
 * data; the selection is then normalised, the box rectangles are laid out, and painting draws each
 * visible box from a thumbnail cache. Signatures decide whether a layout or thumbnail is still
 * valid. Clicks, keys and popup commands leave through the event callbacks, since the project is
 * only read here.
 */
#include "workspaces/ui/TilePreviewWindow.h"

#include "model/AtariGraphicsModes.h"
#include "model/AtariPalette.h"
#include "model/CellGridPreview.h"
#include "model/CharacterGraphics.h"
#include "platform/AppText.h"
#include "platform/IniFile.h"
#include "platform/SettingsStore.h"
#include "platform/qt/EventFilters.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/KeyPreview.h"
#include "platform/qt/PopupForm.h"
#include "platform/qt/QtColor.h"
#include "shell/IconLayout.h"
#include "shell/SettingsFile.h"
#include "shell/ShortcutProfiles.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/IconButtonPainter.h"
#include "shell/ui/IconPicker.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/ShortcutFormSupport.h"
#include "shell/ui/TitleBarButtons.h"
#include "shell/ui/VisualStyles.h"
#include "workspaces/ui/ToolWindowPlacement.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace orvik {

namespace tile_preview_window_cpp {

constexpr int TilePreviewInitialLeft = 120;
constexpr int TilePreviewInitialTop = 120;
constexpr int StatusBarHeight = 22;
const char* const IconSection = "TilePreviewIcons";

QString QsOf(const std::string& AText) { return QString::fromStdString(AText); }

// The layout and the painting of the box captions must agree on it.
int CaptionLineHeight(const QFont& AFont) { return static_cast<int>(std::ceil(QFontMetricsF(AFont).height())); }

// A cached tile picture together with the inputs it was rendered from. The picture is reused only
// while all five inputs still match; one difference renders it again.
struct TThumbnail {
    QImage Bitmap;
    // A new entry matches no tile, so it is rendered on first use.
    std::uint32_t TileRevision = 0xFFFFFFFFu;
    std::uint64_t RenderSignature = 0;
    std::uint64_t PaletteSignature = 0;
    int Scale = 0;
    bool ProportionalPixels = false;
};

// Puts the set id in the upper 32 bits and the tile id in the lower ones, so equal tile ids in two
// sets stay apart: set 2 with tile 5 gives 0x0000000200000005.
std::uint64_t ThumbnailKey(const TTileSet& ASet, const TMapTileDefinition& ATile)
{
    return (static_cast<std::uint64_t>(ASet.Id()) << 32) | ATile.Id();
}

} // namespace tile_preview_window_cpp

using namespace tile_preview_window_cpp;

// A QObject so that it can be installed as an event filter on the form, the content, the viewport,
// the paint box and the buttons. The content panel may sit in a window other than FForm, so code
// here must not assume that FForm is the window the user sees.
class TTilePreviewWindow::TImpl : public QObject {
public:
    TImpl(TTilePreviewWindow& AOwner, const TTilePreviewWindowEvents& AEvents, const TTilePreviewWindowOptions& AOptions)
        : FOwner(AOwner), FEvents(AEvents), FOptions(AOptions)
    {
    }

    void Build(QWidget* AOwnerWidget);

    // ---- state ----
    TTilePreviewWindow& FOwner;
    TTilePreviewWindowEvents FEvents;
    TTilePreviewWindowOptions FOptions;
    // The project, the document and the palette are borrowed and may be null. They are read again
    // at every paint, so the owner must pass new pointers through UpdateProject before the old
    // objects go away.
    const TTileProject* FProject = nullptr;
    const TCharacterDocument* FDocument = nullptr;
    const TAtariPalette* FPalette = nullptr;
    bool FProportionalPixels = true;
    TTilePreviewSelection FSelection{0, 0};
    int FPreviewScale = 2;
    bool FCompactView = false;
    // One rectangle per tile of the selected set, in paint box coordinates and in tile order, so
    // an index here is also a tile index.
    std::vector<TRect> FTileRects;
    // Signature of the input that FTileRects was built from. Zero means no valid layout and forces
    // the next RebuildLayout to do the work.
    std::uint64_t FLayoutSignature = 0;
    // Keyed by ThumbnailKey. Entries are overwritten when they go stale, and the whole map is
    // emptied only when another project object arrives.
    std::unordered_map<std::uint64_t, TThumbnail> FThumbnails;
    int FRenderCount = 0;
    int FLayoutCount = 0;
    // Computed once at the start of each Paint and then compared by every thumbnail lookup of that
    // pass, so the palette is not hashed again for each tile.
    std::uint64_t FCurrentPaletteSignature = 0;
    // The area of the paint event in progress, noted by the event filter before the paint box
    // calls Paint.
    QRect FPaintRect;
    // Set while LayoutActionButtons changes the panel width, because the resize events this causes
    // come back to the same layout code.
    bool FUpdatingActionLayout = false;
    bool FShownOnce = false;

    QWidget* FForm = nullptr;
    QWidget* FContent = nullptr;
    QWidget* FTopPanel = nullptr;
    QWidget* FActionPanel = nullptr;
    QLabel* FZoomLabel = nullptr;
    QComboBox* FZoomCombo = nullptr;
    QCheckBox* FCompactCheck = nullptr;
    TRetroScrollBox* FScrollBox = nullptr;
    QWidget* FViewport = nullptr; // the scroll box's, as the filter knows it
    TRetroPaintBox* FPaintBox = nullptr;
    QLabel* FStatusBar = nullptr;

    // Action buttons.
    TIconBitmap FIconAtlas;
    TIconIndexMap FIconIndices{};
    std::array<QToolButton*, TilePreviewActionCount> FActionButtons{};
    // The single-column place of each button, in slot order, as loaded or last dragged. The reflow
    // starts from these and not from the current geometry, so the stored places survive a spell in
    // several columns.
    std::vector<TPoint> FActionVerticalPositions;
    int FActionColumns = 1;
    // The button being dragged, null when there is no drag. The layout leaves this button alone so
    // that it stays under the mouse.
    QPointer<QToolButton> FIconMoveButton;
    QPoint FIconMoveOffset;

    // ---- behaviour ----
    const TTileSet* SelectedSet() const
    {
        // The stored selection can point past the end after sets were removed, so the index is
        // checked on each access and a stale one gives null.
        if (!FProject || FSelection.TileSetIndex < 0 || FSelection.TileSetIndex >= FProject->TileSetCount())
            return nullptr;
        return &FProject->GetTileSet(FSelection.TileSetIndex);
    }
    const TMapTileDefinition* SelectedTile() const
    {
        // Null when there is no set or when the tile index is outside it, which covers a set
        // without tiles.
        const TTileSet* set = SelectedSet();
        if (!set || FSelection.TileIndex < 0 || FSelection.TileIndex >= set->Count()) return nullptr;
        return &set->GetTile(FSelection.TileIndex);
    }
    void NormalizeSelection() { FSelection = NormalizeTilePreviewSelection(FProject, FSelection); }
    // Takes the viewport and not the scroll box, so the width of a visible vertical scroll bar is
    // already left out.
    int ClientWidth() const { return FScrollBox->viewport()->width(); }
    // Gathers everything the layout depends on. The signature is computed from this same
    // structure, so a new influence on the box sizes has to be added here to be noticed.
    TTilePreviewLayoutInput LayoutInput() const
    {
        // Measured finely and rounded up: the ellipsis is decided on the caption's exact width.
        const QFont font = FPaintBox ? FPaintBox->font() : QFont();
        const QFontMetricsF metrics(font);
        return {FProject,     FDocument,     FSelection.TileSetIndex,
                FPreviewScale, FCompactView, FProportionalPixels,
                ClientWidth(),
                [metrics](const std::string& ACaption) {
                    // Rounding up keeps the box wide enough: a caption of 40.2 pixels asks for 41,
                    // where 40 would already cut it with an ellipsis.
                    return static_cast<int>(std::ceil(metrics.horizontalAdvance(QsOf(ACaption))));
                },
                CaptionLineHeight(font)};
    }

    // Lays the boxes out again only if the input changed, which makes it cheap to call after every
    // possible change. It does not repaint; callers invalidate the area they need.
    void RebuildLayout()
    {
        // Must come before the input is gathered, because the input contains the index of the
        // selected set.
        NormalizeSelection();
        const TTilePreviewLayoutInput input = LayoutInput();
        const std::uint64_t signature = ComputeTilePreviewLayoutSignature(input);
        // Zero never counts as a match, so resetting FLayoutSignature is enough to force a rebuild
        // even when the input is the same.
        if (FLayoutSignature != 0 && FLayoutSignature == signature) return;
        ++FLayoutCount;
        TTilePreviewLayout layout = BuildTilePreviewLayout(input);
        FTileRects = std::move(layout.TileRects);
        SetPaintBoxSize(layout.PaintWidth, layout.PaintHeight);
        // Stored last, so a layout that throws leaves the old signature and is tried again on the
        // next call.
        FLayoutSignature = signature;
    }

    // Resizes the paint box and keeps the view where it was as far as the new size allows. With a
    // content height of 900, a viewport of 300 and an old position of 700, the vertical position
    // becomes 600.
    void SetPaintBoxSize(int AWidth, int AHeight)
    {
        QScrollBar* h = FScrollBox->horizontalScrollBar();
        QScrollBar* v = FScrollBox->verticalScrollBar();
        // Read before the geometry changes, since the scroll area may adjust its bars as soon as
        // the widget gets its new size.
        const int x = h->value(), y = v->value();
        // At least one pixel each way, so an empty set still leaves a widget of valid size.
        FPaintBox->setGeometry(0, 0, std::max(AWidth, 1), std::max(AHeight, 1));
        h->setValue(std::clamp(x, 0, std::max(FPaintBox->width() - ClientWidth(), 0)));
        v->setValue(std::clamp(y, 0, std::max(FPaintBox->height() - FScrollBox->viewport()->height(), 0)));
    }

    // Schedules a repaint of just the part of the paint box that shows in the viewport. The scroll
    // positions serve as the offset from viewport to paint box coordinates.
    void InvalidateVisibleArea()
    {
        const QRect visible(FScrollBox->horizontalScrollBar()->value(), FScrollBox->verticalScrollBar()->value(),
                            FScrollBox->viewport()->width(), FScrollBox->viewport()->height());
        const QRect r = visible & FPaintBox->rect();
        if (!r.isEmpty()) FPaintBox->update(r);
    }

    // Schedules a repaint of one box. Tiles of other sets and indexes without a rectangle are
    // ignored, because FTileRects describes only the selected set.
    void InvalidateTileRect(int ATileSetIndex, int ATileIndex)
    {
        if (ATileSetIndex != FSelection.TileSetIndex || ATileIndex < 0 ||
            ATileIndex >= static_cast<int>(FTileRects.size()))
            return;
        const TRect& r = FTileRects[static_cast<std::size_t>(ATileIndex)];
        // The two extra pixels on every side make sure the thicker frame of a selected box is
        // wiped or drawn completely.
        FPaintBox->update(QRect(r.Left - 2, r.Top - 2, r.Width() + 4, r.Height() + 4));
    }

    void UpdateStatusText() { FStatusBar->setText(QsOf(TilePreviewStatusText(SelectedSet(), SelectedTile()))); }

    // For changes to the tiles themselves. The signature is dropped so the boxes are measured
    // again in any case, and the owner is told last, when the window already matches the new data.
    void NotifyChanged()
    {
        NormalizeSelection();
        FLayoutSignature = 0;
        RebuildLayout();
        UpdateStatusText();
        InvalidateVisibleArea();
        if (FEvents.OnChanged) FEvents.OnChanged();
    }
    void NotifySelectionChanged()
    {
        UpdateStatusText();
        if (FEvents.OnSelectionChanged) FEvents.OnSelectionChanged();
    }

    // Forced layout and repaint for changes to the view, such as zoom, compact mode or a resize.
    // No event goes to the owner, as the project and the selection stay as they were.
    void Relayout()
    {
        FLayoutSignature = 0;
        RebuildLayout();
        InvalidateVisibleArea();
    }

    void SetPreviewScale(int AValue)
    {
        // The combo lists x1 to x4, so the scale must stay in that range for value - 1 to be a
        // valid index: a request for 9 becomes 4 and selects index 3.
        const int value = std::clamp(AValue, 1, 4);
        if (value == FPreviewScale) return;
        FPreviewScale = value;
        {
            // Without the blocker the combo's own handler would run as well and lay the window out
            // a second time.
            const QSignalBlocker block(FZoomCombo);
            FZoomCombo->setCurrentIndex(value - 1);
        }
        Relayout();
    }
    void SetCompactView(bool AValue)
    {
        if (AValue == FCompactView) return;
        FCompactView = AValue;
        {
            // Blocked for the same reason as the zoom combo: the toggled handler would repeat the
            // layout done below.
            const QSignalBlocker block(FCompactCheck);
            FCompactCheck->setChecked(AValue);
        }
        Relayout();
    }

    // Selects a tile on behalf of the program. The request is normalised first and compared
    // afterwards, so a request that ends up at the old selection raises no event.
    void SelectTile(int ATileSetIndex, int ATileIndex)
    {
        const TTilePreviewSelection old = FSelection;
        FSelection = {ATileSetIndex, ATileIndex};
        NormalizeSelection();
        // Done even if the selection turns out unchanged, because the repaint below needs
        // rectangles that belong to the current set.
        RebuildLayout();
        if (FSelection == old) return;
        // Another set replaces every box, so the whole visible area is repainted. Within one set
        // only the old and the new box change their frame.
        if (old.TileSetIndex != FSelection.TileSetIndex) {
            InvalidateVisibleArea();
        } else {
            InvalidateTileRect(old.TileSetIndex, old.TileIndex);
            InvalidateTileRect(FSelection.TileSetIndex, FSelection.TileIndex);
        }
        NotifySelectionChanged();
    }

    void UpdateProject(const TTileProject* AProject, const TCharacterDocument* ADocument, const TAtariPalette* APalette,
                       bool AProportionalPixels)
    {
        // The cache keys hold only set and tile ids, which do not tell one project from another.
        if (AProject != FProject) FThumbnails.clear();
        FProject = AProject;
        FDocument = ADocument;
        FPalette = APalette;
        FProportionalPixels = AProportionalPixels;
        NormalizeSelection();
        RebuildLayout();
        UpdateStatusText();
        InvalidateVisibleArea();
    }

    // Returns the cached picture or renders it now. The document and the palette must not be null,
    // and FCurrentPaletteSignature must be up to date; Paint sees to both. The reference stays
    // valid until the cache is cleared or the entry is erased, since an unordered_map does not
    // move its elements.
    const QImage& ThumbnailFor(const TTileSet& ASet, const TMapTileDefinition& ATile)
    {
        // Creates an empty entry when the key is new. Its default stamps then fail the comparison
        // below and lead to a rendering.
        TThumbnail& entry = FThumbnails[ThumbnailKey(ASet, ATile)];
        // Hashes the tile together with the document, so an edit of the character data is noticed
        // even when the tile's own revision did not move.
        const std::uint64_t signature = TileRenderHash(&ATile, FDocument);
        if (entry.TileRevision == ATile.Revision() && entry.RenderSignature == signature &&
            entry.PaletteSignature == FCurrentPaletteSignature && entry.Scale == FPreviewScale &&
            entry.ProportionalPixels == FProportionalPixels)
            return entry.Bitmap;
        TCharacterPreviewBuffer buffer;
        RenderCellGridPreview(&ATile, FDocument, &buffer);
        int sx = FPreviewScale;
        // Without proportional pixels each pixel is widened by the aspect of the graphics mode: at
        // scale 2 and an aspect of 2 it becomes 4 wide and 2 high. The lower limit of 1 keeps the
        // width from dropping to zero.
        if (!FProportionalPixels) sx *= std::max(GetAtariGraphicsModeInfo(FDocument->GraphicsMode()).PixelAspectX, 1);
        const int sy = FPreviewScale;
        // A tile without cells gives an empty buffer; one pixel each way avoids a null QImage,
        // which has no scan lines to write.
        QImage image(std::max(buffer.Width() * sx, 1), std::max(buffer.Height() * sy, 1), QImage::Format_RGB32);
        // The 256 palette colours are converted once up front, so the pixel loops need only a
        // table lookup.
        std::array<QRgb, 256> colours{};
        for (int code = 0; code < 256; ++code) {
            const TColor c = FPalette->Color(static_cast<std::uint8_t>(code));
            colours[static_cast<std::size_t>(code)] = qRgb(ColorRed(c), ColorGreen(c), ColorBlue(c));
        }
        for (int py = 0; py < buffer.Height(); ++py) {
            for (int row = 0; row < sy; ++row) {
                // Format_RGB32 stores 32 bits per pixel, which is what makes the cast to QRgb
                // valid. Another image format would need another way of writing.
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(py * sy + row));
                for (int px = 0; px < buffer.Width(); ++px) {
                    const QRgb colour = colours[buffer.GetColorCode(px, py)];
                    std::fill_n(line + px * sx, sx, colour);
                }
            }
        }
        entry.Bitmap = std::move(image);
        // The stamps are set only after the picture is complete, so a rendering that throws does
        // not mark old content as current.
        entry.TileRevision = ATile.Revision();
        entry.RenderSignature = signature;
        entry.PaletteSignature = FCurrentPaletteSignature;
        entry.Scale = FPreviewScale;
        entry.ProportionalPixels = FProportionalPixels;
        ++FRenderCount;
        return entry.Bitmap;
    }

    // Draws the background and then every box that touches the area being painted. Thumbnails are
    // rendered from here on demand, so tiles never scrolled into view cost nothing.
    void Paint(TRetroPaintBox* ABox)
    {
        QPainter& canvas = *ABox->Canvas();
        FCurrentPaletteSignature = ComputePaletteSignature(FPalette);
        // Without a noted area the whole paint box is drawn.
        const QRect clip = FPaintRect.isEmpty() ? ABox->rect() : FPaintRect;
        // Filled before the data is checked, so the window shows a plain background when there is
        // no set, document or palette.
        canvas.fillRect(clip, ThemedColor(QPalette::Button));
        const TTileSet* set = SelectedSet();
        if (!set || !FDocument || !FPalette) return;
        // Both limits are needed: tiles may have been added or removed since the last layout, and
        // then the set and the rectangles differ in length for a while.
        for (int i = 0; i < set->Count() && i < static_cast<int>(FTileRects.size()); ++i) {
            const TRect& r = FTileRects[static_cast<std::size_t>(i)];
            const QRect box(r.Left, r.Top, r.Width(), r.Height());
            if (!box.intersects(clip)) continue;
            PaintTileBox(canvas, *set, set->GetTile(i), box, i == FSelection.TileIndex);
        }
    }

    // Draws the background, frame, caption and picture of one tile. The caption strip must be the
    // same height the layout counted on, or picture and box no longer fit together.
    void PaintTileBox(QPainter& ACanvas, const TTileSet& ASet, const TMapTileDefinition& ATile, const QRect& ABox,
                      bool ASelected)
    {
        ACanvas.fillRect(ABox, ThemedColor(QPalette::Base));
        QPen pen(ASelected ? ThemedColor(QPalette::Highlight) : ThemedColor(QPalette::Mid));
        pen.setWidth(ASelected ? 2 : 1);
        ACanvas.setPen(pen);
        ACanvas.setBrush(Qt::NoBrush);
        // A drawn rectangle reaches one pixel beyond its width and height, hence the -1. The
        // 2-pixel pen also moves the top left corner in by 1, while the 1-pixel pen starts at 0.
        ACanvas.drawRect(ABox.adjusted(pen.width() / 2, pen.width() / 2, -1, -1));
        QRect inner = ABox.adjusted(TilePreviewBoxPadding, TilePreviewBoxPadding, -TilePreviewBoxPadding,
                                    -TilePreviewBoxPadding);
        if (!FCompactView) {
            const int lineHeight = CaptionLineHeight(ACanvas.font());
            // The picture starts below the caption strip; in compact mode there is no strip and it
            // moves up to the padding.
            inner.setTop(inner.top() + TilePreviewCaptionStrip(lineHeight));
            ACanvas.setPen(ThemedColor(QPalette::Text));
            const QRect caption(ABox.left() + TilePreviewCaptionLeft, ABox.top() + TilePreviewCaptionTop,
                                ABox.width() - TilePreviewCaptionLeft - TilePreviewCaptionRight, lineHeight);
            // A caption wider than its box ends in an ellipsis rather than in the next box.
            const QString text = ACanvas.fontMetrics().elidedText(QsOf(TilePreviewBoxCaption(ATile)), Qt::ElideRight,
                                                                  caption.width());
            ACanvas.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
        // Drawn at its own size without stretching, as the thumbnail already carries the zoom and
        // the pixel aspect.
        ACanvas.drawImage(inner.topLeft(), ThumbnailFor(ASet, ATile));
    }

    // Handles a single and a double click alike up to the selection. A click between the boxes
    // changes nothing and raises no event.
    void PaintBoxMouseDown(QMouseEvent* AEvent, bool ADouble)
    {
        if (AEvent->button() != Qt::LeftButton) return;
        const QPoint p = AEvent->position().toPoint();
        const int index = TilePreviewTileIndexAt(FTileRects, p.x(), p.y());
        if (index < 0) return;
        // The set stays the same here, so moving the frame from the old box to the new one is
        // enough and no layout is needed.
        if (index != FSelection.TileIndex) {
            InvalidateTileRect(FSelection.TileSetIndex, FSelection.TileIndex);
            FSelection.TileIndex = index;
            InvalidateTileRect(FSelection.TileSetIndex, index);
        }
        // Sent also for a click on the tile already selected, unlike in SelectTile, so the owner
        // can respond to every click.
        NotifySelectionChanged();
        // Comes after the selection event, so the owner already knows the tile it is asked to
        // open.
        if (ADouble && FEvents.OnOpenTile) FEvents.OnOpenTile();
    }

    // Places the zoom controls and the compact box in one row, or in two when the panel is too
    // narrow. With a label 30 wide and a combo 64 wide, x is 42 + 64 + 6 = 112; a check box 80
    // wide then needs 200 pixels, and a narrower panel moves it to the second row and grows to 64.
    void LayoutTopPanel()
    {
        FZoomLabel->adjustSize();
        FZoomLabel->move(8, 7);
        FZoomLabel->resize(FZoomLabel->width(), 22);
        FZoomCombo->move(FZoomLabel->x() + FZoomLabel->width() + 4, 7);
        FCompactCheck->adjustSize();
        const int x = FZoomCombo->x() + FZoomCombo->width() + 6;
        int height = 38;
        if (FTopPanel->width() < x + FCompactCheck->width() + 8) {
            FCompactCheck->move(8, 36);
            height = 64;
        } else {
            FCompactCheck->move(x, 8);
        }
        // Skipped when the height is right, so a resize does not start another round of layouts
        // for nothing.
        if (FTopPanel->height() != height) FTopPanel->setFixedHeight(height);
    }

    void FormResize()
    {
        // Changing the action panel width resizes other widgets, and those events must not start
        // this chain again in the middle of it.
        if (FUpdatingActionLayout) return;
        LayoutTopPanel();
        LayoutActionButtons();
        Relayout();
    }

    // Arranges the buttons for the height now available, in more columns if the reflow asks for
    // them, and fits the panel width to that. Without stored positions the buttons do not exist
    // yet and nothing is done.
    void LayoutActionButtons()
    {
        if (FUpdatingActionLayout || FActionVerticalPositions.empty()) return;
        FUpdatingActionLayout = true;
        const TActionButtonReflow reflow = ReflowTilePreviewActions(FActionPanel->height(), FActionVerticalPositions);
        FActionColumns = reflow.Columns;
        FActionPanel->setFixedWidth(reflow.PanelWidth);
        for (std::size_t i = 0; i < reflow.Buttons.size(); ++i) {
            const TRect& r = reflow.Buttons[i];
            // The reflow lists its rectangles in the slot order of the stored positions. A button
            // being dragged keeps the place the mouse gave it.
            if (FActionButtons[i] != FIconMoveButton) FActionButtons[i]->setGeometry(r.Left, r.Top, r.Width(), r.Height());
        }
        FUpdatingActionLayout = false;
    }

    // Scrolls the boxes vertically. A computed step of zero returns false and leaves the event to
    // the normal handling.
    bool WheelEvent(QWheelEvent* AEvent)
    {
        const int change =
            TilePreviewWheelScroll(AEvent->angleDelta().y(), FScrollBox->viewport()->height(), FPaintBox->height());
        if (change == 0) return false;
        QScrollBar* bar = FScrollBox->verticalScrollBar();
        bar->setValue(bar->value() + change);
        AEvent->accept();
        return true;
    }

    // Runs a shortcut of the tool window context if it belongs to one of the action buttons. Other
    // keys return false and go on to their usual receiver.
    bool KeyDown(const TKeyInput& AKey)
    {
        TShortcutAction action{};
        if (FindShortcutAction(AKey.Key, AKey.Shift, TShortcutContexts{TShortcutContext::scToolWindow},
                               TShortcutTrigger::stPress, action) &&
            TilePreviewActionSlot(action) >= 0) {
            ExecuteTileCommand(action);
            return true;
        }
        return false;
    }

    // Common path of buttons and shortcuts. Commands without a slot among the actions are dropped.
    void ExecuteTileCommand(TShortcutAction ACommand)
    {
        const int slot = TilePreviewActionSlot(ACommand);
        if (slot < 0) return;
        // A disabled button stops the mouse but not a shortcut, so the state of the button is
        // checked here for both.
        if (ACommand == TShortcutAction::saTilePreviewFromSelection &&
            (FActionButtons[static_cast<std::size_t>(slot)] == nullptr ||
             !FActionButtons[static_cast<std::size_t>(slot)]->isEnabled()))
            return;
        if (FEvents.OnTileCommand) FEvents.OnTileCommand(ACommand);
    }

    // ---- action buttons ----
    std::filesystem::path SettingsFile() const
    {
        // An empty path in the options means the application's own settings file; the icon layout
        // file follows the same pattern.
        return FOptions.SettingsFile.empty() ? SettingsFilePath() : FOptions.SettingsFile;
    }
    std::filesystem::path IconLayoutFile() const
    {
        return FOptions.IconLayoutFile.empty() ? IconLayoutFilePath() : FOptions.IconLayoutFile;
    }
    // Must run before the buttons are built, since each one is painted from the atlas and the
    // picture indexes as soon as it exists.
    void PrepareIcons()
    {
        LoadRetroIconSheet(FIconAtlas);
        ReadIconPictures(IconLayoutFile(), FIconIndices);
    }
    void PaintActionButton(QToolButton* AButton)
    {
        // The component tag carries the icon id, set when the button was made. It is also the
        // index into FIconIndices, so the tag must not be used for anything else.
        const auto id = static_cast<TIconButtonId>(ComponentTag(AButton));
        PaintIconButton(AButton, FIconAtlas, id, false, AButton->isEnabled(), FOptions.IconColor,
                        FOptions.IconColorMode, FIconIndices[static_cast<std::size_t>(id)]);
    }
    // Creates the buttons in slot order at their stored places. FActionButtons,
    // FActionVerticalPositions and the action table share this order, and the click and reflow
    // code depends on it.
    void BuildActionButtons()
    {
        std::vector<TIniKeyValue> stored;
        try {
            stored = LoadSettingsIni(SettingsFile()).ReadSection(IconSection);
        } catch (const std::exception&) {
            // No settings yet: the table's places.
        }
        const auto& actions = TilePreviewActions();
        for (std::size_t slot = 0; slot < actions.size(); ++slot) {
            const TTilePreviewActionInfo& info = actions[slot];
            std::int32_t left = 4, top = info.DefaultTop;
            const std::string stem = IconButtonKey(info.Icon);
            // Left and top fall back separately: a missing or non-numeric left gives 4, while a
            // valid top next to it is still used.
            if (auto v = FirstIniValue(stored, stem + ".left"); !v || !TryStrToInt(*v, left)) left = 4;
            if (auto v = FirstIniValue(stored, stem + ".top"); !v || !TryStrToInt(*v, top)) top = info.DefaultTop;
            // The clamp needs the real size of the panel, which is why Build activates its layouts
            // before calling this.
            const TPoint place =
                ClampStoredActionPosition(left, top, info.DefaultTop, FActionPanel->width(), FActionPanel->height());
            auto* button = Own(FForm, new QToolButton(FActionPanel));
            button->setObjectName(QString::fromLatin1(info.Name));
            button->setGeometry(place.X, place.Y, TilePreviewActionButtonSize, TilePreviewActionButtonSize);
            button->setAutoRaise(true);
            // A click must not take the keyboard focus, or the keys would go to the button
            // afterwards.
            button->setFocusPolicy(Qt::NoFocus);
            button->setToolTip(QsOf(AppText(info.HintKey, info.HintDefault)));
            SetComponentTag(button, static_cast<std::int32_t>(info.Icon));
            button->installEventFilter(this);
            GuardedConnect(button, &QToolButton::clicked, FForm, [this, button] { ActionButtonClick(button); });
            FActionButtons[slot] = button;
            FActionVerticalPositions.push_back(place);
            PaintActionButton(button);
        }
    }
    // Returns the slot of a button, or -1 for any other object; the event filter uses this to tell
    // the action buttons from other tool buttons.
    int ActionButtonIndex(const QObject* AButton) const
    {
        for (std::size_t i = 0; i < FActionButtons.size(); ++i)
            if (FActionButtons[i] == AButton) return static_cast<int>(i);
        return -1;
    }
    // Clears the button texts so that only the icons show, and adds the developer hints to the
    // tooltips. It runs after LocalizeForm, so it works on the final texts.
    void FinishActionButtonTexts()
    {
        const std::string suffix = AppText("developer.tile_preview_icon.hint_suffix",
                                           " | CTRL+klik: zmien ikone | CTRL+ALT+przeciagnij: przesun na siatce 4x4");
        for (QToolButton* button : FActionButtons) {
            if (!button) continue;
            button->setText(QString());
            // A tooltip that already mentions a CTRL+ combination is left as it is, which also
            // keeps the suffix from being added twice.
            if (FOptions.DeveloperMode && !button->toolTip().toUpper().contains(QStringLiteral("CTRL+")))
                button->setToolTip(button->toolTip() + QsOf(suffix));
        }
    }
    // In developer mode a click with Ctrl held opens the icon picker in place of the command.
    // Without developer mode Ctrl makes no difference.
    void ActionButtonClick(QToolButton* AButton)
    {
        if (FOptions.DeveloperMode && (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0) {
            TryPickActionIcon(AButton);
            return;
        }
        const int slot = ActionButtonIndex(AButton);
        if (slot >= 0) ExecuteTileCommand(TilePreviewActions()[static_cast<std::size_t>(slot)].Command);
    }
    void TryPickActionIcon(QToolButton* AButton)
    {
        const auto id = static_cast<TIconButtonId>(ComponentTag(AButton));
        if (!PickIconForButton(FForm, AButton, FIconAtlas, FOptions.IconColor, FOptions.IconColorMode, FIconIndices))
            return;
        // Read after the picker has accepted, when the table holds the newly chosen picture.
        const std::int32_t index = FIconIndices[static_cast<std::size_t>(id)];
        PaintActionButton(AButton);
        try {
            WriteIconPicture(IconLayoutFile(), id, index);
        } catch (const std::exception&) {
            // The new picture stays for this run.
        }
    }
    // Records the place a drag ended at, first in memory for later reflows and then in the
    // settings file.
    void SaveActionButtonPosition(QToolButton* AButton)
    {
        const int slot = ActionButtonIndex(AButton);
        if (slot >= 0) FActionVerticalPositions[static_cast<std::size_t>(slot)] = {AButton->x(), AButton->y()};
        const auto id = static_cast<TIconButtonId>(ComponentTag(AButton));
        try {
            // The file is read again just before writing, so settings stored by others since the
            // start are carried over.
            TIniLines ini = LoadSettingsIni(SettingsFile());
            ini.SetSectionValues(IconSection, {{IconButtonKey(id) + ".left", std::to_string(AButton->x())},
                                               {IconButtonKey(id) + ".top", std::to_string(AButton->y())}});
            SaveSettingsIni(SettingsFile(), ini);
        } catch (const std::exception&) {
            // The place stays for this run.
        }
    }
    // Repaints the icon on a change of the enabled state and, in developer mode, moves the button
    // with the mouse. A return value of true keeps the event from the button.
    bool ActionButtonMouse(QToolButton* AButton, QEvent* AEvent)
    {
        // Checked before the developer mode, because the icon has to follow the enabled state for
        // every user.
        if (AEvent->type() == QEvent::EnabledChange) {
            PaintActionButton(AButton);
            return false;
        }
        if (!FOptions.DeveloperMode) return false;
        auto* mouse = dynamic_cast<QMouseEvent*>(AEvent);
        if (mouse == nullptr) return false;
        const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::AltModifier;
        // Dragging starts only in a single column. In several columns the visible place comes from
        // the reflow, and saving it would overwrite the stored one with a place that fits only
        // this height.
        if (AEvent->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton &&
            (mouse->modifiers() & both) == both && FActionColumns == 1) {
            FIconMoveButton = AButton;
            // Where in the button it was gripped, so the button moves along with the mouse rather
            // than jumping with its corner to the pointer.
            FIconMoveOffset = mouse->position().toPoint();
            AButton->raise();
            return true;
        }
        if (FIconMoveButton != AButton) return false;
        if (AEvent->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) != 0) {
            // The position is relative to the button, which itself moves, so the helper gets the
            // button's current coordinate as well as the grip offset.
            const QPoint at = mouse->position().toPoint();
            const QWidget* parent = AButton->parentWidget();
            AButton->move(
                SnapDraggedActionCoordinate(at.x(), AButton->x(), FIconMoveOffset.x(), parent->width(), AButton->width()),
                SnapDraggedActionCoordinate(at.y(), AButton->y(), FIconMoveOffset.y(), parent->height(),
                                            AButton->height()));
            return true;
        }
        if (AEvent->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            SaveActionButtonPosition(AButton);
            // The press was taken from the button, so no click follows the drag.
            FIconMoveButton = nullptr;
            return true;
        }
        return false;
    }

    // ---- popups ----
    bool HasSelectedSet() const { return SelectedSet() != nullptr; }
    // The content can be docked in another window, so the popup belongs to the window the button
    // is in now. FForm serves only when no button is given.
    QWidget* PopupOwner(QWidget* AButton) const
    {
        QWidget* owner = AButton ? AButton->window() : nullptr;
        return owner ? owner : FForm;
    }
    // A command of a popup runs with the popup still open: its dialogs may take the activation,
    // which must not close the popup under them. Afterwards the popup closes with Cancel.
    void RunPopupCommand(TRetroPopupForm& APopup, TTileSetCommand ACommand)
    {
        const std::function<void()> deactivate = APopup.OnDeactivate;
        APopup.OnDeactivate = nullptr;
        // Puts the handler back when the scope is left, also when the command throws. It is
        // declared before the command and the closing, so both run without the handler.
        struct TRestore {
            TRetroPopupForm& Popup;
            std::function<void()> Handler;
            ~TRestore() { Popup.OnDeactivate = Handler; }
        } restore{APopup, deactivate};
        if (FEvents.OnTileSetCommand) FEvents.OnTileSetCommand(ACommand);
        APopup.SetModalResult(mrCancel);
    }
    std::unique_ptr<TRetroPopupForm> CreateTileSetListPopup(QWidget* AButton);
    std::unique_ptr<TRetroPopupForm> CreateTileSetOptionsPopup(QWidget* AButton);
    bool ShowTileSetList(QWidget* AButton);
    void ShowTileSetOptions(QWidget* AButton);

protected:
    // The try block covers the whole function, since an exception must not pass through Qt's event
    // dispatch. It is reported and the event goes on as unhandled.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    try {
        if (AWatched == FForm && AEvent->type() == QEvent::Close) {
            // Closing only hides the window.
            AEvent->ignore();
            FForm->hide();
            if (FEvents.OnClose) FEvents.OnClose();
            return true;
        }
        // Watches the content panel and not the form, so the layout also follows when the panel is
        // docked elsewhere.
        if (AWatched == FContent && AEvent->type() == QEvent::Resize) {
            FormResize();
            return false;
        }
        // A change of height can call for another number of columns. Changes made by the layout
        // itself are stopped by its guard.
        if (AWatched == FActionPanel && AEvent->type() == QEvent::Resize) {
            LayoutActionButtons();
            return false;
        }
        // The viewport also changes size when a scroll bar appears or goes, which alters the width
        // available for the boxes.
        if (AWatched == FViewport && AEvent->type() == QEvent::Resize) {
            Relayout();
            return false;
        }
        // The boxes are as wide as their captions in the font they are drawn in.
        if (AWatched == FPaintBox && AEvent->type() == QEvent::FontChange) {
            RebuildLayout();
            return false;
        }
        // The painter does not tell which part is being painted; the event does.
        if (AWatched == FPaintBox && AEvent->type() == QEvent::Paint) {
            FPaintRect = static_cast<QPaintEvent*>(AEvent)->rect();
            return false;
        }
        if (AEvent->type() == QEvent::Wheel &&
            (AWatched == FViewport || AWatched == FPaintBox || AWatched == FForm))
            return WheelEvent(static_cast<QWheelEvent*>(AEvent));
        if (auto* button = qobject_cast<QToolButton*>(AWatched); button && ActionButtonIndex(button) >= 0)
            return ActionButtonMouse(button, AEvent);
        return false;
    } catch (const std::exception& error) {
        ReportHandlerError(AWatched, error);
        return false;
    }
};

// Builds the widgets, then fonts and layouts, then the buttons, the filters and finally the texts.
// The later steps need the earlier ones: the stored button places need a laid out panel, and
// FormResize needs all the widgets and buttons.
void TTilePreviewWindow::TImpl::Build(QWidget* AOwnerWidget)
{
    PrepareIcons();
    FForm = new QWidget(AOwnerWidget, Qt::Tool);
    FForm->setAttribute(Qt::WA_DeleteOnClose, false);
    FForm->setWindowTitle(QsOf(AppText("ui.form_podglad_tilesow.form.caption", "Podglad tilesow")));
    FForm->setGeometry(TilePreviewInitialLeft, TilePreviewInitialTop, 720, 480);
    FForm->setMinimumSize(150, 280);
    ApplyRetroPanelStyle(FForm);
    auto* formLayout = new QVBoxLayout(FForm);
    formLayout->setContentsMargins(0, 0, 0, 0);

    FContent = OwnNamed(FForm, new QWidget(FForm), "TilePreviewContentControl");
    ApplyRetroPanelStyle(FContent);
    formLayout->addWidget(FContent);
    auto* contentLayout = new QVBoxLayout(FContent);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);

    FTopPanel = new QWidget(FContent);
    FTopPanel->setObjectName(QStringLiteral("TilePreviewTopPanel"));
    ApplyRetroPanelStyle(FTopPanel);
    FTopPanel->setFixedHeight(38);
    contentLayout->addWidget(FTopPanel);
    FZoomLabel = Own(FForm, new QLabel(QStringLiteral("Zoom"), FTopPanel));
    FZoomLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ApplyRetroControlStyle(FZoomLabel);
    FZoomCombo = Own(FForm, new QComboBox(FTopPanel));
    for (const char* item : {"x1", "x2", "x3", "x4"}) FZoomCombo->addItem(QString::fromLatin1(item));
    // Index 1 is x2 and has to match the initial FPreviewScale of 2. The handler is connected
    // further down, so this does not start a layout.
    FZoomCombo->setCurrentIndex(1);
    FZoomCombo->resize(64, 24);
    ApplyRetroControlStyle(FZoomCombo);
    FCompactCheck = Own(FForm, new QCheckBox(QStringLiteral("Kompakt"), FTopPanel));
    ApplyRetroControlStyle(FCompactCheck);

    auto* middle = new QWidget(FContent);
    auto* middleLayout = new QHBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->setSpacing(0);
    contentLayout->addWidget(middle, 1);
    FActionPanel = OwnNamed(FForm, new QWidget(middle), "TileActionsPanel");
    ApplyRetroPanelStyle(FActionPanel);
    FActionPanel->setFixedWidth(48);
    middleLayout->addWidget(FActionPanel);
    FScrollBox = OwnNamed(FForm, new TRetroScrollBox(middle), "TilePreviewScrollBox");
    // The paint box gets its size from the tile layout; a resizable widget would be stretched to
    // the viewport instead.
    FScrollBox->setWidgetResizable(false);
    FScrollBox->setFrameShape(QFrame::NoFrame);
    // Below and beside the boxes the viewport shows the paint box's own background.
    QPalette viewport = FScrollBox->viewport()->palette();
    viewport.setColor(QPalette::Window, ThemedColor(QPalette::Button));
    FScrollBox->viewport()->setPalette(viewport);
    FScrollBox->viewport()->setAutoFillBackground(true);
    middleLayout->addWidget(FScrollBox, 1);
    // Created without a parent, because setWidget below makes the scroll area its parent.
    FPaintBox = OwnNamed(FForm, new TRetroPaintBox(), "TilePreviewPaintBox");
    FPaintBox->setGeometry(0, 0, 1, 1);
    FScrollBox->setWidget(FPaintBox);
    FPaintBox->OnPaint = [this](TRetroPaintBox* ABox) { Paint(ABox); };
    FPaintBox->OnMouseDown = [this](TRetroPaintBox*, QMouseEvent* AEvent) { PaintBoxMouseDown(AEvent, false); };
    FPaintBox->OnDblClick = [this](TRetroPaintBox*, QMouseEvent* AEvent) { PaintBoxMouseDown(AEvent, true); };

    FStatusBar = OwnNamed(FForm, new QLabel(FContent), "TilePreviewStatusBar");
    FStatusBar->setFixedHeight(StatusBarHeight);
    FStatusBar->setContentsMargins(4, 0, 4, 0);
    ExcludeFromLocalization(FStatusBar);
    ApplyRetroControlStyle(FStatusBar);
    contentLayout->addWidget(FStatusBar);

    GuardedConnect(FZoomCombo, &QComboBox::currentIndexChanged, FForm, [this](int AIndex) {
        // Index 0 is x1, so the scale is the index plus one. An index of -1, for no entry, is
        // raised to 1 by the clamp.
        FPreviewScale = std::clamp(AIndex + 1, 1, 4);
        Relayout();
    });
    GuardedConnect(FCompactCheck, &QCheckBox::toggled, FForm, [this](bool AChecked) {
        FCompactView = AChecked;
        Relayout();
    });

    // Comes before any measuring, because button sizes, captions and label widths depend on the
    // font.
    ApplyAppFontToForm(FForm);
    // Stored places are checked against the panel as the window lays it out; a hidden window lays
    // out one level at a time.
    for (QLayout* layout : {static_cast<QLayout*>(formLayout), static_cast<QLayout*>(contentLayout),
                            static_cast<QLayout*>(middleLayout)})
        layout->activate();
    BuildActionButtons();
    // The filters go on only now, when every member the handlers use has been set, so the resizes
    // of the first layouts are not handled.
    FForm->installEventFilter(this);
    FContent->installEventFilter(this);
    FViewport = FScrollBox->viewport();
    FViewport->installEventFilter(this);
    FPaintBox->installEventFilter(this);
    FActionPanel->installEventFilter(this);
    AttachShortcutCloseController(FForm);
    // Attached to the content and not the form, so the shortcuts keep working while the panel is
    // docked.
    TKeyPreview::Of(*FContent).OnKeyDown = [this](const TKeyInput& AKey) { return KeyDown(AKey); };
    // Does the first full layout by hand, as the earlier resize events were not filtered.
    FormResize();
    LocalizeForm(FForm, true);
    FinishActionButtonTexts();
    UpdateStatusText();
    EnableTitleBarButtons(FForm, FOptions.DeveloperMode);
}

// What one run of the list popup remembers; lives with the popup.
struct TTileSetListState : QObject {
    // Row of the set chosen last, or -1 for none. It also tells a real change from a repeated
    // signal.
    int Selected = -1;
    // Set by a double click alone and read by ShowTileSetList after the popup has ended.
    bool OpenRequested = false;
};

// Builds the list popup without running it. A project must be set, as its sets fill the rows.
// Choosing a row selects that set in the window at once, so cancelling the popup does not undo the
// choice.
std::unique_ptr<TRetroPopupForm> TTilePreviewWindow::TImpl::CreateTileSetListPopup(QWidget* AButton)
{
    std::unique_ptr<TRetroPopupForm> popup(new TRetroPopupForm(PopupOwner(AButton)));
    popup->setObjectName(QStringLiteral("TileSetListPopup"));
    PreparePopupForm(*popup, QsOf(AppText("ui.tretropopupform_tilesety.form.caption", "Tilesety")), 360, 230, true);
    auto* layout = new QVBoxLayout(popup.get());
    // Below the title strip, when the popup got one.
    const bool strip = popup->findChild<QWidget*>(QStringLiteral("PopupTitleBar")) != nullptr;
    layout->setContentsMargins(0, strip ? PopupTitleBarHeight : 0, 0, 0);
    auto* list = OwnNamed(popup.get(), new QTreeWidget(popup.get()), "TileSetListView");
    // In the layout first, so that the retro header panel takes the list's place there.
    layout->addWidget(list);
    SetupReportListView(list,
                        {AppText("table.column.name", "Nazwa"), AppText("table.column.tiles", "Tilesy"),
                         AppText("table.column.id", "ID")},
                        {220, 70, 60});
    // One row per set in project order, so the row number is used directly as the tile set index.
    std::vector<QStringList> rows;
    rows.reserve(static_cast<std::size_t>(FProject->TileSetCount()));
    for (int i = 0; i < FProject->TileSetCount(); ++i) {
        const TTileSet& set = FProject->GetTileSet(i);
        rows.push_back({QsOf(set.Name()), QString::number(set.Count()), QString::number(set.Id())});
    }
    SetReportListRows(list, rows);
    auto* state = new TTileSetListState;
    state->setParent(popup.get());
    if (HasSelectedSet()) {
        state->Selected = FSelection.TileSetIndex;
        // Marking the current set is not a choice by the user; without the blocker it would run
        // listClick.
        const QSignalBlocker block(list);
        list->setCurrentItem(list->topLevelItem(state->Selected));
    }
    TRetroPopupForm* form = popup.get();
    // Called for selection changes, double clicks and right clicks, which often arrive together
    // for one click. Comparing with the remembered row lets SelectTile run once, and a lost
    // selection is remembered as -1 without selecting anything.
    auto listClick = [this, list, state] {
        const int index = ListViewSelectedIndex(list);
        if (index == state->Selected) return;
        state->Selected = index;
        if (index >= 0) SelectTile(index, 0);
    };
    GuardedConnect(list, &QTreeWidget::itemSelectionChanged, form, listClick);
    // Takes over the clicked row before closing, so the owner finds the right set when it learns
    // that opening was asked for.
    GuardedConnect(list, &QTreeWidget::itemDoubleClicked, form, [listClick, form, list, state] {
        listClick();
        if (ListViewSelectedIndex(list) < 0) return;
        state->OpenRequested = true;
        form->SetModalResult(mrOk);
    });
    auto* menu = new QMenu(form);
    menu->setObjectName(QStringLiteral("TileSetListContextMenu"));
    struct TMenuItem {
        const char* Name;
        const char* Key;
        const char* Default;
        TShortcutAction Action;
    };
    using enum TShortcutAction;
    // The menu entries in display order; an entry without a name stands for a separator, and its
    // action is not used.
    const TMenuItem items[] = {
        {"TileSetListNewMenuItem", "ui.tretropopupform_opcje_tilesetow.tbutton_0.caption", "Nowy tileset...",
         saOptionTileSetNew},
        {"TileSetListRenameMenuItem", "ui.tretropopupform_opcje_tilesetow.tbutton_1.caption",
         "Zmien nazwe tilesetu...", saOptionTileSetRename},
        {"TileSetListDeleteMenuItem", "ui.tretropopupform_opcje_tilesetow.tbutton_2.caption", "Usun tileset...",
         saOptionTileSetDelete},
        {nullptr, nullptr, nullptr, saOptionTileSetNew},
        {"TileSetListLoadMenuItem", "ui.tretropopupform_opcje_tilesetow.tbutton_3.caption", "Wczytaj tileset...",
         saOptionTileSetLoad},
        {"TileSetListSaveMenuItem", "ui.tretropopupform_opcje_tilesetow.tbutton_4.caption", "Zapisz tileset...",
         saOptionTileSetSave},
    };
    std::vector<QAction*> needSet;
    for (const TMenuItem& item : items) {
        if (!item.Name) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QsOf(AppText(item.Key, item.Default)));
        action->setObjectName(QString::fromLatin1(item.Name));
        action->setData(static_cast<int>(item.Action));
        // Renaming, deleting and saving act on an existing set; new and load work without one.
        if (item.Action == saOptionTileSetRename || item.Action == saOptionTileSetDelete ||
            item.Action == saOptionTileSetSave)
            needSet.push_back(action);
    }
    // Decided each time the menu opens, because the selected row can change while the popup is up.
    GuardedConnect(menu, &QMenu::aboutToShow, form, [state, needSet] {
        for (QAction* action : needSet) action->setEnabled(state->Selected >= 0);
    });
    GuardedConnect(menu, &QMenu::triggered, form, [this, form](QAction* AAction) {
        const auto action = static_cast<TShortcutAction>(AAction->data().toInt());
        if (!IsTileSetListCommand(action) || !FEvents.OnTileSetCommand) return;
        // The set commands are numbered in the same order as the shortcut actions, starting at
        // saOptionTileSetNew: the action two places after it becomes command value 2. Reordering
        // one enum without the other would run the wrong command.
        RunPopupCommand(*form, static_cast<TTileSetCommand>(static_cast<int>(action) -
                                                            static_cast<int>(saOptionTileSetNew)));
    });
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    GuardedConnect(list, &QTreeWidget::customContextMenuRequested, form, [listClick, form, list, menu](const QPoint& APos) {
        if (APos.x() >= 0 && APos.y() >= 0) {
            // A right click on a row selects it first, so the menu acts on the row under the
            // mouse. Beside the rows the selection stays.
            if (QTreeWidgetItem* item = list->itemAt(APos)) {
                list->setCurrentItem(item);
                listClick();
            }
        }
        // The menu's own activation must not close the popup it belongs to.
        const std::function<void()> deactivate = form->OnDeactivate;
        form->OnDeactivate = nullptr;
        // Blocks until the menu is closed, so the chosen command has already run when the handler
        // is put back.
        menu->exec(list->viewport()->mapToGlobal(APos));
        form->OnDeactivate = deactivate;
    });
    LocalizeForm(form, true);
    return popup;
}

// Runs the list and returns true only if a set was double-clicked. Without a button or a project
// it returns false and shows nothing.
bool TTilePreviewWindow::TImpl::ShowTileSetList(QWidget* AButton)
{
    if (!AButton || !FProject) return false;
    std::unique_ptr<TRetroPopupForm> popup = CreateTileSetListPopup(AButton);
    // Returns once the popup is finished. The popup object lives on to the end of this function,
    // so its state can still be read.
    RunPopupModal(*popup, AButton);
    // The state has no meta-object of its own, so findChild cannot tell it from the popup's other
    // children: look for it by its C++ type.
    for (QObject* child : popup->children())
        if (const auto* state = dynamic_cast<const TTileSetListState*>(child)) return state->OpenRequested;
    return false;
}

// Builds the options popup without running it. Unlike the list it also works without a project,
// with the buttons that need a set disabled.
std::unique_ptr<TRetroPopupForm> TTilePreviewWindow::TImpl::CreateTileSetOptionsPopup(QWidget* AButton)
{
    std::unique_ptr<TRetroPopupForm> popup(new TRetroPopupForm(PopupOwner(AButton)));
    popup->setObjectName(QStringLiteral("TileSetOptionsPopup"));
    PreparePopupForm(*popup, QsOf(AppText("ui.tretropopupform_opcje_tilesetow.form.caption", "Opcje tilesetow")), 240,
                     178, false);
    TRetroPopupForm* form = popup.get();
    struct TOptionButton {
        int Top;
        const char* Caption;
        bool NeedsSet;
        TTileSetCommand Command;
    };
    using enum TTileSetCommand;
    // The buttons are 28 high and 32 apart, leaving gaps of 4. Between deleting at 74 and loading
    // at 114 the gap is 12, which sets the file commands apart.
    const TOptionButton buttons[] = {
        {10, "Nowy tileset...", false, tscNew},        {42, "Zmien nazwe tilesetu...", true, tscRename},
        {74, "Usun tileset...", true, tscDelete},      {114, "Wczytaj tileset...", false, tscLoad},
        {146, "Zapisz tileset...", true, tscSave},
    };
    const bool hasSet = HasSelectedSet();
    for (const TOptionButton& b : buttons) {
        auto* button = Own(form, new QPushButton(QString::fromLatin1(b.Caption), form));
        button->setGeometry(10, b.Top, 220, 28);
        button->setEnabled(!b.NeedsSet || hasSet);
        ApplyRetroControlStyle(button);
        const TTileSetCommand command = b.Command;
        GuardedConnect(button, &QPushButton::clicked, form, [this, form, command] {
            // The popup ends first, so the command's dialogs stand alone.
            form->SetModalResult(mrOk);
            if (FEvents.OnTileSetCommand) FEvents.OnTileSetCommand(command);
        });
    }
    LocalizeForm(form, true);
    return popup;
}

void TTilePreviewWindow::TImpl::ShowTileSetOptions(QWidget* AButton)
{
    if (!AButton) return;
    std::unique_ptr<TRetroPopupForm> popup = CreateTileSetOptionsPopup(AButton);
    RunPopupModal(*popup, AButton);
}

// ---- the window ----

TTilePreviewWindow::TTilePreviewWindow(QWidget* AOwner, const TTilePreviewWindowEvents& AEvents,
                                       const TTilePreviewWindowOptions& AOptions)
    : FImpl(std::make_unique<TImpl>(*this, AEvents, AOptions))
{
    // If building fails, the destructor of this class does not run, so the half-built form is
    // deleted here. Its child widgets go with it.
    try {
        FImpl->Build(AOwner);
    } catch (...) {
        delete FImpl->FForm;
        throw;
    }
    FForm = FImpl->FForm;
    FContentControl = FImpl->FContent;
}

// Accepts that the form or the panel may already be gone with its owner: the guarded pointers are
// then null and deleting null does nothing.
TTilePreviewWindow::~TTilePreviewWindow()
{
    // The filters come off first, so that events sent during the deletion do not reach handlers
    // that use widgets already destroyed.
    RemoveEventFilterFromTree(FForm, FImpl.get());
    RemoveEventFilterFromTree(FContentControl, FImpl.get());
    // A docked content panel lives in the dock host; it goes with the window all the same.
    if (FContentControl && FContentControl->window() != FForm) delete FContentControl.data();
    delete FForm.data();
}

void TTilePreviewWindow::UpdateProject(const TTileProject* AProject, const TCharacterDocument* ACharacterDocument,
                                       const TAtariPalette* APalette, bool AProportionalPixels)
{
    FImpl->UpdateProject(AProject, ACharacterDocument, APalette, AProportionalPixels);
}

void TTilePreviewWindow::SelectTile(int ATileSetIndex, int ATileIndex) { FImpl->SelectTile(ATileSetIndex, ATileIndex); }
// Only stores the indexes, without range check, layout, repaint or event. The next call that
// normalises the selection brings them into range.
void TTilePreviewWindow::StoreSelection(int ATileSetIndex, int ATileIndex)
{
    FImpl->FSelection = {ATileSetIndex, ATileIndex};
}
void TTilePreviewWindow::NotifyBeforeChange()
{
    if (FImpl->FEvents.OnBeforeChange) FImpl->FEvents.OnBeforeChange();
}
void TTilePreviewWindow::NotifyChanged() { FImpl->NotifyChanged(); }
void TTilePreviewWindow::NotifySelectionChanged() { FImpl->NotifySelectionChanged(); }
bool TTilePreviewWindow::ShowTileSetList(QWidget* AButton) { return FImpl->ShowTileSetList(AButton); }
void TTilePreviewWindow::ShowTileSetOptions(QWidget* AButton) { FImpl->ShowTileSetOptions(AButton); }
// The popup is only built and belongs to the caller; it has to be destroyed before this window,
// since its handlers use the inner object.
std::unique_ptr<QWidget> TTilePreviewWindow::CreateTileSetListPopup(QWidget* AButton)
{
    return FImpl->CreateTileSetListPopup(AButton);
}
std::unique_ptr<QWidget> TTilePreviewWindow::CreateTileSetOptionsPopup(QWidget* AButton)
{
    return FImpl->CreateTileSetOptionsPopup(AButton);
}
void TTilePreviewWindow::ExecuteTileCommand(TShortcutAction ACommand) { FImpl->ExecuteTileCommand(ACommand); }

void TTilePreviewWindow::ShowNear(QWidget* AOwnerForm)
{
    ShowToolWindowNear(FForm, QPoint(TilePreviewInitialLeft, TilePreviewInitialTop), AOwnerForm, QPoint(80, 80));
}

// The form is checked because its owner may have destroyed it before this object.
void TTilePreviewWindow::Hide()
{
    if (FForm) FForm->hide();
}
bool TTilePreviewWindow::Visible() const { return FForm && FForm->isVisible(); }
void TTilePreviewWindow::Invalidate() { FImpl->InvalidateVisibleArea(); }
// Paints at once, whereas Invalidate only schedules the painting for the next turn of the event
// loop.
void TTilePreviewWindow::Repaint() { FImpl->FPaintBox->repaint(); }
void TTilePreviewWindow::InvalidateTile(int ATileSetIndex, int ATileIndex)
{
    FImpl->InvalidateTileRect(ATileSetIndex, ATileIndex);
}
bool TTilePreviewWindow::CompactView() const { return FImpl->FCompactView; }
void TTilePreviewWindow::SetCompactView(bool AValue) { FImpl->SetCompactView(AValue); }
int TTilePreviewWindow::PreviewScale() const { return FImpl->FPreviewScale; }
void TTilePreviewWindow::SetPreviewScale(int AValue) { FImpl->SetPreviewScale(AValue); }
// Slot 1 must remain the place of the from-selection action in the action table, because
// ExecuteTileCommand finds the same button through that table.
bool TTilePreviewWindow::CreateFromSelectionEnabled() const
{
    const QToolButton* button = FImpl->FActionButtons[1];
    return button && button->isEnabled();
}
void TTilePreviewWindow::SetCreateFromSelectionEnabled(bool AValue)
{
    // The change of state also reaches the event filter, which repaints the icon, so no painting
    // is needed here.
    if (QToolButton* button = FImpl->FActionButtons[1]) button->setEnabled(AValue);
}
// The icons are painted into the buttons ahead of time, so a new colour shows only after each one
// has been painted again.
void TTilePreviewWindow::ConfigureIconAppearance(TIconColorMode AIconColorMode, TColor AIconColor)
{
    FImpl->FOptions.IconColorMode = AIconColorMode;
    FImpl->FOptions.IconColor = AIconColor;
    for (QToolButton* button : FImpl->FActionButtons)
        if (button) FImpl->PaintActionButton(button);
}
const TMapTileDefinition* TTilePreviewWindow::SelectedTile() const { return FImpl->SelectedTile(); }
int TTilePreviewWindow::SelectedTileIndex() const { return FImpl->FSelection.TileIndex; }
int TTilePreviewWindow::SelectedTileSetIndex() const { return FImpl->FSelection.TileSetIndex; }
// Counts actual renderings and not cache hits; LayoutCount likewise leaves out the layouts skipped
// for an equal signature.
int TTilePreviewWindow::RenderCount() const { return FImpl->FRenderCount; }
int TTilePreviewWindow::LayoutCount() const { return FImpl->FLayoutCount; }
// Refers to the live list, whose contents are replaced by the next layout, so callers that keep
// rectangles must copy them.
const std::vector<TRect>& TTilePreviewWindow::TileRects() const { return FImpl->FTileRects; }
QWidget* TTilePreviewWindow::ActionButton(int ASlot) const
{
    if (ASlot < 0 || ASlot >= TilePreviewActionCount) return nullptr;
    return FImpl->FActionButtons[static_cast<std::size_t>(ASlot)];
}
int TTilePreviewWindow::ActionColumns() const { return FImpl->FActionColumns; }

} // namespace orvik
