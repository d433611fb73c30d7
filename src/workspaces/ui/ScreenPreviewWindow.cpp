/*
 * Shows the screens of a project as captioned thumbnails in a scrollable tool window whose content
 * can be docked elsewhere. UpdateProject stores the project and palette, drops stale thumbnails
 * and lays out one box per screen. Painting then asks ThumbnailFor for the boxes in view, and a
 * screen is rendered again only when its cached picture no longer matches. A click selects a
 * screen and raises an event, while a selection set from outside raises none. Project and palette
 * are borrowed pointers, so they must stay alive until UpdateProject replaces them or the window
 * is gone.
 */
#include "workspaces/ui/ScreenPreviewWindow.h"

#include "canvas/EditorRenderer.h"
#include "model/AtariGraphicsModes.h"
#include "model/AtariPalette.h"
#include "model/DliColorProgram.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "platform/AppText.h"
#include "platform/qt/EventFilters.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/WindowActivation.h"
#include "shell/ui/AppFontUi.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/TitleBarButtons.h"
#include "shell/ui/VisualStyles.h"
#include "workspaces/ScreenWindowRules.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

namespace orvik {

namespace screen_preview_window_cpp {

// The start position doubles as a mark: ShowNear takes a hidden form still standing exactly here
// as not yet placed.
constexpr int PreviewInitialLeft = 260;
constexpr int PreviewInitialTop = 250;
constexpr int PreviewResizeDelayMs = 90;
constexpr int PreviewStatusBarHeight = 22;

QString PreviewQs(const std::string& AText) { return QString::fromStdString(AText); }

// The cached pictures of one screen with the state they were rendered from. An entry counts as
// current only while the revision, stamp and palette signature all match and Bitmap is not null.
struct TThumbnailEntry {
    QImage Bitmap;
    // Null until asked for.
    QImage CompactBitmap;
    std::uint32_t Revision = 0;
    // The revision alone repeats after an undo; the stamp does not.
    std::uint64_t ContentStamp = 0;
    // A palette change alters the picture without touching the screen, so it needs its own key.
    std::uint64_t PaletteSignature = 0;
};

} // namespace screen_preview_window_cpp

using namespace screen_preview_window_cpp;

// A QObject so that it can filter the events of the form and viewport and act as the receiver of
// the resize timer. The widget pointers are plain references into the form's widgets; this class
// deletes none of them.
class TScreenPreviewWindow::TImpl : public QObject {
public:
    explicit TImpl(const TScreenPreviewWindowEvents& AEvents) : FEvents(AEvents) {}

    TScreenPreviewWindowEvents FEvents;
    QWidget* FForm = nullptr;
    QWidget* FContent = nullptr;
    TRetroScrollBox* FScrollBox = nullptr;
    QWidget* FViewport = nullptr; // the scroll box's, as the filter knows it
    TRetroPaintBox* FPaintBox = nullptr;
    QLabel* FStatusBar = nullptr;
    QTimer* FResizeTimer = nullptr;

    const TScreenWorldProject* FProject = nullptr;
    const TAtariPalette* FPalette = nullptr;
    // Starts as the signature of no palette, in agreement with the null FPalette.
    std::uint64_t FPaletteSignature = ComputeScreenPaletteSignature(nullptr);
    std::uint32_t FSelectedScreenId = 0;
    // Boxes by screen index, in paint box coordinates. They date from the last layout, so their
    // number can differ from the project's current screen count.
    std::vector<TRect> FScreenRects;
    // Keyed by screen id, so a thumbnail stays with its screen when the screen's index changes.
    std::unordered_map<std::uint32_t, TThumbnailEntry> FCache;
    TDliColorProgram FEffectiveDliProgram;
    // Goes up when a thumbnail is really rendered, not when a cached one is served.
    std::uint32_t FRenderCount = 0;
    std::uint32_t FLayoutCount = 0;
    bool FCompactLayout = false;
    // Set while a layout runs. Resizing the paint box can show or hide a scroll bar, which resizes
    // the viewport and leads back here through the event filter.
    bool FUpdatingLayout = false;

    void Build(QWidget* AOwner, bool ADeveloperMode);

    const TScreenDocument* SelectedScreen() const
    {
        return FProject ? FProject->FindScreenById(FSelectedScreenId) : nullptr;
    }
    // Gives -1 for a missing project or an unknown id, which InvalidateScreenBox accepts and
    // ignores.
    int ScreenIndex(std::uint32_t AId) const
    {
        if (!FProject) return -1;
        for (int i = 0; i < FProject->ScreenCount(); ++i)
            if (FProject->GetScreen(i).Id() == AId) return i;
        return -1;
    }

    void RebuildScreenLayout()
    {
        if (FUpdatingLayout) return;
        FUpdatingLayout = true;
        ++FLayoutCount;
        const int clientWidth = FScrollBox->viewport()->width();
        // A count of -1 stands for no project, as distinct from 0 for a project without screens.
        const TScreenPreviewLayout layout = BuildScreenPreviewLayout(clientWidth, FProject ? FProject->ScreenCount() : -1);
        FCompactLayout = layout.Compact;
        FScreenRects = layout.Boxes;
        // Without a project the paint box shrinks to one pixel, the size it is built with.
        ResizePaintBox(FProject ? layout.PaintWidth : 1, FProject ? layout.PaintHeight : 1);
        FUpdatingLayout = false;
    }

    void ResizePaintBox(int AWidth, int AHeight)
    {
        if (FPaintBox->geometry() == QRect(0, 0, AWidth, AHeight)) return;
        QScrollBar* h = FScrollBox->horizontalScrollBar();
        QScrollBar* v = FScrollBox->verticalScrollBar();
        // Read before the geometry changes, since that can move the scroll bars.
        const int x = h->value();
        const int y = v->value();
        FPaintBox->setGeometry(0, 0, AWidth, AHeight);
        // The old offsets are limited to the new range: with a paint height of 700 and a viewport
        // height of 400, an offset of 500 becomes 300. A picture smaller than the viewport gives
        // 0.
        h->setValue(std::clamp(x, 0, std::max(AWidth - FScrollBox->viewport()->width(), 0)));
        v->setValue(std::clamp(y, 0, std::max(AHeight - FScrollBox->viewport()->height(), 0)));
    }

    void RelayoutAndRepaint()
    {
        // Stops a waiting timer first, as this layout already does its work.
        FResizeTimer->stop();
        RebuildScreenLayout();
        FPaintBox->update();
    }

    // While docked the dock site resizes in a stream; one relayout after the last one is enough.
    void FormResize()
    {
        // A content panel whose parent is not the form is docked.
        if (FContent->parentWidget() != FForm) {
            // Each resize starts the delay afresh: events at 0, 50 and 100 ms lead to a single
            // layout about 190 ms after the first.
            FResizeTimer->stop();
            FResizeTimer->start();
        } else {
            RelayoutAndRepaint();
        }
    }

    void InvalidateScreenBox(int AIndex)
    {
        // Takes the -1 of ScreenIndex and also an index beyond the last layout.
        if (AIndex < 0 || AIndex >= static_cast<int>(FScreenRects.size())) return;
        const TRect& r = FScreenRects[static_cast<std::size_t>(AIndex)];
        FPaintBox->update(QRect(r.Left - 3, r.Top - 3, r.Width() + 6, r.Height() + 6));
    }

    // The size shown is the screen's output size, which need not equal the size of its image.
    // Called again after each change of selection or project, because the text is not refreshed by
    // itself.
    void UpdateStatusText()
    {
        const TScreenDocument* screen = SelectedScreen();
        if (!screen) {
            FStatusBar->setText(PreviewQs(AppText("status.screen_preview.empty", "Brak wybranego ekranu")));
            return;
        }
        const TAtariGraphicsModeInfo& mode = GetAtariGraphicsModeInfo(screen->GraphicsMode());
        const TScreenOutputSize size = screen->OutputSize();
        FStatusBar->setText(PreviewQs(AppTextFmt("status.screen_preview.selection", "%s | #%d | %dx%d px | %s",
                                          {screen->Name(), screen->Id(), size.WidthPixels, size.HeightPixels,
                                           AppText("graphics_mode." + mode.Key, mode.DisplayName)})));
    }

    void UpdateProject(const TScreenWorldProject* AProject, const TAtariPalette* APalette, std::uint32_t ASelectedId)
    {
        // The full layout below makes a waiting one needless.
        FResizeTimer->stop();
        // Another project may use the same ids for other screens, so its thumbnails cannot be
        // shared. The comparison must come before FProject is replaced.
        if (AProject != FProject) FCache.clear();
        FProject = AProject;
        // Thumbnails of deleted screens go.
        std::erase_if(FCache, [this](const auto& AEntry) { return !FProject || !FProject->FindScreenById(AEntry.first); });
        FPalette = APalette;
        FPaletteSignature = ComputeScreenPaletteSignature(APalette);
        FSelectedScreenId = ASelectedId;
        // An unknown id falls back to the first screen, or to 0 when there is none. No event tells
        // the owner of this, who can read SelectedScreenId afterwards.
        if (!FProject || !FProject->FindScreenById(ASelectedId))
            FSelectedScreenId = FProject && FProject->ScreenCount() > 0 ? FProject->GetScreen(0).Id() : 0;
        RebuildScreenLayout();
        UpdateStatusText();
        FPaintBox->update();
    }

    // Repaints just the old and the new box and raises no event. The id is not checked: an unknown
    // one leaves no box highlighted and shows the empty status text.
    void SelectScreen(std::uint32_t AId)
    {
        if (AId == FSelectedScreenId) return;
        const int old = ScreenIndex(FSelectedScreenId);
        FSelectedScreenId = AId;
        InvalidateScreenBox(old);
        InvalidateScreenBox(ScreenIndex(AId));
        UpdateStatusText();
    }

    // Renders the screen with its overscan margins at full size; ThumbnailFor scales the result
    // down. A null image means the renderer gave no pixels.
    QImage RenderPicture(const TScreenDocument& AScreen)
    {
        // Widens the pixels of modes whose pixels are not square, unless the screen asks for
        // proportional ones. A total width of 160 with an aspect of 2 gives an output width of
        // 320; the height is not multiplied.
        const int aspect =
            AScreen.ProportionalPixels() ? 1 : std::max(GetAtariGraphicsModeInfo(AScreen.GraphicsMode()).PixelAspectX, 1);
        const TAtariScreenGeometry& geometry = AScreen.ScreenGeometry();
        TScreenPictureInput input;
        input.OutputWidth = std::max(GeometryTotalWidth(AScreen.Image().Width(), geometry) * aspect, 1);
        input.OutputHeight = std::max(GeometryTotalHeight(AScreen.Image().Height(), geometry), 1);
        input.Image = &AScreen.Image();
        input.Mask = &AScreen.Mask();
        input.Palette = FPalette;
        input.GraphicsMode = AScreen.GraphicsMode();
        input.ColorRegisters = AScreen.ColorRegisters();
        input.AspectX = aspect;
        input.Geometry = geometry;
        input.CharacterDocument = &AScreen.CharacterDocument();
        input.DliProgram = AScreen.RenderDliProgram(FPalette, FEffectiveDliProgram);
        input.PmgDocument = &AScreen.PmgDocument();
        input.ProportionalPixels = AScreen.ProportionalPixels();
        const TRgbImage picture = RenderScreenPictureImage(input);
        if (picture.Width <= 0 || picture.Height <= 0) return {};
        // A deep copy, so the image outlives the rendered pixels.
        return QImage(reinterpret_cast<const uchar*>(picture.Pixels.data()), picture.Width, picture.Height,
                      picture.Width * 4, QImage::Format_RGB32)
            .copy();
    }

    // Returns a reference into the cache. It stays valid when other entries are added, but not
    // once this entry is erased, and its picture changes when the screen is rendered again.
    const QImage& ThumbnailFor(const TScreenDocument& AScreen, bool ACompact)
    {
        // Creates an empty entry for a screen seen for the first time; its null Bitmap makes the
        // test below fail, so it is rendered.
        TThumbnailEntry& entry = FCache[AScreen.Id()];
        const bool current = entry.Revision == AScreen.Revision() && entry.ContentStamp == AScreen.ContentStamp() &&
                             entry.PaletteSignature == FPaletteSignature && !entry.Bitmap.isNull();
        if (!current) {
            // Starts out black, so the parts the fitted picture leaves uncovered are black, and so
            // is the whole thumbnail when there is no picture.
            entry.Bitmap = QImage(ScreenThumbnailWidth, ScreenThumbnailHeight, QImage::Format_RGB32);
            entry.Bitmap.fill(Qt::black);
            const QImage picture = RenderPicture(AScreen);
            if (!picture.isNull()) {
                const TRect fit = FitScreenThumbnail(picture.width(), picture.height());
                QPainter painter(&entry.Bitmap);
                // The target size comes from FitScreenThumbnail, so the scaling itself need not
                // keep the aspect. The fast transformation does not blend neighbouring pixels.
                painter.drawImage(QPoint(fit.Left, fit.Top),
                                  picture.scaled(fit.Width(), fit.Height(), Qt::IgnoreAspectRatio,
                                                 Qt::FastTransformation));
            }
            // Stored even when no picture came back, otherwise such a screen would be rendered
            // again at every paint.
            entry.Revision = AScreen.Revision();
            entry.ContentStamp = AScreen.ContentStamp();
            entry.PaletteSignature = FPaletteSignature;
            // The compact picture is scaled from Bitmap, so it must go with the old one.
            entry.CompactBitmap = QImage();
            ++FRenderCount;
        }
        if (!ACompact) return entry.Bitmap;
        if (entry.CompactBitmap.isNull())
            entry.CompactBitmap = entry.Bitmap.scaled(ScreenCompactThumbnailWidth, ScreenCompactThumbnailHeight,
                                                      Qt::IgnoreAspectRatio, Qt::FastTransformation);
        return entry.CompactBitmap;
    }

    // Null for an unknown id. May render, and the pointer leads into the cache with the same
    // limits as the reference from ThumbnailFor.
    const QImage* ScreenBitmap(std::uint32_t AId, bool ACompact)
    {
        const TScreenDocument* screen = FProject ? FProject->FindScreenById(AId) : nullptr;
        return screen ? &ThumbnailFor(*screen, ACompact) : nullptr;
    }

    void Paint(TRetroPaintBox* ABox)
    {
        QPainter& canvas = *ABox->Canvas();
        // The repainted area: the engine's system clip is in device coordinates, which a render
        // into another widget's picture shifts.
        QRect clip = ABox->rect();
        if (canvas.hasClipping())
            clip &= canvas.clipBoundingRect().toAlignedRect();
        else if (const QPaintEngine* engine = canvas.paintEngine(); engine && !engine->systemClip().isEmpty())
            clip &= canvas.deviceTransform().inverted().mapRect(engine->systemClip().boundingRect());
        // The background is painted even without a project or palette, so the early return below
        // leaves no old pixels behind.
        canvas.fillRect(clip, ThemedColor(QPalette::Button));
        if (!FProject || !FPalette) return;
        // The boxes may be older than the project's screen list, so the smaller count bounds both
        // accesses.
        const int count = std::min(FProject->ScreenCount(), static_cast<int>(FScreenRects.size()));
        for (int i = 0; i < count; ++i) {
            const TRect& r = FScreenRects[static_cast<std::size_t>(i)];
            const QRect box(r.Left, r.Top, r.Width(), r.Height());
            // Boxes outside the repainted area are skipped before their thumbnails are asked for,
            // so screens out of view cost no rendering.
            if (!box.intersects(clip)) continue;
            PaintScreenBox(canvas, FProject->GetScreen(i), box);
        }
    }

    void PaintScreenBox(QPainter& ACanvas, const TScreenDocument& AScreen, const QRect& ABox)
    {
        ACanvas.fillRect(ABox, ThemedColor(QPalette::Base));
        const bool selected = AScreen.Id() == FSelectedScreenId;
        QPen pen(selected ? ThemedColor(QPalette::Highlight) : ThemedColor(QPalette::Dark));
        pen.setWidth(3);
        pen.setJoinStyle(Qt::MiterJoin);
        ACanvas.setPen(pen);
        ACanvas.setBrush(Qt::NoBrush);
        // Keeps the three pixel frame inside the box: for a box from 0 to 99 the lines run at 1
        // and 98 and cover 0 to 2 and 97 to 99.
        ACanvas.drawRect(ABox.adjusted(1, 1, -2, -2));
        const QRect caption(ABox.left() + 10, ABox.top() + 2, ABox.width() - 20, 20);
        const QString text = PreviewQs(AScreen.Name()) + QStringLiteral("  #") + QString::number(AScreen.Id());
        ACanvas.setPen(ThemedColor(QPalette::Text));
        ACanvas.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         ACanvas.fontMetrics().elidedText(text, Qt::ElideRight, caption.width()));
        // Drawn at its own size below the caption, so the picture must match the box size the last
        // layout chose.
        ACanvas.drawImage(QPoint(ABox.left() + 10, ABox.top() + 32), ThumbnailFor(AScreen, FCompactLayout));
    }

    void MouseDown(QMouseEvent* AEvent)
    {
        if (AEvent->button() != Qt::LeftButton || !FProject) return;
        const QPoint p = AEvent->position().toPoint();
        const int count = std::min(FProject->ScreenCount(), static_cast<int>(FScreenRects.size()));
        for (int i = 0; i < count; ++i) {
            const TRect& r = FScreenRects[static_cast<std::size_t>(i)];
            // Right and bottom edges are excluded, so a point on the border of two touching boxes
            // belongs to one of them.
            if (p.x() < r.Left || p.x() >= r.Right || p.y() < r.Top || p.y() >= r.Bottom) continue;
            const std::uint32_t id = FProject->GetScreen(i).Id();
            if (id == FSelectedScreenId) return;
            // The selection changes before the event is raised, so a handler that asks for
            // SelectedScreenId gets the new one. Clicking the selected screen again raises
            // nothing.
            SelectScreen(id);
            if (FEvents.OnSelectionChanged) FEvents.OnSelectionChanged(id);
            return;
        }
    }

    // Opens the selected screen rather than searching for a box: the first press of a double click
    // has already passed through MouseDown and selected the one under the pointer.
    void DblClick()
    {
        if (SelectedScreen() && FEvents.OnOpenScreen) FEvents.OnOpenScreen(FSelectedScreenId);
    }

    bool MouseWheel(QWheelEvent* AEvent)
    {
        const int delta = AEvent->angleDelta().y();
        // Returning false leaves the event to its normal handling when the whole picture fits or
        // the wheel did not turn vertically.
        if (FScrollBox->viewport()->height() >= FPaintBox->height() || delta == 0) return false;
        // One notch is 120 units, so 240 gives two steps. Finer movements below 120 still count as
        // one step.
        const int steps = std::max(std::abs(delta) / 120, 1);
        // A step is half a thumbnail of the current layout, but at least 32 pixels.
        const int line = std::max((FCompactLayout ? ScreenCompactThumbnailHeight : ScreenThumbnailHeight) / 2, 32);
        QScrollBar* bar = FScrollBox->verticalScrollBar();
        bar->setValue(bar->value() + (delta < 0 ? steps * line : -steps * line));
        AEvent->accept();
        return true;
    }

    // The try block spans the whole function because an exception must not travel through Qt's
    // event dispatch. It is reported, and the event goes on as if not filtered.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    try {
        // The viewport's width is the layout's client width; it follows the content panel's size
        // and the vertical scroll bar.
        if (AWatched == FViewport && AEvent->type() == QEvent::Resize) {
            // Returns false afterwards so that the scroll box still handles its own resize.
            FormResize();
            return false;
        }
        if (AEvent->type() == QEvent::Wheel && (AWatched == FForm || AWatched == FViewport)) {
            return MouseWheel(static_cast<QWheelEvent*>(AEvent));
        }
        if (AWatched == FForm && AEvent->type() == QEvent::Close) {
            // Closing only hides the window.
            AEvent->ignore();
            // Hidden before the handler runs, so Visible already answers false there. Returning
            // true keeps the form's own close handling from seeing the event.
            FForm->hide();
            if (FEvents.OnClose) FEvents.OnClose();
            return true;
        }
        return QObject::eventFilter(AWatched, AEvent);
    } catch (const std::exception& error) {
        ReportHandlerError(AWatched, error);
        return false;
    }
};

void TScreenPreviewWindow::TImpl::Build(QWidget* AOwner, bool ADeveloperMode)
{
    FForm = new QWidget(AOwner, Qt::Tool);
    FForm->setObjectName(QStringLiteral("ScreenPreviewWindow"));
    // The form must survive closing, since it is shown again later and deleted by the window's
    // destructor.
    FForm->setAttribute(Qt::WA_DeleteOnClose, false);
    FForm->setWindowTitle(QStringLiteral("Podglad ekranow"));
    FForm->setGeometry(PreviewInitialLeft, PreviewInitialTop, 650, 480);
    FForm->setMinimumSize(430, 280);
    ApplyRetroPanelStyle(FForm);
    auto* formLayout = new QVBoxLayout(FForm);
    formLayout->setContentsMargins(0, 0, 0, 0);

    FContent = OwnNamed(FForm, new QWidget(FForm), "ScreenPreviewContentControl");
    ApplyRetroPanelStyle(FContent);
    formLayout->addWidget(FContent);
    auto* contentLayout = new QVBoxLayout(FContent);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);

    FScrollBox = OwnNamed(FForm, new TRetroScrollBox(FContent), "ScreenPreviewScrollBox");
    // The scroll box must not stretch the paint box, whose size is set by the layout code.
    FScrollBox->setWidgetResizable(false);
    FScrollBox->setFrameShape(QFrame::NoFrame);
    // Below and beside the boxes the viewport shows the paint box's own face.
    FScrollBox->viewport()->setBackgroundRole(QPalette::Button);
    FScrollBox->viewport()->setAutoFillBackground(true);
    contentLayout->addWidget(FScrollBox, 1);
    FPaintBox = OwnNamed(FForm, new TRetroPaintBox(), "ScreenPreviewPaintBox");
    FPaintBox->setGeometry(0, 0, 1, 1);
    // The scroll box takes ownership of the paint box, which was created without a parent.
    FScrollBox->setWidget(FPaintBox);
    FPaintBox->OnPaint = [this](TRetroPaintBox* ABox) { Paint(ABox); };
    FPaintBox->OnMouseDown = [this](TRetroPaintBox*, QMouseEvent* AEvent) { MouseDown(AEvent); };
    FPaintBox->OnDblClick = [this](TRetroPaintBox*, QMouseEvent*) { DblClick(); };

    FStatusBar = OwnNamed(FForm, new QLabel(FContent), "ScreenPreviewStatusBar");
    FStatusBar->setFixedHeight(PreviewStatusBarHeight);
    FStatusBar->setContentsMargins(4, 0, 4, 0);
    // Its text is composed for the current selection, so the form's localiser must leave it alone.
    ExcludeFromLocalization(FStatusBar);
    ApplyRetroControlStyle(FStatusBar);
    contentLayout->addWidget(FStatusBar);

    FResizeTimer = new QTimer(FForm);
    FResizeTimer->setSingleShot(true);
    FResizeTimer->setInterval(PreviewResizeDelayMs);
    // With this object as the receiver, the connection ends when it is destroyed.
    GuardedConnect(FResizeTimer, &QTimer::timeout, this, [this] { RelayoutAndRepaint(); });

    // The filters go in once the widgets and the timer exist, because a viewport resize leads
    // straight to the layout code that uses them.
    FViewport = FScrollBox->viewport();
    FForm->installEventFilter(this);
    FViewport->installEventFilter(this);
    ApplyAppFontToForm(FForm);
    LocalizeForm(FForm, true);
    EnableTitleBarButtons(FForm, ADeveloperMode);
    // No project is set yet, so this shows the text for no selected screen.
    UpdateStatusText();
}

TScreenPreviewWindow::TScreenPreviewWindow(QWidget* AOwner, const TScreenPreviewWindowEvents& AEvents,
                                           bool ADeveloperMode)
    : FImpl(std::make_unique<TImpl>(AEvents))
{
    FImpl->Build(AOwner, ADeveloperMode);
    FForm = FImpl->FForm;
    FContentControl = FImpl->FContent;
}

// The filters are removed first, because deleting widgets still sends events. Both trees are
// visited, as a docked content panel is no longer below the form.
TScreenPreviewWindow::~TScreenPreviewWindow()
{
    RemoveEventFilterFromTree(FForm, FImpl.get());
    RemoveEventFilterFromTree(FContentControl, FImpl.get());
    // The form may sit in a dock site by now; the content goes with it.
    if (FContentControl && FContentControl->parentWidget() != FForm) delete FContentControl.data();
    // Also frees what the form still owns, such as the resize timer. FImpl is destroyed after this
    // body, so its widget pointers must not be used from here on.
    delete FForm.data();
}

void TScreenPreviewWindow::UpdateProject(const TScreenWorldProject* AProject, const TAtariPalette* APalette,
                                         std::uint32_t ASelectedScreenId)
{
    FImpl->UpdateProject(AProject, APalette, ASelectedScreenId);
}

void TScreenPreviewWindow::SelectScreen(std::uint32_t AScreenId) { FImpl->SelectScreen(AScreenId); }

// Erasing the entry forces a new render at the next paint even if the revision and stamp are
// unchanged. The layout is not rebuilt, so added or removed screens need UpdateProject. Pointers
// from ScreenBitmap for this screen end here.
void TScreenPreviewWindow::InvalidateScreen(std::uint32_t AScreenId)
{
    FImpl->FCache.erase(AScreenId);
    FImpl->InvalidateScreenBox(FImpl->ScreenIndex(AScreenId));
}

// Drops each cached picture, but the screens are rendered again only as they are painted or asked
// for.
void TScreenPreviewWindow::InvalidateAll()
{
    FImpl->FCache.clear();
    FImpl->FPaintBox->update();
}

std::uint32_t TScreenPreviewWindow::SelectedScreenId() const { return FImpl->FSelectedScreenId; }

const QImage* TScreenPreviewWindow::ScreenBitmap(std::uint32_t AScreenId, bool ACompact)
{
    return FImpl->ScreenBitmap(AScreenId, ACompact);
}

std::uint32_t TScreenPreviewWindow::RenderCount() const { return FImpl->FRenderCount; }
std::uint32_t TScreenPreviewWindow::LayoutCount() const { return FImpl->FLayoutCount; }
// Runs the layout at once whether or not a resize is waiting, so LayoutCount goes up either way.
void TScreenPreviewWindow::FlushPendingResize() { FImpl->RelayoutAndRepaint(); }
// Can be true only after a resize while docked, as an undocked resize is laid out directly.
bool TScreenPreviewWindow::ResizePending() const { return FImpl->FResizeTimer->isActive(); }
bool TScreenPreviewWindow::CompactLayout() const { return FImpl->FCompactLayout; }
const std::vector<TRect>& TScreenPreviewWindow::ScreenRects() const { return FImpl->FScreenRects; }
QWidget* TScreenPreviewWindow::PaintBox() const { return FImpl->FPaintBox; }
QWidget* TScreenPreviewWindow::ScrollBox() const { return FImpl->FScrollBox; }
QString TScreenPreviewWindow::StatusText() const { return FImpl->FStatusBar->text(); }

void TScreenPreviewWindow::ShowNear(QWidget* AOwnerForm)
{
    if (!FForm) return;
    // Placed beside the owner only while it still stands at its start position, so a form the user
    // has moved stays where it is. An owner window at 100, 80 puts it at 310, 230.
    if (!FForm->isVisible() && FForm->pos() == QPoint(PreviewInitialLeft, PreviewInitialTop) && AOwnerForm != nullptr) {
        // The argument may be a child widget, so the position is taken from its top-level window.
        const QWidget* owner = AOwnerForm->window();
        FForm->move(owner->x() + 210, owner->y() + 150);
    }
    FForm->show();
    BringShownWindowForward(*FForm);
}

void TScreenPreviewWindow::Hide()
{
    if (FForm) FForm->hide();
}

// Tells about the form alone: content docked elsewhere can be on screen while this is false.
bool TScreenPreviewWindow::Visible() const { return FForm && FForm->isVisible(); }

} // namespace orvik
