#pragma once
// The main window's informational texts: the caption, the status line of each workspace and the
// header strip above the canvas. Plain records in, text out (a status line in its parts); nothing
// here reads global state but the text catalogue, asked at each call so that a change of language
// shows at the next repaint.
#include "model/AtariGraphicsModes.h"
#include "model/DrawingTools.h"
#include "model/Geometry.h"
#include "model/SelectionRegion.h"
#include "platform/Color.h"
#include "workspaces/EditorWorkspaceState.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class TCanvas;
class TCharacterDocument;
class TCharacterMap;
class TClipboardBlock;
class TMapTileDefinition;
class TMapWorkspaceController;
class TScreenDocument;
class TScreenWorldProject;
class TStampWorkspaceController;
class TTileWorkspaceController;
class TWorldMap;
class TWorldMapWorkspaceController;

inline constexpr std::string_view ApplicationTitle = "Orvik 0.51";

enum class TMainWorkspaceStatusKind : std::uint8_t { mwskTile, mwskMap, mwskWorldMap };
enum class TMainWorkspaceHeaderKind : std::uint8_t {
    mwhkGraphics, mwhkTile, mwhkScreenLayout, mwhkMap, mwhkWorldMap
};

struct TMainWorkspaceHeaderPresentation {
    TMainWorkspaceHeaderKind Kind = TMainWorkspaceHeaderKind::mwhkGraphics;
    bool HasDocument = false;
    std::string Name;
    // Pixels, characters or screens, by kind.
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::string ModeName;
    bool ProportionalPixels = false;
};

// The text is drawn in the font of the canvas's surface: the caller sets it there.
struct TMainWorkspaceHeaderPaint {
    TCanvas* Canvas = nullptr;
    TRect ClientRect;
    TColor BackgroundColor = 0;
    TColor TextColor = 0;
    TColor BorderColor = 0;
    std::int32_t TextLeft = 0;
    std::string Text;
};

// The status of the tile, map (and screen layout) and world-map workspaces.
struct TMainWorkspaceStatusPresentation {
    TMainWorkspaceStatusKind Kind = TMainWorkspaceStatusKind::mwskTile;
    bool HasDocument = false;
    std::string Name;
    // Characters, or screens on a world map.
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool CursorValid = false;
    TPoint Cursor;
    bool CursorObjectPresent = false;
    std::string CursorObjectName;
    bool SelectionValid = false;
    TRect SelectionRect;
    bool StampPresent = false;
    std::string StampText;
    // On a map the cell under the cursor; in the tile editor the character being placed.
    bool CharacterSelectionValid = false;
    std::int32_t CharacterSetIndex = 0;
    std::int32_t CharacterIndex = 0;
    std::string CharacterAttributeLabel;
    std::int32_t CharacterAttribute = 0;
    // The stamp's character on a map, kept apart from the cell under the cursor, so that the line
    // can show both.
    bool DrawingCharacter = false;
    std::int32_t DrawingCharacterSetIndex = 0;
    std::int32_t DrawingCharacterIndex = 0;
    bool AtariScreen = false;
    std::string WidthProfile;
    std::int32_t ConflictRows = 0;
    std::int32_t InvalidCells = 0;
    bool PastePreview = false;
    TPoint PastePosition;
    std::int32_t PasteWidth = 0;
    std::int32_t PasteHeight = 0;
    std::int32_t UndoCount = 0;
    std::int32_t RedoCount = 0;
};

// How readily a part of the status line gives way when the line is longer than the bar. What
// follows the pointer and the undo counts stay whole; what a person reads least goes first: what
// is shown elsewhere or changes seldom, then counts and sizes, then details of the pointed cell,
// and last the picture's size and the tool, which a person looks for in the line first.
enum class TStatusPartRank : std::uint8_t { sprSeldom, sprSummary, sprDetail, sprEssential, sprKept };

struct TStatusLinePart {
    std::string Text;
    TStatusPartRank Rank = TStatusPartRank::sprKept;
};
// A status line in its parts, in the order shown, joined by " | ".
using TStatusLineParts = std::vector<TStatusLinePart>;

struct TMainDliPathStatusPresentation {
    bool Visible = false;
    std::string RegisterName;
    bool PointValid = false;
    std::int32_t PointIndex = 0;
    std::int32_t PointCount = 0;
    std::int32_t Line = 0;
    std::int32_t Value = 0;
};

// What the caller decides for the graphics status line.
struct TMainGraphicsStatusOptions {
    bool ShowSize = false;
    std::int32_t ImageWidth = 0;
    std::int32_t ImageHeight = 0;
    bool ShowTool = false;
    std::string ToolName;
    bool ShowScope = false;
    bool ShowCursor = false;
    bool TileGridVisible = false;
    std::int32_t TileWidth = 0;
    std::int32_t TileHeight = 0;
    // Already formatted, in parts.
    TStatusLineParts CharacterStatus;
    TMainDliPathStatusPresentation DliPath;
    bool ShowUndo = false;
    std::int32_t UndoCount = 0;
    std::int32_t RedoCount = 0;
    bool ShowPalette = false;
    std::string PaletteName;
};

// The values of the main canvas that the graphics status reads, filled by its owner.
struct TMainGraphicsCanvasStatus {
    bool PastePreview = false;
    TPoint PastePosition;
    bool HasSelection = false;
    TRect SelectionRect;
    // Tells a scalpel (mask) selection and its pixel count.
    TSelectionRegion Selection;
    // The keyboard cursor, in image pixels.
    TPoint Cursor;
    bool CursorValid = false;
};

// The caller's choices with what the canvas and the paste block hold.
struct TMainGraphicsStatusPresentation : TMainGraphicsStatusOptions {
    bool PastePreview = false;
    TPoint PastePosition;
    std::int32_t PasteWidth = 0;
    std::int32_t PasteHeight = 0;
    bool HasSelection = false;
    TRect SelectionRect;
    bool SelectionIsMask = false;
    std::int32_t SelectionPointCount = 0;
    TPoint Cursor;
    bool CursorValid = false;
};

struct TMainCharacterStatusOptions {
    std::string AttributeLabel;
    bool ShowUsage = false;
    bool ShowStamp = false;
    bool StampToolSelected = false;
    std::string StampText;
    std::int32_t SelectedSetIndex = 0;
    std::int32_t SelectedCharacterIndex = 0;
    std::int32_t SelectedAttribute = 0;
    bool CursorValid = false;
    // Image pixel.
    TPoint Cursor;
    bool ShowCell = false;
    bool ShowCharacterSet = false;
    bool ShowBytes = false;
};

struct TMainCharacterStatusPresentation {
    bool Available = false;
    bool ShowUsage = false;
    std::int32_t CharacterSetCount = 0;
    std::int32_t UsedCharacterCount = 0;
    std::string AttributeLabel;
    std::int32_t AttributeCount = 0;
    bool ShowStamp = false;
    bool StampToolSelected = false;
    std::string StampText;
    std::int32_t SelectedSetIndex = 0;
    std::int32_t SelectedCharacterIndex = 0;
    std::int32_t SelectedAttribute = 0;
    bool CursorCellValid = false;
    bool ShowCell = false;
    std::int32_t CellX = 0;
    std::int32_t CellY = 0;
    std::int32_t LocalX = 0;
    std::int32_t LocalY = 0;
    bool ShowCharacterSet = false;
    std::int32_t CellCharacterSetIndex = 0;
    std::int32_t CellCharacterIndex = 0;
    std::int32_t CellAttribute = 0;
    bool ShowBytes = false;
    std::string CharacterBytes;
};

// "Orvik 0.51", or "Orvik 0.51 - " and the file part of the name (the whole name when that part is
// empty). The caption is a literal, never a keyed text, and carries no modified marker.
std::string MainWindowCaption(std::string_view AFileName);

// Skips an empty part; " | " goes between a non-empty line and the part.
void AppendStatusPart(std::string& ALine, std::string_view APart);
// Skips an empty part.
void AppendStatusPart(TStatusLineParts& ALine, std::string APart, TStatusPartRank ARank);
std::string JoinStatusLine(const TStatusLineParts& ALine);
struct TFittedStatusLine {
    std::string Text;
    // The sum of the widths of its parts, separators and ellipses.
    double Width = 0.0;
};
// The line as it fits AWidth: whole when it fits; else the parts that give way first, from the
// end of the line within a rank, are left out until the rest fits (each run of them shows as one
// "…"). None comes back before those ranked above it, so a wider bar brings parts back in their
// order of rank. Kept parts are never left out: a line of them alone may still be too wide (Width
// above AWidth), for the caller to cut at its end.
// AMeasure is asked once for each part and at most once for " | " and for "…".
TFittedStatusLine FitStatusLine(const TStatusLineParts& ALine, std::int32_t AWidth,
                                const std::function<double(std::string_view)>& AMeasure);
// The text, or its longest start followed by "..." that is no wider than AWidth by AMeasure; a
// start ends between whole UTF-8 characters. A few measures of about the shown length, however
// long the text: a start that overflows is found by doubling, then halved down to the longest.
// "..." alone when even that is too wide.
std::string EllipsizedText(std::string_view AText, std::int32_t AWidth,
                           const std::function<std::int32_t(std::string_view)>& AMeasure);
// "inv" in the hires character mode, "bit7" in every other.
std::string CharacterAttributeLabel(TAtariGraphicsMode AMode);

std::string FormatCursorStatus(TPoint ACursor, bool ACursorValid, bool ATileGridVisible, std::int32_t ATileWidth,
                               std::int32_t ATileHeight);
std::string FormatScopeStatus(bool AHasSelection, const TRect& ASelectionRect);
std::string FormatDliPathStatus(const TMainDliPathStatusPresentation& APath);
// The lines in their parts (JoinStatusLine gives the text).
TStatusLineParts FormatCharacterStatus(const TMainCharacterStatusPresentation& AStatus);
TStatusLineParts FormatGraphicsStatus(const TMainGraphicsStatusPresentation& AStatus);
std::string EmptyWorkspaceStatusText(TMainWorkspaceStatusKind AKind);
TStatusLineParts FormatWorkspaceStatus(const TMainWorkspaceStatusPresentation& AStatus);

// ACanvas and ABlock may be null.
TMainGraphicsStatusPresentation BuildGraphicsStatusPresentation(const TMainGraphicsCanvasStatus* ACanvas,
                                                                const TClipboardBlock* ABlock,
                                                                const TMainGraphicsStatusOptions& AOptions);
// Cleared unless the mode is a character mode and the document holds a character set.
TMainCharacterStatusPresentation BuildCharacterStatusPresentation(const TCharacterDocument* ADocument,
                                                                  TAtariGraphicsMode AMode,
                                                                  const TMainCharacterStatusOptions& AOptions);
// Every pointer may be null. The stamp's character is read as the document has it.
TMainWorkspaceStatusPresentation BuildTileStatusPresentation(const TMapTileDefinition* ATile,
                                                             const TTileWorkspaceController* AController,
                                                             const TStampWorkspaceController* AStamp,
                                                             const TCharacterDocument* ADocument,
                                                             const std::string& AAttributeLabel, std::int32_t AUndoCount,
                                                             std::int32_t ARedoCount);
// The controller is not const: it caches the validation of the map.
TMainWorkspaceStatusPresentation BuildMapStatusPresentation(
    const TCharacterMap* AMap, TMapWorkspaceController* AController, const TCharacterDocument* ADocument,
    bool APastePreview, TPoint APastePosition, std::int32_t APasteWidth, std::int32_t APasteHeight, TDrawTool ATool,
    const std::string& AStampText, const std::string& AAttributeLabel, const TStampWorkspaceController* AStamp,
    std::int32_t AUndoCount, std::int32_t ARedoCount);
TMainWorkspaceStatusPresentation BuildWorldMapStatusPresentation(const TWorldMap* AMap,
                                                                 const TWorldMapWorkspaceController* AController,
                                                                 const TScreenWorldProject* AProject);

TMainWorkspaceHeaderPresentation BuildWorkspaceHeaderPresentation(TEditorWorkspaceState AState,
                                                                  const TScreenDocument* AActiveScreen,
                                                                  const TMapTileDefinition* AActiveTile,
                                                                  const TWorldMap* AWorldMap,
                                                                  const TCharacterMap* AActiveMap);
std::string FormatWorkspaceHeader(const TMainWorkspaceHeaderPresentation& AHeader);
// Fills the strip with a border line along its bottom row, then the text on one line, vertically
// centred, cut with an ellipsis 8 points before the right edge. The canvas state is put back,
// also when an error passes through.
void PaintWorkspaceHeader(const TMainWorkspaceHeaderPaint& APaint);

} // namespace orvik
