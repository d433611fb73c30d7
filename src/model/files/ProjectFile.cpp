/*
 * Turns a project (picture, mask, documents, tiles and screens) into one byte file and back, and
 * judges beforehand whether a save would be readable again. Saving, measuring and judging share
 * WriteProjectFile, run against a real buffer or a writer that just counts, so sizes and limits
 * come from the code that writes. BuildProjectFile judges, then writes; JudgeLiveProject counts
 * what a save would hold after a pending step, with sources standing in for changed screens.
 * ProjectFileReadStream parses into locals by version and hands them to the targets at the end.
 * Writer and reader must keep one field order.
 */
#include "model/files/ProjectFile.h"

#include "model/AtariGraphicsModes.h"
#include "model/CharacterConverter.h"
#include "model/CharacterGraphics.h"
#include "model/DliColorProgram.h"
#include "model/LiveDocument.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/ProjectDocumentSections.h"
#include "model/files/ProjectFileFormat.h"
#include "model/files/ProjectFileVerdict.h"
#include "model/files/ProjectScreensSection.h"
#include "model/files/ProjectTileSection.h"
#include "platform/AppText.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvik {

namespace {

// What a version 1 file holds before its pixels: 4 bytes of magic, 1 of version, 2 + 2 of size and
// 4 palette slots make 13.
constexpr std::size_t MinimumFileSize = 13;

// The message is a default.
void RequireLeft(const TBinaryReader& AStream, std::size_t ACount, std::string_view AMessage)
{
    if (AStream.Remaining() < ACount) throw Exception(AppMessageText(AMessage));
}

// What the reader refuses of the top picture.
void CheckPicture(TProjectFileChecks& AChecks, const TPixelImage& AImage, const TMaskLayer& AMask)
{
    const int w = AImage.Width();
    const int h = AImage.Height();
    // No picture has a side below 1: the model refuses one.
    AChecks.Largest(TProjectFileLimit::pflPictureSide, std::max(w, h));
    // The file stores one width and height, and the reader builds the mask with the picture's
    // size, so a mask of another size could not be read back.
    AChecks.Rule(TProjectFileRule::pfrMaskSize, AMask.Width() == w && AMask.Height() == h,
                 [] { return AppMessageText("Obraz i maska projektu maja rozne rozmiary."); });
}

// The whole file, written or counted by the same calls; AStandIns (counting only) stand in for
// screens of the project, ASize gets the bytes of each part, AChecks (when given) what the writers
// check.
void WriteProjectFile(TBinaryWriter& AStream, const TProjectFileSource& ASource, const TProjectFileSettings& ASettings,
                      const TScreensStandIns& AStandIns, TProjectFileSize& ASize, TProjectFileChecks* AChecks)
{
    // Sizes are taken relative to this point, so bytes already in the stream are not counted.
    const std::size_t start = AStream.Size();
    const TPixelImage& image = *ASource.Image;
    const TMaskLayer& mask = *ASource.Mask;
    if (AChecks != nullptr) CheckPicture(*AChecks, image, mask);
    AStream.WriteString(std::string_view(ProjectFileMagic, 4));
    AStream.WriteU8(ProjectFileVersion);
    // The sides are cut to 16 bits here. BuildProjectFile has judged them by now, and a counting
    // run needs just the two bytes they take.
    AStream.WriteU16(static_cast<std::uint16_t>(image.Width()));
    AStream.WriteU16(static_cast<std::uint16_t>(image.Height()));
    AStream.WriteU16(ASettings.TileWidth);
    AStream.WriteU16(ASettings.TileHeight);
    AStream.WriteU8(static_cast<std::uint8_t>(ASettings.GraphicsMode));
    AStream.WriteBytes(ASettings.ColorRegisters.Values);
    AStream.WriteU8(ASettings.ProportionalPixels ? 1 : 0);
    AStream.WriteBytes(ASettings.PaletteSlots);
    AStream.WriteBytes(image.PixelData());
    WriteProjectMask(AStream, mask);
    WriteCharacterSection(AStream, ASettings.GraphicsMode, ASource.CharacterDocument, AChecks);
    WriteDliProgramSection(AStream, ASource.DliProgram, AChecks);
    WritePmgSection(AStream, ASource.PmgDocument);
    WriteScreenGeometry(AStream, ASettings.ScreenGeometry);
    // Everything up to here counts as the picture part: header, pixels, mask, characters, DLI
    // program, PMG and geometry.
    const std::size_t tiles = AStream.Size();
    WriteTileSection(AStream, ASource.TileProject, AChecks);
    const std::size_t screens = AStream.Size();
    TScreensSectionParts parts;
    WriteScreensSection(AStream, ASource.ScreenWorldProject, ASettings.ActiveScreenId, AStandIns, &parts, AChecks);

    ASize = {};
    ASize.Total = static_cast<std::int64_t>(AStream.Size() - start);
    ASize.Picture = static_cast<std::int64_t>(tiles - start);
    ASize.TileSection = static_cast<std::int64_t>(screens - tiles);
    ASize.WorldMaps = parts.WorldMaps;
    // The comparison is strict, so of two equally large screens the earlier one is named. With no
    // screens LargestScreen keeps its default.
    for (std::size_t i = 0; i < parts.Screens.size(); ++i)
        if (parts.Screens[i] > ASize.LargestScreenBytes) {
            ASize.LargestScreen = static_cast<int>(i);
            ASize.LargestScreenBytes = parts.Screens[i];
            ASize.LargestScreenName = std::string(parts.Names[i]);
        }
}

// A save spreads the open picture's shared character sets (AOpen, in AMode) to the other members of
// their groups (the first set of a group in it gives its content to every other member); the file
// names the members take change what their screens write. AOthers: the characters and mode of
// every other screen as it is written.
std::int64_t SharedSetNameGrowth(TProjectFileChecks& AChecks, const TCharacterDocument& AOpen, TAtariGraphicsMode AMode,
                                 const std::vector<std::pair<const TCharacterDocument*, TAtariGraphicsMode>>& AOthers)
{
    // Outside a character mode the save empties the live characters first.
    if (!GetAtariGraphicsModeInfo(AMode).CharacterMode) return 0;
    // Maps a shared group's id to the length of the name its first set writes in the open picture.
    // Groups the open picture does not hold are absent, as the save does not touch them.
    std::unordered_map<std::uint32_t, std::size_t> firstNames;
    for (const TSharedSetGroup& group : AChecks.SharedSetGroups(AOpen)) firstNames.emplace(group.Id, group.FirstName);
    if (firstNames.empty()) return 0;
    const auto growthOf = [&](const TCharacterDocument& ADocument, TAtariGraphicsMode ADocumentMode) {
        std::int64_t growth = 0;
        // A document that writes no character section writes no names either, so it cannot grow.
        if (!HasCharacterSection(ADocumentMode, &ADocument)) return growth;
        for (const TSharedSetGroup& group : AChecks.SharedSetGroups(ADocument)) {
            const auto first = firstNames.find(group.Id);
            // After the save every set of the group writes the first set's name. With 3 sets whose
            // names take 5 bytes together and a first name of 8, the growth is 3 * 8 - 5 = 19.
            // Longer old names make it negative.
            if (first != firstNames.end())
                growth += group.Sets * static_cast<std::int64_t>(first->second) - group.Names;
        }
        return growth;
    };
    // The open screen takes the live document, whose later members of a group follow its first.
    std::int64_t growth = growthOf(AOpen, AMode);
    for (const auto& [characters, mode] : AOthers) growth += growthOf(*characters, mode);
    return growth;
}

// The characters a save writes of APicture: none outside a character mode, the picture converted
// in one without a set (a picture that does not convert is counted as it is); APrepared holds
// what is made.
const TCharacterDocument* SavedCharacters(const TScreenFileSource& APicture, bool AOptimize,
                                          TCharacterDocument& APrepared)
{
    if (APicture.CharacterDocument == nullptr) return nullptr;
    switch (SaveCharacterStep(APicture.GraphicsMode, *APicture.CharacterDocument)) {
    // The result points into the caller's APrepared, which therefore has to outlive each source
    // that receives the pointer.
    case TSaveCharacterStep::scsClear: APrepared.Clear(); return &APrepared;
    case TSaveCharacterStep::scsConvert:
        // The conversion works on APrepared, so the picture's own document stays unchanged. A
        // failure must not stop the count: the document without sets is then counted instead.
        try {
            ConvertImageToCharacterDocument(APicture.Image, APicture.GraphicsMode, APicture.ColorRegisters,
                                            &APrepared, AOptimize);
            return &APrepared;
        } catch (const Exception&) {
            return APicture.CharacterDocument;
        }
    case TSaveCharacterStep::scsKeep: break;
    }
    return APicture.CharacterDocument;
}

// The live picture of AContext: its documents and settings, as a source to capture.
std::optional<TScreenFileSource> LivePictureOf(const TActiveScreenContext& AContext)
{
    if (AContext.CurrentImage() == nullptr || AContext.CurrentMask() == nullptr) return std::nullopt;
    return TScreenFileSource::LivePicture(AContext);
}

// The part of a file too large to be read again that takes the most.
std::string LargestPartText(const TProjectFileSize& ASize)
{
    // The parts are compared with the same maximum in a fixed order, so on a tie the screen is
    // named before the tile section, that before the world maps, and the picture last.
    const std::int64_t largest =
        std::max({ASize.Picture, ASize.TileSection, ASize.WorldMaps, ASize.LargestScreenBytes});
    if (ASize.LargestScreen >= 0 && largest == ASize.LargestScreenBytes)
        return AppMessageTextFmt("Najwiecej zajmuje ekran \"%s\": %s bajtow.",
                                 {ASize.LargestScreenName, AppNumberText(largest)});
    if (largest == ASize.TileSection)
        return AppMessageTextFmt("Najwiecej zajmuja tilesety i mapy: %s bajtow.", {AppNumberText(largest)});
    if (largest == ASize.WorldMaps)
        return AppMessageTextFmt("Najwiecej zajmuja mapy swiata: %s bajtow.", {AppNumberText(largest)});
    return AppMessageTextFmt("Najwiecej zajmuje obraz projektu z jego dokumentami: %s bajtow.",
                             {AppNumberText(largest)});
}

} // namespace

// ProjectFileReadStream starts from these values, so they are also what a file too old to store a
// field ends up with, unless a later step there derives something better.
TProjectFileSettings TProjectFileSettings::Defaults()
{
    TProjectFileSettings s;
    s.GraphicsMode = DefaultGraphicsMode();
    s.ColorRegisters = DefaultColorRegisters();
    s.ScreenGeometry = DefaultScreenGeometry(160, GetAtariGraphicsModeInfo(DefaultGraphicsMode()).PixelAspectX);
    return s;
}

// Carries over the settings a document has of its own. ActiveScreenId stays behind, as it belongs
// to the project's set of screens.
TEditorDocumentSettings TProjectFileSettings::DocumentSettings() const
{
    TEditorDocumentSettings settings;
    settings.PaletteSlots = PaletteSlots;
    settings.GraphicsMode = GraphicsMode;
    settings.ColorRegisters = ColorRegisters;
    settings.ProportionalPixels = ProportionalPixels;
    settings.ScreenGeometry = ScreenGeometry;
    settings.TileWidth = TileWidth;
    settings.TileHeight = TileHeight;
    return settings;
}

// The pointers are matched by position, so their order must follow the members of
// TProjectFileTargets. They point into ALive, which must outlive the result.
TProjectFileTargets TProjectFileTargets::ForLiveDocument(TLiveDocument& ALive)
{
    return {&ALive.Image,       &ALive.Mask,        &ALive.CharacterDocument,
            &ALive.DliProgram,  &ALive.PmgDocument, &ALive.TileProject,
            &ALive.ActiveScreenContext.Project()};
}

std::vector<std::uint8_t> BuildProjectFile(const TProjectFileSource& ASource, const TProjectFileSettings& ASettings)
{
    if (ASource.Image == nullptr || ASource.Mask == nullptr)
        throw Exception(AppMessageText("Brak obrazu lub maski projektu do zapisania."));
    // The verdict first, counted by the writers: a project it refuses is refused before anything
    // is allocated, and one it passes is built in a buffer of its exact size.
    const TProjectFileVerdict verdict = JudgeProjectFile(ASource, ASettings);
    if (const std::optional<std::string> refusal = ProjectFileSaveRefusal(verdict)) throw Exception(*refusal);
    std::vector<std::uint8_t> bytes;
    // The reservation fits because the verdict was counted by the same WriteProjectFile call
    // sequence over the same source and settings.
    bytes.reserve(static_cast<std::size_t>(verdict.Totals.FileBytes));
    TBinaryWriter writer(bytes);
    TProjectFileSize written;
    // No checks are passed, since the verdict above already ran them on this source. The sizes put
    // into written are not used.
    WriteProjectFile(writer, ASource, ASettings, {}, written, nullptr);
    return bytes;
}

// Counts the file without holding it to the limits, so it gives a size even for a project that
// BuildProjectFile would refuse.
TProjectFileSize MeasureProjectFileSize(const TProjectFileSource& ASource, const TProjectFileSettings& ASettings)
{
    if (ASource.Image == nullptr || ASource.Mask == nullptr)
        throw Exception(AppMessageText("Brak obrazu lub maski projektu do zapisania."));
    TBinaryWriter counter;
    TProjectFileSize size;
    WriteProjectFile(counter, ASource, ASettings, {}, size, nullptr);
    return size;
}

namespace {

// The verdict the checks hold once the writers counted ASize: the file's bytes, and the part that
// takes the most of a file too large.
TProjectFileVerdict FinishVerdict(TProjectFileChecks& AChecks, const TProjectFileSize& ASize)
{
    // The total is added last because it is known only after every section was counted.
    // TakeVerdict then takes the result out, so AChecks is finished with after this.
    AChecks.Add(TProjectFileLimit::pflFileBytes, ASize.Total);
    TProjectFileVerdict verdict = AChecks.TakeVerdict();
    // A file of exactly ProjectFileMaxBytes passes; the text about the largest part is made from
    // one byte more.
    if (verdict.Totals.FileBytes > static_cast<std::int64_t>(ProjectFileMaxBytes))
        verdict.LargestPart = LargestPartText(ASize);
    return verdict;
}

} // namespace

// Runs the writers on a counting stream with the checks attached, so nothing of the file is built.
// A missing image or mask throws instead of giving a verdict.
TProjectFileVerdict JudgeProjectFile(const TProjectFileSource& ASource, const TProjectFileSettings& ASettings,
                                     TProjectFileVerdictCache* ACache)
{
    if (ASource.Image == nullptr || ASource.Mask == nullptr)
        throw Exception(AppMessageText("Brak obrazu lub maski projektu do zapisania."));
    TProjectFileChecks checks(true, ACache);
    TBinaryWriter counter;
    TProjectFileSize size;
    WriteProjectFile(counter, ASource, ASettings, {}, size, &checks);
    return FinishVerdict(checks, size);
}

// Decides what a save does with the characters: clear them outside a character mode, convert the
// picture when there is no set yet, otherwise keep them. SavedCharacters follows the same decision
// when counting, so a change here changes both.
TSaveCharacterStep SaveCharacterStep(TAtariGraphicsMode AMode, const TCharacterDocument& ALive)
{
    if (!GetAtariGraphicsModeInfo(AMode).CharacterMode) return TSaveCharacterStep::scsClear;
    return ALive.CharacterSetCount() == 0 ? TSaveCharacterStep::scsConvert : TSaveCharacterStep::scsKeep;
}

namespace {

// Counts the file as it would be after AStep without changing the project. Each screen the step
// alters gets a source in standIns, which the writers use in place of the stored screen; the open
// picture goes to the top of the file. An empty step counts the present state. The order below
// matters: the active screen first, then the opened or added one, then the rename.
TProjectFileVerdict JudgeLiveProject(const TActiveScreenContext& AContext, const TTileProject* ATiles,
                                     bool AOptimizeCharacters, bool AJudging, TProjectFileVerdictCache* ACache,
                                     const TLiveProjectStep& AStep, TProjectFileCountMemo* AMemo = nullptr)
{
    const TScreenWorldProject* project = &AContext.Project();
    const TScreenDocument* active = AContext.ActiveScreen();
    TProjectFileChecks checks(AJudging, ACache, AMemo);
    TBinaryWriter counter;
    TProjectFileSize size;
    TScreensStandIns standIns;
    standIns.RemovedScreenId = AStep.RemovedScreenId;

    // The live picture as the step leaves it, its characters as the save prepares them.
    std::optional<TScreenFileSource> live =
        AStep.LivePicture != nullptr ? std::optional(TScreenFileSource::Of(*AStep.LivePicture)) : LivePictureOf(AContext);
    // live, standIns and source may all point to this document, so it has to live until the
    // verdict is finished.
    TCharacterDocument preparedLive;
    if (live) live->CharacterDocument = SavedCharacters(*live, AOptimizeCharacters, preparedLive);
    if (live && AStep.LiveDliProgram != nullptr) live->DliProgram = AStep.LiveDliProgram;
    // An active screen that the step removes gets no source of its own, though its picture may
    // still be the one at the top of the file.
    const bool activeStays = active != nullptr && active->Id() != AStep.RemovedScreenId;
    if (live && activeStays) {
        if (AStep.LivePicture != nullptr)
            standIns.InPlace.push_back(TScreenFileSource::Captured(*active, *live));
        else
            standIns.InPlace.push_back(TScreenFileSource::LiveActiveScreen(
                AContext, AContext.LiveDocumentBound() ? live->CharacterDocument : nullptr));
    }
    // A step may change the program or the automations without bringing a picture. The active
    // screen then needs a source even when there is no live picture, and its stored record serves
    // as the base.
    if (activeStays && (AStep.LiveDliProgram != nullptr || AStep.ActiveDliAutomations != nullptr)) {
        if (standIns.InPlace.empty()) standIns.InPlace.push_back(TScreenFileSource::Of(*active));
        // At this point InPlace holds just the active screen's source, so the front is the right
        // one. Code that adds other screens has to stay below.
        TScreenFileSource& activeSource = standIns.InPlace.front();
        // The active screen holds the live program only when the live documents are its own.
        if (AStep.LiveDliProgram != nullptr && AContext.LiveDocumentBound()) activeSource.DliProgram = AStep.LiveDliProgram;
        if (AStep.ActiveDliAutomations != nullptr) activeSource.DliAutomations = AStep.ActiveDliAutomations;
    }

    // The screen open afterwards: restored into the live picture, then saved from it.
    std::optional<TScreenFileSource> top = live;
    const TScreenDocument* open = active;
    // Opening the screen that is already active is no change, so it is treated as if no screen
    // were opened.
    const TScreenDocument* opened =
        AStep.OpenedScreen != nullptr && AStep.OpenedScreen != active ? AStep.OpenedScreen : nullptr;
    TCharacterDocument preparedOpened;
    if (opened != nullptr) {
        TScreenFileSource picture = TScreenFileSource::Of(*opened);
        picture.CharacterDocument = SavedCharacters(picture, AOptimizeCharacters, preparedOpened);
        // The opened screen is written twice, as the top picture and as its own record. Both use
        // the characters prepared above, as the save writes the record from the restored picture.
        const TScreenFileSource record = TScreenFileSource::Captured(*opened, picture);
        // A screen just added is not in the project yet and has to be counted as an extra one; a
        // stored screen is replaced where it stands.
        if (opened == AStep.AddedScreen) standIns.Added.push_back(record);
        else standIns.InPlace.push_back(record);
        top = picture;
        open = opened;
    } else if (AStep.AddedScreen != nullptr) {
        standIns.Added.push_back(TScreenFileSource::Of(*AStep.AddedScreen));
    }

    // The rename comes last so that it reaches a source made above. A renamed active screen, for
    // example, already has one, and a second source for the same screen would lose either the name
    // or the live content. An id found nowhere changes nothing.
    if (AStep.RenamedScreenId != 0) {
        const auto standIn = std::find_if(standIns.InPlace.begin(), standIns.InPlace.end(),
                                          [&AStep](const TScreenFileSource& ASource) {
                                              return ASource.Screen->Id() == AStep.RenamedScreenId;
                                          });
        if (standIn != standIns.InPlace.end()) {
            standIn->Rename(AStep.NewName);
        } else if (const TScreenDocument* renamed = project->FindScreenById(AStep.RenamedScreenId)) {
            standIns.InPlace.push_back(TScreenFileSource::Of(*renamed));
            standIns.InPlace.back().Rename(AStep.NewName);
        }
    }

    // Just the active id and the mode are filled in. Tile size, registers, pixel proportions and
    // palette slots take the same bytes whatever their values, while the mode decides whether
    // characters are written.
    TProjectFileSettings settings;
    settings.ActiveScreenId = open != nullptr ? open->Id() : AContext.ActiveScreenId();
    if (!top) {
        // No picture and no active screen: the sections alone.
        WriteTileSection(counter, ATiles, &checks);
        // The counter started empty, so its size after this first section is the section's size.
        size.TileSection = static_cast<std::int64_t>(counter.Size());
        WriteScreensSection(counter, project, settings.ActiveScreenId, standIns, nullptr, &checks);
        size.Total = static_cast<std::int64_t>(counter.Size());
        return FinishVerdict(checks, size);
    }
    TProjectFileSource source;
    source.Image = top->Image;
    source.Mask = top->Mask;
    source.CharacterDocument = top->CharacterDocument;
    source.DliProgram = top->DliProgram;
    source.PmgDocument = top->PmgDocument;
    source.TileProject = ATiles;
    source.ScreenWorldProject = project;
    settings.GraphicsMode = top->GraphicsMode;
    WriteProjectFile(counter, source, settings, standIns, size, &checks);

    // Sharing is spread from the live document, so the growth is counted only while the live
    // documents belong to the active screen and a screen is open.
    if (AContext.LiveDocumentBound() && open != nullptr && top->CharacterDocument != nullptr) {
        // Every other screen as it is written.
        std::vector<std::pair<const TCharacterDocument*, TAtariGraphicsMode>> others;
        // Gives a screen as the writers see it: its source from standIns when it has one, else its
        // stored state. The open screen is left out because SharedSetNameGrowth counts it from the
        // live document, the removed one because it is not written.
        const auto written = [&](const TScreenDocument& AScreen) -> std::optional<TScreenFileSource> {
            if (&AScreen == open || AScreen.Id() == AStep.RemovedScreenId) return std::nullopt;
            for (const TScreenFileSource& standIn : standIns.InPlace)
                if (standIn.Screen == &AScreen) return standIn;
            return TScreenFileSource::Of(AScreen);
        };
        for (int i = 0; i < project->ScreenCount(); ++i)
            if (const std::optional<TScreenFileSource> screen = written(project->GetScreen(i)))
                others.emplace_back(screen->CharacterDocument, screen->GraphicsMode);
        // An added screen is not among the project's screens, so the loop above misses it. When it
        // is also the open one, it is already counted as such.
        if (AStep.AddedScreen != nullptr && AStep.AddedScreen != open)
            others.emplace_back(&AStep.AddedScreen->CharacterDocument(), AStep.AddedScreen->GraphicsMode());
        // The growth goes into the total alone. The sizes of the parts, from which the largest is
        // named, stay as the writers counted them.
        size.Total += SharedSetNameGrowth(checks, *top->CharacterDocument, top->GraphicsMode, others);
    }
    return FinishVerdict(checks, size);
}

} // namespace

TProjectFileVerdict JudgeLiveProjectFile(const TActiveScreenContext& AContext, const TTileProject* ATiles,
                                         bool AOptimizeCharacters, bool AJudging, TProjectFileVerdictCache* ACache)
{
    return JudgeLiveProject(AContext, ATiles, AOptimizeCharacters, AJudging, ACache, {});
}

TProjectFileTotals MeasureLiveProjectFile(const TActiveScreenContext& AContext, const TTileProject* ATiles,
                                          bool AOptimizeCharacters, const TLiveProjectStep& AStep,
                                          TProjectFileCountMemo* AMemo)
{
    // Passes false for judging and no cache, and returns just the totals, so a caller can compare
    // sizes before and after a step without a verdict on the rules.
    return JudgeLiveProject(AContext, ATiles, AOptimizeCharacters, false, nullptr, AStep, AMemo).Totals;
}

// Hands AMemo the live characters and those stored in each screen. Both are needed, as the active
// screen may be counted from either.
void KeepLiveProjectSets(TProjectFileCountMemo& AMemo, const TActiveScreenContext& AContext)
{
    if (const TCharacterDocument* live = AContext.CurrentCharacterDocument()) AMemo.Keep(*live);
    const TScreenWorldProject& project = AContext.Project();
    for (int i = 0; i < project.ScreenCount(); ++i) AMemo.Keep(project.GetScreen(i).CharacterDocument());
}

void SaveProjectFile(const std::filesystem::path& AFileName, const TProjectFileSource& ASource,
                     const TProjectFileSettings& ASettings)
{
    // The bytes are complete before the file is touched, so a refused project or a failed build
    // leaves the file on disk as it was.
    WriteFileAtomic(AFileName, BuildProjectFile(ASource, ASettings));
}

// Reads one whole project from the start of AStream. Each block is guarded by the version that
// introduced it, and a skipped block leaves a default. Defaults are handed over too, so loading a
// version 8 file replaces the target's PMG document with a fresh one. A null target does not
// shorten the work: its section is still read and checked.
void ProjectFileReadStream(TBinaryReader& AStream, const TProjectFileTargets& ATargets, TProjectFileSettings& ASettings)
{
    TProjectFileSettings s = TProjectFileSettings::Defaults();

    RequireLeft(AStream, MinimumFileSize, AppMessageDefault("Plik projektu jest za krotki."));
    // A wrong signature or version has its own exception type, which LoadProjectFile uses to tell
    // a foreign file from a damaged one.
    if (AStream.ReadString(4) != std::string_view(ProjectFileMagic, 4))
        throw EProjectFileUnknown(AppMessageText("To nie jest plik projektu Orvik."));
    const int version = AStream.ReadU8();
    if (version < 1 || version > ProjectFileVersion)
        throw EProjectFileUnknown(AppMessageTextFmt("Nieobslugiwana wersja projektu: %d.", {version}));
    const int w = AStream.ReadU16();
    const int h = AStream.ReadU16();
    // Checked before the image and mask are built, so a bad header cannot ask for their memory.
    if (w < 1 || h < 1 || w > ProjectMaxPictureSide || h > ProjectMaxPictureSide)
        throw Exception(AppMessageTextFmt("Niepoprawny rozmiar obrazu w projekcie: %dx%d.", {w, h}));

    if (version >= 3) {
        RequireLeft(AStream, 4, AppMessageDefault("Brakuje danych rozmiaru kafelka w projekcie."));
        // A side outside 1 to 2048 is replaced, not refused: 0 and 3000 both become 8, while 2048
        // stays.
        for (std::uint16_t* side : {&s.TileWidth, &s.TileHeight}) {
            const std::uint16_t value = AStream.ReadU16();
            *side = value == 0 || value > 2048 ? 8 : value;
        }
    }
    if (version >= 4) {
        // One byte for the mode and nine for the colour registers.
        RequireLeft(AStream, 10, AppMessageDefault("Brakuje danych trybu graficznego Atari w projekcie."));
        GraphicsModeFromByte(AStream.ReadU8(), s.GraphicsMode);
        const auto registers = AStream.ReadSpan(AtariColorRegisterCount);
        std::copy(registers.begin(), registers.end(), s.ColorRegisters.Values.begin());
    }
    if (version >= 6) {
        RequireLeft(AStream, 1, AppMessageDefault("Brakuje danych proporcji piksela w projekcie."));
        s.ProportionalPixels = AStream.ReadU8() != 0;
    }
    // Before version 7 the compatible four-colour mode stood for wide pixels drawn square.
    if (version <= 6) {
        // This has to come before the pixels and the geometry, which both depend on the final
        // mode. It also overrides the pixel proportions a version 6 file has just supplied.
        bool migrated = false;
        ReplaceCompatGraphicsMode(s.GraphicsMode, migrated);
        if (migrated) s.ProportionalPixels = true;
    }
    const auto slots = AStream.ReadSpan(4);
    std::copy(slots.begin(), slots.end(), s.PaletteSlots.begin());
    // Files up to version 3 hold no registers, so the four colours come from the palette slots
    // just read.
    if (version <= 3) SetFourColorSlots(s.ColorRegisters, s.PaletteSlots);

    TPixelImage image(w, h);
    image.SetMaxPixelValue(MaxPixelValueForMode(s.GraphicsMode));
    // The product is made in 64 bits because two 16-bit sides can multiply past the range of int.
    const std::int64_t pixelCount = std::int64_t{w} * h;
    // Up to version 4 a byte holds four pixels, rounded up over the whole picture and not per row.
    // A 5x3 picture takes (15 + 3) / 4 = 4 bytes there, and 15 bytes from version 5 on.
    const std::int64_t pictureSize = version <= 4 ? (pixelCount + 3) / 4 : pixelCount;
    if (static_cast<std::int64_t>(AStream.Remaining()) < pictureSize)
        throw Exception(AppMessageTextFmt("Brakuje danych obrazu. Oczekiwano %d bajtow.", {pictureSize}));
    const auto picture = AStream.ReadSpan(static_cast<std::size_t>(pictureSize));
    if (version <= 4) image.UnpackPixels(picture);
    else PixelBytesToImage(picture, image);

    // A version 1 file has no mask, and the project then gets this newly built one.
    TMaskLayer mask(w, h);
    if (version >= 2) {
        const std::int64_t maskSize = PackedMaskSize(w, h);
        if (static_cast<std::int64_t>(AStream.Remaining()) < maskSize)
            throw Exception(AppMessageTextFmt("Brakuje danych maski. Oczekiwano %d bajtow 1bpp.", {maskSize}));
        mask.UnpackBits(AStream.ReadSpan(static_cast<std::size_t>(maskSize)));
    }

    TCharacterDocument characters;
    if (version >= 7) {
        ReadCharacterSection(AStream, &characters, version);
        // The character section does not supply the mode and registers, so they are taken from the
        // header. A document without sets is left alone.
        if (characters.CharacterSetCount() > 0) {
            characters.SetGraphicsMode(s.GraphicsMode);
            characters.SetColorRegisters(s.ColorRegisters);
        }
    }
    TDliColorProgram dli;
    if (version >= 8) ReadDliProgramSection(AStream, &dli, version);
    TPmgDocument pmg;
    if (version >= 9) ReadPmgSection(AStream, &pmg, version);
    // For older files the geometry follows from this picture's width and the mode after migration,
    // not from the 160 used in Defaults.
    if (version >= 12) s.ScreenGeometry = ReadScreenGeometry(AStream);
    else s.ScreenGeometry = DefaultScreenGeometry(w, GetAtariGraphicsModeInfo(s.GraphicsMode).PixelAspectX);
    std::unique_ptr<TTileProject> tiles =
        version >= 14 ? ReadTileSectionProject(AStream) : std::make_unique<TTileProject>();
    std::unique_ptr<TScreenWorldProject> screens =
        version >= 15 ? ReadScreensSectionProject(AStream, s.ActiveScreenId, version)
                      : std::make_unique<TScreenWorldProject>();
    // Bytes left over mean the sections did not end where the file does, so the file is refused
    // even though every section was read.
    if (!AStream.AtEnd())
        throw Exception(AppMessageTextFmt("Plik projektu zawiera %d nadmiarowych bajtow.", {AStream.Remaining()}));

    // Everything was read and checked: only now do the targets change.
    if (ATargets.Image != nullptr) *ATargets.Image = std::move(image);
    if (ATargets.Mask != nullptr) *ATargets.Mask = std::move(mask);
    if (ATargets.CharacterDocument != nullptr) ATargets.CharacterDocument->Assign(&characters);
    if (ATargets.DliProgram != nullptr) *ATargets.DliProgram = std::move(dli);
    if (ATargets.PmgDocument != nullptr) *ATargets.PmgDocument = pmg;
    if (ATargets.TileProject != nullptr) ATargets.TileProject->Assign(tiles.get());
    // The screens were read into a local project that is not needed afterwards, so the target may
    // take its content over.
    if (ATargets.ScreenWorldProject != nullptr) ATargets.ScreenWorldProject->TakeOver(*screens);
    ASettings = s;
}

void ReadProjectFile(std::span<const std::uint8_t> AData, const TProjectFileTargets& ATargets,
                     TProjectFileSettings& ASettings)
{
    // The reader comes from MakeProjectReader because the section readers rely on the limits it
    // sets.
    TBinaryReader reader = MakeProjectReader(AData);
    ProjectFileReadStream(reader, ATargets, ASettings);
}

void LoadProjectFile(const std::filesystem::path& AFileName, const TProjectFileTargets& ATargets,
                     TProjectFileSettings& ASettings)
{
    // Read a piece at a time: a project near the limit is not held twice, bytes and documents.
    TBinaryReader reader = MakeProjectReader(OpenBinaryFile(AFileName, ProjectFileMaxBytes));
    // Opening the file stays outside this block, so a file that cannot be opened is not reported
    // as damaged. The handler for unknown files has to come first, as handlers are tried in order.
    try {
        ProjectFileReadStream(reader, ATargets, ASettings);
    } catch (const EProjectFileUnknown& e) {
        // Not damage, yet the person is told which file it is, as with every other load error.
        throw EProjectFileUnknown(AppMessageTextFmt("Plik \"%s\" nie jest projektem, ktory ten program odczytuje. %s",
                                                    {AFileName.string(), e.Message()}));
    } catch (const Exception& e) {
        // The field's own message alone names no file and reads like a fault of the program.
        throw Exception(AppMessageTextFmt("Plik projektu \"%s\" jest uszkodzony lub niekompletny. %s",
                                          {AFileName.string(), e.Message()}));
    }
}

// Takes just the picture and mask, but the whole file still has to be valid: damage in the tiles
// or screens makes this fail too. ASettings is filled completely.
void LoadProjectImageStream(std::span<const std::uint8_t> AData, TPixelImage* AImage, TMaskLayer* AMask,
                            TProjectFileSettings& ASettings)
{
    TProjectFileTargets targets;
    targets.Image = AImage;
    targets.Mask = AMask;
    ReadProjectFile(AData, targets, ASettings);
}

// As LoadProjectImageStream, but from a file on disk, with the file name added to read errors by
// LoadProjectFile.
void LoadProjectImageFile(const std::filesystem::path& AFileName, TPixelImage* AImage, TMaskLayer* AMask,
                          TProjectFileSettings& ASettings)
{
    TProjectFileTargets targets;
    targets.Image = AImage;
    targets.Mask = AMask;
    LoadProjectFile(AFileName, targets, ASettings);
}

} // namespace orvik
