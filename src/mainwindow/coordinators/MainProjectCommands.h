#pragma once
// The session routines behind the import and export commands: which documents of the session go
// into a file or come out of one, what is cleared or kept, and the change each one reports. Every
// reader and writer belongs to the exchange formats; a null session raises EArgumentNilException.
#include "exchange/AtariBinaryExport.h"
#include "exchange/AtariBinaryImport.h"
#include "exchange/PcImageImportOptions.h"
#include "exchange/SprFiles.h"
#include "exchange/TileMapExport.h"
#include "exchange/XexViewerProgram.h"
#include "model/AtariSourceExportOptions.h"
#include "model/EditorSession.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvik {

class TAtariPalette;
class TCharacterMap;
class TScreenDocument;
struct TCharacterConversionStats;

struct TMainRawImportData {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::uint8_t> Data;
    bool HasTrailingData = false;
};

// The PC picture import dialog's choices that the conversion needs.
struct TMainPcImportRequest {
    std::int32_t TargetWidth = 0;
    std::int32_t TargetHeight = 0;
    TPcImageScaleMode ScaleMode = TPcImageScaleMode::pismStretch;
    std::int32_t PanX = 0;
    std::int32_t PanY = 0;
    TAtariGraphicsMode GraphicsMode = DefaultGraphicsMode();
    bool ProportionalPixels = false;
    TPcImageDitherMode DitherMode = TPcImageDitherMode::pdmNone;
    TAtariColorRegisters ColorRegisters{};
    TPcImageColorRegisterMap RegisterMap{};
    TPcImageEnabledColors EnabledColors{};
    TPcImageMaskMode MaskMode = TPcImageMaskMode::pimmNone;
    // The picture the dialog read; empty: the file is read.
    std::shared_ptr<TPcImageSource> Picture;
};
TMainPcImportRequest PcImportRequestFromOptions(const TPcImageImportOptions& AOptions);
// Converts the picture the dialog read, or else reads AFileName.
void ConvertRequestedPcImage(const TMainPcImportRequest& ARequest, const std::string& AFileName, TPixelImage& AImage,
                             TMaskLayer& AMask, const TAtariPalette& APalette,
                             const TPcImageConversionSettings& ASettings);

// Packed pixels and mask bits: the size comes from the caller, the file only supplies the bytes.
void ReadPackedImport(const std::string& AFileName, std::int32_t AWidth, std::int32_t AHeight,
                      TAtariGraphicsMode AMode, TMainRawImportData& AData);
void ReadMaskImport(const std::string& AFileName, std::int32_t AWidth, std::int32_t AHeight, TMainRawImportData& AData);
TEditorSessionChange ApplyPackedImport(TEditorSession* ASession, const std::string& AFileName,
                                       const TMainRawImportData& AData);
// The image is resized only when its size differs from the data's.
TEditorSessionChange ApplyMaskImport(TEditorSession* ASession, const std::string& AFileName,
                                     const TMainRawImportData& AData);
TEditorSessionChange ImportCharacterFilesToSession(TEditorSession* ASession, const std::string& AFileName);
// Mode, tile width and tile height come back from the reader.
TEditorSessionChange ImportSprToSession(TEditorSession* ASession, const std::string& AFileName, std::int32_t AWidth);
TEditorSessionChange ImportSprWithLayoutToSession(TEditorSession* ASession, const std::string& AFileName,
                                                  const TSpriteLayoutCells& ACells, std::int32_t ARows,
                                                  std::int32_t AColumns);
TEditorSessionChange ImportPcImageToSession(TEditorSession* ASession, const TAtariPalette& APalette,
                                            const std::string& AFileName, const TMainPcImportRequest& ARequest,
                                            TCharacterConversionStats& AStats);
// The live picture a PC import into a new picture leaves, made aside from ASession's: the
// converted picture and mask, its mode and registers and, in a character mode, the characters
// converted from the live ones (keeping their protected sets); no DLI program, the players'
// colours from the registers. Raises what the conversion raises.
std::unique_ptr<TScreenDocument> StagePcImport(const TEditorSession& ASession, const TAtariPalette& APalette,
                                               const std::string& AFileName, const TMainPcImportRequest& ARequest,
                                               TCharacterConversionStats& AStats);

void ExportPackedImageToFile(TEditorSession* ASession, const std::string& AFileName, TEditorSessionChange& AChange);
void ExportMaskToFile(TEditorSession* ASession, const std::string& AFileName, TEditorSessionChange& AChange);
void ExportSprFromSession(TEditorSession* ASession, const std::string& AFileName, TSpriteExportContent AContent,
                          TSpriteExportMaskPacking APacking, TEditorSessionChange& AChange);
// Outside a character mode a character document is built from the image for the files.
void ExportCharacterFilesFromSession(TEditorSession* ASession, const std::string& AFileName,
                                     TEditorSessionChange& AChange);
void ExportCharacterMapFromSession(TEditorSession* ASession, const TCharacterMap* AMap, const std::string& AFileName,
                                   TEditorSessionChange& AChange);
void ExportDliFromSession(TEditorSession* ASession, const std::string& AFileName,
                          const TAtariColorRegisters& ABaseColors, const TDliPmgRegisters& ABasePmg,
                          const TDliColorProgram* AProgram, TEditorSessionChange& AChange);
void ExportPmgMemoryFromSession(TEditorSession* ASession, const std::string& AFileName, TEditorSessionChange& AChange);
void ExportPmgAssemblyFromSession(TEditorSession* ASession, const std::string& AFileName,
                                  TEditorSessionChange& AChange);
void ExportPmgObjectsFromSession(TEditorSession* ASession, const std::string& AFileName,
                                 TEditorSessionChange& AChange);
// Full screen: overscan border and players on top, in the base registers; else the playfield alone
// in the session's own registers.
void ExportPngFromSession(TEditorSession* ASession, const TAtariPalette* APalette, const std::string& AFileName,
                          bool AFullScreen, const TAtariColorRegisters& ABaseColors, const TDliPmgRegisters& ABasePmg,
                          const TDliColorProgram* AProgram, TEditorSessionChange& AChange);
void ExportXexFromSession(TEditorSession* ASession, const std::string& AFileName, bool AAssemblySource,
                          const TXexProgramInputs& AInputs, TEditorSessionChange& AChange);
// The DMA the XEX export's DLI handlers would run against for the session's screen, with its
// players when it has any; none when the screen cannot be exported.
std::optional<TDliScreenTiming> SessionDliScreenTiming(const TEditorSession& ASession);

// Atari picture files.
void ReadAtariImportCandidates(const std::string& AFileName, std::vector<std::uint8_t>& AData,
                               TAtariBinaryImportCandidates& ACandidates);
// A payload without colour registers of its own takes ASessionRegisters when AUseSessionRegisters.
void ReadAtariImportPayload(const std::string& AFileName, const std::vector<std::uint8_t>& AData,
                            const TAtariBinaryImportCandidate& ACandidate, TAtariImportPayload& APayload,
                            const TAtariColorRegisters& ASessionRegisters, bool AUseSessionRegisters);
// Each side 1..2048 and enough packed bytes for it, else EAtariBinaryImportError: checked before
// anything is allocated for the picture.
void CheckAtariImportPayloadSize(const TAtariImportPayload& APayload);
// The screen's name: a non-blank ATRVIEW page name, else the file's name without folder and
// extension; what comes from the file is made safe first. Empty when nothing is left.
std::string AtariImportScreenName(const std::string& AFileName, const TAtariBinaryImportCandidate& ACandidate);
// A page name from a file, safe as a file name (no separators, "..", control characters; at most
// 64 bytes) and as a screen name.
std::string SanitizeAtrViewPageName(const std::string& AText);
void StageCharacterDocument(const TAtariImportPayload& APayload, TPixelImage* AImage, TCharacterDocument& ADocument);
void StageDliProgram(const TAtariImportPayload& APayload, TDliColorProgram& AProgram);
void StagePmgDocument(const TAtariImportPayload& APayload, TPmgDocument& ADocument);
// A screen that is in no project yet (its id no project screen has).
std::unique_ptr<TScreenDocument> BuildStagedScreen(const TAtariImportPayload& APayload, const std::string& AName,
                                                   std::int32_t ATileWidth, std::int32_t ATileHeight);
// The new screen's id.
std::uint32_t AddStagedScreenToProject(const std::string& AName, const TScreenDocument* AStagedScreen,
                                       TEditorSession* ASession);
void AdoptStagedScreen(const TScreenDocument* AStagedScreen, TEditorSession* ASession, TEditorSessionChange& AChange);
TAtariExportPayload BuildAtariExportPayloadFor(const TScreenDocument* AScreen, const TAtariPalette* APalette);
void WriteAtariBinaryExport(const std::string& AFileName, const TAtariExportPayload& APayload,
                            const TAtariBinaryExportOptions& AOptions);
void WriteAtariSourceExport(const std::string& AFileName, const TAtariExportPayload& APayload,
                            const std::string& ABaseIdentifier, const TAtariSourceExportOptions& AOptions);

} // namespace orvik
