#include "model/files/ProjectFile.h"

#include "model/CharacterConverter.h"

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
#include <utility>
#include <vector>

namespace orvik {

namespace {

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
    AChecks.Rule(TProjectFileRule::pfrMaskSize, AMask.Width() == w && AMask.Height() == h,
                 [] { return AppMessageText("Obraz i maska projektu maja rozne rozmiary."); });
}

// The whole file, written or counted by the same calls; AActive (counting only) stands in for the
// active screen, ASize gets the bytes of each part, AChecks (when given) what the writers check.
void WriteProjectFile(TBinaryWriter& AStream, const TProjectFileSource& ASource, const TProjectFileSettings& ASettings,
                      const TScreenFileSource* AActive, TProjectFileSize& ASize, TProjectFileChecks* AChecks)
{
    const std::size_t start = AStream.Size();
    const TPixelImage& image = *ASource.Image;
    const TMaskLayer& mask = *ASource.Mask;
    if (AChecks != nullptr) CheckPicture(*AChecks, image, mask);
    AStream.WriteString(std::string_view(ProjectFileMagic, 4));
    AStream.WriteU8(ProjectFileVersion);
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
    const std::size_t tiles = AStream.Size();
    WriteTileSection(AStream, ASource.TileProject, AChecks);
    const std::size_t screens = AStream.Size();
    TScreensSectionParts parts;
    WriteScreensSection(AStream, ASource.ScreenWorldProject, ASettings.ActiveScreenId, AActive, &parts, AChecks);

    ASize = {};
    ASize.Total = static_cast<std::int64_t>(AStream.Size() - start);
    ASize.Picture = static_cast<std::int64_t>(tiles - start);
    ASize.TileSection = static_cast<std::int64_t>(screens - tiles);
    ASize.WorldMaps = parts.WorldMaps;
    for (std::size_t i = 0; i < parts.Screens.size(); ++i)
        if (parts.Screens[i] > ASize.LargestScreenBytes) {
            ASize.LargestScreen = static_cast<int>(i);
            ASize.LargestScreenBytes = parts.Screens[i];
        }
}

// A save spreads the live document's shared character sets to the other members of their groups
// (the first set of a group in the live document gives its content to every other member); the
// file names the members take change what their screens write.
std::int64_t SharedSetNameGrowth(const TActiveScreenContext& AContext)
{
    const TScreenDocument* active = AContext.ActiveScreen();
    // Outside a character mode the save empties the live characters first.
    if (!AContext.LiveDocumentBound() || active == nullptr ||
        !GetAtariGraphicsModeInfo(AContext.CurrentGraphicsMode()).CharacterMode)
        return 0;
    const TCharacterDocument& live = *AContext.CurrentCharacterDocument();
    std::vector<std::pair<std::uint32_t, const TCharacterSet*>> groups;
    for (int i = 0; i < live.CharacterSetCount(); ++i) {
        const TCharacterSet& set = live.GetCharacterSet(i);
        const std::uint32_t group = set.SharedGroupId();
        const auto same = [group](const auto& AGroup) { return AGroup.first == group; };
        if (group != 0 && std::none_of(groups.begin(), groups.end(), same)) groups.emplace_back(group, &set);
    }
    if (groups.empty()) return 0;
    const auto growthOf = [&](const TCharacterDocument& ADocument, TAtariGraphicsMode AMode) {
        std::int64_t growth = 0;
        if (!HasCharacterSection(AMode, &ADocument)) return growth;
        for (int i = 0; i < ADocument.CharacterSetCount(); ++i) {
            const TCharacterSet& set = ADocument.GetCharacterSet(i);
            const auto group = std::find_if(groups.begin(), groups.end(),
                                            [&set](const auto& g) { return g.first == set.SharedGroupId(); });
            if (group == groups.end()) continue;
            growth += static_cast<std::int64_t>(CharacterSetFileName(group->second->SourceFileName()).size()) -
                      static_cast<std::int64_t>(CharacterSetFileName(set.SourceFileName()).size());
        }
        return growth;
    };
    const TScreenWorldProject& project = AContext.Project();
    // The active screen takes the live document, whose later members of a group follow its first.
    std::int64_t growth = growthOf(live, AContext.CurrentGraphicsMode());
    for (int i = 0; i < project.ScreenCount(); ++i) {
        const TScreenDocument& screen = project.GetScreen(i);
        if (&screen != active) growth += growthOf(screen.CharacterDocument(), screen.GraphicsMode());
    }
    return growth;
}

// The part of a file too large to be read again that takes the most.
std::string LargestPartText(const TProjectFileSize& ASize, const TScreenWorldProject* AScreens)
{
    const std::int64_t largest =
        std::max({ASize.Picture, ASize.TileSection, ASize.WorldMaps, ASize.LargestScreenBytes});
    if (ASize.LargestScreen >= 0 && AScreens != nullptr && largest == ASize.LargestScreenBytes)
        return AppMessageTextFmt("Najwiecej zajmuje ekran \"%s\": %s bajtow.",
                                 {AScreens->GetScreen(ASize.LargestScreen).Name(), AppNumberText(largest)});
    if (largest == ASize.TileSection)
        return AppMessageTextFmt("Najwiecej zajmuja tilesety i mapy: %s bajtow.", {AppNumberText(largest)});
    if (largest == ASize.WorldMaps)
        return AppMessageTextFmt("Najwiecej zajmuja mapy swiata: %s bajtow.", {AppNumberText(largest)});
    return AppMessageTextFmt("Najwiecej zajmuje obraz projektu z jego dokumentami: %s bajtow.",
                             {AppNumberText(largest)});
}

} // namespace

TProjectFileSettings TProjectFileSettings::Defaults()
{
    TProjectFileSettings s;
    s.GraphicsMode = DefaultGraphicsMode();
    s.ColorRegisters = DefaultColorRegisters();
    s.ScreenGeometry = DefaultScreenGeometry(160, GetAtariGraphicsModeInfo(DefaultGraphicsMode()).PixelAspectX);
    return s;
}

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
    bytes.reserve(static_cast<std::size_t>(verdict.Totals.FileBytes));
    TBinaryWriter writer(bytes);
    TProjectFileSize written;
    WriteProjectFile(writer, ASource, ASettings, nullptr, written, nullptr);
    return bytes;
}

TProjectFileSize MeasureProjectFileSize(const TProjectFileSource& ASource, const TProjectFileSettings& ASettings)
{
    if (ASource.Image == nullptr || ASource.Mask == nullptr)
        throw Exception(AppMessageText("Brak obrazu lub maski projektu do zapisania."));
    TBinaryWriter counter;
    TProjectFileSize size;
    WriteProjectFile(counter, ASource, ASettings, nullptr, size, nullptr);
    return size;
}

namespace {

// The verdict the checks hold once the writers counted ASize: the file's bytes, and the part that
// takes the most of a file too large.
TProjectFileVerdict FinishVerdict(TProjectFileChecks& AChecks, const TProjectFileSize& ASize,
                                  const TScreenWorldProject* AScreens)
{
    AChecks.Add(TProjectFileLimit::pflFileBytes, ASize.Total);
    TProjectFileVerdict verdict = AChecks.TakeVerdict();
    if (verdict.Totals.FileBytes > static_cast<std::int64_t>(ProjectFileMaxBytes))
        verdict.LargestPart = LargestPartText(ASize, AScreens);
    return verdict;
}

} // namespace

TProjectFileVerdict JudgeProjectFile(const TProjectFileSource& ASource, const TProjectFileSettings& ASettings,
                                     TProjectFileVerdictCache* ACache)
{
    if (ASource.Image == nullptr || ASource.Mask == nullptr)
        throw Exception(AppMessageText("Brak obrazu lub maski projektu do zapisania."));
    TProjectFileChecks checks(true, ACache);
    TBinaryWriter counter;
    TProjectFileSize size;
    WriteProjectFile(counter, ASource, ASettings, nullptr, size, &checks);
    return FinishVerdict(checks, size, ASource.ScreenWorldProject);
}

TSaveCharacterStep SaveCharacterStep(TAtariGraphicsMode AMode, const TCharacterDocument& ALive)
{
    if (!GetAtariGraphicsModeInfo(AMode).CharacterMode) return TSaveCharacterStep::scsClear;
    return ALive.CharacterSetCount() == 0 ? TSaveCharacterStep::scsConvert : TSaveCharacterStep::scsKeep;
}

TProjectFileVerdict JudgeLiveProjectFile(const TActiveScreenContext& AContext, const TTileProject* ATiles,
                                         bool AOptimizeCharacters, bool AJudging, TProjectFileVerdictCache* ACache)
{
    TProjectFileSource source;
    source.Image = AContext.CurrentImage();
    source.Mask = AContext.CurrentMask();
    source.CharacterDocument = AContext.CurrentCharacterDocument();
    source.DliProgram = AContext.CurrentDliProgram();
    source.PmgDocument = AContext.CurrentPmgDocument();
    source.TileProject = ATiles;
    source.ScreenWorldProject = &AContext.Project();
    TProjectFileSettings settings;
    settings.GraphicsMode = AContext.CurrentGraphicsMode();
    settings.ActiveScreenId = AContext.ActiveScreenId();

    TProjectFileChecks checks(AJudging, ACache);
    TBinaryWriter counter;
    TProjectFileSize size;
    if (source.Image == nullptr || source.Mask == nullptr) {
        // No picture and no active screen: the sections alone.
        WriteTileSection(counter, ATiles, &checks);
        size.TileSection = static_cast<std::int64_t>(counter.Size());
        WriteScreensSection(counter, source.ScreenWorldProject, settings.ActiveScreenId, nullptr, nullptr, &checks);
        size.Total = static_cast<std::int64_t>(counter.Size());
        return FinishVerdict(checks, size, source.ScreenWorldProject);
    }
    // The characters as the save prepares them, before it captures the screen and writes.
    TCharacterDocument prepared;
    if (source.CharacterDocument != nullptr) {
        const TAtariGraphicsMode mode = AContext.CurrentGraphicsMode();
        const TSaveCharacterStep step = SaveCharacterStep(mode, *source.CharacterDocument);
        if (step == TSaveCharacterStep::scsClear) {
            prepared.Clear();
            source.CharacterDocument = &prepared;
        } else if (step == TSaveCharacterStep::scsConvert) {
            // A picture that does not convert fails the save the same way: counted as it is.
            try {
                ConvertImageToCharacterDocument(source.Image, mode, AContext.CurrentColorRegisters(), &prepared,
                                                AOptimizeCharacters);
                source.CharacterDocument = &prepared;
            } catch (const Exception&) {
            }
        }
    }
    const TScreenDocument* active = AContext.ActiveScreen();
    std::optional<TScreenFileSource> live;
    if (active != nullptr) {
        const bool bound = AContext.LiveDocumentBound();
        live = TScreenFileSource::LiveActiveScreen(AContext, bound ? source.CharacterDocument : nullptr);
    }
    WriteProjectFile(counter, source, settings, live ? &*live : nullptr, size, &checks);
    size.Total += SharedSetNameGrowth(AContext);
    return FinishVerdict(checks, size, source.ScreenWorldProject);
}

void SaveProjectFile(const std::filesystem::path& AFileName, const TProjectFileSource& ASource,
                     const TProjectFileSettings& ASettings)
{
    WriteFileAtomic(AFileName, BuildProjectFile(ASource, ASettings));
}

void ProjectFileReadStream(TBinaryReader& AStream, const TProjectFileTargets& ATargets, TProjectFileSettings& ASettings)
{
    TProjectFileSettings s = TProjectFileSettings::Defaults();

    RequireLeft(AStream, MinimumFileSize, AppMessageDefault("Plik projektu jest za krotki."));
    if (AStream.ReadString(4) != std::string_view(ProjectFileMagic, 4))
        throw EProjectFileUnknown(AppMessageText("To nie jest plik projektu Orvik."));
    const int version = AStream.ReadU8();
    if (version < 1 || version > ProjectFileVersion)
        throw EProjectFileUnknown(AppMessageTextFmt("Nieobslugiwana wersja projektu: %d.", {version}));
    const int w = AStream.ReadU16();
    const int h = AStream.ReadU16();
    if (w < 1 || h < 1 || w > ProjectMaxPictureSide || h > ProjectMaxPictureSide)
        throw Exception(AppMessageTextFmt("Niepoprawny rozmiar obrazu w projekcie: %dx%d.", {w, h}));

    if (version >= 3) {
        RequireLeft(AStream, 4, AppMessageDefault("Brakuje danych rozmiaru kafelka w projekcie."));
        for (std::uint16_t* side : {&s.TileWidth, &s.TileHeight}) {
            const std::uint16_t value = AStream.ReadU16();
            *side = value == 0 || value > 2048 ? 8 : value;
        }
    }
    if (version >= 4) {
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
        bool migrated = false;
        ReplaceCompatGraphicsMode(s.GraphicsMode, migrated);
        if (migrated) s.ProportionalPixels = true;
    }
    const auto slots = AStream.ReadSpan(4);
    std::copy(slots.begin(), slots.end(), s.PaletteSlots.begin());
    if (version <= 3) SetFourColorSlots(s.ColorRegisters, s.PaletteSlots);

    TPixelImage image(w, h);
    image.SetMaxPixelValue(MaxPixelValueForMode(s.GraphicsMode));
    const std::int64_t pixelCount = std::int64_t{w} * h;
    const std::int64_t pictureSize = version <= 4 ? (pixelCount + 3) / 4 : pixelCount;
    if (static_cast<std::int64_t>(AStream.Remaining()) < pictureSize)
        throw Exception(AppMessageTextFmt("Brakuje danych obrazu. Oczekiwano %d bajtow.", {pictureSize}));
    const auto picture = AStream.ReadSpan(static_cast<std::size_t>(pictureSize));
    if (version <= 4) image.UnpackPixels(picture);
    else PixelBytesToImage(picture, image);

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
        if (characters.CharacterSetCount() > 0) {
            characters.SetGraphicsMode(s.GraphicsMode);
            characters.SetColorRegisters(s.ColorRegisters);
        }
    }
    TDliColorProgram dli;
    if (version >= 8) ReadDliProgramSection(AStream, &dli, version);
    TPmgDocument pmg;
    if (version >= 9) ReadPmgSection(AStream, &pmg, version);
    if (version >= 12) s.ScreenGeometry = ReadScreenGeometry(AStream);
    else s.ScreenGeometry = DefaultScreenGeometry(w, GetAtariGraphicsModeInfo(s.GraphicsMode).PixelAspectX);
    std::unique_ptr<TTileProject> tiles =
        version >= 14 ? ReadTileSectionProject(AStream) : std::make_unique<TTileProject>();
    std::unique_ptr<TScreenWorldProject> screens =
        version >= 15 ? ReadScreensSectionProject(AStream, s.ActiveScreenId, version)
                      : std::make_unique<TScreenWorldProject>();
    if (!AStream.AtEnd())
        throw Exception(AppMessageTextFmt("Plik projektu zawiera %d nadmiarowych bajtow.", {AStream.Remaining()}));

    // Everything was read and checked: only now do the targets change.
    if (ATargets.Image != nullptr) *ATargets.Image = std::move(image);
    if (ATargets.Mask != nullptr) *ATargets.Mask = std::move(mask);
    if (ATargets.CharacterDocument != nullptr) ATargets.CharacterDocument->Assign(&characters);
    if (ATargets.DliProgram != nullptr) *ATargets.DliProgram = std::move(dli);
    if (ATargets.PmgDocument != nullptr) *ATargets.PmgDocument = pmg;
    if (ATargets.TileProject != nullptr) ATargets.TileProject->Assign(tiles.get());
    if (ATargets.ScreenWorldProject != nullptr) ATargets.ScreenWorldProject->TakeOver(*screens);
    ASettings = s;
}

void ReadProjectFile(std::span<const std::uint8_t> AData, const TProjectFileTargets& ATargets,
                     TProjectFileSettings& ASettings)
{
    TBinaryReader reader = MakeProjectReader(AData);
    ProjectFileReadStream(reader, ATargets, ASettings);
}

void LoadProjectFile(const std::filesystem::path& AFileName, const TProjectFileTargets& ATargets,
                     TProjectFileSettings& ASettings)
{
    // Read a piece at a time: a project near the limit is not held twice, bytes and documents.
    TBinaryReader reader = MakeProjectReader(OpenBinaryFile(AFileName, ProjectFileMaxBytes));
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

void LoadProjectImageStream(std::span<const std::uint8_t> AData, TPixelImage* AImage, TMaskLayer* AMask,
                            TProjectFileSettings& ASettings)
{
    TProjectFileTargets targets;
    targets.Image = AImage;
    targets.Mask = AMask;
    ReadProjectFile(AData, targets, ASettings);
}

void LoadProjectImageFile(const std::filesystem::path& AFileName, TPixelImage* AImage, TMaskLayer* AMask,
                          TProjectFileSettings& ASettings)
{
    TProjectFileTargets targets;
    targets.Image = AImage;
    targets.Mask = AMask;
    LoadProjectFile(AFileName, targets, ASettings);
}

} // namespace orvik
