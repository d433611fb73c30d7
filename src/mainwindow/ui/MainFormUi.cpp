// The main window's controls: building them, and the stand-ins that paint the canvas, the colour
// slots and the status line until their own coordinators take over.
#include "mainwindow/ui/MainForm.h"

#include "canvas/Canvas.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainCommandCoordinator.h"
#include "mainwindow/coordinators/MainCommandRouter.h"
#include "mainwindow/coordinators/MainSettingsCoordinator.h"
#include "mainwindow/coordinators/MainPresentationCoordinator.h"
#include "mainwindow/coordinators/MainToolOptionCoordinator.h"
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

// Works in three stages: the layout context is filled from the saved state and the current image,
// the handlers are gathered into two event tables, and BuildMainFormLayout gets both. What follows
// the layout needs its controls, so the null checks on FUiControls members sit below that call.
void TMainForm::BuildUi()
{
    // A fresh context drops whatever an earlier one held, so a control that is not built this time
    // stays at its default and the checks further down can rely on that.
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
    // Without an active screen the guides count as hidden.
    FUiControls.CanvasGuidesVisible = screen != nullptr && screen->Guides().Visible();
    FUiControls.CanvasMargin = 4;
    FUiControls.ScreenInfoHeight = 28;
    FUiControls.CharacterHeaderWidth = 32;
    FUiControls.DliTimingWidth = 72;
    FUiControls.GuideRulerSize = 24;

    TMainUiInteractionEvents interactions;
    // The button's Tag carries its TIconButtonId, so one handler serves whichever button was
    // pressed. The coordinators are looked up through this when the button is used, not while the
    // table is filled, so they must exist by the first click.
    interactions.OnExecute = [this](TSpeedButton* AButton) {
        FCommandCoordinator->IconButtonClick(static_cast<TIconButtonId>(AButton->Tag()));
    };
    interactions.OnShowExtension = [this](TSpeedButton* AButton) {
        FToolOptionCoordinator->ShowOptions(static_cast<TIconButtonId>(AButton->Tag()));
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
    // The shell fills the table first; the assignments below come later and so win wherever both
    // set the same member.
    FUiShell->AssignLayoutEvents(events);
    events.PaletteChange = [this] {
        try {
            // The index is read when the event comes. An Exception from the change ends here as a
            // warning instead of running on into the code that raised the event.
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
    AssignCanvasEvents(events);
    // The handlers, the canvas ones included, must be in the table before this call, as it is what
    // receives them.
    BuildMainFormLayout(this, FUiControls, events);

    FUiShell->AcceptLayoutContext(FUiControls);
    if (FUiControls.BrushSizeTrack != nullptr) {
        // Without the blocker, setValue would emit the slider's signal and the starting size would
        // be handled as a change made by the user. The clamp touches only what is shown: on a
        // slider from 1 to 32 a size of 40 stands at 32, while the brush definition keeps 40.
        const QSignalBlocker blocker(FUiControls.BrushSizeTrack);
        FUiControls.BrushSizeTrack->setValue(std::clamp(FBrushDefinition->Size(), FUiControls.BrushSizeTrack->minimum(),
                                                        FUiControls.BrushSizeTrack->maximum()));
    }
    if (FUiControls.PalettePanel != nullptr)
        FUiShell->CreateBrushQuickControls(
            this, FUiControls.PalettePanel, FBrushDefinition.get(), FDrawingPatternState.get(),
            // The previews and the quick lists show the brush in the current colours.
            [this](TBrushPreviewPalette& APalette) {
                // Until the presentation coordinator exists the palette passed in is left as it
                // was.
                if (FPresentationCoordinator) APalette = FPresentationCoordinator->BrushPreviewPalette();
            },
            [this](QObject*) { BrushChanged(); }, [this] { SaveSettings(); });
    ConnectBrushPopups();
    if (FUiControls.SlotPanels[0] != nullptr)
        ConnectPmgQuickControls();
    FUiShell->ConfigureStatusPopup(this, FUiControls.StatusBar, [this] { UpdateStatus(); }, [this] { SaveSettings(); },
                                   {}, FUiShell->StatusItems());
}

// Replaces the whole list and selects AIndex without running the palette handler. Before the
// controls are built it does nothing, and the items are not remembered for later.
void TMainForm::SetPaletteComboItems(const std::vector<std::string>& AItems, int AIndex)
{
    QComboBox* combo = FUiControls.PaletteCombo;
    if (combo == nullptr) return;
    // The program's choice, not the user's.
    const QSignalBlocker blocker(combo);
    // Clearing the list changes the current index, and so does adding the first item to an empty
    // combo, which Qt selects by itself. Unblocked, each of these would reach PaletteChanged with
    // an index nobody chose.
    combo->clear();
    for (const std::string& item : AItems) combo->addItem(QString::fromStdString(item));
    // Set last, since the items must be there to be selected; an index outside the list leaves
    // nothing selected.
    combo->setCurrentIndex(AIndex);
}

} // namespace orvik
