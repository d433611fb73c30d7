// The main window's controls: building them, and the stand-ins that paint the canvas, the colour
// slots and the status line until their own coordinators take over.
#include "mainwindow/ui/MainForm.h"

#include "canvas/Canvas.h"
#include "canvas/ui/ScreenViewWindow.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainCommandCoordinator.h"
#include "mainwindow/coordinators/MainCommandRouter.h"
#include "mainwindow/coordinators/MainSettingsCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/AtariGraphicsModes.h"
#include "model/CanvasGuides.h"
#include "model/AtariPalette.h"
#include "model/BrushDefinition.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "dli_pmg/PmgWorkspaceController.h"
#include "platform/AppText.h"
#include "platform/qt/QtCanvasSurface.h"
#include "platform/qt/QtColor.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/WorkspaceDockHost.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>

#include <algorithm>

namespace orvik {

void TMainForm::BuildUi()
{
    FUiControls = TMainFormLayoutContext{};
    FUiShell->SetAppearance(FState.IconColorMode, FState.IconColor);
    FUiShell->PrepareLayoutContext(FUiControls);
    FUiControls.ImageWidth = FSession->Image().Width();
    FUiControls.ImageHeight = FSession->Image().Height();
    FUiControls.MaskOpacity = FState.MaskOpacity;
    FUiControls.ThumbnailPixelIndex = FState.ThumbnailPixelIndex;
    FUiControls.ThumbnailAlwaysOnTop = FState.ThumbnailAlwaysOnTop;
    FUiControls.PixelGridVisible = FState.PixelGridVisible;
    FUiControls.TileGridVisible = FState.TileGridVisible;
    const TScreenDocument* screen = FSession->ActiveScreenContext().ActiveScreen();
    FUiControls.CanvasGuidesVisible = screen != nullptr && screen->Guides().Visible();
    FUiControls.CanvasMargin = 4;
    FUiControls.ScreenInfoHeight = 28;
    FUiControls.CharacterHeaderWidth = 32;
    FUiControls.DliTimingWidth = 72;
    FUiControls.GuideRulerSize = 24;

    TMainUiInteractionEvents interactions;
    interactions.OnExecute = [this](TSpeedButton* AButton) {
        FCommandCoordinator->IconButtonClick(static_cast<TIconButtonId>(AButton->Tag()));
    };
    interactions.OnStatusText = [this](const std::string& AText) { SetStatusText(AText); };
    interactions.OnStatusReset = [this] { UpdateStatus(); };
    interactions.OnAppearanceChanged = [this](TSpeedButton*) { ToolChanged(); };
    interactions.IconCommandActions = [](TIconButtonId AId) {
        const TIconCommandInfo info = IconCommandInfo(AId);
        TIconCommandActions actions;
        actions.HasAction = info.HasAction;
        actions.Action = info.Action;
        actions.HasExtension = info.HasExtension;
        actions.ExtensionAction = info.ExtensionAction;
        return actions;
    };
    FUiShell->ConfigureInteractions(this, [this](TIconButtonId AId) { return QueryDynamicIcon(AId); }, interactions);

    TMainFormLayoutEvents events;
    FUiShell->AssignLayoutEvents(events);
    events.PaletteChange = [this] {
        try {
            FSettingsCoordinator->PaletteChanged(FUiControls.PaletteCombo->currentIndex());
        } catch (const Exception& e) {
            ShowWarning(e.what());
        }
    };
    events.EditModeChange = [this] { EditModeChanged(); };
    events.ViewModeChange = [this] { ViewModeChanged(); };
    events.MaskOpacityChange = [this] { MaskOpacityChanged(); };
    events.ToolChange = [this] { ToolChanged(); };
    events.BrushSizeChange = [this] { BrushSizeChanged(); };
    events.CreateWorkspaceHost = [this](QWidget* AParent) {
        FDockHost = new TWorkspaceDockHost(this, AParent);
        return TWorkspaceHostParts{FDockHost->RootPanel(), FDockHost->CenterPanel()};
    };
    events.LayoutControlChanged = [this] { UpdateCanvasSize(); };
    events.PaintWorkspace = [this](TRetroPaintBox* ABox) { PaintWorkspace(ABox, *ABox->Canvas()); };
    events.SlotPaint = [this](TRetroPaintBox* ABox) { PaintSlot(ABox, *ABox->Canvas()); };
    events.SlotMouseDown = [this](TRetroPaintBox* ABox, QMouseEvent* AEvent) {
        if (AEvent->button() == Qt::LeftButton) SlotClick(ABox);
    };
    BuildMainFormLayout(this, FUiControls, events);

    FUiShell->AcceptLayoutContext(FUiControls);
    if (FUiControls.BrushSizeTrack != nullptr) {
        const QSignalBlocker blocker(FUiControls.BrushSizeTrack);
        FUiControls.BrushSizeTrack->setValue(std::clamp(FBrushDefinition->Size(), FUiControls.BrushSizeTrack->minimum(),
                                                        FUiControls.BrushSizeTrack->maximum()));
    }
    if (FUiControls.PalettePanel != nullptr)
        FUiShell->CreateBrushQuickControls(this, FUiControls.PalettePanel, FBrushDefinition.get(),
                                           FDrawingPatternState.get(), {}, [this](QObject*) { BrushChanged(); },
                                           [this] { SaveSettings(); });
    if (FUiControls.SlotPanels[0] != nullptr)
        FUiShell->CreatePmgQuickControls(this, FUiControls.SlotPanels[0]->parentWidget(), {}, {});
    FUiShell->ConfigureStatusPopup(this, FUiControls.StatusBar, [this] { UpdateStatus(); }, [this] { SaveSettings(); },
                                   {}, FUiShell->StatusItems());
}

void TMainForm::SetPaletteComboItems(const std::vector<std::string>& AItems, int AIndex)
{
    QComboBox* combo = FUiControls.PaletteCombo;
    if (combo == nullptr) return;
    // The program's choice, not the user's.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const std::string& item : AItems) combo->addItem(QString::fromStdString(item));
    combo->setCurrentIndex(AIndex);
}

// Stand-in until the render and viewport coordinators: the picture at the current zoom.
void TMainForm::PaintWorkspace(TRetroPaintBox* ABox, QPainter& APainter)
{
    const QRect area = APainter.clipBoundingRect().toAlignedRect().isEmpty() ? ABox->rect()
                                                                             : APainter.clipBoundingRect().toAlignedRect();
    QImage buffer(area.size(), QImage::Format_RGB32);
    {
        TQtCanvasSurface surface(buffer, ABox->font());
        TCanvas canvas(surface);
        canvas.SetOrigin({-area.x(), -area.y()});
        const std::int32_t aspect = FSession->ProportionalPixels()
                                        ? 1
                                        : GetAtariGraphicsModeInfo(FSession->GraphicsMode()).PixelAspectX;
        PaintLiveScreen(canvas, FSession->LiveDocument(), *FPalette, FState.Zoom * std::max(aspect, 1), FState.Zoom);
    }
    APainter.drawImage(area.topLeft(), buffer);
}

void TMainForm::UpdateCanvasSize()
{
    TRetroPaintBox* box = FUiControls.PaintBox;
    if (box == nullptr) return;
    const TLiveDocument& live = FSession->LiveDocument();
    const TAtariScreenGeometry& geometry = live.Settings.ScreenGeometry;
    const std::int32_t aspect =
        FSession->ProportionalPixels() ? 1 : GetAtariGraphicsModeInfo(FSession->GraphicsMode()).PixelAspectX;
    const std::int32_t width =
        (live.Image.Width() + geometry.OverscanLeft + geometry.OverscanRight) * FState.Zoom * std::max(aspect, 1);
    const std::int32_t height = (live.Image.Height() + geometry.OverscanTop + geometry.OverscanBottom) * FState.Zoom;
    box->setGeometry(FUiControls.CanvasMargin, FUiControls.CanvasMargin, width, height);
    if (QWidget* content = box->parentWidget(); content != nullptr)
        content->resize(std::max(content->width(), width + 2 * FUiControls.CanvasMargin),
                        std::max(content->height(), height + 2 * FUiControls.CanvasMargin));
    box->update();
}

void TMainForm::InvalidateViews()
{
    if (FUiControls.PaintBox != nullptr) FUiControls.PaintBox->update();
    for (TRetroPaintBox* slot : FUiControls.SlotPanels)
        if (slot != nullptr) slot->update();
}

// Stand-in until the presentation coordinator: the slots of the mode's colours, the brush quick
// controls beside them and the PMG object buttons after them.
void TMainForm::UpdateSlotPanels()
{
    const int count = std::clamp(GetAtariGraphicsModeInfo(FSession->GraphicsMode()).LogicalColorCount, 1, 16);
    if (FSession->ActiveSlot() >= count) FSession->SetActiveSlot(count - 1);
    for (std::size_t i = 0; i < FUiControls.SlotPanels.size(); ++i) {
        TRetroPaintBox* slot = FUiControls.SlotPanels[i];
        if (slot == nullptr) continue;
        slot->setVisible(static_cast<int>(i) < count);
        slot->update();
    }
    const TDrawTool tool = QueryDrawTool();
    const bool graphics = QueryGraphicsWorkspace();
    const bool pattern = QueryPatternToolsAvailable();
    const std::int32_t base = PaletteSlotBaseLeft(tool, graphics, pattern);
    FUiShell->UpdateBrushQuickControls(tool, graphics, base, FUiControls.SlotPanels, FUiControls.PaletteLabel, pattern);
    const TPmgDocument& pmg = FSession->PmgDocument();
    int active = -1;
    if (pmg.Enabled() && pmg.CanvasEditEnabled())
        active = std::clamp(pmg.ActiveObjectIndex(), 0, 3) + (pmg.ActiveObjectKind() == TPmgObjectKind::pokMissile ? 4 : 0);
    std::array<TColor, 8> colors{};
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = FPalette->Color(PixelAtariColor(FSession->GraphicsMode(), FSession->ColorRegisters(),
                                                    static_cast<std::uint8_t>(i % 4)));
    FUiShell->UpdatePmgQuickControls(base + count * 26 + 20, active, colors, FPmgWorkspace->SoloMode(), pmg.Enabled());
}

void TMainForm::PaintSlot(TRetroPaintBox* ABox, QPainter& APainter)
{
    const int slot = ComponentTag(ABox);
    const TAtariGraphicsMode mode = FSession->GraphicsMode();
    const std::uint8_t code = PixelAtariColor(mode, FSession->ColorRegisters(), static_cast<std::uint8_t>(slot));
    APainter.fillRect(ABox->rect(), ToQColor(FPalette->Color(code)));
    if (slot == FSession->ActiveSlot()) {
        APainter.setPen(QPen(Qt::white, 2));
        APainter.drawRect(ABox->rect().adjusted(1, 1, -1, -1));
    }
}

void TMainForm::SlotClick(TRetroPaintBox* ABox)
{
    FSession->SetActiveSlot(ComponentTag(ABox));
    UpdateSlotPanels();
}

// Stand-in until the presentation coordinator: size, tool, undo and palette.
void TMainForm::UpdateStatus()
{
    TMainGraphicsStatusOptions options;
    const TStatusInfoItems items = FUiShell->StatusItems();
    options.ShowSize = items.Contains(TStatusInfoItem::siiSize);
    options.ImageWidth = FSession->Image().Width();
    options.ImageHeight = FSession->Image().Height();
    options.ShowTool = items.Contains(TStatusInfoItem::siiTool);
    if (FUiControls.ToolCombo != nullptr) options.ToolName = FUiControls.ToolCombo->currentText().toStdString();
    options.ShowUndo = items.Contains(TStatusInfoItem::siiUndo);
    options.UndoCount = FSession->UndoManager().Count();
    options.RedoCount = FSession->RedoManager().Count();
    options.ShowPalette = items.Contains(TStatusInfoItem::siiPalette);
    if (FUiControls.PaletteCombo != nullptr) options.PaletteName = FUiControls.PaletteCombo->currentText().toStdString();
    SetStatusText(FormatGraphicsStatus(BuildGraphicsStatusPresentation(nullptr, nullptr, options)));
}

void TMainForm::SetStatusText(const std::string& AText)
{
    FStatusText = AText;
    FUiShell->SetStatusText(AText);
}

} // namespace orvik
