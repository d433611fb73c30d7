/*
 * Moves data between the open session and outside formats: raw pixels, masks, sprites, character
 * files, PC pictures and Atari binaries, with further formats for export only. An import that
 * alters the session pushes an undo step first, then either commits by clearing redo or rolls back
 * and rethrows, so a failed one leaves the old document. An export writes through a session
 * routine, and where that routine reports a change the change goes to the windows. The document
 * workflow calls these handlers by file kind, while the icon commands add a file dialog and an
 * error box around them. Imports, exports and icon commands refuse to start while the Atari data
 * export dialog is open, because that dialog shares its preview session with the paint and mouse
 * handlers of the crop frame.
 */
#include "mainwindow/coordinators/MainExchangeCommands.h"

#include "canvas/Canvas.h"
#include "canvas/MainCanvasController.h"
#include "exchange/XexDliCode.h"
#include "filedialog/EditorPendingFilePreview.h"
#include "filedialog/FileActions.h"
#include "filedialog/OrvExportPendingPreviews.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "mainwindow/coordinators/MainProjectCommands.h"
#include "model/AtariPalette.h"
#include "model/AtariPixelPacking.h"
#include "model/CharacterConverter.h"
#include "model/CharacterGraphics.h"
#include "model/CharacterSetLimit.h"
#include "model/EditorCommands.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/CharacterFileSet.h"
#include "model/files/ProjectDocumentSections.h"
#include "model/files/ProjectFile.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/AppText.h"
#include "platform/Color.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>

namespace orvik::main_exchange_commands_cpp {
namespace {

// Passed to the hit test together with a canvas rectangle and a canvas point, so it counts canvas
// pixels and does not grow with the zoom. The drawn handles reach only 3 pixels from their
// centres.
constexpr std::int32_t FrameHitTolerance = 7;
// The bound is inclusive: 2048 is accepted and 2049 refused. The error text prints the same
// constant, so both follow a change here.
constexpr std::int32_t SizeEditMax = 2048;

// Used after a rollback, where a half-run import may have touched any part of the session. The
// loop casts each number from 0 up to the part count, so the enumeration has to stay contiguous
// and start at 0 for a new part to be covered.
TEditorSessionChange EverythingChanged()
{
    TEditorSessionChangeParts all;
    for (unsigned part = 0; part < EditorSessionChangePartCount; ++part)
        all.Include(static_cast<TEditorSessionChangePart>(part));
    return TEditorSessionChange::Create(all);
}

// Keeps the last path component for the status text: "out/pic.bin" gives "pic.bin".
std::string FileNameOnly(const std::string& AFileName) { return std::filesystem::path(AFileName).filename().string(); }

// A dialog's check over a step's own checks, which raise: the refusal becomes the dialog's error.
template <typename TOptions>
std::function<bool(const TOptions&, std::string&)> CheckOfStep(std::function<void(const TOptions&)> ACheck)
{
    // The step's check is moved into the returned function, yet whatever that check captured by
    // reference stays a reference. The callers below capture locals, so the result must not be
    // kept beyond the call that built it.
    return [check = std::move(ACheck)](const TOptions& AOptions, std::string& AError) {
        try {
            check(AOptions);
            return true;
        } catch (const std::exception& AException) {
            // Only exceptions derived from std::exception turn into dialog errors; anything else
            // passes through the dialog to the caller. AError is written on refusal only.
            AError = AException.what();
            return false;
        }
    };
}

// Raw data has no header, so its dialogs preview the file in the image's own geometry.
template <typename TChooser, typename... TPreview>
bool ChooseRawFile(TChooser AChoose, const TOrvFileDialogRunner& ARunner, const TEditorSession& ASession,
                   std::string& AFileName, const TPreview&... APreview)
{
    // The preview pack is expanded just before the file name, so one helper fits both chooser
    // shapes: the import choosers take no preview and the export choosers take one.
    return AChoose(ARunner, ASession.GraphicsMode(), ASession.Image().Width(), ASession.Image().Height(),
                   ASession.ProportionalPixels(), APreview..., AFileName);
}

} // namespace
} // namespace orvik::main_exchange_commands_cpp

namespace orvik {

namespace mec_cpp = main_exchange_commands_cpp;

// Converts the export's crop, which counts bytes across and lines down, into image pixels. Only
// the horizontal values are scaled. With 4 pixels per byte, a byte offset of 2 and rows of 10
// bytes, Left is 8 and Right is 8 + 40 = 48, one past the last pixel covered.
TRect ExportFrameImageRect(const TAtariExportPayload& APayload, const TAtariBinaryExportOptions& AOptions)
{
    const std::int32_t perByte = PixelsPerPackedByte(PixelPackingForMode(APayload.GraphicsMode));
    TRect rect;
    rect.Left = perByte * AOptions.SourceByteOffset;
    rect.Top = AOptions.SourceLineOffset;
    rect.Right = rect.Left + perByte * ExportSourceRowBytes(AOptions);
    rect.Bottom = rect.Top + ExportSourceHeight(APayload, AOptions);
    return rect;
}

// Later methods use the session and the palette without another null check, so both are refused
// here. Every port slot may be empty, and each use decides for itself whether that means skip,
// cancel or raise.
TMainExchangeCommands::TMainExchangeCommands(TEditorSession* ASession, TAtariPalette* APalette,
                                             const TMainExchangeUiPort& AUi)
    : FSession(ASession), FPalette(APalette), FUi(AUi)
{
    if (ASession == nullptr) throw EArgumentNilException("ASession");
    if (APalette == nullptr) throw EArgumentNilException("APalette");
}

// Hooks up the handlers that need nothing but a file name. The sprite, PNG, XEX and tile set
// writers take further arguments and do not fit this signature.
void TMainExchangeCommands::RegisterHandlers(TMainDocumentWorkflow& AWorkflow)
{
    using enum TEditorOpenFileKind;
    using enum TEditorSaveFileKind;
    // The bound action holds a bare pointer to this object, so the object has to outlive every
    // call the workflow makes through its handler tables.
    const auto bind = [this](void (TMainExchangeCommands::*AHandler)(const std::string&)) {
        return [this, AHandler](const std::string& AFileName) { (this->*AHandler)(AFileName); };
    };
    AWorkflow.RegisterOpenHandler(ofkPacked, bind(&TMainExchangeCommands::ImportPackedFile));
    AWorkflow.RegisterOpenHandler(ofkSpr, bind(&TMainExchangeCommands::ImportSprFile));
    AWorkflow.RegisterOpenHandler(ofkCharacter, bind(&TMainExchangeCommands::ImportCharacterFile));
    AWorkflow.RegisterOpenHandler(ofkMask, bind(&TMainExchangeCommands::ImportMaskFile));
    AWorkflow.RegisterOpenHandler(ofkPcImage, bind(&TMainExchangeCommands::ImportPcImageFile));
    AWorkflow.RegisterOpenHandler(ofkAtariBinary, bind(&TMainExchangeCommands::ImportAtariBinaryFile));
    AWorkflow.RegisterSaveHandler(sfkPacked, bind(&TMainExchangeCommands::ExportPackedFile));
    AWorkflow.RegisterSaveHandler(sfkCharacter, bind(&TMainExchangeCommands::ExportCharacterFile));
    AWorkflow.RegisterSaveHandler(sfkMask, bind(&TMainExchangeCommands::ExportMaskFile));
    AWorkflow.RegisterSaveHandler(sfkPmgBin, bind(&TMainExchangeCommands::ExportPmgBinaryFile));
    AWorkflow.RegisterSaveHandler(sfkPmgAsm, bind(&TMainExchangeCommands::ExportPmgAsmFile));
    AWorkflow.RegisterSaveHandler(sfkPmgObjects, bind(&TMainExchangeCommands::ExportPmgObjectFiles));
    AWorkflow.RegisterSaveHandler(sfkDliAsm, bind(&TMainExchangeCommands::ExportDliFile));
    AWorkflow.RegisterSaveHandler(sfkTileMap, bind(&TMainExchangeCommands::ExportTileMapFile));
}

// ---- Imports ----

void TMainExchangeCommands::Apply(const TEditorSessionChange& AChange) const
{
    // With an empty slot the change report is dropped, while the session keeps what was already
    // done to it.
    if (FUi.ApplySessionChange) FUi.ApplySessionChange(AChange);
}

void TMainExchangeCommands::PushImportUndo(const std::string& ADescription)
{
    // Read before the capture and the push, so it holds the flag as the user left it. There is one
    // field for it, so a second import must not start between this push and its commit or
    // rollback.
    FModifiedBeforeImport = FSession->Modified();
    // The step holds the project, which must hold the live screen; redo stays until it is committed.
    if (FUi.CaptureActiveScreen) FUi.CaptureActiveScreen();
    // Imports name the document after their file; undoing one gives the old name back.
    FSession->PushUndoStep(ADescription, true);
}

// Valid only after PushImportUndo, which supplies both the step and the remembered flag. The flag
// is set after the rollback so that it wins over whatever the rollback did to it, and the windows
// are refreshed last, when the old state is complete again.
void TMainExchangeCommands::RollBackImport()
{
    FSession->RollBackUndoStep();
    FSession->SetModified(FModifiedBeforeImport);
    Apply(mec_cpp::EverythingChanged());
}

// Brings the character document into line with a picture that was just replaced and adds that to
// the change report. Callers run it inside their import routine, so a failing sync rolls the whole
// import back.
void TMainExchangeCommands::TakePictureIntoCharacters(TEditorSessionChange& AChange)
{
    // Without a character mode or without the slot nothing was synchronised, so the change must
    // not claim new character data.
    if (!GetAtariGraphicsModeInfo(FSession->GraphicsMode()).CharacterMode || !FUi.SyncCharacterDocument) return;
    FUi.SyncCharacterDocument(true);
    AChange.Merge(TEditorSessionChange::Create({TEditorSessionChangePart::escCharacterData}));
}

// The shared frame of the session imports: measure, push undo, run the routine, check the growth,
// then commit. The routine may raise at any point; the session is then rolled back and the
// exception goes on to the caller, who reports it.
void TMainExchangeCommands::RunImport(const std::string& AUndoDescription, std::string_view AStep,
                                      const TSessionRoutine& ARoutine)
{
    // Taken before the routine runs, because the check at the end judges the difference between
    // the two totals and not the size of the project alone.
    const TProjectFileTotals before = MeasureProjectFile(*FSession);
    // An empty description asks the port for one. If that slot is empty too, the step is pushed
    // with the empty text.
    PushImportUndo(AUndoDescription.empty() && FUi.QueryUndoDescription ? FUi.QueryUndoDescription()
                                                                        : AUndoDescription);
    TEditorSessionChange change;
    try {
        // Inside the try block, so a failure while dropping transient canvas state also takes back
        // the undo step pushed just before.
        if (FUi.ClearTransientState) FUi.ClearTransientState();
        change = ARoutine();
        // The picture read takes the active screen's place: a larger one must still leave a
        // project that can be saved.
        CheckProjectFileGrowth(before, MeasureProjectFile(*FSession) - before, AStep);
    } catch (...) {
        // Catches every kind of exception, not just the program's own, since any of them would
        // otherwise leave a half-imported session with its undo step still pushed.
        RollBackImport();
        throw;
    }
    // The commit point. Redo steps survive until here, so a failed import does not cost the user
    // the steps they could still redo.
    FSession->RedoManager().Clear();
    // A second capture, now of the imported picture. The one in PushImportUndo stored the old
    // picture for the undo step, and without this one the project's active screen would still hold
    // it.
    if (FUi.CaptureActiveScreen) FUi.CaptureActiveScreen();
    // Runs after the try block: an exception from a window refresh no longer undoes an import that
    // is already committed.
    Apply(change);
}

// Accepts the whole trimmed text as a decimal number or raises. " 160 " gives 160, while "160px",
// "+160", an empty text, "0" and "2049" all end in the same range message.
std::int32_t TMainExchangeCommands::ReadSizeEdit(const std::function<std::string()>& AQuery,
                                                 const std::string& AFieldName) const
{
    if (!AQuery) throw EInvalidOperation(AppMessageTextFmt("Brak pola wymiaru: %s.", {AFieldName}));
    // The text needs a name of its own, because the trimmed view below points into it. Trimming
    // the query's temporary result directly would leave the view dangling.
    const std::string query = AQuery();
    const std::string_view text = TrimBlanks(query);
    // Parsed in 64 bits so that a large number is refused and not wrapped: 4294967297 stays itself
    // and fails the range test, where 32 bits could have turned it into 1.
    std::int64_t value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A parse error, an overflow and leftover characters all become -1, which the range test below
    // turns into the one message.
    if (error != std::errc() || end != text.data() + text.size()) value = -1;
    if (value < 1 || value > mec_cpp::SizeEditMax)
        throw Exception(AppMessageTextFmt("%s musi byc liczba od 1 do %d.", {AFieldName, mec_cpp::SizeEditMax}));
    return static_cast<std::int32_t>(value);
}

// Raw data carries no size, so the width and height come from the window's edits and the mode from
// the session. The file is read in full before RunImport, so an unreadable file or a bad edit
// raises before any undo step exists.
void TMainExchangeCommands::ImportPackedFile(const std::string& AFileName)
{
    if (!ContextChangeAllowed()) return;
    TMainRawImportData data;
    ReadPackedImport(AFileName, ReadSizeEdit(FUi.QueryWidthText, AppMessageText("Szerokosc")),
                     ReadSizeEdit(FUi.QueryHeightText, AppMessageText("Wysokosc")), FSession->GraphicsMode(), data);
    // Extra bytes are only reported and do not stop the import. The message comes before the
    // session changes.
    if (data.HasTrailingData && FUi.ShowInformation)
        FUi.ShowInformation(AppMessageText("Plik jest dluzszy niz wymagane dane. Nadmiarowe bajty zostaly pominiete."));
    // The empty description lets RunImport ask the port for the undo text; the second argument
    // names the step in a growth refusal.
    RunImport({}, AppMessageText("Import danych"), [&] {
        TEditorSessionChange change = ApplyPackedImport(FSession, AFileName, data);
        TakePictureIntoCharacters(change);
        return change;
    });
    // Reached only after a committed import, because RunImport rethrows when it rolls back.
    if (FUi.RefreshCharacterPreview) FUi.RefreshCharacterPreview();
}

// Follows the order of the packed import: read first, then change the session under an undo step.
// The reader gets no graphics mode, only the size from the edits.
void TMainExchangeCommands::ImportMaskFile(const std::string& AFileName)
{
    if (!ContextChangeAllowed()) return;
    TMainRawImportData data;
    ReadMaskImport(AFileName, ReadSizeEdit(FUi.QueryWidthText, AppMessageText("Szerokosc")),
                   ReadSizeEdit(FUi.QueryHeightText, AppMessageText("Wysokosc")), data);
    if (data.HasTrailingData && FUi.ShowInformation)
        FUi.ShowInformation(
            AppMessageText("Plik maski jest dluzszy niz wymagane dane. Nadmiarowe bajty zostaly pominiete."));
    RunImport({}, AppMessageText("Import maski"), [&] {
        TEditorSessionChange change = ApplyMaskImport(FSession, AFileName, data);
        // Only a mask of another size replaces the picture.
        if (change.Affects({TEditorSessionChangePart::escImage})) TakePictureIntoCharacters(change);
        return change;
    });
    if (FUi.RefreshCharacterPreview) FUi.RefreshCharacterPreview();
}

// Has two routes. With a layout file beside the sprite file the import needs no questions and
// takes the current picture width; without one, the dialog has to supply the grid and the cells
// first.
void TMainExchangeCommands::ImportSprFile(const std::string& AFileName)
{
    if (!ContextChangeAllowed()) return;
    // These clamped copies serve only as divisors, so a tile size of 0 cannot divide by zero. The
    // layout below still gets the session's own values.
    const std::int32_t tileWidth = std::max(FSession->TileWidth(), 1);
    const std::int32_t tileHeight = std::max(FSession->TileHeight(), 1);
    TSprImportLayout layout;
    layout.TileWidth = FSession->TileWidth();
    layout.TileHeight = FSession->TileHeight();
    // The dialog starts from the grid that fits the current picture: 160 pixels with tiles 16 wide
    // propose 10 columns. A picture narrower than one tile would give 0 and is raised to 1.
    layout.Columns = std::max(FSession->Image().Width() / tileWidth, 1);
    layout.Rows = std::max(FSession->Image().Height() / tileHeight, 1);
    std::int32_t width = FSession->Image().Width();
    const bool withDialog = !HasSpriteLayoutFile(AFileName);
    if (withDialog) {
        // An empty slot counts as cancelled. Returning here leaves no undo step behind, since
        // RunImport has not started.
        if (!FUi.ExecuteSprImportDialog || !FUi.ExecuteSprImportDialog(AFileName, layout)) return;
        width = layout.Columns * layout.TileWidth;
    }
    RunImport({}, AppMessageText("Import SPR"), [&] {
        TEditorSessionChange change;
        if (withDialog) {
            // The tile size has to be in the session before the import below, which is handed the
            // cells, rows and columns but no tile size.
            FSession->SetTileWidth(layout.TileWidth);
            FSession->SetTileHeight(layout.TileHeight);
            change = ImportSprWithLayoutToSession(FSession, AFileName, layout.Cells, layout.Rows, layout.Columns);
        } else {
            change = ImportSprToSession(FSession, AFileName, width);
        }
        // Set after the pixels are in, so the picture's highest permitted index matches the
        // session's mode from here on.
        FSession->Image().SetMaxPixelValue(MaxPixelValueForMode(FSession->GraphicsMode()));
        // A character mode rebuilds its characters from the new picture. In the other modes the
        // document is emptied, so that no cells of an earlier picture remain in the session.
        if (GetAtariGraphicsModeInfo(FSession->GraphicsMode()).CharacterMode) {
            if (FUi.SyncCharacterDocument) FUi.SyncCharacterDocument(true);
        } else {
            FSession->CharacterDocument().Clear();
        }
        return change;
    });
    if (FUi.SaveSettings) FUi.SaveSettings();
    if (FUi.RefreshCharacterPreview) FUi.RefreshCharacterPreview();
}

// Refuses an oversized set twice: early from the manifest's dimensions alone, and again in
// RunImport, which counts what the files really brought. The early test spares the user a full
// read and a rollback.
void TMainExchangeCommands::ImportCharacterFile(const std::string& AFileName)
{
    if (!ContextChangeAllowed()) return;
    const std::string step = AppMessageText("Import plikow znakowych");
    // The manifest tells the picture's size: one the project file could not hold is refused before
    // a cell is read.
    const TCharacterManifestScreen screen = ReadCharacterManifestScreen(AFileName);
    // The live picture at that size stands for the files' own before they are read; the import's
    // check after it counts what they brought.
    if (const std::optional<std::string> refusal = TLivePictureGrowth(*FSession).Refusal(
            {screen.PictureWidth(), screen.PictureHeight(), screen.GraphicsMode, FSession->ProportionalPixels()}, step))
        throw Exception(AppMessageTextFmt("Pliki znakowe opisuja ekran %dx%d znakow, czyli obraz %dx%d pikseli.",
                                          {screen.Width, screen.Height, screen.PictureWidth(), screen.PictureHeight()}) +
                        "\n" + *refusal);
    RunImport({}, step, [&] {
        TEditorSessionChange change = ImportCharacterFilesToSession(FSession, AFileName);
        // Runs inside the import routine, so the registers are synchronised before the windows
        // hear of the change, and a failure here rolls the import back.
        if (FUi.SyncColorRegisters) FUi.SyncColorRegisters();
        return change;
    });
    if (FUi.RefreshCharacterPreview) FUi.RefreshCharacterPreview();
}

// Raises when the chosen options cannot be imported and changes nothing in the session. The tests
// run from cheap to costly: colours, then character geometry, then a full trial conversion whose
// size in the project file is measured.
void TMainExchangeCommands::CheckPcImport(const std::string& AFileName, const TPcImageImportOptions& AOptions,
                                          std::string_view AStep) const
{
    // The placement decides the mode that counts. A new picture brings its chosen mode along,
    // whereas a pasted block has to fit the mode the session already has.
    const bool newImage = AOptions.Placement == TPcImageImportPlacement::pcipNewImage;
    const TAtariGraphicsMode mode = newImage ? AOptions.GraphicsMode : FSession->GraphicsMode();
    // The conversion refuses a choice without a colour to use.
    BuildPcImportColors(*FPalette, mode, AOptions.ColorRegisters, AOptions.RegisterMap, AOptions.EnabledColors);
    // A block to paste leaves the picture as it is.
    if (!newImage) return;
    // The validator has no result to look at; it refuses a size by raising, and that message
    // reaches the dialog as it stands.
    if (GetAtariGraphicsModeInfo(mode).CharacterMode && FUi.ValidateCharacterGeometry)
        FUi.ValidateCharacterGeometry(AOptions.TargetWidth, AOptions.TargetHeight, mode);
    // The picture as the import leaves it, its characters converted, counted by the writers.
    TCharacterConversionStats stats;
    // The staged screen is a separate document, dropped when this check returns. The statistics
    // are needed only for the call; the real import collects its own for the report.
    const std::unique_ptr<TScreenDocument> staged =
        StagePcImport(*FSession, *FPalette, AFileName, PcImportRequestFromOptions(AOptions), stats);
    const TProjectFileTotals now = MeasureProjectFile(*FSession);
    if (const std::optional<std::string> refusal =
            ProjectFileGrowthRefusal(now, LiveProjectGrowth(*FSession, now, {.LivePicture = staged.get()}), AStep))
        throw Exception(*refusal);
}

// Looks for picture dimensions that would be accepted in place of refused ones. No result means
// that there is nothing to propose: either the choice is a block to paste, or the search found no
// size that passes.
std::optional<TPcImageImportOptions> TMainExchangeCommands::ProposePcImportSize(const TPcImageImportOptions& AOptions,
                                                                                std::string_view AStep) const
{
    // A block to paste leaves the picture as it is: its size is never what is refused.
    if (AOptions.Placement != TPcImageImportPlacement::pcipNewImage) return std::nullopt;
    const TAtariGraphicsMode mode = AOptions.GraphicsMode;
    // The live picture at each size tried stands for the import's, read once its size is chosen:
    // the size proposed is accepted by the count of the import itself (CheckPcImport).
    TLivePictureGrowth growth(*FSession);
    const std::optional<TUnitSize> size =
        ProposePictureSize(mode, AOptions.TargetWidth, AOptions.TargetHeight, [&](int AWidth, int AHeight) {
            // A size that breaks the character geometry is an ordinary miss during the search. The
            // exception has to end here, otherwise the first bad candidate would abort the whole
            // search.
            try {
                if (GetAtariGraphicsModeInfo(mode).CharacterMode && FUi.ValidateCharacterGeometry)
                    FUi.ValidateCharacterGeometry(AWidth, AHeight, mode);
            } catch (const std::exception&) {
                return false;
            }
            // Refusal returns a text when the size is too large and nothing when it fits, hence
            // the negation.
            return !growth.Refusal({AWidth, AHeight, mode, AOptions.ProportionalPixels}, AStep);
        });
    if (!size) return std::nullopt;
    // Keeps every choice of the user except the size. The columns and rows of the result are
    // picture pixels here, since the search started from the target width and height.
    TPcImageImportOptions proposal = AOptions;
    proposal.TargetWidth = size->Columns;
    proposal.TargetHeight = size->Rows;
    return proposal;
}

// Ends in one of two ways. A new picture replaces the live one under an undo step; a block is only
// converted and handed to the canvas for placing, with neither an undo step nor a change report
// from here.
void TMainExchangeCommands::ImportPcImageFile(const std::string& AFileName)
{
    if (!ContextChangeAllowed()) return;
    const std::string step = AppMessageText("Import obrazu PC");
    // Pairs the refusing check with the size proposal for the dialog. Both functions refer to the
    // step text and the file name of this call, so the dialog may use them only until it returns.
    const TDialogAcceptCheck<TPcImageImportOptions> check(
        mec_cpp::CheckOfStep<TPcImageImportOptions>([this, &step, &AFileName](const TPcImageImportOptions& AOptions) {
            CheckPcImport(AFileName, AOptions, step);
        }),
        [this, &step](const TPcImageImportOptions& AOptions) { return ProposePcImportSize(AOptions, step); });
    TPcImageImportOptions options;
    if (!FUi.ExecutePcImageImportDialog ||
        !FUi.ExecutePcImageImportDialog(AFileName, FSession->GraphicsMode(), FSession->ProportionalPixels(),
                                        FSession->ColorRegisters(), check, options))
        return;
    // Once more for a dialog that took the options without the check.
    CheckPcImport(AFileName, options, step);
    // Read from the dialog's mode and used only after the paste branch has returned, so it always
    // describes a new picture.
    const bool characterTarget = GetAtariGraphicsModeInfo(options.GraphicsMode).CharacterMode;
    const TMainPcImportRequest request = PcImportRequestFromOptions(options);
    if (options.Placement == TPcImageImportPlacement::pcipPasteBlock) {
        if (!FUi.BeginPasteBlock)
            throw EInvalidOperation(AppMessageText("Brak obslugi wklejania importowanego obrazu."));
        // The picture in the session's own terms, as a block to place; the session stays as it is.
        TPcImageConversionSettings settings;
        // The mode, the registers and the proportions come from the session and not from the
        // dialog, because the block will lie inside the existing picture. The size, masking,
        // dithering and panning remain the user's choice.
        settings.GraphicsMode = FSession->GraphicsMode();
        settings.ColorRegisters = FSession->ColorRegisters();
        settings.RegisterMap = request.RegisterMap;
        settings.EnabledColors = request.EnabledColors;
        settings.Width = request.TargetWidth;
        settings.Height = request.TargetHeight;
        settings.ProportionalPixels = FSession->ProportionalPixels();
        settings.DitherMode = request.DitherMode;
        settings.MaskMode = request.MaskMode;
        settings.ScaleMode = request.ScaleMode;
        settings.PanX = request.PanX;
        settings.PanY = request.PanY;
        // The 1 x 1 sizes are just a start. The block below is cut by the dimensions read back
        // after the conversion, not by these.
        TPixelImage image(1, 1);
        TMaskLayer mask(1, 1);
        ConvertRequestedPcImage(request, AFileName, image, mask, *FPalette, settings);
        FUi.BeginPasteBlock(CopyImageBlock(image, mask, TRect{0, 0, image.Width(), image.Height()}));
        return;
    }
    // Filled by the routine, which RunImport calls before it returns, so the numbers are complete
    // when the report reads them.
    TCharacterConversionStats stats;
    RunImport({}, step, [&] {
        TEditorSessionChange change = ImportPcImageToSession(FSession, *FPalette, AFileName, request, stats);
        if (FUi.SyncColorRegisters) FUi.SyncColorRegisters();
        return change;
    });
    // Shown only for a committed import into a character mode, as a failed one has already left
    // through the exception.
    if (characterTarget && FUi.ShowInformation)
        FUi.ShowInformation(AppTextFmt(
            "message.import.character_report",
            "Import PC do trybu znakowego zakonczony.\n\nEkran znakowy: %dx%d komorek\nCharsety: %d\nUzyte "
            "znaki razem: %d\nNajwiekszy charset: %d/128 znakow\nLinie rozpoczynajace nowy charset: %d",
            {stats.ScreenWidth, stats.ScreenHeight, stats.CharacterSetCount, stats.UsedCharacterCount,
             stats.LargestSetCount, stats.NewSetLineCount}));
    if (FUi.RefreshCharacterPreview) FUi.RefreshCharacterPreview();
}

// Reads the chosen candidate and builds a complete screen beside the session, raising if it cannot
// be imported. Nothing in the session changes, so the dialog can run it again for each choice the
// user tries.
std::unique_ptr<TScreenDocument> TMainExchangeCommands::StageAtariImport(const TAtariImportChoice& AChoice,
                                                                         std::string_view AStep,
                                                                         std::string& AName) const
{
    TAtariImportPayload payload;
    ReadAtariImportPayload(AChoice.FileName, AChoice.Data, AChoice.Candidate, payload, FSession->ColorRegisters(),
                           AChoice.ReplaceActive);
    std::string name = AtariImportScreenName(AChoice.FileName, AChoice.Candidate);
    const TScreenWorldProject& project = FSession->ActiveScreenContext().Project();
    // A candidate without a name is numbered after the screens already there: with 3 screens the
    // new one becomes "Ekran 4".
    if (name.empty()) name = AppTextFmt("default.screen_name", "Ekran %d", {project.ScreenCount() + 1});
    std::unique_ptr<TScreenDocument> staged =
        BuildStagedScreen(payload, name, FSession->TileWidth(), FSession->TileHeight());
    // Tested while staging, because an added screen must be opened afterwards. Raising here comes
    // before the undo step and the new screen, not halfway through them.
    if (!AChoice.ReplaceActive && !FUi.OpenScreen) throw EInvalidOperation(AppMessageText("Brak koordynatora ekranow."));
    // Counted by the writers as the step leaves the project: the live picture replaced, or the
    // screen added (as AddStagedScreenToProject adds it) and opened, its picture then at the top.
    const TProjectFileTotals now = MeasureProjectFile(*FSession);
    const TLiveProjectStep step = AChoice.ReplaceActive
                                      ? TLiveProjectStep{.LivePicture = staged.get()}
                                      : TLiveProjectStep{.AddedScreen = staged.get(), .OpenedScreen = staged.get()};
    if (const std::optional<std::string> refusal =
            ProjectFileGrowthRefusal(now, LiveProjectGrowth(*FSession, now, step), AStep))
        throw Exception(*refusal);
    // Handed over last, so AName changes only together with a screen that passed every check.
    AName = std::move(name);
    return staged;
}

// Stages the screen while the dialog is still open and changes the session only afterwards. It
// keeps its own copy of the push, commit and rollback frame, because replacing and adding need the
// live screen captured at different moments and the growth was already counted.
void TMainExchangeCommands::ImportAtariBinaryFile(const std::string& AFileName)
{
    if (!ContextChangeAllowed()) return;
    std::vector<std::uint8_t> data;
    TAtariBinaryImportCandidates candidates;
    ReadAtariImportCandidates(AFileName, data, candidates);
    const std::string description = AppText("undo.import_atari_data", "Import danych Atari");
    // Every check comes before the undo step, run by the dialog on its OK: a choice that fails
    // staging changes nothing and leaves the dialog with it. The screen the accepted choice staged
    // is the one imported.
    std::unique_ptr<TScreenDocument> staged;
    std::string name;
    const auto check = mec_cpp::CheckOfStep<TAtariImportChoice>([&](const TAtariImportChoice& AChoice) {
        // Dropped before staging again. If the new choice fails, no screen from an earlier
        // accepted choice is left that could be imported by mistake.
        staged.reset();
        staged = StageAtariImport(AChoice, description, name);
    });
    TAtariImportChoice choice;
    // On cancel, a screen that was already staged is simply freed; the session never saw it.
    if (!FUi.ExecuteAtariImportDialog || !FUi.ExecuteAtariImportDialog(AFileName, data, candidates, check, choice))
        return;
    // A dialog that took the choice without the check.
    if (!staged) staged = StageAtariImport(choice, description, name);
    PushImportUndo(description);
    try {
        if (FUi.ClearTransientState) FUi.ClearTransientState();
        if (choice.ReplaceActive) {
            TEditorSessionChange change;
            // Replacing adopts first and captures second, so the project's active screen receives
            // the new picture before the windows are told.
            AdoptStagedScreen(staged.get(), FSession, change);
            if (FUi.CaptureActiveScreen) FUi.CaptureActiveScreen();
            Apply(change);
        } else {
            // Adding captures first: the live picture has to be stored in its own screen before
            // another one is opened over it.
            if (FUi.CaptureActiveScreen) FUi.CaptureActiveScreen();
            const std::uint32_t id = AddStagedScreenToProject(name, staged.get(), FSession);
            // The slot is called without a test, since staging an added screen raises when it is
            // empty. A failure to open still lands in the rollback, which takes the added screen
            // out again.
            FUi.OpenScreen(id);
        }
    } catch (...) {
        RollBackImport();
        throw;
    }
    // Committed: neither branch raised, so the old redo steps no longer fit the document.
    FSession->RedoManager().Clear();
    if (FUi.RefreshScreenPreview) FUi.RefreshScreenPreview();
    if (FUi.RefreshCharacterPreview) FUi.RefreshCharacterPreview();
}

// ---- Exports ----

void TMainExchangeCommands::RunExport(const std::function<void(TEditorSessionChange&)>& AExport)
{
    // The workflow's save dialog calls the export handlers directly, without RunCommand, so the
    // test for the open Atari dialog has to be made here as well.
    if (!ContextChangeAllowed()) return;
    TEditorSessionChange change;
    // If the export raises, Apply is skipped and the windows hear nothing of a file that was not
    // finished.
    AExport(change);
    Apply(change);
}

void TMainExchangeCommands::ExportPackedFile(const std::string& AFileName)
{
    RunExport([&](TEditorSessionChange& AChange) { ExportPackedImageToFile(FSession, AFileName, AChange); });
}

void TMainExchangeCommands::ExportMaskFile(const std::string& AFileName)
{
    RunExport([&](TEditorSessionChange& AChange) { ExportMaskToFile(FSession, AFileName, AChange); });
}

// The content and packing passed in are what the options dialog is opened with. An empty slot or a
// cancel returns before anything is written.
void TMainExchangeCommands::ExportSprFileWithOptions(const std::string& AFileName, TSpriteExportContent AContent,
                                                     TSpriteExportMaskPacking APacking)
{
    if (!ContextChangeAllowed()) return;
    if (!FUi.ExecuteSprExportDialog || !FUi.ExecuteSprExportDialog(FSession->GraphicsMode(), AContent, APacking)) return;
    TEditorSessionChange change;
    ExportSprFromSession(FSession, AFileName, AContent, APacking, change);
    Apply(change);
}

void TMainExchangeCommands::ExportCharacterFile(const std::string& AFileName)
{
    if (!ContextChangeAllowed()) return;
    TEditorSessionChange change;
    // The open workspace decides the source: the active map while the map grid is shown, otherwise
    // the picture itself.
    if (FUi.QueryMapGridWorkspace && FUi.QueryMapGridWorkspace()) {
        if (!FUi.QueryActiveMap) throw EInvalidOperation(AppMessageText("Brak kontekstu ekranow znakowych."));
        const TCharacterMap* map = FUi.QueryActiveMap();
        if (map == nullptr) throw Exception(AppMessageText("Brak aktywnego ekranu lub mapy do eksportu."));
        ExportCharacterMapFromSession(FSession, map, AFileName, change);
    } else {
        // The character export takes pixel indices 0..3 only, so a mode with more than 4 logical
        // colours is refused before any file is started.
        if (GetAtariGraphicsModeInfo(FSession->GraphicsMode()).LogicalColorCount > 4)
            throw Exception(AppMessageText("Eksport znakowy wymaga obrazu z indeksami pikseli 0..3."));
        // In a character mode the cells are rebuilt from the latest pixels first; otherwise the
        // files could hold characters from before the last edit.
        if (GetAtariGraphicsModeInfo(FSession->GraphicsMode()).CharacterMode && FUi.SyncCharacterDocument)
            FUi.SyncCharacterDocument(true);
        ExportCharacterFilesFromSession(FSession, AFileName, change);
    }
    Apply(change);
}

// Both slots are tested before either is called, so a refusal leaves the caller's registers
// untouched. The previews get by without these slots, but an exported file must not rest on
// guessed colours.
void TMainExchangeCommands::RequireBaseRegisters(TAtariColorRegisters& AColors, TDliPmgRegisters& APmg) const
{
    if (!FUi.QueryBaseColorRegisters || !FUi.QueryBasePmgRegisters)
        throw EInvalidOperation(AppMessageText("Brak bazowych rejestrow kolorow lub PMG."));
    FUi.QueryBaseColorRegisters(AColors);
    FUi.QueryBasePmgRegisters(APmg);
}

// Gathers the colour state before the DLI and the program that changes it, then lets the writer
// combine the two with the picture.
void TMainExchangeCommands::ExportPngImage(const std::string& AFileName, bool AFullScreen)
{
    if (!ContextChangeAllowed()) return;
    TAtariColorRegisters colors = FSession->ColorRegisters();
    TDliPmgRegisters pmg{};
    RequireBaseRegisters(colors, pmg);
    // A filled slot decides alone, even when it returns null. The session's own program is used
    // only where no slot was set.
    const TDliColorProgram* program = FUi.QueryActiveDliProgram ? FUi.QueryActiveDliProgram() : &FSession->DliProgram();
    TEditorSessionChange change;
    ExportPngFromSession(FSession, FPalette, AFileName, AFullScreen, colors, pmg, program, change);
    Apply(change);
}

// Starts from the same base registers and the same program choice as the PNG export, so both
// describe one colour state.
void TMainExchangeCommands::ExportDliFile(const std::string& AFileName)
{
    if (!ContextChangeAllowed()) return;
    TAtariColorRegisters colors = FSession->ColorRegisters();
    TDliPmgRegisters pmg{};
    RequireBaseRegisters(colors, pmg);
    const TDliColorProgram* program = FUi.QueryActiveDliProgram ? FUi.QueryActiveDliProgram() : &FSession->DliProgram();
    TEditorSessionChange change;
    ExportDliFromSession(FSession, AFileName, colors, pmg, program, change);
    Apply(change);
}

void TMainExchangeCommands::ExportPmgBinaryFile(const std::string& AFileName)
{
    RunExport([&](TEditorSessionChange& AChange) { ExportPmgMemoryFromSession(FSession, AFileName, AChange); });
}

void TMainExchangeCommands::ExportPmgAsmFile(const std::string& AFileName)
{
    RunExport([&](TEditorSessionChange& AChange) { ExportPmgAssemblyFromSession(FSession, AFileName, AChange); });
}

void TMainExchangeCommands::ExportPmgObjectFiles(const std::string& AFileName)
{
    RunExport([&](TEditorSessionChange& AChange) { ExportPmgObjectsFromSession(FSession, AFileName, AChange); });
}

// Works on the tile set selected in the window and raises when there is none or it is empty. The
// writer reports no session change, so there is nothing to apply afterwards.
void TMainExchangeCommands::ExportTileSetFileWithFormat(const std::string& AFileName,
                                                        TCharacterCellExportFormat AFormat)
{
    if (!ContextChangeAllowed()) return;
    const TTileProject& tiles = FSession->TileProject();
    // Without the slot the index is -1, which the range test turns into the message about no
    // active tile set.
    const int index = FUi.QuerySelectedTileSetIndex ? FUi.QuerySelectedTileSetIndex() : -1;
    if (index < 0 || index >= tiles.TileSetCount())
        throw Exception(AppMessageText("Brak aktywnego tilesetu do eksportu."));
    const TTileSet& tileSet = tiles.GetTileSet(index);
    if (tileSet.Count() == 0) throw Exception(AppMessageText("Aktywny tileset nie zawiera tilesow."));
    if (!FUi.ExecuteTileSetExportDialog || !FUi.ExecuteTileSetExportDialog(AFormat)) return;
    ExportTileSetData(AFileName, &tileSet, &FSession->CharacterDocument(), AFormat);
}

void TMainExchangeCommands::ExportTileMapFile(const std::string& AFileName)
{
    if (!ContextChangeAllowed()) return;
    if (!FUi.QueryActiveMap) throw EInvalidOperation(AppMessageText("Brak kontekstu ekranow znakowych."));
    const TCharacterMap* map = FUi.QueryActiveMap();
    if (map == nullptr) throw Exception(AppMessageText("Brak aktywnego ekranu lub mapy do eksportu."));
    TRect selection;
    // Without a selection the rectangle stays at its default and the flag tells the dialog not to
    // rely on it.
    const bool hasSelection = FUi.QueryMapSelection && FUi.QueryMapSelection(selection);
    TTileMapExportOptions options;
    if (!FUi.ExecuteTileMapExportDialog || !FUi.ExecuteTileMapExportDialog(hasSelection, selection, options)) return;
    ExportTileMapData(AFileName, map, &FSession->CharacterDocument(), options);
}

// Offers the whole session to the dialog, then strips out the parts the user declined, asks about
// DLI risks if there are any, and writes last.
void TMainExchangeCommands::ExportXexProgram(const std::string& AFileName, bool AAssemblySource)
{
    if (!ContextChangeAllowed()) return;
    if (!FUi.QueryActiveDliProgram) throw EInvalidOperation(AppMessageText("Brak aktywnego programu DLI."));
    // A copy: the canvas rebuilds the program it draws at each paint while the dialog is open.
    TDliColorProgram activeProgram;
    activeProgram.Assign(FUi.QueryActiveDliProgram());
    const TDliColorProgram* program = &activeProgram;
    // Filled completely before the dialog opens, so the dialog sees the DLI and PMG data even
    // though the user may leave them out.
    TXexProgramInputs inputs;
    inputs.Image = &FSession->Image();
    inputs.GraphicsMode = FSession->GraphicsMode();
    inputs.ColorRegisters = FSession->ColorRegisters();
    inputs.PmgSourceWidthMode = FSession->ScreenGeometry().WidthMode;
    inputs.CharacterDocument = &FSession->CharacterDocument();
    inputs.DliProgram = program;
    inputs.PmgDocument = &FSession->PmgDocument();
    inputs.Layout = DefaultXexMemoryLayout();
    inputs.ProportionalPixels = FSession->ProportionalPixels();
    bool withDli = false;
    bool withPmg = false;
    if (!FUi.ExecuteXexExportDialog || !FUi.ExecuteXexExportDialog(inputs, AAssemblySource, withDli, withPmg)) return;
    // From here a null pointer stands for a part left out of the program. The DLI pointer refers
    // to the local copy, which lives until the export has returned.
    inputs.DliProgram = withDli ? program : nullptr;
    inputs.PmgDocument = withPmg ? &FSession->PmgDocument() : nullptr;
    if (withDli) {
        // The report ends each entry with an empty line: the question follows it directly.
        const std::string risk = XexProgramDliRiskReport(inputs);
        // An empty report asks nothing. When there is a risk, an empty slot counts as a refusal,
        // so the file is never written without a clear yes.
        if (!risk.empty() &&
            (!FUi.ConfirmWarning || !FUi.ConfirmWarning(risk + AppMessageText("Kontynuowac eksport XEX?"))))
            return;
    }
    TEditorSessionChange change;
    ExportXexFromSession(FSession, AFileName, AAssemblySource, inputs, change);
    Apply(change);
}

// ---- Icon commands ----

void TMainExchangeCommands::RunCommand(const std::function<void()>& ACommand)
{
    // The program's own Exception type ends in the error box. Other exceptions are not caught here
    // and go on to the caller.
    try {
        if (ContextChangeAllowed()) ACommand();
    } catch (const Exception& e) {
        if (FUi.ShowError) FUi.ShowError(e.what());
    }
    // Armed after success, cancel, refusal and a reported error alike, because each may follow a
    // click that closed a dialog, and that click must not draw on the canvas.
    if (FUi.ArmWorkspaceMouseGuard) FUi.ArmWorkspaceMouseGuard();
}

// Collects what the file dialog needs to preview a file before it exists. Unlike the exports it
// accepts empty slots: the session's registers, zeroed PMG registers and tile set 0 stand in, as
// only a preview depends on them.
TOrvPendingFilePreviewSourceRef TMainExchangeCommands::CreatePendingPreviewSource() const
{
    TAtariColorRegisters registers = FSession->ColorRegisters();
    if (FUi.QueryBaseColorRegisters) FUi.QueryBaseColorRegisters(registers);
    TDliPmgRegisters pmgRegisters{};
    if (FUi.QueryBasePmgRegisters) FUi.QueryBasePmgRegisters(pmgRegisters);
    const TDliColorProgram* program = FUi.QueryActiveDliProgram ? FUi.QueryActiveDliProgram() : &FSession->DliProgram();
    return std::make_shared<TEditorPendingFilePreviewSource>(
        FSession, FPalette, registers, pmgRegisters, FUi.QuerySelectedTileSetIndex ? FUi.QuerySelectedTileSetIndex() : 0,
        program);
}

// Joins a file chooser to a handler. The handler runs only if the chooser returns true with a
// name, and errors from either of them reach the same box.
void TMainExchangeCommands::RunFileCommand(const std::function<bool(std::string&)>& AChoose,
                                           void (TMainExchangeCommands::*AAct)(const std::string&))
{
    RunCommand([&] {
        std::string fileName;
        if (AChoose(fileName)) (this->*AAct)(fileName);
    });
}

void TMainExchangeCommands::ExecutePackedImport()
{
    RunFileCommand(
        [this](std::string& AName) {
            return mec_cpp::ChooseRawFile(ChoosePackedImportFile, FUi.RunFileDialog, *FSession, AName);
        },
        &TMainExchangeCommands::ImportPackedFile);
}

void TMainExchangeCommands::ExecuteMaskImport()
{
    RunFileCommand(
        [this](std::string& AName) {
            return mec_cpp::ChooseRawFile(ChooseMaskImportFile, FUi.RunFileDialog, *FSession, AName);
        },
        &TMainExchangeCommands::ImportMaskFile);
}

void TMainExchangeCommands::ExecutePackedExport()
{
    RunFileCommand(
        [this](std::string& AName) {
            // The preview source is built when the chooser runs, after RunCommand has let the
            // command through, so it shows the session as it is at that moment.
            return mec_cpp::ChooseRawFile(ChoosePackedExportFile, FUi.RunFileDialog, *FSession, AName,
                                          CreatePendingPreviewSource());
        },
        &TMainExchangeCommands::ExportPackedFile);
}

void TMainExchangeCommands::ExecuteMaskExport()
{
    RunFileCommand(
        [this](std::string& AName) {
            return mec_cpp::ChooseRawFile(ChooseMaskExportFile, FUi.RunFileDialog, *FSession, AName,
                                          CreatePendingPreviewSource());
        },
        &TMainExchangeCommands::ExportMaskFile);
}

void TMainExchangeCommands::ExecutePngExport()
{
    // RunFileCommand carries only a name, but this dialog also returns the full-screen choice, so
    // the two steps are written out here. Full screen is the starting value.
    RunCommand([this] {
        std::string fileName;
        bool fullScreen = true;
        if (ChoosePngExportFile(FUi.RunFileDialog, CreatePendingPreviewSource(), fileName, fullScreen))
            ExportPngImage(fileName, fullScreen);
    });
}

// ---- Atari data export and its crop frame ----

bool TMainExchangeCommands::ContextChangeAllowed()
{
    // More than a query: on refusal it also tells the user in the status line which dialog to
    // close, so callers can return without a message.
    if (!AtariExportDialogOpen()) return true;
    if (FUi.SetStatusText)
        FUi.SetStatusText(AppText("atari_export.status.busy", "Najpierw zamknij okno eksportu danych Atari."));
    return false;
}

// The paint and mouse handlers test this before they touch the preview session, which exists only
// during a data export.
bool TMainExchangeCommands::AtariExportPreviewActive() const
{
    return FAtariExportPreviewSession != nullptr && FAtariExportPreviewSession->Active();
}

// May be called repeatedly; without a session it does nothing. That lets both error paths of the
// export call it without knowing how far things got.
void TMainExchangeCommands::EndAtariExportPreview()
{
    if (!FAtariExportPreviewSession) return;
    // Moved out of the field first, so the preview already counts as ended while the steps below
    // call back into the window. The session itself is destroyed on return.
    const std::unique_ptr<TAtariExportPreviewSession> session = std::move(FAtariExportPreviewSession);
    session->EndCanvasDrag();
    // The callbacks refer to this object and the canvas, so they are detached once the drag has
    // ended.
    session->OnChanged = nullptr;
    session->OnCanvasChanged = nullptr;
    if (FUi.SetWorkspaceCursor) FUi.SetWorkspaceCursor(TExportFrameDragKind::efdkNone);
    // The repaint removes the frame from the canvas, since DrawAtariExportFrame now finds no
    // active preview.
    if (FUi.InvalidateWorkspaceControl) FUi.InvalidateWorkspaceControl();
}

// Asks for the file name and writes in the form last accepted. It reads the source options and the
// choice of form from the fields, so ExecuteAtariDataExport has to store them before it calls
// this.
void TMainExchangeCommands::WriteAcceptedAtariExport(const TAtariExportPayload& APayload,
                                                     const TAtariBinaryExportOptions& AOptions,
                                                     const std::string& ABaseIdentifier)
{
    std::string fileName;
    if (FAtariExportUseSource) {
        // The preview source gets the same payload, identifier and options as the writer below, so
        // the dialog shows what will be saved.
        const auto source =
            std::make_shared<TAtariSourcePendingFilePreviewSource>(APayload, ABaseIdentifier, FAtariSourceOptions);
        if (!ChooseAtariSourceExportFile(FUi.RunFileDialog, FAtariSourceOptions.Language, APayload.ScreenName, source,
                                         fileName))
            return;
        WriteAtariSourceExport(fileName, APayload, ABaseIdentifier, FAtariSourceOptions);
    } else {
        const auto source = std::make_shared<TAtariBinaryPendingFilePreviewSource>(APayload, AOptions, FPalette);
        if (!ChooseAtariBinaryExportFile(FUi.RunFileDialog, AOptions.Format, APayload.ScreenName, source, fileName))
            return;
        WriteAtariBinaryExport(fileName, APayload, AOptions);
    }
    // Reached only after a finished write: a cancelled file dialog returns earlier and a failing
    // writer raises.
    if (FUi.SetStatusText)
        FUi.SetStatusText(
            AppTextFmt("atari_export.status.saved", "Zapisano dane Atari: %s", {mec_cpp::FileNameOnly(fileName)}));
}

void TMainExchangeCommands::ExecuteAtariDataExport()
{
    // A second export while one is open would replace the frame under the first dialog.
    if (!ContextChangeAllowed()) return;
    try {
        // The payload is built from the project's active screen, so the live picture has to be
        // copied there first or the export would miss the latest edits.
        if (FUi.CaptureActiveScreen) FUi.CaptureActiveScreen();
        const TScreenDocument* screen = FSession->ActiveScreenContext().ActiveScreen();
        const TAtariExportPayload payload = BuildAtariExportPayloadFor(screen, FPalette);
        TAtariBinaryExportOptions options = DefaultAtariBinaryExportOptions(DefaultAtariBinaryExportFormat(payload));
        // The dialog works on copies. If it is cancelled, the remembered options stay as they
        // were.
        TAtariSourceExportOptions sourceOptions = FAtariSourceOptions;
        bool useSource = FAtariExportUseSource;
        std::string identifier = payload.ScreenName;
        // Has to exist before the dialog opens, because the dialog and the canvas handlers share
        // it: a drag on the canvas and an edit in the dialog move the same frame.
        FAtariExportPreviewSession = std::make_unique<TAtariExportPreviewSession>(payload, options);
        FAtariExportPreviewSession->OnChanged = [this] {
            if (FUi.InvalidateWorkspaceControl) FUi.InvalidateWorkspaceControl();
        };
        bool accepted = false;
        try {
            accepted = FUi.ExecuteAtariExportDialog &&
                       FUi.ExecuteAtariExportDialog(payload, options, sourceOptions, identifier, useSource,
                                                    FAtariExportPreviewSession.get());
        } catch (...) {
            // Covers exceptions of every type. The outer handler takes only the program's own, so
            // without this another kind would leave the frame on the canvas and block further
            // commands.
            EndAtariExportPreview();
            throw;
        }
        // Ended before the file dialog and the writing, so the frame is gone from the canvas
        // whichever way the dialog closed.
        EndAtariExportPreview();
        if (accepted) {
            // Stored first, since WriteAcceptedAtariExport reads these fields. They are saved even
            // if the user then cancels the file name.
            FAtariSourceOptions = sourceOptions;
            FAtariExportUseSource = useSource;
            if (FUi.SaveSettings) FUi.SaveSettings();
            WriteAcceptedAtariExport(payload, options, identifier);
        }
    } catch (const Exception& e) {
        // Does nothing when the preview has already ended or was never created, as when building
        // the payload raised.
        EndAtariExportPreview();
        if (FUi.ShowError) FUi.ShowError(e.what());
    }
    if (FUi.ArmWorkspaceMouseGuard) FUi.ArmWorkspaceMouseGuard();
}

TRect TMainExchangeCommands::AtariExportFrameImageRect() const
{
    if (!AtariExportPreviewActive()) return {};
    return ExportFrameImageRect(FAtariExportPreviewSession->Payload(), FAtariExportPreviewSession->Options());
}

// Shifts the image rectangle by the playfield offset, counted in image pixels, then scales by the
// size of one pixel on screen. With pixels 2 wide and an offset of 3, an image Left of 8 becomes 2
// * (8 + 3) = 22.
TRect TMainExchangeCommands::AtariExportFrameCanvasRect() const
{
    if (!AtariExportPreviewActive() || !FUi.QueryPlayfieldOffset || !FUi.QueryPixelScreenWidth ||
        !FUi.QueryPixelScreenHeight)
        return {};
    // A pixel size of 0 is raised to 1, which keeps the rectangle from collapsing.
    const std::int32_t w = std::max(FUi.QueryPixelScreenWidth(), 1);
    const std::int32_t h = std::max(FUi.QueryPixelScreenHeight(), 1);
    const TPoint offset = FUi.QueryPlayfieldOffset();
    const TRect image = AtariExportFrameImageRect();
    return TRect{w * (image.Left + offset.X), h * (image.Top + offset.Y), w * (image.Right + offset.X),
                 h * (image.Bottom + offset.Y)};
}

// The inverse of the frame drawing, in the crop's units: bytes across and lines down. With pixels
// 2 wide, an offset of 3 and 4 pixels per byte, X = 22 gives (22 - 6) / 8 = 2, and so does every X
// up to 29. It reads the preview session without a test, so callers must know that it is active.
TPoint TMainExchangeCommands::CanvasToExportSource(TPoint APoint) const
{
    const std::int32_t w = FUi.QueryPixelScreenWidth ? std::max(FUi.QueryPixelScreenWidth(), 1) : 1;
    const std::int32_t h = FUi.QueryPixelScreenHeight ? std::max(FUi.QueryPixelScreenHeight(), 1) : 1;
    const TPoint offset = FUi.QueryPlayfieldOffset ? FUi.QueryPlayfieldOffset() : TPoint{};
    const std::int32_t perByte =
        PixelsPerPackedByte(PixelPackingForMode(FAtariExportPreviewSession->Payload().GraphicsMode));
    // Points left of the picture count as byte 0. There is no upper limit here; a point beyond the
    // right edge gives a byte past the row.
    const std::int32_t dx = std::max(APoint.X - w * offset.X, 0);
    const std::int32_t dy = APoint.Y - h * offset.Y;
    return TPoint{dx / (w * perByte), dy < 0 ? 0 : dy / h};
}

void TMainExchangeCommands::DrawAtariExportFrame(TCanvas& ACanvas) const
{
    if (!AtariExportPreviewActive()) return;
    const TRect rect = AtariExportFrameCanvasRect();
    if (rect.IsEmpty()) return;
    // Restores the canvas state on leaving, so the pens and brushes set below do not leak into
    // later drawing.
    const TCanvasStateGuard guard(ACanvas);
    const TColor black = RGBToColor(0, 0, 0);
    const TColor yellow = RGBToColor(255, 255, 0);
    ACanvas.Brush.Style = TBrushStyle::bsClear;
    // A wide black line goes under a thin dashed yellow one, so the frame stands out on both light
    // and dark pictures. The clear brush leaves the picture visible inside.
    ACanvas.Pen = TCanvasPen{black, 3, TPenStyle::psSolid};
    ACanvas.Rectangle(rect);
    ACanvas.Pen = TCanvasPen{yellow, 1, TPenStyle::psDash};
    ACanvas.Rectangle(rect);
    const std::int32_t midX = (rect.Left + rect.Right) / 2;
    const std::int32_t midY = (rect.Top + rect.Bottom) / 2;
    // Eight handles: the four corners and the middle of each side. They are drawn after the frame
    // so that its lines do not cross them.
    const TPoint handles[] = {{rect.Left, rect.Top},  {midX, rect.Top},        {rect.Right, rect.Top},
                              {rect.Left, midY},      {rect.Right, midY},      {rect.Left, rect.Bottom},
                              {midX, rect.Bottom},    {rect.Right, rect.Bottom}};
    ACanvas.Brush = TCanvasBrush{yellow, TBrushStyle::bsSolid};
    ACanvas.Pen = TCanvasPen{black, 1, TPenStyle::psSolid};
    // From X - 3 to X + 4 is 7 pixels with the right edge left out, which centres the square on
    // the handle's point.
    for (const TPoint& handle : handles)
        ACanvas.Rectangle(TRect{handle.X - 3, handle.Y - 3, handle.X + 4, handle.Y + 4});
}

// Returns true for every press while the preview is active, which tells the caller that the press
// is used up and must not draw.
bool TMainExchangeCommands::HandleAtariExportFrameMouseDown(TEditorMouseButton AButton, std::int32_t X,
                                                            std::int32_t Y)
{
    if (!AtariExportPreviewActive()) return false;
    // Only the left button works the frame; the others must not reach the picture either.
    if (AButton != TEditorMouseButton::embLeft) return true;
    // Tests the same rectangle that is painted, in canvas pixels, while the drag itself starts
    // from the point converted to bytes and lines.
    const TExportFrameDragKind kind = ExportFrameHitTest(AtariExportFrameCanvasRect(), {X, Y}, mec_cpp::FrameHitTolerance);
    FAtariExportPreviewSession->BeginCanvasDrag(kind, CanvasToExportSource({X, Y}));
    return true;
}

bool TMainExchangeCommands::HandleAtariExportFrameMouseMove(std::int32_t X, std::int32_t Y)
{
    if (!AtariExportPreviewActive()) return false;
    // A running drag keeps its kind even if the pointer leaves the handle. Only without a drag
    // does the move pick a cursor for what lies under the pointer.
    if (FAtariExportPreviewSession->DragKind() != TExportFrameDragKind::efdkNone) {
        FAtariExportPreviewSession->UpdateCanvasDrag(CanvasToExportSource({X, Y}));
        return true;
    }
    if (FUi.SetWorkspaceCursor)
        FUi.SetWorkspaceCursor(ExportFrameHitTest(AtariExportFrameCanvasRect(), {X, Y}, mec_cpp::FrameHitTolerance));
    return true;
}

// Releasing another button leaves a running left-button drag alone, but is still reported as used.
bool TMainExchangeCommands::HandleAtariExportFrameMouseUp(TEditorMouseButton AButton)
{
    if (!AtariExportPreviewActive()) return false;
    if (AButton == TEditorMouseButton::embLeft) FAtariExportPreviewSession->EndCanvasDrag();
    return true;
}

} // namespace orvik
