#pragma once
// The project file (".orv", magic "ORV2"): header, picture and mask, then the character, DLI,
// PMG and geometry sections, the tile section and the screens-and-world-maps section. Version 21
// is written; versions 1 to 21 are read with their migrations. Format errors are Exception with
// the field's Polish message. Reading is all or nothing and keeps no state between calls.
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/PmgGraphics.h"
#include "model/files/ProjectFileVerdict.h"
#include "platform/BinaryIO.h"
#include "platform/Errors.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class TActiveScreenContext;
class TCharacterDocument;
class TDliAutomationCollection;
class TDliColorProgram;
class TLiveDocument;
class TMaskLayer;
class TPixelImage;
class TScreenDocument;
class TScreenWorldProject;
class TTileProject;
struct TEditorDocumentSettings;

// The header values and the active screen id that travel beside the documents.
struct TProjectFileSettings {
    TFourColorSlots PaletteSlots{};
    std::uint16_t TileWidth = 8;
    std::uint16_t TileHeight = 8;
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFourColorWide;
    TAtariColorRegisters ColorRegisters;
    bool ProportionalPixels = false;
    TAtariScreenGeometry ScreenGeometry;
    std::uint32_t ActiveScreenId = 0;

    // What a reader starts from: tile size 8 x 8, the default mode and registers, the default
    // geometry of a 160-pixel picture, no active screen.
    static TProjectFileSettings Defaults();
    // The picture settings as a live document holds them (without the active screen id).
    TEditorDocumentSettings DocumentSettings() const;
};

// What a project is written from. Image and mask are required; a null document writes its
// section as absent (character data and DLI program as empty).
struct TProjectFileSource {
    const TPixelImage* Image = nullptr;
    const TMaskLayer* Mask = nullptr;
    const TCharacterDocument* CharacterDocument = nullptr;
    const TDliColorProgram* DliProgram = nullptr;
    const TPmgDocument* PmgDocument = nullptr;
    const TTileProject* TileProject = nullptr;
    const TScreenWorldProject* ScreenWorldProject = nullptr;
};

// Where a project is read to. Every member may be null: its data is then read and checked only.
struct TProjectFileTargets {
    TPixelImage* Image = nullptr;
    TMaskLayer* Mask = nullptr;
    TCharacterDocument* CharacterDocument = nullptr;
    TDliColorProgram* DliProgram = nullptr;
    TPmgDocument* PmgDocument = nullptr;
    TTileProject* TileProject = nullptr;
    TScreenWorldProject* ScreenWorldProject = nullptr;

    // Every document of ALive, its tile project and the project of its screen context. The
    // settings and the active screen id come back separately; adopting them is the caller's.
    static TProjectFileTargets ForLiveDocument(TLiveDocument& ALive);
};

// The bytes of a project file, whole and by part.
struct TProjectFileSize {
    std::int64_t Total = 0;
    // The header, the top-level picture and its documents.
    std::int64_t Picture = 0;
    std::int64_t TileSection = 0;
    // The world maps of the screens section.
    std::int64_t WorldMaps = 0;
    // The screen that takes the most (its record and its guides): its index in the project, -1
    // without screens, and its bytes.
    int LargestScreen = -1;
    std::int64_t LargestScreenBytes = 0;
    std::string LargestScreenName;
};

// The whole version 21 file. Refuses what its verdict (JudgeProjectFile) refuses, with the
// verdict's reason and the way back, before it allocates anything; then builds the file in a
// buffer of its exact size. All checks run before anything is written anywhere.
std::vector<std::uint8_t> BuildProjectFile(const TProjectFileSource& ASource, const TProjectFileSettings& ASettings);
// What BuildProjectFile would write, counted by its own writers without building it. Nothing is
// checked: a project the writer refuses is measured all the same. Image and mask are required. A
// seam for tests, which look at the parts; the program measures the live project
// (MeasureLiveProjectFile).
TProjectFileSize MeasureProjectFileSize(const TProjectFileSource& ASource, const TProjectFileSettings& ASettings);
// The save's verdict: everything the writers check, counted by them without building the file.
// ACache, when given, keeps what the checks found in grids that have not changed since.
TProjectFileVerdict JudgeProjectFile(const TProjectFileSource& ASource, const TProjectFileSettings& ASettings,
                                     TProjectFileVerdictCache* ACache = nullptr);
// What a save of the live documents does to their characters before it writes: in a mode without
// characters it drops them; in a character mode without a set it converts the picture first.
enum class TSaveCharacterStep : std::uint8_t { scsKeep, scsClear, scsConvert };
TSaveCharacterStep SaveCharacterStep(TAtariGraphicsMode AMode, const TCharacterDocument& ALive);
// The verdict on what a save of the live documents of AContext writes with ATiles (may be null):
// the live picture and documents at the top, the screens with the active one as the save captures
// it from them (TScreenFileSource::LiveActiveScreen) and the shared character sets it spreads.
// Nothing changes. Without a picture (no live document, no active screen) the two sections alone.
// The characters are counted as the save prepares them: none in a mode without characters, and in
// a character mode without a set the picture converted (AOptimizeCharacters as the session's
// flag). Without AJudging only the totals are gathered (a measure). Not counted: a screen that a
// spread shared set redraws at another size.
TProjectFileVerdict JudgeLiveProjectFile(const TActiveScreenContext& AContext, const TTileProject* ATiles,
                                         bool AOptimizeCharacters = true, bool AJudging = true,
                                         TProjectFileVerdictCache* ACache = nullptr);
// What a step does to the screens, beside its edits of the live documents, for a count of the
// project as the step will leave it before anything changes. The file holds the open screen's
// picture twice, at its top and in its screen: which screen is open changes the file.
struct TLiveProjectStep {
    // Documents and settings the live picture takes in place of its own (null: it keeps them);
    // the active screen keeps its id, name, automations and guides.
    const TScreenDocument* LivePicture = nullptr;
    // A screen the step adds after the others; not in the project.
    const TScreenDocument* AddedScreen = nullptr;
    // A screen of the project the step deletes.
    std::uint32_t RemovedScreenId = 0;
    // The screen open after the step (one of the project, or AddedScreen), restored into the live
    // picture and written at the top; null: the active screen stays open. A screen in a character
    // mode gains the layout a save captures from it.
    const TScreenDocument* OpenedScreen = nullptr;
    // A screen of the project the step names NewName.
    std::uint32_t RenamedScreenId = 0;
    std::string_view NewName = {};
    // The DLI program the live picture takes in place of its own, and the automations the active
    // screen takes in place of its own (null: they stay).
    const TDliColorProgram* LiveDliProgram = nullptr;
    const TDliAutomationCollection* ActiveDliAutomations = nullptr;
};
// The totals of the file a save writes after such a step (the characters prepared as the save
// prepares them, as JudgeLiveProjectFile counts them). Nothing changes. AMemo, when given, keeps
// what the sets of the documents it keeps take, for steps tried one after another on a project
// that stays as it is.
TProjectFileTotals MeasureLiveProjectFile(const TActiveScreenContext& AContext, const TTileProject* ATiles,
                                          bool AOptimizeCharacters, const TLiveProjectStep& AStep,
                                          TProjectFileCountMemo* AMemo = nullptr);
// Has AMemo keep the sets of the live characters of AContext and of every screen of its project.
void KeepLiveProjectSets(TProjectFileCountMemo& AMemo, const TActiveScreenContext& AContext);

// Builds the file, then replaces AFileName atomically: a failed save leaves the old file as it was.
void SaveProjectFile(const std::filesystem::path& AFileName, const TProjectFileSource& ASource,
                     const TProjectFileSettings& ASettings);

// The bytes are no project this program reads (another kind of file, a later version): said as
// it is, not as damage.
class EProjectFileUnknown : public Exception {
public:
    using Exception::Exception;
};

// Reads a whole project from the reader's position to the end of its data. Targets and settings
// change only when everything was read and checked.
void ProjectFileReadStream(TBinaryReader& AStream, const TProjectFileTargets& ATargets, TProjectFileSettings& ASettings);
void ReadProjectFile(std::span<const std::uint8_t> AData, const TProjectFileTargets& ATargets,
                     TProjectFileSettings& ASettings);
// A file that cannot be read as a whole project is named, as damaged or incomplete, with what is
// wrong in it; one that is no project at all or cannot be opened says so as it is.
void LoadProjectFile(const std::filesystem::path& AFileName, const TProjectFileTargets& ATargets,
                     TProjectFileSettings& ASettings);

// Picture-only forms (the icon sheet): the complete file is parsed and checked all the same.
void LoadProjectImageStream(std::span<const std::uint8_t> AData, TPixelImage* AImage, TMaskLayer* AMask,
                            TProjectFileSettings& ASettings);
void LoadProjectImageFile(const std::filesystem::path& AFileName, TPixelImage* AImage, TMaskLayer* AMask,
                          TProjectFileSettings& ASettings);

} // namespace orvik
