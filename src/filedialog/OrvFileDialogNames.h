#pragma once
// The file dialog's rules for typed names: the automatic extension, the full path a typed name
// stands for, the checks a name to be saved must pass and the probe that tells whether a folder
// takes a new file; plus the request of the one-format choice and the size text of the list.
#include "filedialog/OrvFileBrowser.h"
#include "filedialog/OrvFileDialogRequest.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orvik {

// The name with the extension appended when the trimmed name is not blank and has none; a "." is put
// before an extension that lacks one; a blank extension appends nothing.
std::string ApplyDefaultOrvExtension(std::string_view AFileName, std::string_view AExtension);
// What a filter change makes of the name: an automatic previous extension is replaced, a name
// without extension gets the new one, anything else stays.
std::string ReplaceAutomaticOrvExtension(std::string_view AFileName, std::string_view APreviousExtension,
                                         std::string_view ANewExtension, bool AAutomatic);
// Whether the file part of the name holds a "." (so ".png" and "a." have one).
bool OrvFileNameHasExtension(std::string_view AFileName);

// Codes of ValidateOrvSaveFileName; 9 covers every failure while the folder is looked at. A folder
// that is there but cannot be reached (a loop of symbolic links, no right to pass) is no missing one.
enum class TOrvSaveNameError : std::uint8_t {
    osneNone, osneEmptyName, osneInvalidCharacter, osneTrailingCharacter, osneReservedName, osneDirectoryMissing,
    osneIsDirectory, osneReadOnlyTarget, osneWriteAccessDenied, osneInvalidPath, osneFolderUnreachable
};
// What refused a name: the code; for a folder that cannot be reached or a file that cannot be
// written (read-only, or refused by the system), the path concerned; where the system refused, its errno.
struct TOrvSaveNameProblem {
    TOrvSaveNameError Error = TOrvSaveNameError::osneNone;
    std::string Path;
    int SystemError = 0;
};
// A relative name is taken against the process's current folder; the dialog hands full paths.
bool ValidateOrvSaveFileName(std::string_view AFileName, TOrvSaveNameProblem& AProblem);
// The error box text of a refusal.
std::string OrvSaveNameErrorText(const TOrvSaveNameProblem& AProblem);
// An existing file: can it be opened for writing. Otherwise a probe file ".orv-write-<id>.tmp" is
// created in the folder and deleted again; the target itself is never created or changed. On
// failure ASystemError (when given) gets the errno.
bool CanWriteOrvFile(std::string_view AFileName, std::string_view AFolder, int* ASystemError = nullptr);

// The full path the name field stands for; empty when the trimmed text is blank. A text with a
// folder part is expanded against the folder shown (not the process's current folder), a bare
// name is appended untrimmed to that folder.
std::string OrvTypedPath(std::string_view AText, std::string_view ACurrentFolder);

// Why the open dialog cannot take the path: empty for a regular file; else that nothing is there,
// that it is no regular file (a folder, a pipe, a device), or that its folder cannot be read.
std::string OrvOpenRefusal(std::string_view APath);

// A file name as the dialog shows it and puts it into the name field: bytes that are no UTF-8 (a
// name made on another system) become U+FFFD, so the shown text may not lead back to the file.
std::string OrvShownFileName(std::string_view AName);
// The full path the name field stands for, by the entry's own bytes when the text is a bare name
// shown for a listed entry: the preferred entry (the selected one) when it is shown so, else the
// entry named exactly so, else the first one shown so. Any other text is OrvTypedPath.
std::string OrvChosenPath(std::string_view AText, std::string_view ACurrentFolder, const TOrvFileEntries& AEntries,
                          int APreferred);

// The extension a filter proposes, with its dot; the request's own default extension wins for its
// default filter.
std::string OrvFilterDefaultExtension(const TOrvFileDialogRequest& ARequest, TOrvFileFormatId AFilterId);
// "file_dialog.open.title" unless the request names its own key; save mode has its own default.
std::string OrvFileDialogTitle(const TOrvFileDialogRequest& ARequest);
// One line of the file-type list: name, " (", pattern, ")".
std::string OrvFilterLine(const TOrvFileFilter& AFilter);

// "%d B" below 1 KB, then one decimal (in the user's number format) with " KB", " MB" or " GB".
std::string FormatOrvFileSize(std::int64_t ABytes);

// The request of a one-format choice: that format's filter, then all files.
TOrvFileDialogRequest BuildSelectOrvFileRequest(TOrvFileDialogMode AMode, TOrvFileFormatId AFormatId,
                                                const std::string& ATitleTextId, const std::string& AContextId,
                                                const std::string& AInitialDirectory,
                                                const std::string& ASuggestedFileName,
                                                const std::string& ADefaultExtension = {},
                                                TOrvPendingFilePreviewSourceRef APendingSource = {});

// The generic list icon of a format: 1 plain file, 2 text, 3 Atari data (0 is a folder, 4 a failed
// thumbnail).
int OrvFileIconIndex(TOrvFileFormatId AFormatId);

} // namespace orvik
