// The requests the document commands hand to the file dialog and what their answers mean.
#include "filedialog/FileActions.h"

#include "model/ThrowsMessage.h"
#include "platform/Errors.h"
#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace orvik::file_actions_tests {
namespace {

namespace fs = std::filesystem;
using enum TOrvFileFormatId;
using enum TAtariGraphicsMode;

std::vector<TOrvFileFormatId> FilterIds(const TOrvFileFilters& AFilters)
{
    std::vector<TOrvFileFormatId> ids;
    for (const TOrvFileFilter& filter : AFilters) ids.push_back(filter.FormatId);
    return ids;
}

// Keeps the request and answers with the given result (none: cancels).
struct TFakeDialog {
    std::optional<TOrvFileDialogRequest> Request;
    std::optional<TOrvFileDialogResult> Answer;
    TOrvFileDialogRunner Runner()
    {
        return [this](const TOrvFileDialogRequest& ARequest, TOrvFileDialogResult& AResult) {
            Request = ARequest;
            if (!Answer) return false;
            AResult = *Answer;
            return true;
        };
    }
};

TOrvFileDialogResult Accepted(const std::string& AFileName, TOrvFileFormatId AFilter = offAllFiles,
                              TOrvPendingPreviewVariantId AVariant = TOrvPendingPreviewVariantId::oppvDefault)
{
    TOrvFileDialogResult result;
    result.Accepted = true;
    result.FileNames = {AFileName};
    result.SelectedFilterId = AFilter;
    result.SelectedFormatId = AFilter;
    result.SelectedPendingPreviewVariant = AVariant;
    return result;
}

class TStubSource : public IOrvPendingFilePreviewSource {
public:
    TOrvPendingPreviewVariants PreviewVariants(TOrvFileFormatId) const override { return {}; }
    bool BuildPreview(TOrvFileFormatId, TOrvPendingPreviewVariantId, TOrvPendingFilePreview&) const override
    {
        return false;
    }
};

TEST(FileActions, EveryCommandAsksForItsOwnFiltersTitleAndContext)
{
    const TOrvPendingFilePreviewSourceRef source = std::make_shared<TStubSource>();
    struct Case {
        const char* Name;
        std::function<void(const TOrvFileDialogRunner&)> Run;
        TOrvFileDialogMode Mode;
        const char* Title;
        std::vector<TOrvFileFormatId> Filters;
        TOrvFileFormatId DefaultFilter;
        const char* Extension;
        const char* Context;
        int RawBits; // 0: no raw preview
        bool Pending;
        TOrvPendingPreviewVariantId Variant;
    };
    using enum TOrvFileDialogMode;
    using enum TOrvPendingPreviewVariantId;
    std::string name;
    bool flag = false;
    TEditorOpenFileKind openKind{};
    TEditorSaveChoice choice;
    const Case cases[] = {
        {"editor open", [&](auto& r) { ChooseEditorOpenFile(r, agmFourColorWide, 160, 96, false, name, openKind); },
         ofdmOpen, "file_dialog.open.title",
         {offProject, offPackedData, offSpr, offCharacterData, offMask, offPcImage, offAtariBinary, offAllFiles},
         offProject, "", "editor.open", 2, false, oppvDefault},
        {"editor save in a 1 bpp mode",
         [&](auto& r) { ChooseEditorSaveFile(r, agmMonoHires, 320, 8, false, "", source, choice); }, ofdmSave,
         "file_dialog.save_as.title",
         {offProject, offPacked1Bpp, offSpr, offCharacterManifest, offPng, offMask, offPmgBinary, offPmgAssembly,
          offPmgSet, offDliAssembly, offXex, offXexAssembly, offTileSet, offTileMap, offAllFiles},
         offProject, ".orv", "editor.save", 1, true, oppvDefault},
        {"packed import", [&](auto& r) { ChoosePackedImportFile(r, agmGtiaSixteenShades, 80, 8, false, name); },
         ofdmOpen, "file_dialog.open.title", {offPackedData, offAllFiles}, offPackedData, "", "packed.import", 4,
         false, oppvDefault},
        {"mask import", [&](auto& r) { ChooseMaskImportFile(r, agmFourColorWide, 160, 8, false, name); }, ofdmOpen,
         "file_dialog.open.title", {offMask, offAllFiles}, offMask, "", "mask.import", 1, false, oppvDefault},
        {"packed export of a character mode",
         [&](auto& r) { ChoosePackedExportFile(r, agmHiresChar, 320, 8, false, source, name); }, ofdmSave,
         "file_dialog.save_as.title", {offPacked2Bpp, offBinary, offAllFiles}, offPacked2Bpp, ".2bpp",
         "packed.export", 1, true, oppvDefault},
        {"mask export", [&](auto& r) { ChooseMaskExportFile(r, agmFourColorWide, 160, 8, false, source, name); },
         ofdmSave, "file_dialog.save_as.title", {offMask, offAllFiles}, offMask, ".1bpp", "mask.export", 1, true,
         oppvDefault},
        {"png export", [&](auto& r) { ChoosePngExportFile(r, source, name, flag); }, ofdmSave,
         "file_dialog.save_as.title", {offPng, offAllFiles}, offPng, ".png", "png.export", 0, true, oppvPngFullScreen},
        {"project save", [&](auto& r) { ChooseProjectSaveFile(r, "", source, name); }, ofdmSave,
         "dialog.project.save.title", {offProject, offAllFiles}, offProject, ".orv", "project.save", 0, true,
         oppvDefault},
        {"atari binary export",
         [&](auto& r) { ChooseAtariBinaryExportFile(r, TAtariBinaryExportFormat::abfMchBitmap, "pic", source, name); },
         ofdmSave, "atari_export.save.title", {offMchRaw, offAllFiles}, offMchRaw, ".mchraw", "atari_binary.export",
         0, true, oppvDefault},
        {"atari source export",
         [&](auto& r) { ChooseAtariSourceExportFile(r, TAtariSourceLanguage::aslFastBasic, "pic", source, name); },
         ofdmSave, "atari_export.source.save.title", {offFastBasicSource, offAllFiles}, offFastBasicSource, ".bas",
         "atari_source.export", 0, true, oppvDefault},
        {"palette", [&](auto& r) { ChoosePaletteFile(r, name); }, ofdmOpen, "file_dialog.open.title",
         {offPaletteAct, offAllFiles}, offPaletteAct, "", "palette.open", 0, false, oppvDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeDialog dialog;
        c.Run(dialog.Runner());
        ASSERT_TRUE(dialog.Request.has_value());
        const TOrvFileDialogRequest& request = *dialog.Request;
        EXPECT_EQ(request.Mode, c.Mode);
        EXPECT_EQ(request.TitleTextId, c.Title);
        EXPECT_EQ(FilterIds(request.Filters), c.Filters);
        EXPECT_EQ(request.DefaultFilterId, c.DefaultFilter);
        EXPECT_EQ(request.DefaultExtension, c.Extension);
        EXPECT_EQ(request.ContextId, c.Context);
        EXPECT_EQ(request.RawPreview.Enabled, c.RawBits != 0);
        EXPECT_EQ(request.RawPreview.BitsPerPixel, c.RawBits);
        EXPECT_EQ(request.PendingPreviewSource != nullptr, c.Pending);
        EXPECT_EQ(request.DefaultPendingPreviewVariant, c.Variant);
        EXPECT_FALSE(request.AllowMultiSelect);
        EXPECT_TRUE(fs::is_directory(request.InitialDirectory)) << request.InitialDirectory;
    }
}

TEST(FileActions, AtariExportFiltersNameTheExportFormatItself)
{
    struct Case {
        TAtariBinaryExportFormat Format;
        TOrvFileFormatId Filter;
        const char* Pattern;
        const char* Extension;
    };
    const Case cases[] = {
        {TAtariBinaryExportFormat::abfMchBitmap, offMchRaw, "*.mchraw", ".mchraw"},
        {TAtariBinaryExportFormat::abfMchG2fShort, offMch, "*.mch", ".mch"},
        {TAtariBinaryExportFormat::abfG10, offGr10, "*.g10", ".g10"},
        {static_cast<TAtariBinaryExportFormat>(200), offAtariBinary, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AtariBinaryExportFilterId(c.Format), c.Filter);
        if (c.Pattern == nullptr) continue;
        TFakeDialog dialog;
        std::string name;
        ChooseAtariBinaryExportFile(dialog.Runner(), c.Format, "", nullptr, name);
        ASSERT_TRUE(dialog.Request.has_value());
        EXPECT_EQ(dialog.Request->Filters.front().Pattern, c.Pattern);
        EXPECT_EQ(dialog.Request->Filters.front().DisplayName, AtariBinaryFormatInfo(c.Format).DisplayName);
        EXPECT_EQ(dialog.Request->DefaultExtension, c.Extension);
    }
}

TEST(FileActions, TheRawPreviewDescribesThePictureInItsModesBits)
{
    struct Case {
        TAtariGraphicsMode Mode;
        std::int32_t Width, Height;
        bool Proportional;
        bool Enabled;
        int Bits, AspectX;
    };
    const Case cases[] = {
        {agmFourColorWide, 160, 96, false, true, 2, 2},
        {agmFourColorWide, 160, 96, true, true, 2, 1},
        {agmGtiaSixteenShades, 80, 8, false, true, 4, 4},
        {agmMonoHires, 320, 8, false, true, 1, 1},
        {agmHiresChar, 320, 8, false, true, 1, 1},
        {agmFourColorWide, 0, 96, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        const TOrvRawPreviewParameters raw = RawPreviewForImage(c.Mode, c.Width, c.Height, c.Proportional);
        EXPECT_EQ(raw.Enabled, c.Enabled);
        EXPECT_EQ(raw.BitsPerPixel, c.Bits);
        EXPECT_EQ(raw.PixelAspectX, c.AspectX);
        EXPECT_EQ(raw.ContinuousBits, c.Enabled);
        EXPECT_EQ(raw.WidthPixels, c.Enabled ? c.Width : 0);
    }
}

TEST(FileActions, OpenKindsComeFromTheFormatThenFromTheExtension)
{
    using enum TEditorOpenFileKind;
    struct Case {
        const char* Name;
        TOrvFileFormatId Format;
        TEditorOpenFileKind Kind;
    };
    const Case cases[] = {
        {"a.png", offProject, ofkProject},
        {"a", offPacked4Bpp, ofkPacked},
        {"a", offCharacterMap, ofkCharacter},
        {"a", offPng, ofkPcImage},
        {"a", offMchRaw, ofkAtariBinary},
        {"A.ORV", offAllFiles, ofkProject},
        {"a.bin", offAllFiles, ofkPacked},
        {"a.1bpp", offAllFiles, ofkPacked},
        {"a.fnt", offUnknown, ofkCharacter},
        {"a.jpeg", offAllFiles, ofkPcImage},
        {"a.atrview", offXex, ofkAtariBinary},
    };
    for (const Case& c : cases) EXPECT_EQ(EditorOpenFileKindFor(c.Name, c.Format), c.Kind) << c.Name;
    const std::string unknown =
        "Nieznany typ pliku. Wybierz filtr projektu, danych obrazu, SPR, maski, obrazu PC albo danych Atari.";
    // The dialog recognises an ".asm" as PMG assembler, which the editor does not open.
    EXPECT_EQ(DetectOrvFileFormatByExtension("a.asm", offAllFiles), offPmgAssembly);
    EXPECT_TRUE(ThrowsMessage<Exception>([] { EditorOpenFileKindFor("a.asm", offPmgAssembly); }, unknown));
    EXPECT_TRUE(ThrowsMessage<Exception>([] { EditorOpenFileKindFor("a.txt", offAllFiles); }, unknown));
}

TEST(FileActions, SaveKindsComeFromTheFilterThenFromTheExtension)
{
    using enum TEditorSaveFileKind;
    struct Case {
        const char* Name;
        TOrvFileFormatId Filter;
        TEditorSaveFileKind Kind;
    };
    const Case cases[] = {
        // The all-files filter saves ".1bpp" as a mask, the packed filter as packed data.
        {"a.1bpp", offAllFiles, sfkMask},
        {"a.1bpp", PackedFilterForMode(agmMonoHires), sfkPacked},
        {"a.chrmeta", offCharacterManifest, sfkCharacter},
        {"a", offOrvTileSet, sfkTileSet},
        {"a", offPmgSet, sfkPmgObjects},
        {"a", offXexAssembly, sfkXexAsm},
        {"a.asm", offAllFiles, sfkDliAsm},
        {"a.PMG", offAllFiles, sfkPmgBin},
        {"a.tilemap", offUnknown, sfkTileMap},
        {"a.png", offAllFiles, sfkPng},
    };
    for (const Case& c : cases) EXPECT_EQ(EditorSaveFileKindFor(c.Name, c.Filter), c.Kind) << c.Name;
    EXPECT_TRUE(ThrowsMessage<Exception>([] { EditorSaveFileKindFor("a.jpg", offAllFiles); },
                                         "Nieznany typ pliku. Wybierz filtr projektu, danych obrazu, SPR, PNG, maski, "
                                         "PMG, DLI, XEX, tilesetu albo mapy."));
}

TEST(FileActions, TheSaveAnswerGivesKindVariantAndFullScreen)
{
    using enum TOrvPendingPreviewVariantId;
    struct Case {
        TOrvFileFormatId Filter;
        TOrvPendingPreviewVariantId Variant;
        TEditorSaveFileKind Kind;
        bool FullScreen;
    };
    const Case cases[] = {
        {offPng, oppvPngPlayfield, TEditorSaveFileKind::sfkPng, false},
        {offPng, oppvPngFullScreen, TEditorSaveFileKind::sfkPng, true},
        {offSpr, oppvSprMask1Bpp, TEditorSaveFileKind::sfkSpr, true},
    };
    for (const Case& c : cases) {
        TFakeDialog dialog;
        dialog.Answer = Accepted("/tmp/x.dat", c.Filter, c.Variant);
        TEditorSaveChoice choice;
        ASSERT_TRUE(ChooseEditorSaveFile(dialog.Runner(), agmFourColorWide, 8, 8, false, "", nullptr, choice));
        EXPECT_EQ(choice.FileName, "/tmp/x.dat");
        EXPECT_EQ(choice.Kind, c.Kind);
        EXPECT_EQ(choice.Variant, c.Variant);
        EXPECT_EQ(choice.FullScreen, c.FullScreen);
    }

    // Cancelled: no name and the starting values.
    TFakeDialog cancelled;
    TEditorSaveChoice choice;
    choice.FileName = "old";
    choice.Kind = TEditorSaveFileKind::sfkMask;
    EXPECT_FALSE(ChooseEditorSaveFile(cancelled.Runner(), agmFourColorWide, 8, 8, false, "", nullptr, choice));
    EXPECT_EQ(choice.FileName, "");
    EXPECT_EQ(choice.Kind, TEditorSaveFileKind::sfkMask);
    EXPECT_TRUE(choice.FullScreen);
    EXPECT_EQ(choice.Variant, oppvDefault);
    // An empty runner cancels too; an accepted answer without a name counts as cancelled.
    EXPECT_FALSE(ChooseEditorSaveFile({}, agmFourColorWide, 8, 8, false, "", nullptr, choice));
    TFakeDialog nameless;
    nameless.Answer = TOrvFileDialogResult{};
    nameless.Answer->Accepted = true;
    std::string name = "old";
    EXPECT_FALSE(ChooseProjectSaveFile(nameless.Runner(), "", nullptr, name));
    EXPECT_EQ(name, "");
}

TEST(FileActions, TheSaveDialogStartsInTheProjectsFolderOrTheCurrentOne)
{
    test::TTestFolder folder;
    const std::string inFolder = (folder / "pic.orv").string();
    const std::string gone = (folder / "gone" / "old.orv").string();
    struct Case {
        std::string Current;
        std::string Folder;
        std::string Suggested;
        bool FolderWins; // over the context's last folder, in the editor's save
    };
    const Case cases[] = {
        {inFolder, folder.Path().string(), "pic.orv", true},
        {gone, fs::current_path().string(), "old.orv", false},
        {"", fs::current_path().string(), "", false},
    };
    for (const Case& c : cases) {
        for (int command = 0; command < 2; ++command) {
            TFakeDialog dialog;
            std::string name;
            TEditorSaveChoice choice;
            if (command == 0)
                ChooseEditorSaveFile(dialog.Runner(), agmFourColorWide, 8, 8, false, c.Current, nullptr, choice);
            else
                ChooseProjectSaveFile(dialog.Runner(), c.Current, nullptr, name);
            ASSERT_TRUE(dialog.Request.has_value());
            EXPECT_EQ(dialog.Request->InitialDirectory, c.Folder) << c.Current;
            EXPECT_EQ(dialog.Request->SuggestedFileName, c.Suggested) << c.Current;
            EXPECT_EQ(dialog.Request->InitialDirectoryWins, c.FolderWins && command == 0) << c.Current;
        }
    }
}

} // namespace
} // namespace orvik::file_actions_tests
