/*
 * Declares the gallery's table of named windows and the functions that build them. A builder takes
 * no arguments and hands the caller a widget to own; a QApplication must exist before one is
 * called, as with any Qt widget. Sample data that has to outlast the call is kept in static
 * objects or tied to the widget's destruction, so the caller only has to destroy what it got.
 */
#pragma once
// The window gallery: every window and popup of the program, built with sample data, shown
// offscreen in each style and saved as a picture.
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace orvik::gallery {

// Pairs a picture's name with the means to make its window. Nothing is built until Build is
// called, so a table of these costs no widgets.
struct TGalleryWindow {
    // Not owned: the text has to live as long as the entry, as a string literal does.
    const char* Name; // file name part: letters, digits and "-"
    // Any builder below fits as it is. The result is deleted through QWidget's virtual destructor,
    // whatever dialog or popup it really is. Calling an empty Build throws std::bad_function_call.
    std::function<std::unique_ptr<QWidget>()> Build;
};

// Gives a reference, so going through the table copies no entries.
const std::vector<TGalleryWindow>& GalleryWindows();

std::unique_ptr<QWidget> BuildMainForm();
std::unique_ptr<QWidget> BuildMainFormEditing();
std::unique_ptr<QWidget> BuildMainFormCharacters();
std::unique_ptr<QWidget> BuildMainFormTextTool();
std::unique_ptr<QWidget> BuildMainFormScreenLayout();
std::unique_ptr<QWidget> BuildWorldMapWorkspace();
std::unique_ptr<QWidget> BuildRetroControlsSample();
std::unique_ptr<QWidget> BuildPopupSample();
std::unique_ptr<QWidget> BuildWorkWindowSample();
std::unique_ptr<QWidget> BuildIconPickerWindow();
std::unique_ptr<QWidget> BuildPalettePickerWindow();
std::unique_ptr<QWidget> BuildDimensionSpinEditSample();
// Registers five work windows and docks four. The fifth is left in the middle of a drag, 20 pixels
// from the right edge, so that the picture can catch that state.
std::unique_ptr<QWidget> BuildDockHostSample();
// Returns the menu, not the surface it was opened on; the surface is deleted when the menu is
// destroyed.
std::unique_ptr<QWidget> BuildDockMenuSample();
std::unique_ptr<QWidget> BuildDockSizeDialog();
std::unique_ptr<QWidget> BuildMainFormLayoutSample();
std::unique_ptr<QWidget> BuildNewImageDialog();
std::unique_ptr<QWidget> BuildCanvasSizeDialog();
// Runs the event loop for up to five seconds, so posted events and timers of other live widgets
// may be handled during the call.
std::unique_ptr<QWidget> BuildFileDialogPreviewPanel();
std::unique_ptr<QWidget> BuildFileDialogRawOptionsPanel();
std::unique_ptr<QWidget> BuildFillShapePopup();
std::unique_ptr<QWidget> BuildScalpelOptionsPopup();
std::unique_ptr<QWidget> BuildSprayOptionsPopup();
std::unique_ptr<QWidget> BuildTileGridPopup();
std::unique_ptr<QWidget> BuildAutoMaskPopup();
std::unique_ptr<QWidget> BuildRollStepPopup();
std::unique_ptr<QWidget> BuildClearPopup();
std::unique_ptr<QWidget> BuildCharacterAttributePopup();
std::unique_ptr<QWidget> BuildZoomPopup();
std::unique_ptr<QWidget> BuildGraphicsModePopup();
std::unique_ptr<QWidget> BuildOverscanPopup();
std::unique_ptr<QWidget> BuildCharacterPreviewOptionsPopup();
std::unique_ptr<QWidget> BuildDliAutomationPopup();
std::unique_ptr<QWidget> BuildStampSourcePopup();
std::unique_ptr<QWidget> BuildViewOptionsPopup();
std::unique_ptr<QWidget> BuildMaskOverlayPopup();
std::unique_ptr<QWidget> BuildUndoListPopup();
std::unique_ptr<QWidget> BuildCharacterSetSharingDialog();
std::unique_ptr<QWidget> BuildRemapColorsDialog3();
std::unique_ptr<QWidget> BuildRemapColorsDialog16();
std::unique_ptr<QWidget> BuildBrushOptionsPopup();
std::unique_ptr<QWidget> BuildBrushQuickShapes();
std::unique_ptr<QWidget> BuildBrushQuickPatterns();
std::unique_ptr<QWidget> BuildBrushLibraryShapes();
std::unique_ptr<QWidget> BuildBrushLibraryPatterns();

std::unique_ptr<QWidget> BuildFileDialogOpenList();
std::unique_ptr<QWidget> BuildFileDialogOpenThumbnails();
// Differs from the open dialogs in its request, which comes from the brush library with only the
// context and suggested name replaced.
std::unique_ptr<QWidget> BuildFileDialogSave();
// Here the usual ownership is turned round: the popup is returned and the dialog it came from is
// its child.
std::unique_ptr<QWidget> BuildFileDialogViewPopup();
// Selects logo.bin, a file of 7680 bytes, in the same dialog that BuildFileDialogOpenList opens on
// title.orv.
std::unique_ptr<QWidget> BuildFileDialogRawOptions();
std::unique_ptr<QWidget> BuildMainFormGuides();
std::unique_ptr<QWidget> BuildCanvasGuidesPopupWindow();
std::unique_ptr<QWidget> BuildFloatingThumbnail();
std::unique_ptr<QWidget> BuildThumbnailOptionsPopupWindow();
std::unique_ptr<QWidget> BuildSettingsGeneralTab();
std::unique_ptr<QWidget> BuildSettingsShortcutsTab();
std::unique_ptr<QWidget> BuildShortcutCaptureWindow();
std::unique_ptr<QWidget> BuildAppTextEditor();

// The dialog reads the image and program through pointers while it lives, so both are static and
// shared by repeated calls.
std::unique_ptr<QWidget> BuildXexExportDialog();
// Fills its static program only while it is empty; a second call would otherwise add the entries
// for all 192 lines again.
std::unique_ptr<QWidget> BuildXexExportDialogOverlap();
// Starts from the default memory layout and sets four of its addresses to 0x2000, leaving the rest
// as they were.
std::unique_ptr<QWidget> BuildXexExportDialogOneAddress();
std::unique_ptr<QWidget> BuildSprExportDialog();
// Writes its 2048-byte sample under a fixed name in the temporary folder, replacing the one from
// an earlier run. Two galleries running at once would share that file.
std::unique_ptr<QWidget> BuildSprImportDialog();
// Saves a 120 by 80 picture first, since the dialog takes a path. Its palette limits brightness:
// low nibble 15 gives 15 * 16 + 8 = 248, and 248 + 30 is cut to 255.
std::unique_ptr<QWidget> BuildPcImageImportDialog();
std::unique_ptr<QWidget> BuildTileSetExportDialog();
std::unique_ptr<QWidget> BuildTileMapExportDialog();
std::unique_ptr<QWidget> BuildWorldMapExportDialog();
// Shares its code with BuildDliRegistersPmgPage, which only switches the page afterwards, so a
// change to one shows in both.
std::unique_ptr<QWidget> BuildDliRegistersWindow();
// Uses a fixed 1200 by 340 host, where the other two register pictures take the size of the
// window's form.
std::unique_ptr<QWidget> BuildDliRegistersDockedWide();
std::unique_ptr<QWidget> BuildDliRegistersPmgPage();
std::unique_ptr<QWidget> BuildDliGradientsWindow();
std::unique_ptr<QWidget> BuildDliPathsWindow();
std::unique_ptr<QWidget> BuildDliPresetTab();
std::unique_ptr<QWidget> BuildDliTableImportDialog();
std::unique_ptr<QWidget> BuildDliTableImportDialogNoRoom();
std::unique_ptr<QWidget> BuildDliAutomationCopyDialog();
std::unique_ptr<QWidget> BuildCharacterPreviewWindow();
std::unique_ptr<QWidget> BuildCharacterPreviewDockedNarrow();
std::unique_ptr<QWidget> BuildCharacterStudioExchangePopup();
std::unique_ptr<QWidget> BuildCharacterStudioSourceExportForm();
std::unique_ptr<QWidget> BuildCharacterStudioWindow();
std::unique_ptr<QWidget> BuildPmgWindow();
std::unique_ptr<QWidget> BuildPmgWindowDockedWide();
std::unique_ptr<QWidget> BuildGtiaRegistersDialog();

std::unique_ptr<QWidget> BuildAtariImportDialogG2f();
std::unique_ptr<QWidget> BuildAtariImportDialogMic();
std::unique_ptr<QWidget> BuildAtariExportDialogFiles();
std::unique_ptr<QWidget> BuildAtariExportDialogSource();
std::unique_ptr<QWidget> BuildLanguageChooser();
std::unique_ptr<QWidget> BuildSplashWindow();
std::unique_ptr<QWidget> BuildAboutBox();
std::unique_ptr<QWidget> BuildCharacterPasteDialog();
std::unique_ptr<QWidget> BuildDliMarkerHint();
std::unique_ptr<QWidget> BuildDliMarkerHintWithoutChanges();

std::unique_ptr<QWidget> BuildNewTileDialog();
std::unique_ptr<QWidget> BuildTileFromSelectionDialog();
std::unique_ptr<QWidget> BuildNewMapDialog();
std::unique_ptr<QWidget> BuildResizeTileDialog();
std::unique_ptr<QWidget> BuildResizeMapDialog();
std::unique_ptr<QWidget> BuildTilePreviewFloating();
std::unique_ptr<QWidget> BuildTilePreviewDocked();
std::unique_ptr<QWidget> BuildTileSetListPopup();
std::unique_ptr<QWidget> BuildTileSetOptionsPopup();
std::unique_ptr<QWidget> BuildMapListWindow();
std::unique_ptr<QWidget> BuildScreenListPopup();
std::unique_ptr<QWidget> BuildScreenOptionsPopup();
std::unique_ptr<QWidget> BuildScreenDialog();
std::unique_ptr<QWidget> BuildScreenPropertiesDialog();
std::unique_ptr<QWidget> BuildScreenPreviewWindow();
std::unique_ptr<QWidget> BuildWorldMapListPopup();
std::unique_ptr<QWidget> BuildWorldMapOptionsPopup();
std::unique_ptr<QWidget> BuildWorldMapDialog();
std::unique_ptr<QWidget> BuildMapSplitDialog();
std::unique_ptr<QWidget> BuildMapSplitQuestion();
std::unique_ptr<QWidget> BuildNameQuestion();
std::unique_ptr<QWidget> BuildLongNameError();
std::unique_ptr<QWidget> BuildVeryLongNameError();
std::unique_ptr<QWidget> BuildWorldMapReplaceQuestion();
std::unique_ptr<QWidget> BuildProjectFileFullError();
std::unique_ptr<QWidget> BuildProfilesNotStoredNotice();
std::unique_ptr<QWidget> BuildXexDliRiskQuestion();
std::unique_ptr<QWidget> BuildXexDliRiskLongQuestion();

std::unique_ptr<QWidget> BuildTextToolCells();
std::unique_ptr<QWidget> BuildTextToolRaster();
// The Character Studio's popups.
std::unique_ptr<QWidget> BuildCharacterStudioLayoutPopup();
std::unique_ptr<QWidget> BuildCharacterStudioVariantsPopup();
std::unique_ptr<QWidget> BuildCharacterStudioViewPopup();
std::unique_ptr<QWidget> BuildCharacterStudioSafetyPopup();
std::unique_ptr<QWidget> BuildCharacterStudioColorSwapPopup();
std::unique_ptr<QWidget> BuildCharacterStudioMoveModePopup();
std::unique_ptr<QWidget> BuildCharacterStudioShadowPopup();

} // namespace orvik::gallery
