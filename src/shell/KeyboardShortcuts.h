#pragma once
// Keyboard commands: the fixed catalogue of shortcut actions, key bindings and their text form.
// Key codes are Windows virtual-key numbers, as profile files store them.
#include "platform/EnumSet.h"
#include "platform/ShiftState.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

enum class TShortcutModifier : std::uint8_t { smCtrl, smShift, smAlt };
using TShortcutModifiers = TEnumSet<TShortcutModifier, std::uint8_t>;

enum class TShortcutTrigger : std::uint8_t { stPress, stHold };

enum class TShortcutContext : std::uint8_t {
    scGlobal, scWorkspace, scCharacter, scTile, scWorldMap, scPmg, scDli, scToolWindow, scPointer,
    scCharacterStudio
};
using TShortcutContexts = TEnumSet<TShortcutContext, std::uint16_t>;

// Virtual-key codes the shortcut code names.
namespace vk {
inline constexpr std::uint16_t Tab = 9;
inline constexpr std::uint16_t Enter = 13;
inline constexpr std::uint16_t Shift = 16;
inline constexpr std::uint16_t Ctrl = 17;
inline constexpr std::uint16_t Alt = 18;
inline constexpr std::uint16_t Esc = 27;
inline constexpr std::uint16_t Space = 32;
inline constexpr std::uint16_t Left = 37;
inline constexpr std::uint16_t Up = 38;
inline constexpr std::uint16_t Right = 39;
inline constexpr std::uint16_t Down = 40;
inline constexpr std::uint16_t Delete = 46;
inline constexpr std::uint16_t LeftWindows = 91;
inline constexpr std::uint16_t RightWindows = 92;
inline constexpr std::uint16_t Numpad0 = 96;
inline constexpr std::uint16_t F1 = 112;
inline constexpr std::uint16_t F4 = 115;
inline constexpr std::uint16_t OpenBracket = 219;
inline constexpr std::uint16_t CloseBracket = 221;
} // namespace vk

struct TShortcutBinding {
    std::uint16_t Key = 0; // 0: no key
    TShortcutModifiers Modifiers;

    static TShortcutBinding Create(std::uint16_t key, TShortcutModifiers modifiers) { return {key, modifiers}; }
    bool Equals(const TShortcutBinding& other) const { return Key == other.Key && Modifiers == other.Modifiers; }
    // The modifiers of a binding without a key do not count.
    bool IsEmpty() const { return Key == 0; }
    friend bool operator==(const TShortcutBinding& a, const TShortcutBinding& b) { return a.Equals(b); }
};

// The enumeration order is the order of key matching, of the settings list and of profile files.
enum class TShortcutAction : std::uint8_t {
    saAppHelp, saAppNew, saAppOpen, saAppSave,
    saAppResize, saAppZoom, saAppGraphicsMode, saAppCharacterPreview,
    saAppThumbnail, saAppPixelGrid, saAppFullScreen, saAppSettings,
    saAppTileGrid, saAppCanvasGuides, saAppEditMode, saAppViewMode,
    saAppMaskOverlay, saEditUndo, saEditRedo, saEditCut,
    saEditCopy, saEditPaste, saToolSelect, saToolMove,
    saToolPoint, saToolLine, saToolRectangle, saToolEllipse,
    saToolFill, saToolBrush, saToolSpray, saColor0,
    saColor1, saColor2, saColor3, saColor4,
    saColor5, saColor6, saColor7, saColor8,
    saColor9, saColor10, saColor11, saColor12,
    saColor13, saColor14, saColor15, saCursorLeft,
    saCursorRight, saCursorUp, saCursorDown, saDrawAtCursor,
    saDeleteAtCursor, saCancelOperation, saCharacterPrevious, saCharacterNext,
    saCharacterLeft, saCharacterRight, saCharacterUp, saCharacterDown,
    saTilePrevious, saTileNext, saPmgPlayer0, saPmgPlayer1,
    saPmgPlayer2, saPmgPlayer3, saPmgMissile0, saPmgMissile1,
    saPmgMissile2, saPmgMissile3, saPmgSolo, saDliToggleWindow,
    saDliEditCursorLine, saDliToggleOverlay, saPointerSnapCharacterGrid, saPointerTransparentOperation,
    saCloseToolWindow, saAppAbout, saViewOverscan, saToolCharacterStamp,
    saEditMirrorHorizontal, saEditMirrorVertical, saEditRollLeft, saEditRollRight,
    saEditRollUp, saEditRollDown, saEditRotateLeft, saEditRotateRight,
    saEditInvertMask, saEditClear, saEditAutoMask, saEditRemapColors,
    saEditCharacterAttribute, saWindowGtiaRegisters, saWindowPmgSettings, saWindowTileEditor,
    saWindowScreenList, saViewScreenGraphics, saViewScreenLayout, saWindowWorldMap,
    saExtensionSaveExport, saExtensionUndoHistory, saExtensionRedoHistory, saExtensionZoom,
    saExtensionGraphicsMode, saExtensionOverscan, saExtensionCharacterPreview, saExtensionThumbnail,
    saExtensionTileGrid, saExtensionCanvasGuides, saExtensionViewMode, saExtensionMaskOverlay,
    saExtensionAutoMask, saExtensionRollStep, saExtensionClear, saExtensionCharacterAttribute,
    saExtensionStampSource, saExtensionRectangle, saExtensionEllipse, saExtensionBrush,
    saExtensionSpray, saExtensionTileEditor, saExtensionScreenList, saExtensionWorldMap,
    saOptionZoom1x, saOptionZoom2x, saOptionZoom4x, saOptionZoom8x,
    saOptionZoom12x, saOptionZoom16x, saOptionZoom24x, saOptionZoom32x,
    saOptionModeMonoHires, saOptionModeFourColor, saOptionModeFiveColorChar, saOptionModeGtia9,
    saOptionModeGtia16Shades, saOptionModeGtia16Colors, saOptionModeHiresChar, saOptionOverscanOff,
    saOptionCharsetNew, saOptionCharsetAppend, saOptionCharsetLoad, saOptionCharsetSaveAll,
    saOptionCharsetSaveSelected, saOptionCharsetClearSelected, saOptionCharsetDeleteSelected, saOptionCharsetToggleProtection,
    saOptionMaskOverlayOff, saOptionClearImage, saOptionClearMask, saOptionClearPmg,
    saOptionClearAll, saOptionCharacterAttributeSet, saOptionCharacterAttributeClear, saOptionCharacterAttributeInvert,
    saOptionStampCharacter, saOptionStampTile, saOptionShapeOutline, saOptionShapeFilled,
    saOptionTileSetNew, saOptionTileSetRename, saOptionTileSetDelete, saOptionTileSetLoad,
    saOptionTileSetSave, saOptionScreenNew, saOptionScreenLoad, saOptionScreenDuplicate,
    saOptionScreenProperties, saOptionScreenRename, saOptionScreenSave, saOptionScreenDelete,
    saOptionWorldMapLoad, saOptionWorldMapSave, saOptionWorldMapExport, saOptionWorldMapNew,
    saOptionWorldMapDuplicate, saOptionWorldMapRename, saOptionWorldMapResize, saOptionWorldMapDelete,
    saOptionBrushShapeCircle, saOptionBrushShapeSquare, saOptionBrushShapeDiamond, saOptionBrushShapeHorizontalLine,
    saOptionBrushShapeVerticalLine, saOptionBrushShapeCustom, saOptionBrushPatternSolid, saOptionBrushPatternChecker,
    saOptionBrushPatternDither25, saOptionBrushPatternDither75, saOptionBrushPatternHorizontalStripes, saOptionBrushPatternVerticalStripes,
    saOptionBrushPatternCustom, saOptionBrushAnchorCanvas, saOptionBrushAnchorStroke, saOptionBrushEditLibrary,
    saCharacterStudioPicker, saCharacterStudioSwapColors, saCharacterStudioCenter, saCharacterStudioTrim,
    saCharacterStudioOutline, saCharacterStudioShadow, saCharacterStudioLayout, saCharacterStudioVariants,
    saCharacterStudioAtariContext, saCharacterStudioSafety, saCharacterStudioExchange, saCharacterStudioToggleGrid,
    saCharacterStudioToggleBytes, saCharacterStudioScopeEach, saCharacterStudioScopeWhole, saCharacterStudioSelectAll,
    saTilePreviewAdd, saTilePreviewFromSelection, saTilePreviewDuplicate, saTilePreviewRename,
    saTilePreviewResize, saTilePreviewDelete, saToolFilledRectangle, saToolFilledEllipse,
    saToolScalpel, saToolText, saDockWindowLeft, saDockWindowRight,
    saDockWindowTop, saDockWindowBottom, saDockWindowFloat
};
inline constexpr int ShortcutActionCount = 227;

struct TShortcutActionInfo {
    std::string Id;          // dotted lower-case id used in profile files
    std::string TextKey;     // text catalogue key of the display name
    std::string DefaultName; // Polish default display name
    std::string Category;    // Polish category name
    TShortcutContexts Contexts;
    TShortcutTrigger Trigger = TShortcutTrigger::stPress;
    bool RepeatAllowed = false;
    std::vector<TShortcutBinding> Defaults; // factory bindings in order
};

// The row of an action; the table is built on first use and never changes.
const TShortcutActionInfo& GetShortcutActionInfo(TShortcutAction action);
// Compares ids without regard to case, in enumeration order.
bool FindShortcutActionById(std::string_view id, TShortcutAction& action);

// The binding a key-down event means; a modifier key pressed alone carries no modifier of its own.
TShortcutBinding ShortcutBindingFromKey(std::uint16_t key, TShiftState shift);
std::string ShortcutKeyName(std::uint16_t key);
// "Ctrl+Shift+Alt+Key" in that order; "Brak" for a binding without a key.
std::string ShortcutBindingToText(const TShortcutBinding& binding);
bool ParseShortcutKeyName(std::string_view text, std::uint16_t& key);
bool ParseShortcutBinding(std::string_view text, TShortcutBinding& binding);

bool ShortcutContextsMatch(TShortcutContexts a, TShortcutContexts b);
// True only for the Shift, Ctrl or Alt key while that same modifier is down.
bool IsModifierKeyDown(std::uint16_t key, TShiftState shift);
// Combinations the operating system keeps for itself.
bool IsReservedShortcutBinding(const TShortcutBinding& binding);

// One window's key-down filter: an auto-repeated key runs only actions that allow repeat.
class TShortcutPressState {
public:
    bool Press(std::uint16_t key, bool repeatAllowed);
    void Release(std::uint16_t key);
    void Reset();
    // A seam for tests: the program only asks Press.
    bool IsPressed(std::uint16_t key) const;

private:
    std::array<bool, 256> FPressed{};
};

} // namespace orvik
