/*
 * Checks how the preview registry picks a provider, caches its result and reports failure. A
 * request is first screened by file name and file type, then looked up by a key built from its
 * fields, and only on a miss offered to the providers in order of registration. A fake provider
 * counts how often it is asked and how often it builds, and those counts are how the tests tell a
 * cache hit from a fresh build. The last two tests run the same path from several threads, one of
 * them while the interface language is switched.
 */
#include "filedialog/OrvFilePreviewRegistry.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "shell/AppTextCatalog.h"
#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvik::orv_file_preview_registry_tests {
namespace {

using enum TOrvFileFormatId;
using enum TOrvFilePreviewState;

// A provider for a set of formats that counts its calls and builds what the test tells it.
class TFakeProvider : public IOrvFilePreviewProvider {
public:
    using TBuild = std::function<void(const TOrvFilePreviewRequest&, TOrvFilePreviewModel&)>;

    TFakeProvider(std::set<TOrvFileFormatId> AFormats, TBuild ABuild)
        : FFormats(std::move(AFormats)), FBuild(std::move(ABuild))
    {
    }

    // The counter goes up even when the format is refused, so an Asked of zero proves that the
    // registry stopped before reaching this provider.
    bool CanPreview(const TOrvFilePreviewRequest& ARequest) const override
    {
        ++Asked;
        return FFormats.contains(ARequest.FormatId);
    }
    // The count rises before FBuild runs, so a build that throws is still counted; the failure
    // tests depend on that.
    void LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const override
    {
        ++Loaded;
        FBuild(ARequest, AModel);
    }

    // Mutable because the provider interface is const, and atomic because the worker tests call
    // one provider from several threads at once.
    mutable std::atomic<int> Asked{0};
    mutable std::atomic<int> Loaded{0};

private:
    std::set<TOrvFileFormatId> FFormats;
    TBuild FBuild;
};

// Ready, with the request's size as its one metadata line.
void BuildReady(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel)
{
    // The size in the text ties a model to the request it was built for, so a result served for
    // the wrong key shows up as wrong metadata. A 1 by 1 image needs exactly the three bytes set
    // below.
    AModel.AddMetadata("size " + std::to_string(ARequest.FileSize));
    AModel.SetImageWidth(1);
    AModel.SetImageHeight(1);
    AModel.SetImagePixels({1, 2, 3});
    AModel.SetState(ofpsReady);
}

// Member order matters: File is written into Folder during initialisation, so Folder must be
// declared before it. Folder is also destroyed last, after the registry and provider.
struct TRegistryFixture {
    test::TTestFolder Folder;
    std::string File = Folder.Write("picture.gr8", "data").string();
    std::shared_ptr<TFakeProvider> Provider = std::make_shared<TFakeProvider>(
        std::set<TOrvFileFormatId>{offGr8, offPng}, BuildReady);
    TOrvFilePreviewRegistry Registry;

    TRegistryFixture() { Registry.RegisterProvider(Provider); }

    // Default arguments describe the four bytes of "data", but tests pass other sizes freely to
    // get distinct cache keys for one file. The size is taken from the request and is not compared
    // with the disk.
    TOrvFilePreviewRequest Request(std::int64_t ASize = 4, TOrvFileFormatId AFormat = offGr8) const
    {
        TOrvFilePreviewRequest request;
        request.FileName = File;
        request.FormatId = AFormat;
        request.FileSize = ASize;
        // A fixed time, so two requests with equal arguments give equal keys whatever the file's
        // real time stamp is.
        request.Modified = 45000.5;
        request.MaxTextBytes = 65536;
        request.MaxTextCharacters = 12000;
        return request;
    }
};

TEST(OrvFilePreviewRegistry, NoFileNameOrAMissingFileAsksNoProvider)
{
    TRegistryFixture f;
    TOrvFilePreviewRequest request = f.Request();
    // A blank name means nothing is selected: the state is empty rather than an error, and the
    // model still carries the requested format.
    request.FileName = " ";
    auto model = f.Registry.LoadPreview(request);
    EXPECT_EQ(model->State(), ofpsEmpty);
    EXPECT_EQ(model->FormatId(), offGr8);

    request.FileName = (f.Folder / "missing.gr8").string();
    // The second round shows that repeating the request gives the same error and still reaches no
    // provider.
    for (int i = 0; i < 2; ++i) {
        model = f.Registry.LoadPreview(request);
        EXPECT_EQ(model->State(), ofpsError);
        EXPECT_EQ(model->Warning(), "File does not exist: " + request.FileName);
    }
    // A folder is no file to preview either.
    request.FileName = f.Folder.Path().string();
    EXPECT_EQ(f.Registry.LoadPreview(request)->State(), ofpsError);
    EXPECT_EQ(f.Provider->Asked, 0);
    EXPECT_EQ(f.Provider->Loaded, 0);
}

// Opening a pipe waits for a writer, a device may be a terminal or a tape: such entries are shown
// as what they are and never handed to a provider, a link to one no more than the thing itself.
TEST(OrvFilePreviewRegistry, APipeSocketOrDeviceIsNeverOpened)
{
    TRegistryFixture f;
    const std::string pipe = (f.Folder / "pipe.gr8").string();
    // With no writer on the other end, a blocking open for reading would hang the test here
    // instead of failing it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string socketName = (f.Folder / "socket.gr8").string();
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a fixed array and the copy below does not check its size. Strictly less leaves
    // room for the terminating zero, which comes from the zero-initialised address.
    ASSERT_LT(socketName.size(), sizeof(address.sun_path));
    std::copy(socketName.begin(), socketName.end(), address.sun_path);
    // Binding is what creates the socket entry in the folder, so the path exists by the time the
    // registry examines it.
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    const std::string link = (f.Folder / "link.gr8").string();
    ASSERT_EQ(::symlink(pipe.c_str(), link.c_str()), 0);
    for (const std::string& name : {pipe, socketName, std::string("/dev/zero"), link}) {
        SCOPED_TRACE(name);
        TOrvFilePreviewRequest request = f.Request();
        request.FileName = name;
        const auto model = f.Registry.LoadPreview(request);
        EXPECT_EQ(model->State(), ofpsError);
        // For the link, the warning names the link as requested and not the pipe behind it,
        // although the file type is judged by the target.
        EXPECT_EQ(model->Warning(), "\"" + name + "\" nie jest zwyklym plikiem.");
    }
    ::close(socket);
    EXPECT_EQ(f.Provider->Asked, 0);
    EXPECT_EQ(f.Provider->Loaded, 0);
}

TEST(OrvFilePreviewRegistry, TheFirstProviderThatTakesTheFormatBuildsAlone)
{
    TRegistryFixture f;
    auto later = std::make_shared<TFakeProvider>(std::set<TOrvFileFormatId>{offGr8, offXex}, BuildReady);
    // A null provider must be tolerated: the requests below walk past its place to reach the later
    // provider.
    f.Registry.RegisterProvider(nullptr);
    f.Registry.RegisterProvider(later);

    auto model = f.Registry.LoadPreview(f.Request());
    EXPECT_EQ(model->State(), ofpsReady);
    EXPECT_EQ(model->FormatId(), offGr8);
    EXPECT_EQ(f.Provider->Loaded, 1);
    // Providers are asked in order of registration and the search stops at the first that accepts,
    // so the later one is not even asked although it takes this format too.
    EXPECT_EQ(later->Asked, 0);

    model = f.Registry.LoadPreview(f.Request(4, offXex));
    EXPECT_EQ(model->State(), ofpsReady);
    EXPECT_EQ(later->Loaded, 1);

    // Nobody takes a style file: unsupported, and remembered.
    model = f.Registry.LoadPreview(f.Request(4, offVclStyle));
    EXPECT_EQ(model->State(), ofpsUnsupported);
    EXPECT_EQ(model->FormatId(), offVclStyle);
    // Taken after the first unsupported answer. If the second request went through the providers
    // again, Asked would rise above this number.
    const int asked = f.Provider->Asked;
    EXPECT_EQ(f.Registry.LoadPreview(f.Request(4, offVclStyle))->State(), ofpsUnsupported);
    EXPECT_EQ(f.Provider->Asked, asked);
}

TEST(OrvFilePreviewRegistry, CacheHitsAreIndependentCopies)
{
    TRegistryFixture f;
    auto first = f.Registry.LoadPreview(f.Request());
    // Changing the returned model must not reach the cache. If the registry handed out its stored
    // object, the second lookup would show 9, 9, 9 and the extra metadata line.
    first->SetImagePixels({9, 9, 9});
    first->AddMetadata("changed by the dialog");
    auto second = f.Registry.LoadPreview(f.Request());
    EXPECT_EQ(f.Provider->Loaded, 1);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(second->ImagePixels(), (TPreviewPixels{1, 2, 3}));
    EXPECT_EQ(second->Metadata(), (std::vector<std::string>{"size 4"}));

    f.Registry.ClearCache();
    f.Registry.LoadPreview(f.Request());
    EXPECT_EQ(f.Provider->Loaded, 2);
}

TEST(OrvFilePreviewRegistry, EveryKeyFieldMakesItsOwnEntry)
{
    TRegistryFixture f;
    // The first entry changes nothing and serves as the baseline; the others alter one field each.
    // The step added to Modified is one day divided by 86400000, which is a single millisecond,
    // the finest difference the key has to keep.
    const std::vector<std::function<void(TOrvFilePreviewRequest&)>> changes = {
        [](TOrvFilePreviewRequest&) {},
        [](TOrvFilePreviewRequest& r) { r.FileSize = 5; },
        [](TOrvFilePreviewRequest& r) { r.Modified += 1.0 / 86400000.0; },
        [](TOrvFilePreviewRequest& r) { r.FormatId = offPng; },
        [](TOrvFilePreviewRequest& r) { r.MaxTextBytes = 1; },
        [](TOrvFilePreviewRequest& r) { r.MaxTextCharacters = 1; },
        [](TOrvFilePreviewRequest& r) { r.RawPreview.Enabled = true; },
        [](TOrvFilePreviewRequest& r) { r.RawPreview.Interpretation = TOrvRawPreviewInterpretation::orpiPmgPlayer; },
        [](TOrvFilePreviewRequest& r) { r.RawPreview.WidthPixels = 1; },
        [](TOrvFilePreviewRequest& r) { r.RawPreview.HeightPixels = 1; },
        [](TOrvFilePreviewRequest& r) { r.RawPreview.BitsPerPixel = 1; },
        [](TOrvFilePreviewRequest& r) { r.RawPreview.RowBytes = 1; },
        [](TOrvFilePreviewRequest& r) { r.RawPreview.DataOffset = 1; },
        [](TOrvFilePreviewRequest& r) { r.RawPreview.ContinuousBits = true; },
        [](TOrvFilePreviewRequest& r) { r.RawPreview.PixelAspectX = 1; },
        [](TOrvFilePreviewRequest& r) { r.RawPreview.PixelAspectY = 1; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        TOrvFilePreviewRequest request = f.Request();
        changes[i](request);
        f.Registry.LoadPreview(request);
        // Index 0 costs the first load and each further change one more, so the count is the index
        // plus one. A field left out of the key would hit the baseline entry and leave the count
        // one short, and the message gives the index of that change.
        EXPECT_EQ(f.Provider->Loaded, static_cast<int>(i) + 1) << "change " << i;
    }
    // The same file named another way is the same entry.
    TOrvFilePreviewRequest request = f.Request();
    // The "." component disappears when the key is built, so this finds the baseline entry and the
    // count stays at 16.
    request.FileName = (f.Folder.Path() / "." / "picture.gr8").string();
    f.Registry.LoadPreview(request);
    EXPECT_EQ(f.Provider->Loaded, static_cast<int>(changes.size()));
}

TEST(OrvFilePreviewRegistry, NamesThatDifferOnlyByCaseAreTwoFiles)
{
    TRegistryFixture f;
    const std::string upper = f.Folder.Write("PICTURE.GR8", "DATA").string();
    // This provider reports the name it was given, so an entry shared by both spellings would
    // return the wrong name on the second lookup.
    auto named = std::make_shared<TFakeProvider>(
        std::set<TOrvFileFormatId>{offGr9}, [](const TOrvFilePreviewRequest& r, TOrvFilePreviewModel& m) {
            m.AddMetadata(std::filesystem::path(r.FileName).filename().string());
            m.SetState(ofpsReady);
        });
    f.Registry.RegisterProvider(named);
    const TOrvFilePreviewRequest lower = f.Request(4, offGr9);
    TOrvFilePreviewRequest other = lower;
    other.FileName = upper;
    // Same size, time and format: only the letter case tells them apart.
    EXPECT_EQ(f.Registry.LoadPreview(lower)->Metadata(), std::vector<std::string>{"picture.gr8"});
    EXPECT_EQ(f.Registry.LoadPreview(other)->Metadata(), std::vector<std::string>{"PICTURE.GR8"});
    EXPECT_EQ(f.Registry.LoadPreview(lower)->Metadata(), std::vector<std::string>{"picture.gr8"});
    // Two loads for three lookups: the last one for the lower-case name comes from the cache,
    // unharmed by the entry for the upper-case name.
    EXPECT_EQ(named->Loaded, 2);
}

TEST(OrvFilePreviewRegistry, CacheKeyFields)
{
    TOrvFilePreviewRequest request;
    request.FileName = "/Data/Sub/../Pic.GR8";
    request.FileSize = 7680;
    // Times are in days. 1.5 days are 129600000 ms, the extra half makes 129600000.5, and the tie
    // goes to the even neighbour, 129600000.
    request.Modified = 1.5 + 0.5 / 86400000.0; // half a millisecond: rounds to even
    request.FormatId = offGr8;
    request.MaxTextBytes = 65536;
    request.MaxTextCharacters = 12000;
    request.RawPreview = {true, TOrvRawPreviewInterpretation::orpiPmgMissiles, 160, 96, 2, 40, 16, true, 2, 1};
    // "Sub/.." is resolved from the text alone, since no such folder has to exist, and letter case
    // is kept. Booleans are written as 1 and enum values as numbers: 19 for the format, 3 for the
    // interpretation.
    EXPECT_EQ(BuildPreviewCacheKey(request), "/Data/Pic.GR8|7680|129600000|19|65536|12000|1|3|160|96|2|40|16|1|2|1");
}

TEST(OrvFilePreviewRegistry, KeepsTheLast128Used)
{
    TRegistryFixture f;
    // 128 distinct sizes fill the cache exactly, with size 1 the least recently used.
    for (int size = 1; size <= 128; ++size)
        f.Registry.LoadPreview(f.Request(size));
    EXPECT_EQ(f.Provider->Loaded, 128);
    // Using the second entry leaves the first the oldest and makes the third the next.
    f.Registry.LoadPreview(f.Request(2));
    EXPECT_EQ(f.Provider->Loaded, 128);
    // The 129th entry pushes out size 1. Size 2 would have been next but for its use just before,
    // so the following request for it still hits.
    f.Registry.LoadPreview(f.Request(129));
    EXPECT_EQ(f.Provider->Loaded, 129);
    f.Registry.LoadPreview(f.Request(2));
    EXPECT_EQ(f.Provider->Loaded, 129);
    // Size 1 was evicted, so it is built again, load 130, and its return pushes out size 3, by now
    // the oldest.
    f.Registry.LoadPreview(f.Request(1));
    EXPECT_EQ(f.Provider->Loaded, 130);
    f.Registry.LoadPreview(f.Request(2));
    f.Registry.LoadPreview(f.Request(4));
    EXPECT_EQ(f.Provider->Loaded, 130);
    // Sizes 2 and 4 were hits, which shows that just one entry left last time. Size 3 is the one
    // that went, so asking for it is load 131.
    f.Registry.LoadPreview(f.Request(3));
    EXPECT_EQ(f.Provider->Loaded, 131);
}

TEST(OrvFilePreviewRegistry, FailuresAreShownAndNotRemembered)
{
    test::TTestFolder folder;
    const std::string file = folder.Write("broken.xex", "x").string();
    struct Case {
        const char* Name;
        TFakeProvider::TBuild Build;
        TOrvFilePreviewState Expected;
        const char* Warning;
    };
    // Three ways for a build to end without a usable preview: throwing, setting the error state
    // itself, or returning without touching the model.
    const Case cases[] = {
        {"raises", [](const TOrvFilePreviewRequest&, TOrvFilePreviewModel& m) {
             m.AddMetadata("Segmenty: 1");
             throw EReadError("Plik XEX jest uszkodzony.");
         }, ofpsError, "Plik XEX jest uszkodzony."},
        {"sets an error", [](const TOrvFilePreviewRequest&, TOrvFilePreviewModel& m) {
             m.SetState(ofpsError);
             m.SetWarning("Brak danych.");
         }, ofpsError, "Brak danych."},
        {"leaves it empty", [](const TOrvFilePreviewRequest&, TOrvFilePreviewModel&) {}, ofpsEmpty, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both provider and registry are new for each case, so Loaded can be compared directly
        // with the attempt number. A result that was kept would leave it at 1 on the second
        // attempt.
        auto provider = std::make_shared<TFakeProvider>(std::set<TOrvFileFormatId>{offXex}, c.Build);
        TOrvFilePreviewRegistry registry;
        registry.RegisterProvider(provider);
        TOrvFilePreviewRequest request;
        request.FileName = file;
        request.FormatId = offXex;
        for (int attempt = 1; attempt <= 2; ++attempt) {
            auto model = registry.LoadPreview(request);
            EXPECT_EQ(model->State(), c.Expected);
            EXPECT_EQ(model->Warning(), c.Warning);
            EXPECT_EQ(provider->Loaded, attempt);
        }
    }

    // What the provider added before failing stays.
    auto provider = std::make_shared<TFakeProvider>(std::set<TOrvFileFormatId>{offXex}, cases[0].Build);
    TOrvFilePreviewRegistry registry;
    registry.RegisterProvider(provider);
    TOrvFilePreviewRequest request;
    request.FileName = file;
    request.FormatId = offXex;
    // The metadata line was added before the throw, so the registry must put the error state and
    // message on the same model rather than start a new one.
    EXPECT_EQ(registry.LoadPreview(request)->Metadata(), (std::vector<std::string>{"Segmenty: 1"}));
}

// EReadError is turned into an error model, as the previous test shows, but a plain
// std::runtime_error is no file problem and has to reach the caller.
TEST(OrvFilePreviewRegistry, ForeignExceptionsPassThrough)
{
    TRegistryFixture f;
    auto provider = std::make_shared<TFakeProvider>(std::set<TOrvFileFormatId>{offXex},
                                                    [](const TOrvFilePreviewRequest&, TOrvFilePreviewModel&) {
                                                        throw std::runtime_error("not ours");
                                                    });
    f.Registry.RegisterProvider(provider);
    EXPECT_THROW(f.Registry.LoadPreview(f.Request(4, offXex)), std::runtime_error);
}

TEST(OrvFilePreviewRegistry, WorkerThreadsShareOneRegistry)
{
    TRegistryFixture f;
    constexpr int Threads = 4;
    constexpr int PerThread = 200;
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    // Each thread goes through 200 distinct sizes out of 300, more than the 128 entries the cache
    // holds, so evictions are certain even within one thread. For example, thread 1 starts at 0 *
    // 7 + 13, plus 1, which is size 14.
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i) {
                // Overlapping sizes across threads: hits, misses and evictions interleave.
                const int size = (i * 7 + t * 13) % 300 + 1;
                auto model = f.Registry.LoadPreview(f.Request(size));
                // Mismatches are only counted here and asserted once after the joins. The size in
                // the metadata reveals a model that was handed to the wrong request.
                if (model->State() != ofpsReady ||
                    model->Metadata() != std::vector<std::string>{"size " + std::to_string(size)})
                    ++wrong;
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(wrong, 0);
}

TEST(OrvFilePreviewRegistry, WorkersLookUpTextsWhileTheLanguageChanges)
{
    TRegistryFixture f;
    CreateAppTexts(f.Folder / "texts.text-overrides.json", TAppTextCatalogSources{});
    // A shared pointer of its own, so the language thread has a valid catalogue for as long as
    // this test runs.
    const std::shared_ptr<TAppTextCatalog> catalog = AppTextCatalogInstance();
    auto texts = std::make_shared<TFakeProvider>(
        std::set<TOrvFileFormatId>{offMic}, [](const TOrvFilePreviewRequest& r, TOrvFilePreviewModel& m) {
            // Both texts are looked up while building, so a cached model keeps the language of its
            // build. The checks below therefore accept either language on a hit as well as on a
            // miss.
            m.AddMetadata(AppTextFmt("file_dialog.preview.pending.data_size", "Przewidywany rozmiar danych: %d B",
                                     {r.FileSize}));
            m.AddMetadata(PreviewGraphicsModeName(TAtariGraphicsMode::agmGtiaNineColor));
            m.SetState(ofpsReady);
        });
    f.Registry.RegisterProvider(texts);
    // The mode's built-in name, read before the language thread starts, stands for the text in
    // effect when no translation is loaded.
    const std::string modeName = GetAtariGraphicsModeInfo(TAtariGraphicsMode::agmGtiaNineColor).DisplayName;

    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                const int size = (i * 11 + t * 5) % 400 + 1;
                const auto model = f.Registry.LoadPreview(f.Request(size, offMic));
                // Each line in either language: the language may change between two lookups.
                const std::string number = std::to_string(size);
                const std::vector<std::string>& lines = model->Metadata();
                if (lines.size() != 2 ||
                    (lines[0] != "Przewidywany rozmiar danych: " + number + " B" &&
                     lines[0] != "Predicted data size: " + number + " B") ||
                    (lines[1] != modeName && lines[1] != "GTIA nine"))
                    ++wrong;
            }
        });
    std::thread language([&] {
        // Alternates between the two languages until told to stop, so worker lookups can fall
        // before, between or after the switches.
        while (!done) {
            catalog->LoadLanguageFromJsonText(R"({"file_dialog.preview.pending.data_size": "Predicted data size: %d B",)"
                                              R"( "graphics_mode.gtia_9_color": "GTIA nine"})");
            catalog->ClearLanguage();
        }
    });
    for (std::thread& worker : workers)
        worker.join();
    // The order matters: the workers finish first so that switching covers their whole run, then
    // the flag ends the loop, without which the join would wait forever. The texts are freed only
    // once no thread can look them up.
    done = true;
    language.join();
    FreeAppTexts();
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace orvik::orv_file_preview_registry_tests
