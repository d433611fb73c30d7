/*
 * Turns the editor's open, save, import and export commands into file dialog requests and reads
 * the answer back as a file name, a file kind or a preview variant. Each Choose function builds a
 * TFileActionRequest through OpenAction or SaveAction, adjusts a few fields and passes it to
 * RunFileActionDialog, which fills the request for the runner supplied by the caller. Folders are
 * queried, but no file is opened here, and no state is kept between calls. A false return covers a
 * cancelled dialog, an unset runner and a missing name alike. The two general editor dialogs also
 * classify the chosen file, and that step can throw after the user has accepted.
 */
#include "filedialog/FileActions.h"

#include "model/AtariPalette.h"
#include "model/AtariPixelPacking.h"
#include "platform/AppText.h"
#include "platform/Errors.h"

#include <filesystem>
#include <system_error>

namespace orvik::file_actions_cpp {
namespace {

namespace fs = std::filesystem;
using enum TOrvFileFormatId;

// Both ends are included, and the test relies on the declaration order of TOrvFileFormatId. Moving
// an enumerator, or adding one between two bounds used below, changes which file kind it is
// classified as.
bool InRange(TOrvFileFormatId AId, TOrvFileFormatId AFirst, TOrvFileFormatId ALast)
{
    return AId >= AFirst && AId <= ALast;
}

std::string CurrentDirectory()
{
    // The error_code overload keeps a failed lookup, such as a deleted working directory, from
    // throwing; the caller gets an empty string and the dialog still runs.
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    return ec ? std::string() : current.string();
}

// Returns AFolder exactly as given when it exists. RunFileActionDialog depends on this, as it
// compares the result with the requested folder to learn whether the fallback was taken.
std::string ExistingFolderOrCurrent(const std::string& AFolder)
{
    std::error_code ec;
    // A folder that cannot be queried makes is_directory return false through ec, so it is
    // replaced just like a missing one.
    if (!AFolder.empty() && fs::is_directory(AFolder, ec)) return AFolder;
    return CurrentDirectory();
}

// The folder of the name made absolute; empty for an empty name.
std::string FolderOf(const std::string& AFileName)
{
    if (AFileName.empty()) return {};
    std::error_code ec;
    // The file need not exist for this. With /work as the current directory, "fox.orv" gives /work
    // and "art/fox.orv" gives /work/art.
    fs::path full = fs::absolute(fs::path(AFileName), ec);
    // Without an absolute form the name is used as it stands. A bare name then yields an empty
    // folder, which ExistingFolderOrCurrent later replaces.
    if (ec) full = fs::path(AFileName);
    return full.parent_path().string();
}

// Empty for an empty name and for one ending in a separator, so the dialog then gets no suggested
// name.
std::string FilePartOf(const std::string& AFileName)
{
    return fs::path(AFileName).filename().string();
}

// The order of AFormats matters: OpenAction and SaveAction take the front filter as the default,
// so the main format goes first. The all-files filter is added last.
TOrvFileFilters FiltersOf(std::initializer_list<TOrvFileFormatId> AFormats)
{
    TOrvFileFilters filters;
    for (TOrvFileFormatId format : AFormats) AddFormatFilter(filters, format);
    AddAllFilesFilter(filters);
    return filters;
}

TFileActionRequest OpenAction(std::string AContextId, TOrvFileFilters AFilters, TOrvRawPreviewParameters ARawPreview)
{
    TFileActionRequest action;
    action.Mode = TOrvFileDialogMode::ofdmOpen;
    action.TitleTextId = "file_dialog.open.title";
    action.Filters = std::move(AFilters);
    // Read from action.Filters because AFilters has just been moved from. With no filters at all
    // the default is offUnknown, which also avoids calling front() on an empty list.
    action.DefaultFilterId = action.Filters.empty() ? offUnknown : action.Filters.front().FormatId;
    action.ContextId = std::move(AContextId);
    action.RawPreview = ARawPreview;
    action.InitialDirectory = CurrentDirectory();
    return action;
}

// Fills what the save dialogs have in common. The default filter is the front one and the folder
// is the current directory; callers that know better overwrite these fields, or the suggested
// name, before running the action.
TFileActionRequest SaveAction(std::string ATitleTextId, std::string AContextId, TOrvFileFilters AFilters,
                              std::string ADefaultExtension, const TOrvPendingFilePreviewSourceRef& ASource)
{
    TFileActionRequest action;
    action.Mode = TOrvFileDialogMode::ofdmSave;
    action.TitleTextId = std::move(ATitleTextId);
    action.Filters = std::move(AFilters);
    action.DefaultFilterId = action.Filters.empty() ? offUnknown : action.Filters.front().FormatId;
    action.DefaultExtension = std::move(ADefaultExtension);
    action.ContextId = std::move(AContextId);
    action.PendingSource = ASource;
    action.InitialDirectory = CurrentDirectory();
    return action;
}

// For dialogs whose command already fixes what is read or written: the chosen filter and preview
// variant are dropped and just the name goes back.
bool RunForName(const TOrvFileDialogRunner& ARunner, const TFileActionRequest& AAction, std::string& AFileName)
{
    TOrvFileDialogResult result;
    return RunFileActionDialog(ARunner, AAction, AFileName, result);
}

} // namespace
} // namespace orvik::file_actions_cpp

namespace orvik {

namespace fa_cpp = file_actions_cpp;
using enum TOrvFileFormatId;

// Follows the bit depth of the mode; any packing other than 1 or 4 bits per pixel takes the 2-bit
// filter. Keep the cases in step with PackedExtensionForMode, since ChoosePackedExportFile uses
// the two together.
TOrvFileFormatId PackedFilterForMode(TAtariGraphicsMode AMode)
{
    switch (GetAtariGraphicsModeInfo(AMode).Packing) {
    case TAtariPixelPacking::app1bpp: return offPacked1Bpp;
    case TAtariPixelPacking::app4bpp: return offPacked4Bpp;
    default: return offPacked2Bpp;
    }
}

std::string PackedExtensionForMode(TAtariGraphicsMode AMode)
{
    switch (GetAtariGraphicsModeInfo(AMode).Packing) {
    case TAtariPixelPacking::app1bpp: return ".1bpp";
    case TAtariPixelPacking::app4bpp: return ".4bpp";
    default: return ".2bpp";
    }
}

// Label and mask are both looked up by the format id, so a format is worded the same way in each
// dialog that adds it through here.
void AddFormatFilter(TOrvFileFilters& AFilters, TOrvFileFormatId AFormatId)
{
    const TOrvFileFormatDescriptor info = OrvFileFormatInfo(AFormatId);
    AddOrvFileFilter(AFilters, AFormatId, AppText(info.TextId, info.DefaultDisplayName), OrvFileFormatMask(AFormatId));
}

void AddAllFilesFilter(TOrvFileFilters& AFilters) { AddFormatFilter(AFilters, offAllFiles); }

// A format added to this list also needs a branch in EditorOpenFileKindFor; otherwise its files
// are classified by extension, and an unlisted extension throws.
TOrvFileFilters EditorOpenFilters()
{
    TOrvFileFilters filters;
    for (TOrvFileFormatId format : {offProject, offPackedData, offSpr, offCharacterData, offMask, offPcImage,
                                    offAtariBinary})
        AddFormatFilter(filters, format);
    AddAllFilesFilter(filters);
    return filters;
}

// Offers a single packed format, the one matching the bit depth of AMode, instead of all three. A
// format added here needs its branch in EditorSaveFileKindFor too.
TOrvFileFilters EditorSaveFilters(TAtariGraphicsMode AMode)
{
    TOrvFileFilters filters;
    for (TOrvFileFormatId format : {offProject, PackedFilterForMode(AMode), offSpr, offCharacterManifest, offPng,
                                    offMask, offPmgBinary, offPmgAssembly, offPmgSet, offDliAssembly, offXex,
                                    offXexAssembly, offTileSet, offTileMap})
        AddFormatFilter(filters, format);
    AddAllFilesFilter(filters);
    return filters;
}

// Describes headerless data to the dialog by assuming it has the size and pixel depth of the
// current image, since such data does not state them itself.
TOrvRawPreviewParameters RawPreviewForImage(TAtariGraphicsMode AMode, std::int32_t AWidth, std::int32_t AHeight,
                                            bool AProportional)
{
    TOrvRawPreviewParameters raw;
    raw.Interpretation = TOrvRawPreviewInterpretation::orpiAutomatic;
    // Without a positive size there is no layout to describe, so Enabled and the layout fields
    // keep their defaults.
    if (AWidth <= 0 || AHeight <= 0) return raw;
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(AMode);
    raw.Enabled = true;
    raw.WidthPixels = AWidth;
    raw.HeightPixels = AHeight;
    switch (PixelPackingForMode(AMode)) {
    case TAtariPixelPacking::app1bpp: raw.BitsPerPixel = 1; break;
    case TAtariPixelPacking::app4bpp: raw.BitsPerPixel = 4; break;
    default: raw.BitsPerPixel = 2; break;
    }
    raw.ContinuousBits = true;
    // Proportional display overrides just the horizontal factor. A mode with aspect 2 by 1 is
    // described as 1 by 1 when AProportional is set and as 2 by 1 otherwise.
    raw.PixelAspectX = AProportional ? 1 : info.PixelAspectX;
    raw.PixelAspectY = info.PixelAspectY;
    return raw;
}

// The format reported by the dialog decides first, and the extension counts only when no branch
// takes that format. So "shot.dat" with offPcImage is a PC image, whatever its name suggests.
TEditorOpenFileKind EditorOpenFileKindFor(const std::string& AFileName, TOrvFileFormatId AFormatId)
{
    using enum TEditorOpenFileKind;
    if (AFormatId == offProject) return ofkProject;
    if (fa_cpp::InRange(AFormatId, offPackedData, offBinary)) return ofkPacked;
    if (AFormatId == offSpr) return ofkSpr;
    if (fa_cpp::InRange(AFormatId, offCharacterData, offCharacterMap)) return ofkCharacter;
    if (AFormatId == offMask) return ofkMask;
    if (AFormatId == offPcImage || AFormatId == offPng) return ofkPcImage;
    if (fa_cpp::InRange(AFormatId, offAtariBinary, offAtrView)) return ofkAtariBinary;

    static const std::pair<const char*, TEditorOpenFileKind> byExtension[] = {
        {".orv", ofkProject},       {".1bpp", ofkPacked},       {".2bpp", ofkPacked},       {".4bpp", ofkPacked},
        {".bin", ofkPacked},        {".spr", ofkSpr},           {".chrmeta", ofkCharacter}, {".scr", ofkCharacter},
        {".fnt", ofkCharacter},     {".charmap", ofkCharacter}, {".msk", ofkMask},          {".bmp", ofkPcImage},
        {".jpg", ofkPcImage},       {".jpeg", ofkPcImage},      {".png", ofkPcImage},       {".gif", ofkPcImage},
        {".gr7", ofkAtariBinary},   {".gr8", ofkAtariBinary},   {".gr9", ofkAtariBinary},   {".g10", ofkAtariBinary},
        {".g11", ofkAtariBinary},   {".mic", ofkAtariBinary},   {".mch", ofkAtariBinary},   {".mchraw", ofkAtariBinary},
        {".g2f", ofkAtariBinary},   {".atrview", ofkAtariBinary},
    };
    // Entries are compared exactly, so each has to be spelt in the form OrvFileExtensionOf
    // returns, including the dot.
    const std::string extension = OrvFileExtensionOf(AFileName);
    for (const auto& [known, kind] : byExtension)
        if (extension == known) return kind;
    // Reached when neither the format nor the extension is known, for example a name without an
    // extension under a filter that has no branch. ChooseEditorOpenFile lets the exception pass;
    // by then its AFileName is set but AKind is not.
    throw Exception(
        AppMessageText("Nieznany typ pliku. Wybierz filtr projektu, danych obrazu, SPR, maski, obrazu PC albo danych "
                       "Atari."));
}

// Works like EditorOpenFileKindFor, but from the filter the user picked and with finer kinds,
// because each PMG, DLI, XEX and tile output has its own writer kind.
TEditorSaveFileKind EditorSaveFileKindFor(const std::string& AFileName, TOrvFileFormatId AFilterId)
{
    using enum TEditorSaveFileKind;
    if (AFilterId == offProject) return sfkProject;
    if (fa_cpp::InRange(AFilterId, offPackedData, offBinary)) return sfkPacked;
    if (AFilterId == offSpr) return sfkSpr;
    if (fa_cpp::InRange(AFilterId, offCharacterData, offCharacterMap)) return sfkCharacter;
    if (AFilterId == offMask) return sfkMask;
    if (AFilterId == offPcImage || AFilterId == offPng) return sfkPng;
    if (AFilterId == offPmgBinary) return sfkPmgBin;
    if (AFilterId == offPmgAssembly) return sfkPmgAsm;
    if (AFilterId == offPmgSet) return sfkPmgObjects;
    if (AFilterId == offDliAssembly) return sfkDliAsm;
    if (AFilterId == offXex) return sfkXex;
    // XEX assembly can be reached only through its filter. "play.asm" gives sfkXexAsm under
    // offXexAssembly, but the extension table below maps .asm to sfkDliAsm.
    if (AFilterId == offXexAssembly) return sfkXexAsm;
    if (AFilterId == offTileSet || AFilterId == offOrvTileSet) return sfkTileSet;
    if (AFilterId == offTileMap) return sfkTileMap;

    // Not a copy of the open table: .1bpp stands for a mask here, in line with the default
    // extension of ChooseMaskExportFile, while the open table takes it as packed data. Change the
    // two separately.
    static const std::pair<const char*, TEditorSaveFileKind> byExtension[] = {
        {".orv", sfkProject},      {".2bpp", sfkPacked},     {".4bpp", sfkPacked},      {".bin", sfkPacked},
        {".spr", sfkSpr},          {".chrmeta", sfkCharacter}, {".scr", sfkCharacter},  {".fnt", sfkCharacter},
        {".charmap", sfkCharacter}, {".png", sfkPng},         {".1bpp", sfkMask},        {".msk", sfkMask},
        {".pmg", sfkPmgBin},       {".pmgbin", sfkPmgBin},   {".pmgasm", sfkPmgAsm},    {".pmgset", sfkPmgObjects},
        {".asm", sfkDliAsm},       {".a65", sfkDliAsm},      {".dli", sfkDliAsm},       {".xex", sfkXex},
        {".tileset", sfkTileSet},  {".tilemap", sfkTileMap},
    };
    const std::string extension = OrvFileExtensionOf(AFileName);
    for (const auto& [known, kind] : byExtension)
        if (extension == known) return kind;
    throw Exception(
        AppMessageText("Nieznany typ pliku. Wybierz filtr projektu, danych obrazu, SPR, PNG, maski, PMG, DLI, XEX, "
                       "tilesetu albo mapy."));
}

TOrvFileFormatId AtariBinaryExportFilterId(TAtariBinaryExportFormat AFormat)
{
    // There is no default label, so compilers can warn when a new enumerator is not handled. A
    // value outside the cases gets the general offAtariBinary.
    switch (AFormat) {
    case TAtariBinaryExportFormat::abfGr7: return offGr7;
    case TAtariBinaryExportFormat::abfGr8: return offGr8;
    case TAtariBinaryExportFormat::abfGr9: return offGr9;
    case TAtariBinaryExportFormat::abfG10: return offGr10;
    case TAtariBinaryExportFormat::abfG11: return offGr11;
    case TAtariBinaryExportFormat::abfMic: return offMic;
    case TAtariBinaryExportFormat::abfMchG2fShort: return offMch;
    case TAtariBinaryExportFormat::abfMchBitmap: return offMchRaw;
    case TAtariBinaryExportFormat::abfAtrView: return offAtrView;
    }
    return offAtariBinary;
}

// Runs a request the caller has built completely, with none of the folder checks of
// RunFileActionDialog, and returns only the first name.
bool RunSelectOrvFile(const TOrvFileDialogRunner& ARunner, const TOrvFileDialogRequest& ARequest,
                      std::string& AFileName)
{
    AFileName.clear();
    TOrvFileDialogResult result;
    // The order of the tests matters: the runner is checked before it is called, and the list is
    // known to be non-empty before front() is used below.
    if (!ARunner || !ARunner(ARequest, result) || !result.Accepted || result.FileNames.empty()) return false;
    AFileName = result.FileNames.front();
    return true;
}

// The common path of the Choose functions. Both outputs are reset first, so a cancelled dialog
// leaves AFileName empty and no stale name from an earlier call; AResult then holds whatever the
// runner put there.
bool RunFileActionDialog(const TOrvFileDialogRunner& ARunner, const TFileActionRequest& AAction,
                         std::string& AFileName, TOrvFileDialogResult& AResult)
{
    AFileName.clear();
    AResult = TOrvFileDialogResult();
    TOrvFileDialogRequest request;
    request.Mode = AAction.Mode;
    request.TitleTextId = AAction.TitleTextId;
    request.InitialDirectory = fa_cpp::ExistingFolderOrCurrent(AAction.InitialDirectory);
    // The flag survives only if the requested folder did. If /old no longer exists and the current
    // directory is /work, the request carries /work with the flag off, so a mere fallback does not
    // claim priority.
    request.InitialDirectoryWins = AAction.InitialDirectoryWins && request.InitialDirectory == AAction.InitialDirectory;
    request.SuggestedFileName = AAction.SuggestedFileName;
    request.DefaultExtension = AAction.DefaultExtension;
    request.Filters = AAction.Filters;
    request.DefaultFilterId = AAction.DefaultFilterId;
    request.ContextId = AAction.ContextId;
    request.AllowMultiSelect = false;
    request.RawPreview = AAction.RawPreview;
    request.PendingPreviewSource = AAction.PendingSource;
    request.DefaultPendingPreviewVariant = AAction.DefaultPendingPreviewVariant;
    if (!ARunner || !ARunner(request, AResult) || !AResult.Accepted || AResult.FileNames.empty()) return false;
    AFileName = AResult.FileNames.front();
    // An accepted dialog whose first name is empty counts as no choice, so callers that get true
    // can rely on a non-empty name.
    return !AFileName.empty();
}

bool ChooseEditorOpenFile(const TOrvFileDialogRunner& ARunner, TAtariGraphicsMode AMode, std::int32_t AWidth,
                          std::int32_t AHeight, bool AProportional, std::string& AFileName, TEditorOpenFileKind& AKind)
{
    TFileActionRequest action = fa_cpp::OpenAction("editor.open", EditorOpenFilters(),
                                                   RawPreviewForImage(AMode, AWidth, AHeight, AProportional));
    // Set explicitly so that the project stays the default even if the order in EditorOpenFilters
    // changes.
    action.DefaultFilterId = offProject;
    TOrvFileDialogResult result;
    if (!RunFileActionDialog(ARunner, action, AFileName, result)) return false;
    // AKind is written only here; after a false return it still holds the caller's value.
    AKind = EditorOpenFileKindFor(AFileName, result.SelectedFormatId);
    return true;
}

bool ChooseEditorSaveFile(const TOrvFileDialogRunner& ARunner, TAtariGraphicsMode AMode, std::int32_t AWidth,
                          std::int32_t AHeight, bool AProportional, const std::string& ACurrentFileName,
                          const TOrvPendingFilePreviewSourceRef& ASource, TEditorSaveChoice& AChoice)
{
    // Set before the dialog runs, so these two fields are defined even after a cancel. Kind has no
    // such default and is valid only when the function returns true.
    AChoice.FullScreen = true;
    AChoice.Variant = TOrvPendingPreviewVariantId::oppvDefault;
    TFileActionRequest action =
        fa_cpp::SaveAction("file_dialog.save_as.title", "editor.save", EditorSaveFilters(AMode), ".orv", ASource);
    action.DefaultFilterId = offProject;
    action.RawPreview = RawPreviewForImage(AMode, AWidth, AHeight, AProportional);
    action.SuggestedFileName = fa_cpp::FilePartOf(ACurrentFileName);
    action.InitialDirectory = fa_cpp::FolderOf(ACurrentFileName);
    // Only a document that already has a name claims its own folder. "/art/fox.orv" suggests
    // fox.orv in /art with the flag on; an unnamed document has an empty folder, gets the current
    // directory and leaves the flag off.
    action.InitialDirectoryWins = !action.SuggestedFileName.empty();
    TOrvFileDialogResult result;
    if (!RunFileActionDialog(ARunner, action, AChoice.FileName, result)) return false;
    // May throw for an unknown type. AChoice.FileName is already filled at that point, while Kind,
    // Variant and FullScreen are not yet updated.
    AChoice.Kind = EditorSaveFileKindFor(AChoice.FileName, result.SelectedFilterId);
    AChoice.Variant = result.SelectedPendingPreviewVariant;
    // Every variant except the playfield one counts as full screen, including the default and
    // those that belong to formats other than PNG.
    AChoice.FullScreen = AChoice.Variant != TOrvPendingPreviewVariantId::oppvPngPlayfield;
    return true;
}

bool ChoosePackedImportFile(const TOrvFileDialogRunner& ARunner, TAtariGraphicsMode AMode, std::int32_t AWidth,
                            std::int32_t AHeight, bool AProportional, std::string& AFileName)
{
    return fa_cpp::RunForName(ARunner,
                              fa_cpp::OpenAction("packed.import", fa_cpp::FiltersOf({offPackedData}),
                                                 RawPreviewForImage(AMode, AWidth, AHeight, AProportional)),
                              AFileName);
}

bool ChooseMaskImportFile(const TOrvFileDialogRunner& ARunner, TAtariGraphicsMode AMode, std::int32_t AWidth,
                          std::int32_t AHeight, bool AProportional, std::string& AFileName)
{
    TOrvRawPreviewParameters raw = RawPreviewForImage(AMode, AWidth, AHeight, AProportional);
    // A mask has one bit per pixel in every mode, so the depth derived from AMode is overridden;
    // width, height and aspect still follow the image.
    raw.BitsPerPixel = 1;
    return fa_cpp::RunForName(ARunner, fa_cpp::OpenAction("mask.import", fa_cpp::FiltersOf({offMask}), raw),
                              AFileName);
}

bool ChoosePackedExportFile(const TOrvFileDialogRunner& ARunner, TAtariGraphicsMode AMode, std::int32_t AWidth,
                            std::int32_t AHeight, bool AProportional, const TOrvPendingFilePreviewSourceRef& ASource,
                            std::string& AFileName)
{
    // The packed format of the mode comes first in the list and so becomes the default filter,
    // with the extension of the same depth; offBinary is the alternative.
    TFileActionRequest action =
        fa_cpp::SaveAction("file_dialog.save_as.title", "packed.export",
                           fa_cpp::FiltersOf({PackedFilterForMode(AMode), offBinary}), PackedExtensionForMode(AMode),
                           ASource);
    action.RawPreview = RawPreviewForImage(AMode, AWidth, AHeight, AProportional);
    return fa_cpp::RunForName(ARunner, action, AFileName);
}

bool ChooseMaskExportFile(const TOrvFileDialogRunner& ARunner, TAtariGraphicsMode AMode, std::int32_t AWidth,
                          std::int32_t AHeight, bool AProportional, const TOrvPendingFilePreviewSourceRef& ASource,
                          std::string& AFileName)
{
    TFileActionRequest action = fa_cpp::SaveAction("file_dialog.save_as.title", "mask.export",
                                                   fa_cpp::FiltersOf({offMask}), ".1bpp", ASource);
    action.RawPreview = RawPreviewForImage(AMode, AWidth, AHeight, AProportional);
    // Same override as in ChooseMaskImportFile, so an exported mask is described with the layout
    // the import expects.
    action.RawPreview.BitsPerPixel = 1;
    return fa_cpp::RunForName(ARunner, action, AFileName);
}

bool ChoosePngExportFile(const TOrvFileDialogRunner& ARunner, const TOrvPendingFilePreviewSourceRef& ASource,
                         std::string& AFileName, bool& AFullScreen)
{
    TFileActionRequest action =
        fa_cpp::SaveAction("file_dialog.save_as.title", "png.export", fa_cpp::FiltersOf({offPng}), ".png", ASource);
    // The dialog starts on the full-screen picture.
    action.DefaultPendingPreviewVariant = TOrvPendingPreviewVariantId::oppvPngFullScreen;
    TOrvFileDialogResult result;
    if (!RunFileActionDialog(ARunner, action, AFileName, result)) return false;
    // Written only after acceptance, with the same rule as in ChooseEditorSaveFile: anything but
    // the playfield variant means full screen.
    AFullScreen = result.SelectedPendingPreviewVariant != TOrvPendingPreviewVariantId::oppvPngPlayfield;
    return true;
}

bool ChooseProjectSaveFile(const TOrvFileDialogRunner& ARunner, const std::string& ACurrentFileName,
                           const TOrvPendingFilePreviewSourceRef& ASource, std::string& AFileName)
{
    TFileActionRequest action =
        fa_cpp::SaveAction("dialog.project.save.title", "project.save", fa_cpp::FiltersOf({offProject}), ".orv", ASource);
    // Name and folder are copied into the action before the run clears AFileName, so a caller may
    // pass the same string as ACurrentFileName and AFileName.
    action.SuggestedFileName = fa_cpp::FilePartOf(ACurrentFileName);
    action.InitialDirectory = fa_cpp::FolderOf(ACurrentFileName);
    return fa_cpp::RunForName(ARunner, action, AFileName);
}

bool ChooseAtariBinaryExportFile(const TOrvFileDialogRunner& ARunner, TAtariBinaryExportFormat AFormat,
                                 const std::string& ASuggestedName, const TOrvPendingFilePreviewSourceRef& ASource,
                                 std::string& AFileName)
{
    const TAtariBinaryFormatDescriptor descriptor = AtariBinaryFormatInfo(AFormat);
    TOrvFileFilters filters;
    // Here the descriptor's extension has to bring its own dot: ".mic" gives the mask "*.mic" and
    // serves unchanged as the default extension. ChooseAtariSourceExportFile keeps its extensions
    // without one.
    AddOrvFileFilter(filters, AtariBinaryExportFilterId(AFormat), descriptor.DisplayName, "*" + descriptor.Extension);
    AddAllFilesFilter(filters);
    TFileActionRequest action = fa_cpp::SaveAction("atari_export.save.title", "atari_binary.export",
                                                   std::move(filters), descriptor.Extension, ASource);
    action.SuggestedFileName = ASuggestedName;
    return fa_cpp::RunForName(ARunner, action, AFileName);
}

bool ChooseAtariSourceExportFile(const TOrvFileDialogRunner& ARunner, TAtariSourceLanguage ALanguage,
                                 const std::string& ASuggestedName, const TOrvPendingFilePreviewSourceRef& ASource,
                                 std::string& AFileName)
{
    // These initial values are the MAD Pascal case and also apply to any language other than the
    // two tested below.
    std::string display = "MAD Pascal";
    std::string extension = "inc";
    TOrvFileFormatId format = offMadPascalSource;
    if (ALanguage == TAtariSourceLanguage::aslMads) {
        display = "MADS";
        extension = "asm";
        format = offAssemblySource;
    } else if (ALanguage == TAtariSourceLanguage::aslFastBasic) {
        display = "FastBasic";
        extension = "bas";
        format = offFastBasicSource;
    }
    TOrvFileFilters filters;
    // The dot is added at each use: "asm" becomes the mask "*.asm" here and the default extension
    // ".asm" below.
    AddOrvFileFilter(filters, format, display, "*." + extension);
    AddAllFilesFilter(filters);
    TFileActionRequest action = fa_cpp::SaveAction("atari_export.source.save.title", "atari_source.export",
                                                   std::move(filters), "." + extension, ASource);
    action.SuggestedFileName = ASuggestedName;
    return fa_cpp::RunForName(ARunner, action, AFileName);
}

bool ChoosePaletteFile(const TOrvFileDialogRunner& ARunner, std::string& AFileName)
{
    TFileActionRequest action = fa_cpp::OpenAction("palette.open", fa_cpp::FiltersOf({offPaletteAct}), {});
    // Replaces the current directory set by OpenAction. If the returned folder is empty or does
    // not exist, RunFileActionDialog goes back to the current directory.
    action.InitialDirectory = TAtariPalette::FindPaletteDirectory();
    return fa_cpp::RunForName(ARunner, action, AFileName);
}

} // namespace orvik
