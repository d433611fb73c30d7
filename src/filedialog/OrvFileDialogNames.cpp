/*
 * Turns the text of the name field into paths and back, and decides whether such a path may be
 * opened or saved. The extension helpers all judge a name by its file part, so dots in folder
 * names never count. For a save, ValidateOrvSaveFileName runs text checks first, then looks at the
 * folder and the target, and ends with the real write attempt of CanWriteOrvFile; the first
 * refusal lands in a TOrvSaveNameProblem, which OrvSaveNameErrorText words. For an open,
 * OrvChosenPath finds the path and OrvOpenRefusal explains why it cannot be taken. Nothing is
 * shared between calls, but the write check touches the disk.
 */
#include "filedialog/OrvFileDialogNames.h"

#include "filedialog/OrvFileNameText.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Hash.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace orvik::fd_names_cpp {
namespace {

// Text after the last "/", or the whole name when there is none; "dir/" gives an empty part. The
// result is a view into AName and must not outlive it.
std::string_view FilePartOf(std::string_view AName)
{
    const std::size_t slash = AName.find_last_of('/');
    return slash == std::string_view::npos ? AName : AName.substr(slash + 1);
}

// Trims the extension and puts a dot before it if needed: "png" and " .png " both give ".png".
// Blank input stays empty, with no lone dot, which callers rely on to mean "no extension".
std::string DottedExtension(std::string_view AExtension)
{
    std::string ext(TrimBlanks(AExtension));
    if (!ext.empty() && ext.front() != '.') ext.insert(ext.begin(), '.');
    return ext;
}

// Compares the part before the last dot, in upper case, so "con.txt" is caught as "CON" while
// "console" passes. The whole stem must match: "COM1" to "COM9" and "LPT1" to "LPT9" are reserved,
// "COM10" and "COM0" are not.
bool IsReservedDeviceName(std::string_view AFilePart)
{
    const std::size_t dot = AFilePart.find_last_of('.');
    const std::string stem = UpperAsciiText(dot == std::string_view::npos ? AFilePart : AFilePart.substr(0, dot));
    static constexpr std::array<std::string_view, 4> Plain = {"CON", "PRN", "AUX", "NUL"};
    for (std::string_view name : Plain)
        if (stem == name) return true;
    for (char digit = '1'; digit <= '9'; ++digit)
        if (stem == std::string("COM") + digit || stem == std::string("LPT") + digit) return true;
    return false;
}

// Sixteen random bytes as the braced hexadecimal text of a GUID without its dashes.
std::string ProbeId()
{
    std::random_device device;
    std::string id = "{";
    static constexpr char Digits[] = "0123456789ABCDEF";
    for (int i = 0; i < 8; ++i) {
        // Only the low 16 bits of each draw are used, four hexadecimal digits from the lowest
        // nibble up; eight draws give the 32 digits.
        const unsigned value = device();
        for (int nibble = 0; nibble < 4; ++nibble) id += Digits[(value >> (nibble * 4)) & 0xF];
    }
    return id + "}";
}

// Parent folder without trailing slashes, except that the root keeps its single "/". A path with
// no folder part gives an empty text, which the validation reports as a missing folder.
std::string FolderOf(const std::string& AFullPath)
{
    fs::path folder = fs::path(AFullPath).parent_path();
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

} // namespace
} // namespace orvik::fd_names_cpp

namespace orvik {

using namespace fd_names_cpp;

bool OrvFileNameHasExtension(std::string_view AFileName)
{
    // Searching the whole name would let a folder such as "/maps.old/level" pass for an extension,
    // and the default one would then not be appended.
    return FilePartOf(AFileName).find('.') != std::string_view::npos;
}

std::string ApplyDefaultOrvExtension(std::string_view AFileName, std::string_view AExtension)
{
    std::string name(AFileName);
    // A name ending in a dot counts as having an extension, so "map." is left alone while "map"
    // with "png" becomes "map.png".
    if (TrimBlanks(AFileName).empty() || OrvFileNameHasExtension(AFileName)) return name;
    return name + DottedExtension(AExtension);
}

std::string ReplaceAutomaticOrvExtension(std::string_view AFileName, std::string_view APreviousExtension,
                                         std::string_view ANewExtension, bool AAutomatic)
{
    const std::string previous = DottedExtension(APreviousExtension);
    const std::string next = DottedExtension(ANewExtension);
    std::string name(AFileName);
    // Without a new extension, as a format may propose none, the name stays as it is; otherwise
    // the old extension would be cut off and nothing put in its place.
    if (name.empty() || next.empty()) return name;
    // Done whether or not AAutomatic is set: there is no typed extension to protect here. The flag
    // only guards the replacement below, so an extension the user typed survives a filter change.
    if (!OrvFileNameHasExtension(name)) return name + next;
    // A suffix, not the last dotted part, so ".worldmap.json" is replaced whole.
    if (AAutomatic && !previous.empty() && EndsWithFileNameText(name, previous))
        return name.substr(0, name.size() - previous.size()) + next;
    return name;
}

// Checks run from cheap to costly, and a later one may rely on the earlier: the text checks need
// no disk, the folder must exist before the target is examined, and the write attempt comes last.
// Only the first problem is reported.
bool ValidateOrvSaveFileName(std::string_view AFileName, TOrvSaveNameProblem& AProblem)
{
    // Clears what an earlier call left, so on success the caller finds osneNone, an empty path and
    // errno 0.
    AProblem = {};
    const auto fail = [&AProblem](TOrvSaveNameError AError, std::string APath = {}, int ASystemError = 0) {
        AProblem = {AError, std::move(APath), ASystemError};
        return false;
    };
    if (TrimBlanks(AFileName).empty()) return fail(TOrvSaveNameError::osneEmptyName);
    const std::string_view part = FilePartOf(AFileName);
    // An empty part means the text ends in "/". "." and ".." name folders, and they are refused
    // here as empty names before the trailing-dot check could give them a less fitting message.
    if (part.empty() || part == "." || part == "..") return fail(TOrvSaveNameError::osneEmptyName);
    // Tested before the character loop, so a name with both faults, such as "a?.", is reported for
    // its ending.
    if (part.back() == '.' || part.back() == ' ') return fail(TOrvSaveNameError::osneTrailingCharacter);
    // Names another system could not hold are refused too, so a saved file travels.
    for (char c : part)
        if (static_cast<unsigned char>(c) <= 31 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
            return fail(TOrvSaveNameError::osneInvalidCharacter);
    // Comes after the loop, so the stem compared holds no control or forbidden characters.
    if (IsReservedDeviceName(part)) return fail(TOrvSaveNameError::osneReservedName);
    try {
        std::error_code ec;
        // Made absolute and free of "." and ".." by text alone, without resolving symbolic links,
        // so the folder cut off below is the one the target would be written to. What throws in
        // this block, such as a failing current-folder lookup, ends as osneInvalidPath.
        const std::string full = fs::absolute(fs::path(std::string(AFileName))).lexically_normal().string();
        const std::string folder = FolderOf(full);
        if (fs::is_directory(full, ec)) return fail(TOrvSaveNameError::osneIsDirectory);
        if (folder.empty()) return fail(TOrvSaveNameError::osneDirectoryMissing);
        struct stat folderInfo {};
        if (::stat(folder.c_str(), &folderInfo) != 0) {
            // Copied at once, because a later library call may overwrite errno.
            const int error = errno;
            // Only nothing there is a missing folder; a loop or a closed folder on the way is said as it is.
            if (error == ENOENT || error == ENOTDIR) return fail(TOrvSaveNameError::osneDirectoryMissing);
            return fail(TOrvSaveNameError::osneFolderUnreachable, folder, error);
        }
        if (!S_ISDIR(folderInfo.st_mode)) return fail(TOrvSaveNameError::osneDirectoryMissing);
        struct stat info {};
        // Looks at the owner's write bit instead of leaving it to the open below: a privileged
        // user could open a read-only file for writing, and the file would be overwritten without
        // this refusal. A target that does not exist yet skips the check.
        if (::stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0)
            return fail(TOrvSaveNameError::osneReadOnlyTarget, full);
        if (int error = 0; !CanWriteOrvFile(full, folder, &error))
            return fail(TOrvSaveNameError::osneWriteAccessDenied, full, error);
    } catch (const std::exception&) {
        return fail(TOrvSaveNameError::osneInvalidPath);
    }
    return true;
}

std::string OrvSaveNameErrorText(const TOrvSaveNameProblem& AProblem)
{
    switch (AProblem.Error) {
    case TOrvSaveNameError::osneEmptyName: return AppText("file_dialog.save_error.empty_name", "Podaj nazwe pliku.");
    case TOrvSaveNameError::osneInvalidCharacter:
        return AppText("file_dialog.save_error.invalid_character", "Nazwa pliku zawiera niedozwolony znak.");
    case TOrvSaveNameError::osneTrailingCharacter:
        return AppText("file_dialog.save_error.trailing_character",
                       "Nazwa pliku nie moze konczyc sie kropka ani spacja.");
    case TOrvSaveNameError::osneReservedName:
        return AppText("file_dialog.save_error.reserved_name", "Ta nazwa jest zastrzezona przez system Windows.");
    case TOrvSaveNameError::osneDirectoryMissing:
        return AppText("file_dialog.save_error.directory_missing", "Katalog docelowy nie istnieje.");
    case TOrvSaveNameError::osneIsDirectory:
        return AppText("file_dialog.save_error.is_directory", "Wskazana nazwa jest katalogiem.");
    case TOrvSaveNameError::osneReadOnlyTarget:
        return AppTextFmt("file_dialog.save_error.read_only_file", "Plik \"%s\" jest tylko do odczytu.", {AProblem.Path});
    case TOrvSaveNameError::osneWriteAccessDenied:
        return AppTextFmt("file_dialog.save_error.write_refused", "Nie mozna zapisac pliku \"%s\" w wybranej lokalizacji: %s",
                          {AProblem.Path, SystemErrorText(AProblem.SystemError)});
    case TOrvSaveNameError::osneFolderUnreachable:
        // A loop of links gets a sentence of its own; other errno values are appended as the
        // system's text.
        if (AProblem.SystemError == ELOOP)
            return AppTextFmt("file_dialog.save_error.folder_loop",
                              "Sciezka katalogu \"%s\" zapetla sie przez dowiazania symboliczne.", {AProblem.Path});
        return AppTextFmt("file_dialog.save_error.folder_unreachable", "Nie mozna uzyc katalogu \"%s\": %s",
                          {AProblem.Path, SystemErrorText(AProblem.SystemError)});
    // Serves osneInvalidPath, but osneNone ends here too, so ask for a text only after a refusal.
    default: return AppText("file_dialog.save_error.invalid_path", "Sciezka pliku jest nieprawidlowa.");
    }
}

bool CanWriteOrvFile(std::string_view AFileName, std::string_view AFolder, int* ASystemError)
{
    // Must run directly after the failing call, since it reads errno as it stands at that moment.
    const auto failed = [ASystemError] {
        if (ASystemError != nullptr) *ASystemError = errno;
        return false;
    };
    const std::string name(AFileName);
    std::error_code ec;
    if (fs::is_regular_file(name, ec)) {
        // Opened without O_TRUNC or O_CREAT, so the test leaves the existing content as it is.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return failed();
        ::close(fd);
        return true;
    }
    // Reached when the target is not an existing regular file. Whether the folder takes a new file
    // is tried for real, which also covers a read-only mount or a full quota that permission bits
    // do not show.
    std::string probe(AFolder);
    if (probe.empty() || probe.back() != '/') probe += '/';
    probe += ".orv-write-" + ProbeId() + ".tmp";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return failed();
    ::close(fd);
    // A probe that can be created but not removed counts as a failure, with the errno of the
    // unlink.
    return ::unlink(probe.c_str()) == 0 || failed();
}

std::string OrvTypedPath(std::string_view AText, std::string_view ACurrentFolder)
{
    if (TrimBlanks(AText).empty()) return {};
    const std::string text(AText);
    std::string folder(ACurrentFolder);
    if (text.find('/') == std::string::npos) {
        // A bare name is joined as text, so it is not normalised and keeps its blanks: "a.png" in
        // "/data" gives "/data/a.png", and the root does not get a second slash.
        if (folder.empty() || folder.back() != '/') folder += '/';
        return folder + text;
    }
    fs::path path(text);
    if (path.is_relative()) path = fs::path(folder) / path;
    // With "/data" shown, "../x.png" becomes "/x.png". Normalising "img/." leaves "/data/img/",
    // whose slash the loop drops because the user did not type one; a typed final slash stays.
    std::string full = path.lexically_normal().string();
    while (full.size() > 1 && full.back() == '/' && text.back() != '/') full.pop_back();
    return full;
}

std::string OrvOpenRefusal(std::string_view APath)
{
    const std::string path(APath);
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
        return S_ISREG(info.st_mode) ? std::string() : AppMessageTextFmt("\"%s\" nie jest zwyklym plikiem.", {path});
    const int error = errno;
    // Only a missing entry gets the "not found" text. Other errors, such as a folder without the
    // right to pass, are explained through the parent folder.
    if (error == ENOENT) return AppTextFmt("file_dialog.file_not_found", "Plik nie istnieje: %s", {path});
    return OrvFolderReadError(fs::path(path).parent_path().string(), error);
}

std::string OrvShownFileName(std::string_view AName)
{
    return Utf16ToUtf8(Utf8ToUtf16(AName));
}

// Several entries can look alike once their odd bytes are shown as U+FFFD, so the text alone may
// not tell which is meant. The selected entry therefore goes first, then an exact name, then the
// first lookalike.
std::string OrvChosenPath(std::string_view AText, std::string_view ACurrentFolder, const TOrvFileEntries& AEntries,
                          int APreferred)
{
    const std::string typed = OrvTypedPath(AText, ACurrentFolder);
    // A text with a folder part may point outside the listed folder, so the entries are not
    // consulted.
    if (typed.empty() || AText.find('/') != std::string_view::npos) return typed;
    const auto shownAsText = [AText](const TOrvFileEntry& AEntry) { return OrvShownFileName(AEntry.Name) == AText; };
    if (APreferred >= 0 && APreferred < static_cast<int>(AEntries.size()) &&
        shownAsText(AEntries[static_cast<std::size_t>(APreferred)]))
        return AEntries[static_cast<std::size_t>(APreferred)].FullPath;
    // An exact name beats a lookalike: the typed path already leads to that entry, byte for byte.
    if (std::any_of(AEntries.begin(), AEntries.end(), [AText](const TOrvFileEntry& AEntry) { return AEntry.Name == AText; }))
        return typed;
    const auto shown = std::find_if(AEntries.begin(), AEntries.end(), shownAsText);
    return shown != AEntries.end() ? shown->FullPath : typed;
}

std::string OrvFilterDefaultExtension(const TOrvFileDialogRequest& ARequest, TOrvFileFormatId AFilterId)
{
    std::string ext = OrvFileFormatDefaultExtension(AFilterId);
    const std::string_view requested = TrimBlanks(ARequest.DefaultExtension);
    // Applies only while the request's default filter is chosen; after a switch to another filter
    // that format's own extension is proposed.
    if (AFilterId == ARequest.DefaultFilterId && !requested.empty()) ext = std::string(requested);
    if (!ext.empty() && ext.front() != '.') ext.insert(ext.begin(), '.');
    return ext;
}

std::string OrvFileDialogTitle(const TOrvFileDialogRequest& ARequest)
{
    // A caller's key without a text of its own falls back to the mode's title: a save dialog
    // must never read "open".
    const std::string modeTitle = ARequest.Mode == TOrvFileDialogMode::ofdmSave
                                      ? AppText("file_dialog.save.title", "Zapisz plik")
                                      : AppText("file_dialog.open.title", "Otworz plik");
    if (!TrimBlanks(ARequest.TitleTextId).empty()) return AppText(ARequest.TitleTextId, modeTitle);
    return modeTitle;
}

std::string OrvFilterLine(const TOrvFileFilter& AFilter)
{
    return AFilter.DisplayName + " (" + AFilter.Pattern + ")";
}

// Limits are powers of 1024: 1023 stays "1023 B", and 1536 is 1536 / 1024 = 1.5 with "KB". From
// 1073741824 on the unit stays GB, however large the size.
std::string FormatOrvFileSize(std::int64_t ABytes)
{
    if (ABytes < 1024) return Format("%d B", {ABytes});
    const auto oneDecimal = [ABytes](double AUnit, const char* ASuffix) {
        return FormatUserFixed(static_cast<double>(ABytes) / AUnit, 1) + " " + ASuffix;
    };
    if (ABytes < 1048576) return oneDecimal(1024.0, "KB");
    if (ABytes < 1073741824) return oneDecimal(1048576.0, "MB");
    return oneDecimal(1073741824.0, "GB");
}

TOrvFileDialogRequest BuildSelectOrvFileRequest(TOrvFileDialogMode AMode, TOrvFileFormatId AFormatId,
                                                const std::string& ATitleTextId, const std::string& AContextId,
                                                const std::string& AInitialDirectory,
                                                const std::string& ASuggestedFileName,
                                                const std::string& ADefaultExtension,
                                                TOrvPendingFilePreviewSourceRef APendingSource)
{
    TOrvFileDialogRequest request;
    request.Mode = AMode;
    request.TitleTextId = ATitleTextId;
    request.InitialDirectory = AInitialDirectory;
    request.SuggestedFileName = ASuggestedFileName;
    // An empty text counts as not given; one made of blanks is passed on and is trimmed away later
    // by OrvFilterDefaultExtension.
    request.DefaultExtension = ADefaultExtension.empty() ? OrvFileFormatDefaultExtension(AFormatId) : ADefaultExtension;
    const TOrvFileFormatDescriptor format = OrvFileFormatInfo(AFormatId);
    AddOrvFileFilter(request.Filters, AFormatId, AppText(format.TextId, format.DefaultDisplayName),
                     OrvFileFormatMask(AFormatId));
    const TOrvFileFormatDescriptor all = OrvFileFormatInfo(TOrvFileFormatId::offAllFiles);
    AddOrvFileFilter(request.Filters, TOrvFileFormatId::offAllFiles, AppText(all.TextId, all.DefaultDisplayName), "*.*");
    // Matches the first filter added above, so the dialog starts on the requested format.
    request.DefaultFilterId = AFormatId;
    request.ContextId = AContextId;
    request.PendingPreviewSource = std::move(APendingSource);
    return request;
}

int OrvFileIconIndex(TOrvFileFormatId AFormatId)
{
    using enum TOrvFileFormatId;
    switch (AFormatId) {
    case offUnknown:
    case offAllFiles:
    case offPcImage:
    case offPng: return 1;
    case offPmgAssembly:
    case offDliAssembly:
    case offXexAssembly: return 2;
    default: break;
    }
    // A range over the enum's order: offAssemblySource, offFastBasicSource, offMadPascalSource,
    // offTextFile and offAppTextsJson. A format inserted between them becomes a text icon without
    // any change here.
    if (AFormatId >= offAssemblySource && AFormatId <= offAppTextsJson) return 2;
    return 3;
}

} // namespace orvik
