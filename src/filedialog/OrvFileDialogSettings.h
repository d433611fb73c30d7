#pragma once
// What the file dialog keeps in the settings file: the window's bounds and panel widths for every
// use, the view, preview switch, thumbnail size and folders of each caller's context, the user's
// place groups and the positions of the toolbar icons. The file is read whole into memory, edited
// by keys and written back with one replace; other sections stay as they were.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// Key lookups are case-insensitive, like section names; the first line of a key counts.
class TOrvDialogIni {
public:
    // Read and written through the settings store: a missing or unreadable file reads as empty, and
    // what cannot be written is kept for this run.
    explicit TOrvDialogIni(std::filesystem::path AFile);

    std::string ReadString(std::string_view ASection, std::string_view AKey, std::string_view ADefault) const;
    // A value that is no integer gives the default.
    std::int32_t ReadInteger(std::string_view ASection, std::string_view AKey, std::int32_t ADefault) const;
    bool ReadBool(std::string_view ASection, std::string_view AKey, bool ADefault) const;
    bool ValueExists(std::string_view ASection, std::string_view AKey) const;
    void WriteString(std::string_view ASection, std::string_view AKey, std::string_view AValue);
    void WriteInteger(std::string_view ASection, std::string_view AKey, std::int32_t AValue);
    void WriteBool(std::string_view ASection, std::string_view AKey, bool AValue);
    void DeleteKey(std::string_view ASection, std::string_view AKey);
    // Writes the changed sections; nothing when nothing changed.
    void UpdateFile();

private:
    struct TSection {
        std::vector<std::pair<std::string, std::string>> Values;
        bool Changed = false;
    };
    const TSection* Find(std::string_view ASection) const;
    TSection& Edit(std::string_view ASection);

    std::filesystem::path FFile;
    std::map<std::string, TSection> FSections; // by lower-cased name
    std::map<std::string, std::string> FSectionNames; // lower-cased -> as written
};

inline constexpr std::int32_t OrvDialogUnsetPosition = 2147483647;
inline constexpr int OrvRecentDirectoryCount = 5;

// "OrvFileDialog." and the trimmed context id; "OrvFileDialog.default" for a blank one.
std::string OrvFileDialogContextSection(std::string_view AContextId);

struct TOrvDialogRect {
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

// The window's outer bounds as stored: width and height clamped to [640 or 420, desktop size]; a
// position only when both are stored, pulled back inside the desktop.
struct TOrvFileDialogBounds {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::optional<std::int32_t> Left;
    std::optional<std::int32_t> Top;
};
TOrvFileDialogBounds ReadOrvFileDialogBounds(const TOrvDialogIni& AIni, std::int32_t ACurrentWidth,
                                             std::int32_t ACurrentHeight, const TOrvDialogRect& ADesktop);
// Clamped to [180, max(180, client width - 320)].
std::int32_t ReadOrvPreviewWidth(const TOrvDialogIni& AIni, std::int32_t ACurrent, std::int32_t AClientWidth);
// Clamped to [120, 260].
std::int32_t ReadOrvPlacesWidth(const TOrvDialogIni& AIni, std::int32_t ACurrent);

struct TOrvFileDialogContextState {
    std::int32_t View = 0; // 0 list, 1 thumbnails
    bool PreviewVisible = true;
    std::int32_t ThumbnailSize = 96;
    std::string LastDirectory;
    std::vector<std::string> RecentDirectories; // non-blank stored values of keys 0..4, in key order
};
// 64, 96 or 128; anything else is 96.
std::int32_t ValidOrvThumbnailSize(std::int32_t ASize);
TOrvFileDialogContextState ReadOrvFileDialogContext(const TOrvDialogIni& AIni, std::string_view AContextId,
                                                    std::int32_t ACurrentView);
// Writes view, thumbnail size, preview switch and last folder, and puts the last folder first in
// the recent list (no duplicates, at most five).
void WriteOrvFileDialogContext(TOrvDialogIni& AIni, std::string_view AContextId,
                               const TOrvFileDialogContextState& AState);

// A developer-mode icon position: the stored value (default the current) clamped into the parent.
std::int32_t ReadOrvDialogIconCoordinate(const TOrvDialogIni& AIni, std::string_view AIconKey, bool ATop,
                                         std::int32_t ACurrent, std::int32_t AParentExtent, std::int32_t AButtonExtent);
void WriteOrvDialogIconPosition(TOrvDialogIni& AIni, std::string_view AIconKey, std::int32_t ALeft, std::int32_t ATop);
// True when the button was given a place of its own in developer mode.
bool HasOrvDialogIconPosition(const TOrvDialogIni& AIni, std::string_view AIconKey);

} // namespace orvik
