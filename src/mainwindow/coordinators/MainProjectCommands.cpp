/*
 * Runs the import and export commands between files and the editor session. Packed, mask and Atari
 * imports read a file in one step and apply it in another; the character, SPR and PC picture
 * imports read into locals or a staged screen before they touch the session. Imports into the live
 * session report the changed parts in a TEditorSessionChange. File exports from the session write
 * first and rename the document afterwards. A binary Atari import goes from candidates to a
 * payload, from there to a staged screen, and then either into the project as a new screen or over
 * the active one.
 */
#include "mainwindow/coordinators/MainProjectCommands.h"

#include "exchange/AtariExportPayload.h"
#include "exchange/AtariImportPreview.h"
#include "exchange/AtariSourceExport.h"
#include "exchange/DliAssemblySource.h"
#include "exchange/PngPictureExport.h"
#include "exchange/RawExchangeFiles.h"
#include "model/AtariPalette.h"
#include "model/AtariPixelPacking.h"
#include "model/CharacterConverter.h"
#include "model/CharacterGraphics.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/files/CharacterFileSet.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>
#include <filesystem>

namespace orvik::main_project_commands_cpp {
namespace {

using enum TEditorSessionChangePart;

// Runs before a file is written or the session is changed, so a null session fails without side
// effects.
void RequireSession(const TEditorSession* ASession)
{
    if (ASession == nullptr) throw EArgumentNilException("ASession");
}

TEditorSessionChange Parts(TEditorSessionChangeParts AParts) { return TEditorSessionChange::Create(AParts); }

// Imports name the document after the imported file and mark it modified.
TEditorSessionChange Imported(TEditorSession& ASession, TEditorSessionChange AChange, const std::string& AFileName)
{
    // Merging adds the metadata change to the parts the import has already recorded; an assignment
    // would lose them.
    AChange.Merge(ASession.SetDocumentMetadata(AFileName, true));
    return AChange;
}

// Exports name the document after the written file and keep the modified flag.
void Exported(TEditorSession& ASession, const std::string& AFileName, TEditorSessionChange& AChange)
{
    // Assigned, not merged: an export changes nothing in the session but its metadata. Exporters
    // call this after the write, so a writer that throws leaves the name and AChange as they were.
    AChange = ASession.SetDocumentMetadata(AFileName, ASession.Modified());
}

// The DLI program and the PMG objects belong to the content being replaced. Each caller has to
// list escDli and escPmg among its parts, or listeners would go on showing the old ones.
void ClearDliAndPmg(TEditorSession& ASession)
{
    ASession.DliProgram().Clear();
    ASession.PmgDocument().Clear();
}

std::string Trimmed(const std::string& AText)
{
    const auto first = AText.find_first_not_of(" \t\r\n");
    // A text of nothing but blanks has no first character to cut from, so it gives an empty
    // string.
    if (first == std::string::npos) return {};
    // The length counts both ends: in "  ab " the first kept position is 2 and the last is 3,
    // which makes 3 - 2 + 1 = 2 characters.
    return AText.substr(first, AText.find_last_not_of(" \t\r\n") - first + 1);
}

// Leaves out the request's Picture, since that is the source and not a setting;
// ConvertRequestedPcImage deals with it.
TPcImageConversionSettings PcConversionSettings(const TMainPcImportRequest& ARequest)
{
    TPcImageConversionSettings settings;
    settings.GraphicsMode = ARequest.GraphicsMode;
    settings.ColorRegisters = ARequest.ColorRegisters;
    settings.RegisterMap = ARequest.RegisterMap;
    settings.EnabledColors = ARequest.EnabledColors;
    settings.Width = ARequest.TargetWidth;
    settings.Height = ARequest.TargetHeight;
    settings.ProportionalPixels = ARequest.ProportionalPixels;
    settings.DitherMode = ARequest.DitherMode;
    settings.MaskMode = ARequest.MaskMode;
    settings.ScaleMode = ARequest.ScaleMode;
    settings.PanX = ARequest.PanX;
    settings.PanY = ARequest.PanY;
    return settings;
}

// Counted in bytes, not characters, which is why the shortening in SanitizeAtrViewPageName looks
// for a UTF-8 boundary.
constexpr std::size_t AtrViewPageNameMaxBytes = 64;
// The longest side in pixels that CheckAtariImportPayloadSize accepts; it bounds what
// BuildStagedScreen allocates.
constexpr std::int32_t AtariImportMaxSide = 2048;

} // namespace
} // namespace orvik::main_project_commands_cpp

namespace orvik {

namespace mpc_cpp = main_project_commands_cpp;
using enum TEditorSessionChangePart;

// A new import option has to be copied here and again in PcConversionSettings, or it never reaches
// the converter.
TMainPcImportRequest PcImportRequestFromOptions(const TPcImageImportOptions& AOptions)
{
    TMainPcImportRequest request;
    request.TargetWidth = AOptions.TargetWidth;
    request.TargetHeight = AOptions.TargetHeight;
    request.ScaleMode = AOptions.ScaleMode;
    request.PanX = AOptions.PanX;
    request.PanY = AOptions.PanY;
    request.GraphicsMode = AOptions.GraphicsMode;
    request.ProportionalPixels = AOptions.ProportionalPixels;
    request.DitherMode = AOptions.DitherMode;
    request.ColorRegisters = AOptions.ColorRegisters;
    request.RegisterMap = AOptions.RegisterMap;
    request.EnabledColors = AOptions.EnabledColors;
    request.MaskMode = AOptions.MaskMode;
    request.Picture = AOptions.Picture;
    return request;
}

void ConvertRequestedPcImage(const TMainPcImportRequest& ARequest, const std::string& AFileName, TPixelImage& AImage,
                             TMaskLayer& AMask, const TAtariPalette& APalette,
                             const TPcImageConversionSettings& ASettings)
{
    // A request that already carries a picture is converted from it, and AFileName is then not
    // read.
    if (ARequest.Picture)
        ConvertPcImage(*ARequest.Picture, AImage, AMask, APalette, ASettings);
    else
        ConvertPcImageFile(AFileName, AImage, AMask, APalette, ASettings);
}

// AMode has to be the mode the session will have when ApplyPackedImport runs, because the bytes
// are unpacked there with the session's mode.
void ReadPackedImport(const std::string& AFileName, std::int32_t AWidth, std::int32_t AHeight,
                      TAtariGraphicsMode AMode, TMainRawImportData& AData)
{
    TMainRawImportData data;
    data.Width = AWidth;
    data.Height = AHeight;
    data.Data = ReadRawImageFile(AFileName, AWidth, AHeight, AMode, data.HasTrailingData);
    // Handed over as the last step, so a failed read leaves the caller's AData unchanged.
    AData = std::move(data);
}

// Works like ReadPackedImport but needs no graphics mode, as the mask file is described by width
// and height alone.
void ReadMaskImport(const std::string& AFileName, std::int32_t AWidth, std::int32_t AHeight, TMainRawImportData& AData)
{
    TMainRawImportData data;
    data.Width = AWidth;
    data.Height = AHeight;
    data.Data = ReadRawMaskFile(AFileName, AWidth, AHeight, data.HasTrailingData);
    AData = std::move(data);
}

TEditorSessionChange ApplyPackedImport(TEditorSession* ASession, const std::string& AFileName,
                                       const TMainRawImportData& AData)
{
    mpc_cpp::RequireSession(ASession);
    TEditorSession& session = *ASession;
    mpc_cpp::ClearDliAndPmg(session);
    session.Image().Resize(AData.Width, AData.Height, true);
    // The limit comes from the session's mode, which this import keeps; that is why escMode is not
    // among the reported parts.
    session.Image().SetMaxPixelValue(MaxPixelValueForMode(session.GraphicsMode()));
    // The mask follows the picture's new size, so that both cover the same pixels.
    session.Mask().Resize(AData.Width, AData.Height, true);
    UnpackRawImageData(&session.Image(), session.GraphicsMode(), AData.Data);
    return mpc_cpp::Imported(session, mpc_cpp::Parts({escImage, escMask, escDli, escPmg, escGeometry}), AFileName);
}

TEditorSessionChange ApplyMaskImport(TEditorSession* ASession, const std::string& AFileName,
                                     const TMainRawImportData& AData)
{
    mpc_cpp::RequireSession(ASession);
    TEditorSession& session = *ASession;
    mpc_cpp::ClearDliAndPmg(session);
    TEditorSessionChangeParts parts{escMask, escDli, escPmg};
    // The picture is resized only when the mask has another size, and escImage and escGeometry are
    // reported just then. A 160x96 mask on a 160x96 picture reports the mask, DLI and PMG parts.
    if (session.Image().Width() != AData.Width || session.Image().Height() != AData.Height) {
        session.Image().Resize(AData.Width, AData.Height, true);
        parts.Include(escImage);
        parts.Include(escGeometry);
    }
    session.Mask().Resize(AData.Width, AData.Height, true);
    session.Mask().UnpackBits(AData.Data);
    return mpc_cpp::Imported(session, mpc_cpp::Parts(parts), AFileName);
}

TEditorSessionChange ImportCharacterFilesToSession(TEditorSession* ASession, const std::string& AFileName)
{
    mpc_cpp::RequireSession(ASession);
    TEditorSession& session = *ASession;
    // Read first: a file set that fails leaves the session alone.
    TCharacterDocument document;
    ImportCharacterModeFiles(AFileName, &document);
    mpc_cpp::ClearDliAndPmg(session);
    session.CharacterDocument().Assign(&document);
    // The picture is drawn from the imported characters, so pixels and character data agree. The
    // mask can be sized only afterwards, because the picture's size results from this step.
    CharacterDocumentToImage(&session.CharacterDocument(), &session.Image());
    session.Mask().Resize(session.Image().Width(), session.Image().Height(), true);
    // Mode and colours come from the imported document and replace the session's, hence escMode
    // and escPalette in the result.
    session.SetGraphicsMode(document.GraphicsMode());
    session.SetColorRegisters(document.ColorRegisters());
    session.SetProportionalPixels(false);
    // The document takes the name that ChrmetaFileName derives, whichever file of the set was
    // chosen. ExportCharacterFilesFromSession names it the same way.
    return mpc_cpp::Imported(session,
                             mpc_cpp::Parts({escImage, escMask, escCharacterData, escDli, escPmg, escPalette, escMode,
                                             escGeometry}),
                             ChrmetaFileName(AFileName).string());
}

TEditorSessionChange ImportSprToSession(TEditorSession* ASession, const std::string& AFileName, std::int32_t AWidth)
{
    mpc_cpp::RequireSession(ASession);
    TEditorSession& session = *ASession;
    // Mode and tile size start with the session's values and are passed to the reader as
    // variables; whatever they hold afterwards is stored back into the session.
    TAtariGraphicsMode mode = session.GraphicsMode();
    std::int32_t tileWidth = session.TileWidth();
    std::int32_t tileHeight = session.TileHeight();
    TPixelImage image(1, 1);
    TMaskLayer mask(1, 1);
    // Reads into locals, so an exception leaves the session as it was. The tile height comes
    // before the tile width, and since both are integers the compiler would not notice a swap.
    ImportSprFile(AFileName, image, mask, AWidth, mode, tileHeight, tileWidth);
    mpc_cpp::ClearDliAndPmg(session);
    session.Image() = std::move(image);
    session.Mask() = std::move(mask);
    session.SetGraphicsMode(mode);
    session.SetTileWidth(tileWidth);
    session.SetTileHeight(tileHeight);
    return mpc_cpp::Imported(session, mpc_cpp::Parts({escImage, escMask, escDli, escPmg, escMode, escGeometry}),
                             AFileName);
}

// Differs from ImportSprToSession in that the cell arrangement comes from ACells, ARows and
// AColumns. No mode is passed to the reader, so the session's mode stays and escMode is not
// reported.
TEditorSessionChange ImportSprWithLayoutToSession(TEditorSession* ASession, const std::string& AFileName,
                                                  const TSpriteLayoutCells& ACells, std::int32_t ARows,
                                                  std::int32_t AColumns)
{
    mpc_cpp::RequireSession(ASession);
    TEditorSession& session = *ASession;
    std::int32_t tileWidth = session.TileWidth();
    std::int32_t tileHeight = session.TileHeight();
    TPixelImage image(1, 1);
    TMaskLayer mask(1, 1);
    // As in ImportSprToSession, the tile height comes before the tile width, and the session is
    // not touched until the read has succeeded.
    ImportSprFileWithMap(AFileName, image, mask, ACells, ARows, AColumns, tileHeight, tileWidth);
    mpc_cpp::ClearDliAndPmg(session);
    session.Image() = std::move(image);
    session.Mask() = std::move(mask);
    session.SetTileWidth(tileWidth);
    session.SetTileHeight(tileHeight);
    return mpc_cpp::Imported(session, mpc_cpp::Parts({escImage, escMask, escDli, escPmg, escGeometry}), AFileName);
}

// Builds the complete result of a PC import on a screen of its own. The session is const here, so
// the result and its statistics can be looked at without changing the document.
std::unique_ptr<TScreenDocument> StagePcImport(const TEditorSession& ASession, const TAtariPalette& APalette,
                                               const std::string& AFileName, const TMainPcImportRequest& ARequest,
                                               TCharacterConversionStats& AStats)
{
    const TPcImageConversionSettings settings = mpc_cpp::PcConversionSettings(ARequest);
    auto screen = std::make_unique<TScreenDocument>(0xFFFFFFFFu, std::string(), 1, 1);
    screen->SetGraphicsMode(ARequest.GraphicsMode);
    screen->SetProportionalPixels(ARequest.ProportionalPixels);
    screen->SetScreenGeometry(ASession.ScreenGeometry());
    screen->SetPaletteSlots(ASession.PaletteSlots());
    // The screen stores tile sizes in 16 bits. The clamp turns 0 into 1 and 70000 into 65535,
    // where a bare cast would wrap 70000 to 4464.
    screen->SetTileWidth(static_cast<std::uint16_t>(std::clamp(ASession.TileWidth(), 1, 65535)));
    screen->SetTileHeight(static_cast<std::uint16_t>(std::clamp(ASession.TileHeight(), 1, 65535)));
    TAtariColorRegisters registers = ARequest.ColorRegisters;
    // In the four-colour mode the session's palette slots override the request's colours. The
    // staged screen, its player colours and the character conversion use this adjusted copy.
    if (ARequest.GraphicsMode == TAtariGraphicsMode::agmFourColorCompat)
        SetFourColorSlots(registers, ASession.PaletteSlots());
    screen->SetColorRegisters(registers);
    // Keeps the player colours of the PMG document equal to the registers; the two are stored
    // separately.
    screen->PmgDocument().SyncPlayerColorsFromRegisters(registers);
    ConvertRequestedPcImage(ARequest, AFileName, screen->Image(), screen->Mask(), APalette, settings);
    // Reset before the mode is tested, so a mode without characters returns default statistics
    // instead of those of an earlier import.
    AStats = TCharacterConversionStats();
    TCharacterDocument& characters = screen->CharacterDocument();
    if (GetAtariGraphicsModeInfo(ARequest.GraphicsMode).CharacterMode) {
        // From the live sets: the conversion keeps the protected ones.
        characters.Assign(&ASession.CharacterDocument());
        // Turns the picture into characters and then draws it again from them, so the staged
        // picture shows what the character sets can really hold.
        ConvertImageToCharacters(&screen->Image(), ARequest.GraphicsMode, registers, AStats, &characters);
        CharacterDocumentToImage(&characters, &screen->Image());
        // Set again after the redraw, so that the limit matches the requested mode.
        screen->Image().SetMaxPixelValue(MaxPixelValueForMode(ARequest.GraphicsMode));
    } else {
        characters.Clear();
    }
    return screen;
}

TEditorSessionChange ImportPcImageToSession(TEditorSession* ASession, const TAtariPalette& APalette,
                                            const std::string& AFileName, const TMainPcImportRequest& ARequest,
                                            TCharacterConversionStats& AStats)
{
    mpc_cpp::RequireSession(ASession);
    TEditorSession& session = *ASession;
    // Made aside as the import's check counts it, then taken.
    const std::unique_ptr<TScreenDocument> staged = StagePcImport(session, APalette, AFileName, ARequest, AStats);
    // The session changes from here on; a conversion that fails has already thrown while staging.
    mpc_cpp::ClearDliAndPmg(session);
    session.SetGraphicsMode(ARequest.GraphicsMode);
    session.SetProportionalPixels(ARequest.ProportionalPixels);
    // Taken from the staged screen and not from the request, because staging may have put the
    // session's palette slots into the registers.
    session.SetColorRegisters(staged->ColorRegisters());
    // Comes after ClearDliAndPmg, which would otherwise clear the player colours just set.
    session.PmgDocument().SyncPlayerColorsFromRegisters(staged->ColorRegisters());
    session.Image() = staged->Image();
    session.Mask() = staged->Mask();
    session.CharacterDocument().Assign(&staged->CharacterDocument());
    return mpc_cpp::Imported(session,
                             mpc_cpp::Parts({escImage, escMask, escCharacterData, escDli, escPmg, escPalette, escMode,
                                             escGeometry}),
                             AFileName);
}

// Writes the pixels packed for the session's current mode. Reading them back needs the same width,
// height and mode, which ReadPackedImport takes as arguments.
void ExportPackedImageToFile(TEditorSession* ASession, const std::string& AFileName, TEditorSessionChange& AChange)
{
    mpc_cpp::RequireSession(ASession);
    WriteRawImageFile(AFileName, &ASession->Image(), ASession->GraphicsMode());
    mpc_cpp::Exported(*ASession, AFileName, AChange);
}

void ExportMaskToFile(TEditorSession* ASession, const std::string& AFileName, TEditorSessionChange& AChange)
{
    mpc_cpp::RequireSession(ASession);
    WriteRawMaskFile(AFileName, &ASession->Mask());
    mpc_cpp::Exported(*ASession, AFileName, AChange);
}

void ExportSprFromSession(TEditorSession* ASession, const std::string& AFileName, TSpriteExportContent AContent,
                          TSpriteExportMaskPacking APacking, TEditorSessionChange& AChange)
{
    mpc_cpp::RequireSession(ASession);
    // The tile height is passed before the tile width, in the same order as for the SPR reader.
    ExportSprFile(AFileName, ASession->Image(), ASession->Mask(), APacking, AContent, ASession->GraphicsMode(),
                  ASession->TileHeight(), ASession->TileWidth());
    mpc_cpp::Exported(*ASession, AFileName, AChange);
}

void ExportCharacterFilesFromSession(TEditorSession* ASession, const std::string& AFileName,
                                     TEditorSessionChange& AChange)
{
    mpc_cpp::RequireSession(ASession);
    TEditorSession& session = *ASession;
    // A character mode already has its document. In the other modes a temporary five-colour one is
    // built from the picture, so the session's own characters and mode stay as they are.
    if (GetAtariGraphicsModeInfo(session.GraphicsMode()).CharacterMode) {
        ExportCharacterModeFiles(AFileName, &session.CharacterDocument());
    } else {
        TCharacterDocument document;
        BuildCharacterDocumentFromImage(&session.Image(), TAtariGraphicsMode::agmFiveColorChar,
                                        session.ColorRegisters(), &document);
        ExportCharacterModeFiles(AFileName, &document);
    }
    // The document is named after the derived metadata file, so it carries the same name as after
    // ImportCharacterFilesToSession.
    mpc_cpp::Exported(session, ChrmetaFileName(AFileName).string(), AChange);
}

void ExportCharacterMapFromSession(TEditorSession* ASession, const TCharacterMap* AMap, const std::string& AFileName,
                                   TEditorSessionChange& AChange)
{
    mpc_cpp::RequireSession(ASession);
    // Checked before the manifest is started, so a missing map leaves no file behind.
    if (AMap == nullptr) throw EArgumentNilException("AMap");
    ExportCharacterMapManifest(AFileName, AMap, &ASession->CharacterDocument());
    mpc_cpp::Exported(*ASession, ChrmetaFileName(AFileName).string(), AChange);
}

// The caller passes the base colours and PMG registers instead of leaving them to be read from the
// session. A null AProgram stands for the session's own DLI program, so another program can be
// exported without storing it first.
void ExportDliFromSession(TEditorSession* ASession, const std::string& AFileName,
                          const TAtariColorRegisters& ABaseColors, const TDliPmgRegisters& ABasePmg,
                          const TDliColorProgram* AProgram, TEditorSessionChange& AChange)
{
    mpc_cpp::RequireSession(ASession);
    WriteDliAssemblyFile(AFileName, ABaseColors, ABasePmg, &ASession->CharacterDocument(),
                         AProgram != nullptr ? AProgram : &ASession->DliProgram());
    mpc_cpp::Exported(*ASession, AFileName, AChange);
}

void ExportPmgMemoryFromSession(TEditorSession* ASession, const std::string& AFileName, TEditorSessionChange& AChange)
{
    mpc_cpp::RequireSession(ASession);
    WritePmgMemoryFile(AFileName, &ASession->PmgDocument());
    mpc_cpp::Exported(*ASession, AFileName, AChange);
}

void ExportPmgAssemblyFromSession(TEditorSession* ASession, const std::string& AFileName,
                                  TEditorSessionChange& AChange)
{
    mpc_cpp::RequireSession(ASession);
    WritePmgAssemblyFile(AFileName, &ASession->PmgDocument());
    mpc_cpp::Exported(*ASession, AFileName, AChange);
}

void ExportPmgObjectsFromSession(TEditorSession* ASession, const std::string& AFileName,
                                 TEditorSessionChange& AChange)
{
    mpc_cpp::RequireSession(ASession);
    WritePmgObjectFiles(AFileName, &ASession->PmgDocument());
    mpc_cpp::Exported(*ASession, AFileName, AChange);
}

// Exports either the full screen or the playfield. The full screen adds the geometry, the PMG
// objects and the caller's base registers; the playfield uses the session's own registers and
// leaves ABaseColors and ABasePmg unused.
void ExportPngFromSession(TEditorSession* ASession, const TAtariPalette* APalette, const std::string& AFileName,
                          bool AFullScreen, const TAtariColorRegisters& ABaseColors, const TDliPmgRegisters& ABasePmg,
                          const TDliColorProgram* AProgram, TEditorSessionChange& AChange)
{
    mpc_cpp::RequireSession(ASession);
    if (APalette == nullptr) throw EArgumentNilException("APalette");
    TEditorSession& session = *ASession;
    TScreenRenderContext screen;
    screen.Palette = APalette;
    screen.GraphicsMode = session.GraphicsMode();
    // A program passed in takes precedence over the session's, for both kinds of picture.
    screen.DliProgram = AProgram != nullptr ? AProgram : &session.DliProgram();
    screen.CharacterDocument = &session.CharacterDocument();
    screen.ProportionalPixels = session.ProportionalPixels();
    if (AFullScreen) {
        // The geometry and PMG fields are filled in this branch alone; for the playfield they keep
        // their defaults.
        screen.ColorRegisters = ABaseColors;
        screen.Geometry = session.ScreenGeometry();
        screen.PmgDocument = &session.PmgDocument();
        screen.PmgRegisters = ABasePmg;
        SaveFullScreenPng(AFileName, &session.Image(), screen);
    } else {
        screen.ColorRegisters = session.ColorRegisters();
        SavePlayfieldPng(AFileName, &session.Image(), screen);
    }
    mpc_cpp::Exported(session, AFileName, AChange);
}

// The program is made entirely from AInputs, which the caller has prepared; the session serves
// only to rename the document after the write.
void ExportXexFromSession(TEditorSession* ASession, const std::string& AFileName, bool AAssemblySource,
                          const TXexProgramInputs& AInputs, TEditorSessionChange& AChange)
{
    mpc_cpp::RequireSession(ASession);
    if (AAssemblySource)
        ExportXexAssemblyFile(AFileName, AInputs);
    else
        ExportXexFile(AFileName, AInputs);
    mpc_cpp::Exported(*ASession, AFileName, AChange);
}

std::optional<TDliScreenTiming> SessionDliScreenTiming(const TEditorSession& ASession)
{
    // Fills the inputs the timing is asked with and leaves the others at their defaults. The
    // pointers refer to the session's own objects and are needed just for this call.
    TXexProgramInputs inputs;
    inputs.Image = &ASession.Image();
    inputs.GraphicsMode = ASession.GraphicsMode();
    inputs.PmgSourceWidthMode = ASession.ScreenGeometry().WidthMode;
    inputs.CharacterDocument = &ASession.CharacterDocument();
    inputs.PmgDocument = &ASession.PmgDocument();
    inputs.ProportionalPixels = ASession.ProportionalPixels();
    return XexDliScreenTiming(inputs);
}

// First step of a binary Atari import. The caller keeps the bytes along with the list and passes
// both the data and the chosen candidate to ReadAtariImportPayload.
void ReadAtariImportCandidates(const std::string& AFileName, std::vector<std::uint8_t>& AData,
                               TAtariBinaryImportCandidates& ACandidates)
{
    std::vector<std::uint8_t> data = ReadAtariImportFile(AFileName);
    TAtariBinaryImportCandidates candidates = ListAtariImportCandidates(AFileName, data);
    // An empty list becomes an error here, so a caller that gets a result has at least one
    // candidate to choose from.
    if (candidates.empty())
        throw EAtariBinaryImportError(AppText("atari_import.error.not_recognized",
                                              "Nie mozna rozpoznac geometrii ani profilu pliku Atari."));
    // Both results are handed over at the end, so on failure the caller keeps a matching pair of
    // old data and old candidates.
    AData = std::move(data);
    ACandidates = std::move(candidates);
}

void ReadAtariImportPayload(const std::string& AFileName, const std::vector<std::uint8_t>& AData,
                            const TAtariBinaryImportCandidate& ACandidate, TAtariImportPayload& APayload,
                            const TAtariColorRegisters& ASessionRegisters, bool AUseSessionRegisters)
{
    TAtariImportPayload payload = ImportAtariBinary(AFileName, AData, ACandidate);
    // The session's colours fill in only when the caller asks for it and the file brought none;
    // colours found in the file are kept.
    if (AUseSessionRegisters && !payload.HasColorRegisters) payload.ColorRegisters = ASessionRegisters;
    APayload = std::move(payload);
}

void CheckAtariImportPayloadSize(const TAtariImportPayload& APayload)
{
    // Both sides have to lie in 1..2048: 2048 passes, 0 and 2049 are refused. This comes before
    // the size computation below, which therefore works with small positive numbers.
    if (APayload.Width < 1 || APayload.Width > mpc_cpp::AtariImportMaxSide || APayload.Height < 1 ||
        APayload.Height > mpc_cpp::AtariImportMaxSide)
        throw EAtariBinaryImportError(
            AppMessageTextFmt("Rozmiar importowanego obrazu %dx%d wykracza poza zakres 1..%d.",
                              {APayload.Width, APayload.Height, mpc_cpp::AtariImportMaxSide}));
    const std::int64_t needed = PackedImageSize(APayload.Width, APayload.Height, APayload.GraphicsMode);
    // Too little data is refused, while extra bytes are let through: when 3840 are needed, 3839
    // fail and 4000 pass.
    if (std::int64_t(APayload.PackedPixels.size()) < needed)
        throw EAtariBinaryImportError(
            AppMessageTextFmt("Importowane dane obrazu sa za krotkie: %d zamiast %d bajtow.",
                              {static_cast<std::int64_t>(APayload.PackedPixels.size()), needed}));
}

// Turns free text into a name usable as a single file name part. For example "a/b..c" becomes "a b
// c", while the single dot in "v1.2" stays. The result may be empty, so callers need a fallback.
std::string SanitizeAtrViewPageName(const std::string& AText)
{
    // Separators, control characters, what file systems refuse and runs of dots become one space.
    std::string name;
    for (std::size_t i = 0; i < AText.size(); ++i) {
        const char c = AText[i];
        // With a signed char the bytes of a UTF-8 letter would be negative and fall under the
        // control character test below.
        const auto byte = static_cast<unsigned char>(c);
        bool unsafe = byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
                      c == '"' || c == '<' || c == '>' || c == '|';
        // A dot counts as part of a run when a neighbour is a dot too. The test looks at AText and
        // not at name, where the dots before it have already become spaces.
        if (c == '.' && ((i + 1 < AText.size() && AText[i + 1] == '.') || (i > 0 && AText[i - 1] == '.')))
            unsafe = true;
        const char put = unsafe ? ' ' : c;
        // Collapses spaces as they are added, whether they were in the text or replace a refused
        // character.
        if (put == ' ' && !name.empty() && name.back() == ' ') continue;
        name.push_back(put);
    }
    name = mpc_cpp::Trimmed(name);
    // "." names the folder itself.
    if (name.find_first_not_of(". ") == std::string::npos) return {};
    if (name.size() > mpc_cpp::AtrViewPageNameMaxBytes) {
        // name[cut] is the first byte to be dropped. If it is a continuation byte, the cut would
        // split a character, so it moves back to that character's first byte: a two-byte letter at
        // 63 and 64 gives a cut at 63 and is dropped whole.
        std::size_t cut = mpc_cpp::AtrViewPageNameMaxBytes;
        // Never half a UTF-8 character.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        // Trimmed once more, because the cut can fall right after a space.
        name = mpc_cpp::Trimmed(name.substr(0, cut));
    }
    return name;
}

// Prefers the page name for the ATR view format and falls back to the file's name when nothing of
// the page name is left. The result can still be empty.
std::string AtariImportScreenName(const std::string& AFileName, const TAtariBinaryImportCandidate& ACandidate)
{
    if (ACandidate.Format == TAtariBinaryImportFormat::aifAtrView) {
        const std::string page = SanitizeAtrViewPageName(ACandidate.AtrViewPageName);
        if (!page.empty()) return page;
    }
    // Without the extension: a name that is only an extension leaves nothing.
    std::string name = std::filesystem::path(AFileName).filename().string();
    // Cuts at the last dot, so "a.b.mic" gives "a.b" and ".mic" gives an empty name.
    if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    return SanitizeAtrViewPageName(name);
}

// Fills the document either from exact character data, redrawing the picture from it, or by
// deriving the characters from the unpacked picture. AImage must therefore hold the payload's
// pixels already. An exception can leave ADocument half filled; BuildStagedScreen then drops the
// whole screen.
void StageCharacterDocument(const TAtariImportPayload& APayload, TPixelImage* AImage, TCharacterDocument& ADocument)
{
    // Cleared before the test, so a payload without characters, or with a mode that has none, ends
    // with an empty document.
    ADocument.Clear();
    if (!APayload.HasCharacterData || AImage == nullptr || !GetAtariGraphicsModeInfo(APayload.GraphicsMode).CharacterMode)
        return;
    if (APayload.HasExactCharacterData) {
        // Widened to 64 bits so that the products in the check cannot overflow.
        const std::int64_t width = APayload.CharacterScreenWidth;
        const std::int64_t height = APayload.CharacterScreenHeight;
        const std::int64_t sets = APayload.CharacterSetCount;
        // The loops below index these buffers without further tests of their size. A 40x24 screen
        // with 2 sets needs 960 cells, 24 line entries and twice CharacterSetDataSize bytes.
        if (width <= 0 || height <= 0 || sets <= 0 ||
            std::int64_t(APayload.CharacterSetData.size()) < sets * CharacterSetDataSize ||
            std::int64_t(APayload.CharacterScreenData.size()) < width * height ||
            std::int64_t(APayload.CharacterLineSets.size()) < height)
            throw EAtariBinaryImportError(AppMessageText("Dokladne dane znakowe importu sa niekompletne."));
        ADocument.SetGraphicsMode(APayload.GraphicsMode);
        ADocument.SetColorRegisters(APayload.ColorRegisters);
        TCharacterScreen& screen = ADocument.Screen();
        screen.Resize(static_cast<int>(width), static_cast<int>(height));
        for (std::int64_t i = 0; i < sets; ++i) {
            TCharacterSet& set = ADocument.AddCharacterSet();
            set.LoadBytes(std::span<const std::uint8_t>(
                APayload.CharacterSetData.data() + static_cast<std::size_t>(i) * CharacterSetDataSize,
                CharacterSetDataSize));
            // Lines refer to sets by index, so the imported sets are marked to be kept when the
            // sets are optimized.
            set.SetPreserveOnOptimization(true);
            set.SetSourceFileName(APayload.SourceFileName);
        }
        for (int y = 0; y < screen.Height(); ++y) {
            const std::uint8_t setIndex = APayload.CharacterLineSets[static_cast<std::size_t>(y)];
            // Set indices count from 0: with 2 sets a line may name 0 or 1, and 2 is refused.
            if (setIndex >= sets)
                throw EAtariBinaryImportError(
                    AppMessageTextFmt("Wiersz %d wskazuje nieistniejacy charset %d.", {y, static_cast<int>(setIndex)}));
            screen.SetLineCharacterSet(y, setIndex);
            for (int x = 0; x < screen.Width(); ++x)
                screen.SetCell(x, y, APayload.CharacterScreenData[static_cast<std::size_t>(y * width + x)]);
        }
        // The exact characters take precedence over the unpacked pixels, so the picture is drawn
        // again from them.
        CharacterDocumentToImage(&ADocument, AImage);
        return;
    }
    BuildCharacterDocumentFromImage(AImage, APayload.GraphicsMode, APayload.ColorRegisters, &ADocument);
    TCharacterScreen& screen = ADocument.Screen();
    // The attributes are stored row by row for the payload's screen size; with another size they
    // would land on the wrong cells.
    if (screen.Width() != APayload.CharacterScreenWidth || screen.Height() != APayload.CharacterScreenHeight)
        throw EAtariBinaryImportError(AppMessageText("Odtworzony ekran znakowy ma geometrie niezgodna z plikiem MCH."));
    for (int y = 0; y < screen.Height(); ++y)
        for (int x = 0; x < screen.Width(); ++x) {
            const std::size_t cell = static_cast<std::size_t>(y) * screen.Width() + x;
            // Cells beyond the end of the attribute list count as having no attribute.
            const std::uint8_t attribute = cell < APayload.CharacterAttributes.size() ? APayload.CharacterAttributes[cell] : 0;
            // The low seven bits stay as built and bit 7 comes from the file: 0x25 with attribute
            // 0x80 becomes 0xA5, and 0xA5 with attribute 0 becomes 0x25.
            screen.SetCell(x, y, static_cast<std::uint8_t>((screen.GetCell(x, y) & 0x7F) | (attribute & 0x80)));
        }
}

void StageDliProgram(const TAtariImportPayload& APayload, TDliColorProgram& AProgram)
{
    ImportPayloadToDliProgram(APayload, AProgram);
}

void StagePmgDocument(const TAtariImportPayload& APayload, TPmgDocument& ADocument)
{
    ImportPayloadToPmgDocument(APayload, ADocument);
}

// Turns a payload into a complete screen outside the project. A step that throws takes the
// unfinished screen with it, so neither project nor session notices.
std::unique_ptr<TScreenDocument> BuildStagedScreen(const TAtariImportPayload& APayload, const std::string& AName,
                                                   std::int32_t ATileWidth, std::int32_t ATileHeight)
{
    // A hostile header must not make us allocate a huge picture.
    CheckAtariImportPayloadSize(APayload);
    auto screen = std::make_unique<TScreenDocument>(0xFFFFFFFFu, AName, APayload.Width, APayload.Height);
    screen->SetGraphicsMode(APayload.GraphicsMode);
    screen->SetProportionalPixels(APayload.ProportionalPixels);
    screen->SetScreenGeometry(APayload.ScreenGeometry);
    screen->SetColorRegisters(APayload.ColorRegisters);
    screen->SetPaletteSlots(GetFourColorSlots(APayload.ColorRegisters));
    screen->SetTileWidth(static_cast<std::uint16_t>(std::clamp(ATileWidth, 1, 65535)));
    screen->SetTileHeight(static_cast<std::uint16_t>(std::clamp(ATileHeight, 1, 65535)));
    TPixelImage& image = screen->Image();
    image.Resize(APayload.Width, APayload.Height, true);
    image.SetMaxPixelValue(MaxPixelValueForMode(APayload.GraphicsMode));
    // The pixels have to be in place before StageCharacterDocument, which may derive the
    // characters from them.
    UnpackImagePixels(&image, APayload.GraphicsMode, APayload.PackedPixels);
    screen->Mask().Resize(APayload.Width, APayload.Height, true);
    StageCharacterDocument(APayload, &image, screen->CharacterDocument());
    StageDliProgram(APayload, screen->DliProgram());
    StagePmgDocument(APayload, screen->PmgDocument());
    return screen;
}

// Copies the staged screen into a new one owned by the project and returns its id. The staged
// screen stays with the caller, and the live content of the session is left alone.
std::uint32_t AddStagedScreenToProject(const std::string& AName, const TScreenDocument* AStagedScreen,
                                       TEditorSession* ASession)
{
    if (AStagedScreen == nullptr) throw EArgumentNilException("AStagedScreen");
    mpc_cpp::RequireSession(ASession);
    TScreenWorldProject& project = ASession->ActiveScreenContext().Project();
    const TScreenDocument& staged = *AStagedScreen;
    TScreenDocument& screen = project.AddScreen(AName, staged.Image().Width(), staged.Image().Height());
    // The contents are copied piece by piece, so a property added to TScreenDocument has to be
    // added here, and in AdoptStagedScreen if the live session has it too.
    screen.Image() = staged.Image();
    screen.Mask() = staged.Mask();
    screen.SetTileWidth(staged.TileWidth());
    screen.SetTileHeight(staged.TileHeight());
    screen.SetScreenGeometry(staged.ScreenGeometry());
    screen.SetProportionalPixels(staged.ProportionalPixels());
    screen.SetColorRegisters(staged.ColorRegisters());
    screen.SetGraphicsMode(staged.GraphicsMode());
    screen.SetPaletteSlots(staged.PaletteSlots());
    screen.PmgDocument() = staged.PmgDocument();
    screen.DliProgram().Assign(&staged.DliProgram());
    screen.CharacterDocument().Assign(&staged.CharacterDocument());
    // A character screen is opened from its layout.
    if (GetAtariGraphicsModeInfo(staged.GraphicsMode()).CharacterMode)
        screen.CaptureCharacterLayout(&screen.CharacterDocument());
    // Screen and session are marked separately: the one records that this screen changed, the
    // other that the document needs saving.
    screen.MarkChanged();
    ASession->SetModified(true);
    return screen.Id();
}

// Replaces the live content of the session with the staged screen, where AddStagedScreenToProject
// makes a new one. The session's tile size is not taken over.
void AdoptStagedScreen(const TScreenDocument* AStagedScreen, TEditorSession* ASession, TEditorSessionChange& AChange)
{
    if (AStagedScreen == nullptr) throw EArgumentNilException("AStagedScreen");
    mpc_cpp::RequireSession(ASession);
    TEditorSession& session = *ASession;
    const TScreenDocument& staged = *AStagedScreen;
    TActiveScreenContext& context = session.ActiveScreenContext();
    // The imported sets are the active screen's own from now on.
    if (TScreenDocument* active = context.ActiveScreen(); active != nullptr)
        context.Project().DetachScreenCharacterSets(active);
    // Runs after the active screen's character sets have been detached, so the sets assigned below
    // do not reach other screens through shared ones.
    session.SetGraphicsMode(staged.GraphicsMode());
    session.SetProportionalPixels(staged.ProportionalPixels());
    session.SetScreenGeometry(staged.ScreenGeometry());
    session.SetColorRegisters(staged.ColorRegisters());
    session.SetPaletteSlots(staged.PaletteSlots());
    session.Image() = staged.Image();
    session.Mask() = staged.Mask();
    session.CharacterDocument().Assign(&staged.CharacterDocument());
    session.DliProgram().Assign(&staged.DliProgram());
    session.PmgDocument() = staged.PmgDocument();
    AChange = mpc_cpp::Parts({escImage, escMask, escCharacterData, escDli, escPmg, escPalette, escMode, escGeometry});
    // Keeps the current file name, unlike the direct imports, and merely marks the document
    // modified. Merging preserves the parts assigned in the line before.
    AChange.Merge(session.SetDocumentMetadata(session.CurrentFileName(), true));
}

// Checks the palette here and passes AScreen on as it is. The payload serves both writers below,
// so one build can feed a binary and a source export.
TAtariExportPayload BuildAtariExportPayloadFor(const TScreenDocument* AScreen, const TAtariPalette* APalette)
{
    if (APalette == nullptr) throw EArgumentNilException("APalette");
    return BuildScreenExportPayload(AScreen, APalette);
}

void WriteAtariBinaryExport(const std::string& AFileName, const TAtariExportPayload& APayload,
                            const TAtariBinaryExportOptions& AOptions)
{
    WriteAtariBinaryExportFile(AFileName, APayload, AOptions);
}

void WriteAtariSourceExport(const std::string& AFileName, const TAtariExportPayload& APayload,
                            const std::string& ABaseIdentifier, const TAtariSourceExportOptions& AOptions)
{
    // The contents and names are settled in the document first; the same options then go to the
    // writer, so what is exported stays separate from how the file is written.
    const TAtariSourceDocument document = BuildAtariSourceDocument(APayload, ABaseIdentifier, AOptions.Contents);
    WriteAtariSourceFile(AFileName, document, AOptions);
}

} // namespace orvik
