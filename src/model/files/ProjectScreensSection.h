#pragma once
// The screens-and-world-maps section of the project file (tag "SWMP"): every screen with all its
// documents, the world maps and, from model 2, the guide lines of every screen. The writer checks
// only into the checks given it (ProjectFileVerdict.h); the reader builds a scratch project,
// checks it completely and only then replaces the target. Its limits are those of
// ProjectFileLimits.h.
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/CanvasGuides.h"
#include "model/PmgGraphics.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/BinaryIO.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class TActiveScreenContext;
class TCharacterCellGrid;
class TCharacterDocument;
class TDliAutomationCollection;
class TDliColorProgram;
class TMaskLayer;
class TPixelImage;
class TProjectFileChecks;
class TScreenDocument;
class TScreenWorldProject;

inline constexpr char ProjectScreensSectionTag[] = "SWMP";
inline constexpr std::uint16_t ProjectScreensModelVersion = 2;

// One screen as the screens section writes it. Of a screen alone, all of it is the screen's. A
// save of the live documents first captures them into the active screen; LiveActiveScreen gives
// what that screen then holds without capturing anything, for a count of the save.
struct TScreenFileSource {
    // Its id, name, description, DLI automations and guides.
    const TScreenDocument* Screen = nullptr;
    const TPixelImage* Image = nullptr;
    const TMaskLayer* Mask = nullptr;
    const TCharacterDocument* CharacterDocument = nullptr;
    const TDliColorProgram* DliProgram = nullptr;
    const TPmgDocument* PmgDocument = nullptr;
    TFourColorSlots PaletteSlots{};
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFourColorWide;
    TAtariColorRegisters ColorRegisters;
    bool ProportionalPixels = false;
    TAtariScreenGeometry ScreenGeometry;
    std::uint16_t TileWidth = 8;
    std::uint16_t TileHeight = 8;
    // The character layout, when it has one. Its cells are null for a layout that the save
    // captures from the live characters: such a source can only be counted.
    bool HasLayout = false;
    std::uint32_t LayoutId = 0;
    std::string_view LayoutName;
    int LayoutWidth = 0;
    int LayoutHeight = 0;
    const TCharacterCellGrid* LayoutCells = nullptr;
    // The guides it keeps (a capture drops those that the picture's new bounds bring together).
    int GuideCount = 0;
    // The name it is written under when a count takes it renamed (Rename); else its screen's.
    std::optional<std::string_view> NewName;
    // A layout captured from the characters takes the screen's name.
    bool LayoutTakesName = false;
    // The description it is written with in place of its screen's (a count of screens not made).
    std::optional<std::string_view> NewDescription;
    // The DLI automations it is written with in place of its screen's, when given.
    const TDliAutomationCollection* DliAutomations = nullptr;

    std::string_view Name() const;
    // Written under AName, as the screen will be once renamed.
    void Rename(std::string_view AName);

    static TScreenFileSource Of(const TScreenDocument& AScreen);
    // The live picture, documents and settings of AContext, no screen's: what the top of the file
    // holds.
    static TScreenFileSource LivePicture(const TActiveScreenContext& AContext);
    // The active screen of AContext as a save of its bound live documents writes it: the live
    // picture, documents and settings, in a character mode the layout captured from the live
    // characters (a live layout, when there is one, in its place), the guides brought into the
    // live picture's bounds. Unbound, the active screen as it is. There must be an active screen.
    // ACharacters, when given, stands for the live characters (as the save prepares them).
    static TScreenFileSource LiveActiveScreen(const TActiveScreenContext& AContext,
                                              const TCharacterDocument* ACharacters = nullptr);
    // AScreen as a save writes it once APicture (its documents and settings; its Screen is not
    // used) is the live picture captured into it: a layout captured from APicture's characters in
    // a character mode (ALiveLayout, when given, in its place), the guides brought into the
    // picture's bounds. So a screen that is opened and then saved is counted.
    static TScreenFileSource Captured(const TScreenDocument& AScreen, const TScreenFileSource& APicture,
                                      const TCharacterMap* ALiveLayout = nullptr);
};

// A world map a count takes after the project's, not made: its cells are counted by its size.
struct TWorldMapStandIn {
    std::string_view Name;
    std::string_view Description;
    int Width = 1;
    int Height = 1;
};

// Screens a count takes in place of the project's, for the project as a step will leave it.
struct TScreensStandIns {
    // Each in place of its Screen.
    std::vector<TScreenFileSource> InPlace;
    // After the project's screens, in this order.
    std::vector<TScreenFileSource> Added;
    // A screen of the project left out.
    std::uint32_t RemovedScreenId = 0;
    // After the project's world maps, in this order.
    std::vector<TWorldMapStandIn> AddedMaps;

    bool Empty() const { return InPlace.empty() && Added.empty() && RemovedScreenId == 0 && AddedMaps.empty(); }
};

// The bytes of each part of a written screens section, for a message that names the largest.
struct TScreensSectionParts {
    // Per screen in list order: its record and its guides, and its name.
    std::vector<std::int64_t> Screens;
    std::vector<std::string_view> Names;
    std::int64_t WorldMaps = 0;
};

// A null or empty project writes the flag 0 alone.
void WriteScreensSection(TBinaryWriter& AStream, const TScreenWorldProject* AProject, std::uint32_t AActiveScreenId);
// The same with AActive, when given, in place of its screen (a counting writer only: a writing
// one raises EInvalidOperation), the bytes of each part in AParts and the checks in AChecks, each
// when given.
void WriteScreensSection(TBinaryWriter& AStream, const TScreenWorldProject* AProject, std::uint32_t AActiveScreenId,
                         const TScreenFileSource* AActive, TScreensSectionParts* AParts,
                         TProjectFileChecks* AChecks = nullptr);
// The same with every stand-in of AStandIns (a counting writer only, unless there is none).
void WriteScreensSection(TBinaryWriter& AStream, const TScreenWorldProject* AProject, std::uint32_t AActiveScreenId,
                         const TScreensStandIns& AStandIns, TScreensSectionParts* AParts,
                         TProjectFileChecks* AChecks = nullptr);
// The project read, empty for an absent section; the caller takes it over once the whole file is
// read. AActiveScreenId is 0 unless a present section was read.
std::unique_ptr<TScreenWorldProject> ReadScreensSectionProject(TBinaryReader& AStream, std::uint32_t& AActiveScreenId,
                                                               int AVersion);
// What one screen takes in the section: its record and its guides.
std::int64_t ScreenFileBytes(const TScreenFileSource& AScreen);

// The guide lines of one screen, as the guides block holds them.
void WriteScreenGuides(TBinaryWriter& AStream, const TScreenDocument& AScreen);
void ReadScreenGuides(TBinaryReader& AStream, TScreenDocument& AScreen);
// A guide must lie on the screen's canvas including its overscan: the refusal of one that does
// not, and the same raised.
std::optional<std::string> GuidePositionRefusal(const TScreenDocument& AScreen, TCanvasGuideOrientation AOrientation,
                                                std::int32_t APosition);
void CheckGuidePosition(const TScreenDocument& AScreen, TCanvasGuideOrientation AOrientation, std::int32_t APosition);

} // namespace orvik
