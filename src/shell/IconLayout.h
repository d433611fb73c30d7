#pragma once
// Icon buttons: their identifiers, INI keys, default icons and groups, and the icon layout file
// (which sheet cell each button shows, where it sits and in which side-column group), with the
// migration of layouts written by older versions.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

enum class TIconButtonId : std::uint8_t {
    ibNew, ibOpen, ibSave, ibResizeCanvas,
    ibImport2bpp, ibExport2bpp, ibExportPng, ibImportMask,
    ibExportMask, ibClearMask, ibAutoMask, ibClearSelection,
    ibUndo, ibCopy, ibCut, ibPaste,
    ibMirrorH, ibMirrorV, ibRollLeft, ibRollRight,
    ibRollUp, ibRollDown, ibRotateLeft, ibRotateRight,
    ibInvertMask, ibCharacterAttribute, ibRemapColors, ibGtiaRegisters,
    ibDliColors, ibLoadPalette, ibZoom, ibGraphicsMode,
    ibOverscan, ibCharacterPreview, ibThumbnail, ibTileGrid,
    ibEditMode, ibViewMode, ibMaskOverlay, ibFullScreen,
    ibSettings, ibHelp, ibAbout, ibPixelGrid,
    ibToolSelect, ibToolMove, ibToolPoint, ibToolLine,
    ibToolRectangle, ibToolEllipse, ibToolFill, ibToolBrush,
    ibToolSpray, ibToolCharacterCell, ibEditPixelsIcon, ibEditMaskIcon,
    ibViewImageIcon, ibViewImageMaskIcon, ibViewMaskOnlyIcon, ibViewCutoutIcon,
    ibPmgSettings, ibCharacterPreviewOptions, ibTileEditor, ibScreenList,
    ibScreenGraphicsView, ibScreenLayoutView, ibMapEditor, ibRedo,
    ibCharacterCenter, ibCharacterTrim, ibCharacterOutline, ibCharacterShadow,
    ibCharacterCanvas, ibCharacterVariants, ibCharacterExchange, ibTilePreviewAdd,
    ibTilePreviewFromSelection, ibTilePreviewDuplicate, ibTilePreviewRename, ibTilePreviewResize,
    ibTilePreviewDelete, ibToolFilledRectangle, ibToolFilledEllipse, ibToolScalpel,
    ibToolText, ibTextApply, ibTextCancel, ibTextClear,
    ibTextBold, ibTextItalic, ibTextUnderline, ibTextStrikeOut,
    ibTextAlignLeft, ibTextAlignCenter, ibTextAlignRight, ibTextDirectionLeftToRight,
    ibTextDirectionRightToLeft, ibTextDirectionTopToBottom, ibTextDirectionBottomToTop, ibTextPathNone,
    ibTextPathLine, ibTextPathEllipse, ibTextPathPolyline, ibTextPathReverse,
    ibTextLayerUp, ibTextLayerDown, ibTextLayerAdd, ibTextLayerDelete,
    ibTextProfileNew, ibTextProfileUpdate, ibTextProfileDelete, ibTextProfileLoad,
    ibTextProfileSave, ibDliEntryAdd, ibDliEntryCopy, ibDliEntryDelete,
    ibDliEntryClear, ibDliAutomationDuplicate, ibDliAutomationRename, ibDliAutomationCopyToScreen,
    ibDliAutomationPresets, ibDliAutomationIntegrate, ibDliAutomationAdd, ibDliAutomationDelete,
    ibCanvasGuides, ibCanvasGuideAddHorizontal, ibCanvasGuideAddVertical, ibCanvasGuideDelete,
    ibCanvasGuideClear, ibFileDialogBack, ibFileDialogForward, ibFileDialogUp,
    ibFileDialogRefresh, ibFileDialogNewFolder, ibFileDialogView, ibFileDialogPreviewPrevious,
    ibFileDialogPreviewNext
};
inline constexpr int IconButtonCount = 137;
inline constexpr int IconLayoutVersion = 17;

enum class TIconGroup : std::uint8_t { igNone, igDrawing, igBlock, igSpecial };

using TIconIndexMap = std::array<std::int32_t, IconButtonCount>;
using TIconCustomPositionMap = std::array<bool, IconButtonCount>;
using TIconPositionMap = std::array<std::int32_t, IconButtonCount>;
using TIconGroupMap = std::array<TIconGroup, IconButtonCount>;

enum class TIconReorderResult : std::uint8_t { irrNone, irrSourceSelected, irrCancelled, irrDifferentParent, irrSwapped };

// "Orvik.icons.ini" beside the program.
std::filesystem::path IconLayoutFilePath();

// "unknown" for a value outside the enumeration.
std::string IconButtonKey(TIconButtonId id);
std::int32_t DefaultIconIndex(TIconButtonId id);
TIconGroup DefaultIconGroup(TIconButtonId id);
bool IconButtonHasOptions(TIconButtonId id);
bool IsGroupableIcon(TIconButtonId id);
std::string IconGroupName(TIconGroup group);
// Case-insensitive; any other word is refused.
bool ParseIconGroup(std::string_view text, TIconGroup& group);

// The embedded default layout file.
std::string_view DefaultIconLayoutText();

// The lines of the first source that exists: the file, else the second file (when given), else the
// embedded default (when allowed); else none.
void ReadKeyValueLines(const std::filesystem::path& file, const std::filesystem::path& secondFile, bool useResource,
                       std::vector<std::string>& lines);

// Reads the file (or the embedded default) and brings an older layout up to date.
void LoadIconLayout(const std::filesystem::path& file, TIconIndexMap& index, TIconCustomPositionMap& hasPos,
                    TIconPositionMap& left, TIconPositionMap& top, TIconGroupMap& group);
// Only the pictures of a layout; the default ones when the file cannot be read.
void ReadIconPictures(const std::filesystem::path& file, TIconIndexMap& index);
// One button's picture into the layout file's [Icons] section, the rest of the file kept; a
// failure raises and keeps the old file.
void WriteIconPicture(const std::filesystem::path& file, TIconButtonId id, std::int32_t index);
// The file text of a layout, always of the current version.
std::string IconLayoutText(const TIconIndexMap& index, const TIconPositionMap& left, const TIconPositionMap& top,
                           const TIconGroupMap& group);
// Replaces the file, creating its folder when missing; a failure raises (EFCreateError,
// EWriteError) and keeps the old file.
void SaveIconLayout(const std::filesystem::path& file, const TIconIndexMap& index, const TIconPositionMap& left,
                    const TIconPositionMap& top, const TIconGroupMap& group);

// The layout's migration steps for a file of the given version (0 when it had none).
void MigrateIconLayout(TIconCustomPositionMap& hasPos, TIconPositionMap& left, TIconPositionMap& top, bool groupsRead,
                       int version, TIconGroupMap& group);

// Icons picked by the user wait here until the icon bar takes them.
void NoteIconChange(TIconButtonId id, std::int32_t index);
void TakeIconChanges(TIconIndexMap& index, bool clear);

// What the developer-mode reordering needs of a button on screen.
class IIconLayoutButton {
public:
    virtual ~IIconLayoutButton() = default;
    virtual std::int32_t Tag() const = 0; // the low byte is the icon id
    virtual const void* ParentControl() const = 0;
    virtual std::int32_t Left() const = 0;
    virtual std::int32_t Top() const = 0;
    virtual void SetPosition(std::int32_t left, std::int32_t top) = 0;
};

// Two clicks swap the places of two buttons of the same bar.
TIconReorderResult SwapIconButtons(IIconLayoutButton* button, IIconLayoutButton*& selected,
                                   TIconCustomPositionMap& hasPos, TIconPositionMap& left, TIconPositionMap& top);

} // namespace orvik
