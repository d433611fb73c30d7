#pragma once
// The main window's own state: view flags, colours, zooms, tool memory and options. The window owns
// one record; coordinators hold a pointer to it and read it at each use, so they always see the
// current values. Defaults are the values of a fresh start before the settings are read.
#include "model/DrawingTools.h"
#include "model/Geometry.h"
#include "model/PmgGraphics.h"
#include "model/ScalpelSelection.h"
#include "platform/Color.h"
#include "shell/IconSheet.h"

#include <cstdint>
#include <string>

namespace orvik {

struct TMainFormState {
    // Zoom of the current workspace and the one remembered per workspace (graphics and screen
    // layout share the image zoom).
    std::int32_t Zoom = 4;
    std::int32_t ImageZoom = 4;
    std::int32_t TileZoom = 4;
    std::int32_t MapZoom = 4;
    std::int32_t WorldMapZoom = 4;

    // Tool memory.
    TDrawTool LastDrawTool = TDrawTool::dtPoint;
    // Last tool other than select and scalpel.
    TDrawTool PreviousNonSelectionTool = TDrawTool::dtPoint;
    // Graphics tool restored when the tile, map or layout editor is left.
    TDrawTool ImageToolBeforeTile = TDrawTool::dtPoint;
    // Tool of the map and screen-layout workspaces.
    TDrawTool MapTool = TDrawTool::dtPoint;

    // Overscan remembered for the overscan toggle.
    TAtariScreenGeometry LastOverscanGeometry{TPmgScreenWidthMode::pswNormal, 16, 16, 16, 16};
    std::string ConfiguredPaletteFileName;

    // View flags.
    bool TileGridVisible = false;
    bool PixelGridVisible = true;
    bool PmgViewVisible = true;
    bool ViewImageVisible = true;
    bool ViewMaskVisible = true;
    bool ColorRegisterBarVisible = true;
    bool CharacterCellGridVisible = true;
    bool CharacterAttributeOverlayVisible = false;
    bool CharacterOccurrenceOverlayVisible = false;

    // Colours ($00BBGGRR).
    TColor PixelGridColor = 0xD0D0D0;
    TColor TileGridColor = 0x00FFFF;
    TColor CharacterGridColor = 0x606060;
    TColor SelectionColor = 0x00FFFF;
    TColor ThumbnailViewColor = 0xFFFF00;
    TColor MaskOverlayColor = 0x0000FF;
    TColor KeyboardCursorColor = 0xFFFFFF;

    // Appearance.
    std::string AppStyleName;
    std::string AppStyleFileName;
    std::string AppFontName;
    TIconColorMode IconColorMode = TIconColorMode::icmOriginal;
    TColor IconColor = 0xFFFFFF;

    // Options.
    bool MaskToolValue = false;
    std::int32_t MaskOpacity = 45;
    std::int32_t ThumbnailPixelIndex = 1;
    bool ThumbnailAlwaysOnTop = false;
    bool CharacterPreviewAlwaysOnTop = false;
    std::int32_t AutoMaskBorder = 0;
    std::int32_t RollStep = 1;
    TScalpelInputMode ScalpelMode = TScalpelInputMode::simFreehand;
    bool ScalpelMagneticConnectedOnly = true;
    bool MouseWheelZoom = true;
    bool DeveloperMode = false;

    // Bookkeeping.
    // Set while the window itself activates another screen, so that the undo history survives.
    bool KeepUndoOnScreenChange = false;
    TRect LastThumbnailViewRect;
    bool LastThumbnailViewValid = false;
    TPoint LastCanvasGuideCursor;
    bool LastCanvasGuideCursorValid = false;
    bool CharacterCellDrawingDirty = false;
    bool InitialAuxiliaryWindowsRestored = false;
};

} // namespace orvik
