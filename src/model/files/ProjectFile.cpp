#include "model/files/ProjectFile.h"

#include "model/AtariGraphicsModes.h"
#include "model/CharacterGraphics.h"
#include "model/DliColorProgram.h"
#include "model/LiveDocument.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/ProjectDocumentSections.h"
#include "model/files/ProjectFileFormat.h"
#include "model/files/ProjectScreensSection.h"
#include "model/files/ProjectTileSection.h"
#include "platform/AppText.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <memory>
#include <string_view>

namespace orvik {

namespace {

constexpr std::size_t MinimumFileSize = 13;

// The message is a default.
void RequireLeft(const TBinaryReader& AStream, std::size_t ACount, std::string_view AMessage)
{
    if (AStream.Remaining() < ACount) throw Exception(AppMessageText(AMessage));
}

std::size_t EstimatedDocumentsSize(const TCharacterDocument* ACharacters, const TDliColorProgram* AProgram)
{
    std::size_t size = 64 + ProjectPmgSectionSize;
    if (ACharacters != nullptr)
        size += 1040u * ACharacters->CharacterSetCount() +
                3u * static_cast<std::size_t>(ACharacters->Screen().Width() * ACharacters->Screen().Height());
    if (AProgram != nullptr) size += 32u * AProgram->Count();
    return size;
}

// Room for the whole file up front: growing a buffer of many megabytes step by step costs more
// than writing it.
std::size_t EstimatedTileSectionSize(const TTileProject* AProject)
{
    if (AProject == nullptr) return 1;
    std::size_t size = 64;
    for (int s = 0; s < AProject->TileSetCount(); ++s) {
        const TTileSet& set = AProject->GetTileSet(s);
        for (int t = 0; t < set.Count(); ++t) size += 32 + set.GetTile(t).Name().size() + 5u * set.GetTile(t).CellCount();
    }
    for (int m = 0; m < AProject->MapCount(); ++m)
        size += 32 + AProject->GetMap(m).Name().size() + 5u * AProject->GetMap(m).CellCount();
    return size;
}

std::size_t EstimatedScreensSectionSize(const TScreenWorldProject* AProject)
{
    if (AProject == nullptr) return 1;
    std::size_t size = 64;
    for (int i = 0; i < AProject->ScreenCount(); ++i) {
        const TScreenDocument& screen = AProject->GetScreen(i);
        const std::size_t pixels = static_cast<std::size_t>(screen.Image().PixelCount());
        const TCharacterDocument& characters = screen.CharacterDocument();
        size += 4096 + pixels + pixels / 8 + 1040u * characters.CharacterSetCount() +
                3u * static_cast<std::size_t>(characters.Screen().Width() * characters.Screen().Height()) +
                16u * screen.DliProgram().Count();
        if (screen.CharacterLayout() != nullptr) size += 5u * screen.CharacterLayout()->CellCount();
    }
    for (int m = 0; m < AProject->MapCount(); ++m) size += 64 + 4u * AProject->GetMap(m).CellCount();
    return size;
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
    const TPixelImage& image = *ASource.Image;
    const TMaskLayer& mask = *ASource.Mask;
    const int w = image.Width();
    const int h = image.Height();
    // The reader accepts no larger picture: such a file could never be opened again.
    if (w < 1 || h < 1 || w > ProjectMaxPictureSide || h > ProjectMaxPictureSide)
        throw Exception(
            AppMessageTextFmt("Nie mozna zapisac obrazu %dx%d: projekt przyjmuje od 1 do %d pikseli na bok.",
                              {w, h, ProjectMaxPictureSide}));
    if (mask.Width() != w || mask.Height() != h)
        throw Exception(AppMessageText("Obraz i maska projektu maja rozne rozmiary."));

    std::vector<std::uint8_t> bytes;
    const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    bytes.reserve(28 + pixels + pixels / 8 + EstimatedDocumentsSize(ASource.CharacterDocument, ASource.DliProgram) +
                  EstimatedTileSectionSize(ASource.TileProject) +
                  EstimatedScreensSectionSize(ASource.ScreenWorldProject));
    TBinaryWriter writer(bytes);
    writer.WriteString(std::string_view(ProjectFileMagic, 4));
    writer.WriteU8(ProjectFileVersion);
    writer.WriteU16(static_cast<std::uint16_t>(w));
    writer.WriteU16(static_cast<std::uint16_t>(h));
    writer.WriteU16(ASettings.TileWidth);
    writer.WriteU16(ASettings.TileHeight);
    writer.WriteU8(static_cast<std::uint8_t>(ASettings.GraphicsMode));
    writer.WriteBytes(ASettings.ColorRegisters.Values);
    writer.WriteU8(ASettings.ProportionalPixels ? 1 : 0);
    writer.WriteBytes(ASettings.PaletteSlots);
    writer.WriteBytes(image.PixelData());
    writer.WriteBytes(mask.PackBits());
    WriteCharacterSection(writer, ASettings.GraphicsMode, ASource.CharacterDocument);
    WriteDliProgramSection(writer, ASource.DliProgram);
    WritePmgSection(writer, ASource.PmgDocument);
    WriteScreenGeometry(writer, ASettings.ScreenGeometry);
    WriteTileSection(writer, ASource.TileProject);
    WriteScreensSection(writer, ASource.ScreenWorldProject, ASettings.ActiveScreenId);
    return bytes;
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
    const std::vector<std::uint8_t> bytes = ReadFileBytes(AFileName, ProjectFileMaxBytes);
    try {
        ReadProjectFile(bytes, ATargets, ASettings);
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
