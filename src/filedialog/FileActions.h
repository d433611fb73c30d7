#pragma once
// One function per document command that fills the file dialog's request (filters, title, context,
// default extension, raw preview) and turns the answer into a file name and, for the editor's own
// open and save, the kind of reader or writer to use. The dialog itself is the runner's business.
#include "exchange/AtariBinaryExport.h"
#include "filedialog/OrvFileDialogRequest.h"
#include "model/AtariGraphicsModes.h"
#include "model/AtariSourceExportOptions.h"

#include <cstdint>
#include <string>

namespace orvik {

enum class TEditorOpenFileKind : std::uint8_t {
    ofkProject, ofkPacked, ofkSpr, ofkCharacter, ofkMask, ofkPcImage, ofkAtariBinary
};
inline constexpr int EditorOpenFileKindCount = static_cast<int>(TEditorOpenFileKind::ofkAtariBinary) + 1;

enum class TEditorSaveFileKind : std::uint8_t {
    sfkProject, sfkPacked, sfkSpr, sfkCharacter, sfkPng, sfkMask, sfkPmgBin, sfkPmgAsm, sfkPmgObjects, sfkDliAsm,
    sfkXex, sfkXexAsm, sfkTileSet, sfkTileMap
};
inline constexpr int EditorSaveFileKindCount = static_cast<int>(TEditorSaveFileKind::sfkTileMap) + 1;

TOrvFileFormatId PackedFilterForMode(TAtariGraphicsMode AMode);
std::string PackedExtensionForMode(TAtariGraphicsMode AMode);

void AddFormatFilter(TOrvFileFilters& AFilters, TOrvFileFormatId AFormatId);
void AddAllFilesFilter(TOrvFileFilters& AFilters);
TOrvFileFilters EditorOpenFilters();
TOrvFileFilters EditorSaveFilters(TAtariGraphicsMode AMode);

// Disabled unless both sides are positive.
TOrvRawPreviewParameters RawPreviewForImage(TAtariGraphicsMode AMode, std::int32_t AWidth, std::int32_t AHeight,
                                            bool AProportional);

// By the format first, then by the extension; Exception when neither tells.
TEditorOpenFileKind EditorOpenFileKindFor(const std::string& AFileName, TOrvFileFormatId AFormatId);
TEditorSaveFileKind EditorSaveFileKindFor(const std::string& AFileName, TOrvFileFormatId AFilterId);

TOrvFileFormatId AtariBinaryExportFilterId(TAtariBinaryExportFormat AFormat);

// Everything a command puts into the request.
struct TFileActionRequest {
    TOrvFileDialogMode Mode = TOrvFileDialogMode::ofdmOpen;
    std::string TitleTextId;
    TOrvPendingFilePreviewSourceRef PendingSource;
    TOrvRawPreviewParameters RawPreview;
    TOrvFileFormatId DefaultFilterId = TOrvFileFormatId::offUnknown;
    TOrvFileFilters Filters;
    std::string DefaultExtension;
    std::string SuggestedFileName;
    // Not an existing folder: the process's current directory.
    std::string InitialDirectory;
    // Over the context's last folder, when it is an existing folder.
    bool InitialDirectoryWins = false;
    std::string ContextId;
    TOrvPendingPreviewVariantId DefaultPendingPreviewVariant = TOrvPendingPreviewVariantId::oppvDefault;
};

// True with the first file name when the dialog was accepted with one; AResult gets the whole
// answer. An empty runner counts as cancelled.
bool RunFileActionDialog(const TOrvFileDialogRunner& ARunner, const TFileActionRequest& AAction,
                         std::string& AFileName, TOrvFileDialogResult& AResult);

// A one-format choice (BuildSelectOrvFileRequest) through the runner: true with the first file name
// when accepted with one, else false with an empty name.
bool RunSelectOrvFile(const TOrvFileDialogRunner& ARunner, const TOrvFileDialogRequest& ARequest,
                      std::string& AFileName);

// Every command returns false with an empty name when cancelled, its other outputs as they
// started.
bool ChooseEditorOpenFile(const TOrvFileDialogRunner& ARunner, TAtariGraphicsMode AMode, std::int32_t AWidth,
                          std::int32_t AHeight, bool AProportional, std::string& AFileName,
                          TEditorOpenFileKind& AKind);

struct TEditorSaveChoice {
    std::string FileName;
    TEditorSaveFileKind Kind = TEditorSaveFileKind::sfkProject;
    TOrvPendingPreviewVariantId Variant = TOrvPendingPreviewVariantId::oppvDefault;
    bool FullScreen = true;
};
// A document that has a file starts the dialog in that file's folder with its name, whatever folder
// the context used last, so accepting the proposal saves that file.
bool ChooseEditorSaveFile(const TOrvFileDialogRunner& ARunner, TAtariGraphicsMode AMode, std::int32_t AWidth,
                          std::int32_t AHeight, bool AProportional, const std::string& ACurrentFileName,
                          const TOrvPendingFilePreviewSourceRef& ASource, TEditorSaveChoice& AChoice);

bool ChoosePackedImportFile(const TOrvFileDialogRunner& ARunner, TAtariGraphicsMode AMode, std::int32_t AWidth,
                            std::int32_t AHeight, bool AProportional, std::string& AFileName);
bool ChooseMaskImportFile(const TOrvFileDialogRunner& ARunner, TAtariGraphicsMode AMode, std::int32_t AWidth,
                          std::int32_t AHeight, bool AProportional, std::string& AFileName);
bool ChoosePackedExportFile(const TOrvFileDialogRunner& ARunner, TAtariGraphicsMode AMode, std::int32_t AWidth,
                            std::int32_t AHeight, bool AProportional, const TOrvPendingFilePreviewSourceRef& ASource,
                            std::string& AFileName);
bool ChooseMaskExportFile(const TOrvFileDialogRunner& ARunner, TAtariGraphicsMode AMode, std::int32_t AWidth,
                          std::int32_t AHeight, bool AProportional, const TOrvPendingFilePreviewSourceRef& ASource,
                          std::string& AFileName);
bool ChoosePngExportFile(const TOrvFileDialogRunner& ARunner, const TOrvPendingFilePreviewSourceRef& ASource,
                         std::string& AFileName, bool& AFullScreen);
bool ChooseProjectSaveFile(const TOrvFileDialogRunner& ARunner, const std::string& ACurrentFileName,
                           const TOrvPendingFilePreviewSourceRef& ASource, std::string& AFileName);
bool ChooseAtariBinaryExportFile(const TOrvFileDialogRunner& ARunner, TAtariBinaryExportFormat AFormat,
                                 const std::string& ASuggestedName, const TOrvPendingFilePreviewSourceRef& ASource,
                                 std::string& AFileName);
bool ChooseAtariSourceExportFile(const TOrvFileDialogRunner& ARunner, TAtariSourceLanguage ALanguage,
                                 const std::string& ASuggestedName, const TOrvPendingFilePreviewSourceRef& ASource,
                                 std::string& AFileName);
bool ChoosePaletteFile(const TOrvFileDialogRunner& ARunner, std::string& AFileName);

} // namespace orvik
