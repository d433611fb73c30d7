#pragma once
// What a caller asks of the program's own file dialog and what it answers. Plain code never shows
// the dialog itself: it is handed a runner (the window binds one to the real dialog, tests bind a
// fake), so every open, import, save and export choice is testable without a display.
#include "filedialog/OrvFileDialogModel.h"
#include "filedialog/OrvFilePreview.h"
#include "filedialog/OrvPendingFilePreview.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvik {

enum class TOrvFileDialogMode : std::uint8_t { ofdmOpen, ofdmSave };

struct TOrvFileDialogRequest {
    TOrvFileDialogMode Mode = TOrvFileDialogMode::ofdmOpen;
    // Blank: the mode's standard title.
    std::string TitleTextId;
    // A folder, or a file whose folder is meant.
    std::string InitialDirectory;
    // The dialog starts there even when its context remembers another folder: a save of a document
    // that has a file offers that file.
    bool InitialDirectoryWins = false;
    // Only its file-name part goes into the name field.
    std::string SuggestedFileName;
    // Blank: the default filter's format proposes its own.
    std::string DefaultExtension;
    TOrvFileFilters Filters;
    // Its first occurrence is selected at start; the first filter when absent.
    TOrvFileFormatId DefaultFilterId = TOrvFileFormatId::offUnknown;
    // View, folders and recent folders are kept per context.
    std::string ContextId;
    // Carried but never consulted: the dialog always answers with one file.
    bool AllowMultiSelect = false;
    TOrvRawPreviewParameters RawPreview;
    // Save mode: previews the file about to be written.
    TOrvPendingFilePreviewSourceRef PendingPreviewSource;
    TOrvPendingPreviewVariantId DefaultPendingPreviewVariant = TOrvPendingPreviewVariantId::oppvDefault;
    // Save mode: asked of an existing file; a text stands in place of the usual overwrite question
    // (a project this window read that changed on disk since), none keeps the usual one.
    std::function<std::optional<std::string>(const std::string& APath)> OverwriteQuestion;
};

struct TOrvFileDialogResult {
    bool Accepted = false;
    // Exactly one full path when accepted, empty otherwise.
    std::vector<std::string> FileNames;
    TOrvFileFormatId SelectedFilterId = TOrvFileFormatId::offUnknown;
    TOrvFileFormatId SelectedFormatId = TOrvFileFormatId::offUnknown;
    TOrvPendingPreviewVariantId SelectedPendingPreviewVariant = TOrvPendingPreviewVariantId::oppvDefault;
};

// Runs one modal dialog for the request, fills the result and returns its Accepted.
using TOrvFileDialogRunner = std::function<bool(const TOrvFileDialogRequest&, TOrvFileDialogResult&)>;

} // namespace orvik
