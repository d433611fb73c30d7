/*
 * Keeps the file dialog's window size, panel widths, icon positions and per-context folders in an
 * ini file. TOrvDialogIni loads the sections into memory once; the read functions take values from
 * there and clamp them to what fits the screen now, and the write functions change only memory.
 * Nothing reaches the disk until UpdateFile, which rewrites just the sections that were edited.
 * Window bounds and panel widths are shared by all contexts, while view, preview, thumbnail size
 * and folders have a section per context.
 */
#include "filedialog/OrvFileDialogSettings.h"

#include "filedialog/OrvFileNameText.h"
#include "platform/IniFile.h"
#include "platform/SettingsStore.h"
#include "platform/TextFiles.h"
#include "shell/SettingsFile.h"

#include <algorithm>

namespace orvik {

namespace {

constexpr std::string_view MainSection = "OrvFileDialog";
constexpr std::string_view IconSection = "OrvFileDialogIcons";

// The low limit wins when the range is inverted: Clamp(500, 180, 80) gives 180. Callers rely on
// this when a window is too small for their upper limit.
std::int32_t Clamp(std::int32_t AValue, std::int32_t ALow, std::int32_t AHigh)
{
    return std::max(ALow, std::min(AValue, std::max(ALow, AHigh)));
}

std::string RecentKey(int AIndex) { return "recent_directory_" + std::to_string(AIndex); }

} // namespace

// Section names are folded to lower case for lookup, while the first spelling met is kept for
// writing back. Sections that differ only by case are merged into one.
TOrvDialogIni::TOrvDialogIni(std::filesystem::path AFile) : FFile(std::move(AFile))
{
    const TIniLines lines = LoadSettingsIni(FFile);
    std::string current;
    bool inSection = false;
    for (const TIniLine& line : lines.Lines()) {
        if (const std::optional<std::string> name = IniSectionName(line.Text)) {
            current = LowerFileNameText(*name);
            FSectionNames.emplace(current, *name);
            // Creates the section even if no key follows, so that Find reports an empty section as
            // present.
            FSections[current];
            inSection = true;
            continue;
        }
        // Lines before the first section header belong to no section and are skipped.
        if (!inSection) continue;
        if (const std::optional<TIniKeyValue> kv = IniKeyValue(line.Text))
            FSections[current].Values.emplace_back(std::string(TrimBlanks(kv->Key)), std::string(TrimBlanks(kv->Value)));
    }
}

const TOrvDialogIni::TSection* TOrvDialogIni::Find(std::string_view ASection) const
{
    const auto it = FSections.find(LowerFileNameText(ASection));
    return it == FSections.end() ? nullptr : &it->second;
}

// Hands out a section for changing, creating it if needed, and marks it as changed even if the
// caller then stores the same value. Reads must go through Find, or UpdateFile would write
// sections nobody touched.
TOrvDialogIni::TSection& TOrvDialogIni::Edit(std::string_view ASection)
{
    const std::string key = LowerFileNameText(ASection);
    FSectionNames.emplace(key, std::string(ASection));
    TSection& section = FSections[key];
    section.Changed = true;
    return section;
}

// When a key occurs more than once the first one counts, the same one that WriteString replaces. A
// key present with an empty value returns that empty text, not the default.
std::string TOrvDialogIni::ReadString(std::string_view ASection, std::string_view AKey, std::string_view ADefault) const
{
    if (const TSection* section = Find(ASection))
        for (const auto& [key, value] : section->Values)
            if (SameFileNameText(key, AKey)) return value;
    return std::string(ADefault);
}

bool TOrvDialogIni::ValueExists(std::string_view ASection, std::string_view AKey) const
{
    if (const TSection* section = Find(ASection))
        for (const auto& kv : section->Values)
            if (SameFileNameText(kv.first, AKey)) return true;
    return false;
}

std::int32_t TOrvDialogIni::ReadInteger(std::string_view ASection, std::string_view AKey, std::int32_t ADefault) const
{
    std::int32_t value = 0;
    // A missing key and a text that is no number both give the default, so a damaged entry does
    // not stop the dialog.
    return TryStrToInt(ReadString(ASection, AKey, ""), value) ? value : ADefault;
}

bool TOrvDialogIni::ReadBool(std::string_view ASection, std::string_view AKey, bool ADefault) const
{
    return ReadInteger(ASection, AKey, ADefault ? 1 : 0) != 0;
}

void TOrvDialogIni::WriteString(std::string_view ASection, std::string_view AKey, std::string_view AValue)
{
    TSection& section = Edit(ASection);
    for (auto& [key, value] : section.Values)
        if (SameFileNameText(key, AKey)) {
            value = std::string(AValue);
            return;
        }
    section.Values.emplace_back(std::string(AKey), std::string(AValue));
}

void TOrvDialogIni::WriteInteger(std::string_view ASection, std::string_view AKey, std::int32_t AValue)
{
    WriteString(ASection, AKey, std::to_string(AValue));
}

void TOrvDialogIni::WriteBool(std::string_view ASection, std::string_view AKey, bool AValue)
{
    WriteString(ASection, AKey, AValue ? "1" : "0");
}

void TOrvDialogIni::DeleteKey(std::string_view ASection, std::string_view AKey)
{
    // Checked first because Edit would create the section just to delete from it.
    if (Find(ASection) == nullptr) return;
    TSection& section = Edit(ASection);
    // Removes every occurrence of the key; otherwise a duplicate further down would become the
    // value read next.
    std::erase_if(section.Values, [AKey](const auto& kv) { return SameFileNameText(kv.first, AKey); });
}

void TOrvDialogIni::UpdateFile()
{
    if (std::none_of(FSections.begin(), FSections.end(), [](const auto& s) { return s.second.Changed; })) return;
    // The file is loaded again instead of writing the state from construction, so sections not
    // edited here keep what others stored meanwhile. An edited section is replaced by the values
    // in memory.
    TIniLines lines = LoadSettingsIni(FFile);
    for (auto& [key, section] : FSections) {
        if (!section.Changed) continue;
        std::vector<TIniKeyValue> values;
        for (const auto& [name, value] : section.Values) values.push_back({name, value});
        lines.ReplaceSection(FSectionNames[key], values);
        section.Changed = false;
    }
    SaveSettingsIni(FFile, lines);
}

std::string OrvFileDialogContextSection(std::string_view AContextId)
{
    const std::string_view id = TrimBlanks(AContextId);
    return id.empty() ? std::string("OrvFileDialog.default") : "OrvFileDialog." + std::string(id);
}

TOrvFileDialogBounds ReadOrvFileDialogBounds(const TOrvDialogIni& AIni, std::int32_t ACurrentWidth,
                                             std::int32_t ACurrentHeight, const TOrvDialogRect& ADesktop)
{
    TOrvFileDialogBounds bounds;
    // The size is settled before the position, whose limits depend on it. On a desktop narrower
    // than 640 the width is still 640.
    bounds.Width = Clamp(AIni.ReadInteger(MainSection, "width", ACurrentWidth), 640, ADesktop.Width);
    bounds.Height = Clamp(AIni.ReadInteger(MainSection, "height", ACurrentHeight), 420, ADesktop.Height);
    const std::int32_t left = AIni.ReadInteger(MainSection, "left", OrvDialogUnsetPosition);
    const std::int32_t top = AIni.ReadInteger(MainSection, "top", OrvDialogUnsetPosition);
    // Both coordinates are needed; with either one missing only the size is returned and the
    // position keeps its default.
    if (left == OrvDialogUnsetPosition || top == OrvDialogUnsetPosition) return bounds;
    // Summed in 64 bits, since left plus width could overflow 32.
    const std::int64_t right = static_cast<std::int64_t>(ADesktop.Left) + ADesktop.Width;
    const std::int64_t bottom = static_cast<std::int64_t>(ADesktop.Top) + ADesktop.Height;
    // Keeps the window inside the desktop: at left 0 and width 1920, an 800 wide window saved at
    // 3000 comes back at 1120. If the window is wider than the desktop, the limit falls to the
    // desktop's left edge.
    bounds.Left = Clamp(left, ADesktop.Left, static_cast<std::int32_t>(std::max<std::int64_t>(ADesktop.Left, right - bounds.Width)));
    bounds.Top = Clamp(top, ADesktop.Top, static_cast<std::int32_t>(std::max<std::int64_t>(ADesktop.Top, bottom - bounds.Height)));
    return bounds;
}

std::int32_t ReadOrvPreviewWidth(const TOrvDialogIni& AIni, std::int32_t ACurrent, std::int32_t AClientWidth)
{
    // Leaves 320 for the rest of the client area: a width of 1000 allows up to 680. At 400 the
    // limit would be 80, so the minimum of 180 applies.
    return Clamp(AIni.ReadInteger(MainSection, "preview_width", ACurrent), 180, AClientWidth - 320);
}

std::int32_t ReadOrvPlacesWidth(const TOrvDialogIni& AIni, std::int32_t ACurrent)
{
    return Clamp(AIni.ReadInteger(MainSection, "places_width", ACurrent), 120, 260);
}

std::int32_t ValidOrvThumbnailSize(std::int32_t ASize)
{
    return ASize == 64 || ASize == 128 ? ASize : 96;
}

TOrvFileDialogContextState ReadOrvFileDialogContext(const TOrvDialogIni& AIni, std::string_view AContextId,
                                                    std::int32_t ACurrentView)
{
    const std::string section = OrvFileDialogContextSection(AContextId);
    TOrvFileDialogContextState state;
    state.View = Clamp(AIni.ReadInteger(section, "view", ACurrentView), 0, 1);
    state.PreviewVisible = AIni.ReadBool(section, "preview_visible", true);
    state.ThumbnailSize = ValidOrvThumbnailSize(AIni.ReadInteger(section, "thumbnail_size", 96));
    state.LastDirectory = AIni.ReadString(section, "last_directory", "");
    for (int i = 0; i < OrvRecentDirectoryCount; ++i) {
        const std::string folder = AIni.ReadString(section, RecentKey(i), "");
        // Blank slots are skipped, so the list has no gaps and may be shorter than
        // OrvRecentDirectoryCount.
        if (!TrimBlanks(folder).empty()) state.RecentDirectories.push_back(folder);
    }
    return state;
}

// Changes only memory; the caller must run UpdateFile. The recent list is rebuilt from the folders
// stored in AIni, and AState.RecentDirectories is not consulted.
void WriteOrvFileDialogContext(TOrvDialogIni& AIni, std::string_view AContextId,
                               const TOrvFileDialogContextState& AState)
{
    const std::string section = OrvFileDialogContextSection(AContextId);
    AIni.WriteInteger(section, "view", AState.View);
    AIni.WriteInteger(section, "thumbnail_size", AState.ThumbnailSize);
    AIni.WriteBool(section, "preview_visible", AState.PreviewVisible);
    AIni.WriteString(section, "last_directory", AState.LastDirectory);

    // The folder just used goes first and its older occurrence is dropped: "/c" over stored "/a",
    // "/b", "/c" gives "/c", "/a", "/b". All slots are read before one is written, as writing slot
    // 0 early would lose the folder it held.
    std::vector<std::string> recent{AState.LastDirectory};
    for (int i = 0; i < OrvRecentDirectoryCount; ++i) {
        const std::string folder = AIni.ReadString(section, RecentKey(i), "");
        if (TrimBlanks(folder).empty()) continue;
        // Exact: two folders may differ only by letter case.
        if (std::find(recent.begin(), recent.end(), folder) == recent.end())
            recent.push_back(folder);
    }
    // The list can be one longer than the slots, and then the oldest folder falls out. Slots
    // beyond a shorter list are deleted so that no stale folder stays behind.
    for (int i = 0; i < OrvRecentDirectoryCount; ++i) {
        if (i < static_cast<int>(recent.size())) AIni.WriteString(section, RecentKey(i), recent[static_cast<std::size_t>(i)]);
        else AIni.DeleteKey(section, RecentKey(i));
    }
}

std::int32_t ReadOrvDialogIconCoordinate(const TOrvDialogIni& AIni, std::string_view AIconKey, bool ATop,
                                         std::int32_t ACurrent, std::int32_t AParentExtent, std::int32_t AButtonExtent)
{
    const std::string key = std::string(AIconKey) + (ATop ? ".top" : ".left");
    // The far limit keeps the whole button inside its parent; if the parent is smaller than the
    // button, the result is 0.
    return Clamp(AIni.ReadInteger(IconSection, key, ACurrent), 0, AParentExtent - AButtonExtent);
}

bool HasOrvDialogIconPosition(const TOrvDialogIni& AIni, std::string_view AIconKey)
{
    // One stored coordinate is enough; reading the other then falls back to the current position
    // passed in.
    return AIni.ValueExists(IconSection, std::string(AIconKey) + ".left") ||
           AIni.ValueExists(IconSection, std::string(AIconKey) + ".top");
}

void WriteOrvDialogIconPosition(TOrvDialogIni& AIni, std::string_view AIconKey, std::int32_t ALeft, std::int32_t ATop)
{
    AIni.WriteInteger(IconSection, std::string(AIconKey) + ".left", ALeft);
    AIni.WriteInteger(IconSection, std::string(AIconKey) + ".top", ATop);
}

} // namespace orvik
