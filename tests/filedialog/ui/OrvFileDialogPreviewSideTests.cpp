/*
 * Drives the preview side of the file dialog without the dialog. A fake provider plays slow,
 * failing and many-page files, and a fake source plays the result of a save. The fixture puts the
 * side in a real window and answers its port from plain fields: a test calls Build, sets the
 * fields, calls the side as the dialog would and reads back the text, picture and controls. Files
 * are loaded by workers, so their results appear after the event loop has run, while the result of
 * a save is built at once.
 */
#include "filedialog/ui/OrvFileDialogPreviewSide.h"

#include <gtest/gtest.h>

#include <functional>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

namespace orvik {
namespace {

// Behaves by the file's name: "bad" throws a value that is no exception class, "slow" waits for
// the test to open its latch, "pages" has three untitled pages, anything else one page titled
// with the file name.
class TFakeProvider : public IOrvFilePreviewProvider {
public:
    bool CanPreview(const TOrvFilePreviewRequest&) const override { return true; }
    void LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const override
    {
        // Counted before anything can fail or block, so failed and unfinished loads are included.
        ++Calls;
        const std::string name = std::filesystem::path(ARequest.FileName).filename().string();
        // The rfind calls at position 0 test for a prefix, so "slow.dat" and "slow2.dat" would
        // both wait.
        if (name.rfind("bad", 0) == 0)
            throw 42;
        if (name.rfind("slow", 0) == 0) {
            // Set before the wait: a test that sees it knows that the worker is inside the load
            // and will stay there until the latch opens.
            Entered = true;
            std::unique_lock lock(LatchMutex);
            Latch.wait(lock, [this] { return Open; });
            // The load still goes on to add its page and set its state, so a result does arrive
            // after this flag is seen.
            Finished = true;
        }
        const auto addPage = [&](const std::string& ATitle, int AWidth, int AHeight) {
            TOrvFilePreviewPage* page = AModel.AddPage(ATitle);
            page->SetImageWidth(AWidth);
            page->SetImageHeight(AHeight);
            // Three bytes for each pixel, which must agree with the width and height set above.
            page->SetImagePixels(TPreviewPixels(static_cast<std::size_t>(AWidth * AHeight * 3), 0x80));
        };
        if (name.rfind("pages", 0) == 0) {
            // Each page has a size of its own, so the size of the picture shown tells which page
            // it is. The second title is a blank, which must be treated like an empty one.
            addPage("", 8, 4);
            addPage(" ", 6, 6);
            addPage("", 4, 8);
        } else {
            addPage(name, 4, 3);
        }
        AModel.SetState(TOrvFilePreviewState::ofpsReady);
    }
    // The latch stays open afterwards, so a test that needs another blocked load must take a new
    // provider.
    void OpenLatch()
    {
        {
            std::lock_guard lock(LatchMutex);
            Open = true;
        }
        Latch.notify_all();
    }

    // The side calls the provider through const methods and from its workers while the test reads
    // these from its own thread, hence mutable and atomic.
    mutable std::atomic<int> Calls{0};
    mutable std::atomic<bool> Entered{false};
    mutable std::atomic<bool> Finished{false};

private:
    mutable std::mutex LatchMutex;
    mutable std::condition_variable Latch;
    bool Open = false;
};

// Offers variants only for PNG; the picture's width tells which variant built it.
class TFakePendingSource : public IOrvPendingFilePreviewSource {
public:
    TOrvPendingPreviewVariants PreviewVariants(TOrvFileFormatId AFormatId) const override
    {
        // For other formats the empty list means that there is nothing to choose; BuildPreview
        // still builds a result for them.
        if (AFormatId != TOrvFileFormatId::offPng)
            return {};
        return {{TOrvPendingPreviewVariantId::oppvPngFullScreen, "test.variant.full", "Full"},
                {TOrvPendingPreviewVariantId::oppvPngPlayfield, "test.variant.playfield", "Playfield"}};
    }
    bool BuildPreview(TOrvFileFormatId AFormatId, TOrvPendingPreviewVariantId AVariantId,
                      TOrvPendingFilePreview& APreview) const override
    {
        // A plain int is enough here, as a pending result is built without a worker. The tests
        // compare this count to tell a new build from a reused result.
        ++Builds;
        APreview = TOrvPendingFilePreview();
        APreview.FormatId = AFormatId;
        // The playfield variant is 2 pixels wide, anything else 5.
        APreview.ImageWidth = AVariantId == TOrvPendingPreviewVariantId::oppvPngPlayfield ? 2 : 5;
        APreview.ImageHeight = 1;
        APreview.ImagePixels.assign(static_cast<std::size_t>(APreview.ImageWidth) * 3, 0x40);
        APreview.Metadata = {AVariantId == TOrvPendingPreviewVariantId::oppvPngPlayfield ? "playfield" : "full"};
        return true;
    }
    mutable int Builds = 0;
};

class PreviewSideTest : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, so no test writes to a folder that could not be
    // made.
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }

    std::string MakeFile(const std::string& AName)
    {
        const std::string path = Dir.filePath(QString::fromStdString(AName)).toStdString();
        std::ofstream(path, std::ios::binary) << "data";
        return path;
    }
    TOrvFileEntry Entry(const std::string& AName)
    {
        TOrvFileEntry entry;
        entry.Name = AName;
        entry.FullPath = MakeFile(AName);
        // The length of the "data" that MakeFile writes. An entry from here is backed by a real
        // file.
        entry.Size = 4;
        return entry;
    }

    // The side in a shown window; the port reads and writes the fields below, as the dialog's list would.
    TOrvFileDialogPreviewSide& Build(TOrvFileDialogRequest ARequest = {})
    {
        // A second call drops the earlier window first, and Side then points to the new one.
        // Controls looked up before that call must not be used any more.
        Window = std::make_unique<QWidget>();
        TOrvFileDialogPreviewPort port;
        port.CurrentFormat = [this] { return Format; };
        port.SelectedFilterId = [this] { return Filter; };
        port.SelectedEntry = [this] { return Selected; };
        port.TypedPath = [this] { return Typed; };
        port.PreviewPanelVisible = [] { return true; };
        port.ListShowsIcons = [this] { return Icons; };
        // An entry counts as generic until a thumbnail has been set for its path. A null image for
        // a failed file counts as set, so that file is not offered again.
        port.VisibleThumbnailCandidates = [this] {
            std::vector<TOrvFileEntry> generic;
            for (const TOrvFileEntry& entry : Listed)
                if (Thumbnails.count(entry.FullPath) == 0)
                    generic.push_back(entry);
            return generic;
        };
        port.SetItemThumbnail = [this](const std::string& APath, const QImage& AImage) { Thumbnails[APath] = AImage; };
        port.ResetItemIcons = [this] {
            Thumbnails.clear();
            ++IconResets;
        };
        // Each click is recorded whether or not it is taken, so the tests can also see that
        // untaken clicks were offered.
        port.IconClickTaken = [this](QAbstractButton*, std::int32_t AIconId) {
            TakenIconClicks.push_back(AIconId);
            return TakeIconClicks;
        };
        auto registry = std::make_shared<TOrvFilePreviewRegistry>();
        // The test keeps its share of the provider and can read the counters or open the latch
        // while a load is running.
        registry->RegisterProvider(Provider);
        Side = new TOrvFileDialogPreviewSide(Window.get(), ARequest, port, registry);
        auto* layout = new QHBoxLayout(Window.get());
        layout->addStretch(1);
        layout->addWidget(Side->PreviewPanel());
        Window->resize(600, 480);
        Window->show();
        return *Side;
    }

    template <typename T>
    T* Control(const char* AName) const
    {
        // Finds a control by its object name, so the names are part of what the tests rely on. The
        // result is null for an unknown name or another widget type.
        return Window->findChild<T*>(QString::fromLatin1(AName));
    }
    std::string Info() const { return Side->PreviewInfo()->toPlainText().toStdString(); }
    bool WaitForPreview() const
    {
        // The wait runs the event loop, without which no result could reach the side. It ends at
        // once if a preview is already shown, so a test must first make a selection that clears
        // the old one.
        return QTest::qWaitFor([this] { return Side->DisplayedPreview() != nullptr; }, 5000);
    }

    QTemporaryDir Dir;
    std::shared_ptr<TFakeProvider> Provider = std::make_shared<TFakeProvider>();
    TOrvFileFormatId Format = TOrvFileFormatId::offAllFiles;
    TOrvFileFormatId Filter = TOrvFileFormatId::offAllFiles;
    std::optional<TOrvFileEntry> Selected;
    std::string Typed;
    bool Icons = false;
    std::vector<TOrvFileEntry> Listed;
    std::map<std::string, QImage> Thumbnails;
    int IconResets = 0;
    // The dialog's answer to a click on a page button: taken (developer mode) or a page step.
    bool TakeIconClicks = false;
    std::vector<std::int32_t> TakenIconClicks;
    // Declared after the fields that the port's lambdas read, so it is destroyed before them and
    // the side can still use its port while it goes down.
    std::unique_ptr<QWidget> Window;
    // Not deleted by the fixture: it goes with Window, and must not be touched after
    // Window.reset().
    TOrvFileDialogPreviewSide* Side = nullptr;
};

TEST(PreviewSideRules, FitRectKeepsProportionsAndCentres)
{
    struct TCase {
        int Sw, Sh, Bw, Bh;
        QRect Expected;
    };
    // In the first case the width sets the scale: 96 / 160 = 0.6, and 96 * 0.6 = 57.6. The 14 rows
    // left over are split, so y = 7. In the second, 72 / 1000 would make the width 0.072, which is
    // raised to 1. An empty source or a negative box gives an empty rectangle.
    const TCase cases[] = {
        {160, 96, 96, 72, QRect(0, 7, 96, 58)},  // 57.6 rounds to 58
        {1, 1000, 96, 72, QRect(47, 0, 1, 72)},  // never thinner than one pixel
        {0, 10, 96, 72, QRect(0, 0, 0, 0)},
        {10, 10, 96, -1, QRect(0, 0, 0, 0)},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FitRectKeepingAspect(c.Sw, c.Sh, c.Bw, c.Bh), c.Expected) << c.Sw << "x" << c.Sh;
}

TEST(PreviewSideRules, RawBitDepthFixedByFormatOrExtension)
{
    struct TCase {
        TOrvFileFormatId Format;
        const char* Name;
        int Bits;
    };
    // A format that fixes the depth outweighs the extension: offPacked2Bpp gives 2 even for
    // "a.4bpp". Under a general format the extension decides, in either letter case. Zero means
    // that nothing fixes the depth and the user may choose it.
    const TCase cases[] = {
        {TOrvFileFormatId::offMask, "a.dat", 1},           {TOrvFileFormatId::offPacked2Bpp, "a.4bpp", 2},
        {TOrvFileFormatId::offAllFiles, "A.4BPP", 4},      {TOrvFileFormatId::offBinary, "m.msk", 1},
        {TOrvFileFormatId::offPackedData, "p.bin", 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DefaultRawBitsPerPixel(c.Format, c.Name), c.Bits) << c.Name;
    EXPECT_TRUE(IsRawPreviewFormat(TOrvFileFormatId::offPmgBinary));
    EXPECT_FALSE(IsRawPreviewFormat(TOrvFileFormatId::offPng));
}

TEST(PreviewSideRules, ThumbnailKeyChangesWithSizeAndTimeButNotLetterCase)
{
    TOrvFileEntry entry;
    entry.FullPath = "/Pics/A.PNG";
    entry.Size = 10;
    entry.Modified = 1.5;
    // The path is lowered to small letters, followed by the size and the time in milliseconds.
    // Modified counts days, so 1.5 becomes 1.5 * 86,400,000 = 129,600,000.
    EXPECT_EQ(OrvThumbnailKey(entry, TOrvFileFormatId::offPng), "/pics/a.png|10|129600000|16");
}

TEST_F(PreviewSideTest, TenFastSelectionsBuildOnePreviewOfTheLastFile)
{
    Build();
    // The event loop does not run between the selections, so no load can start before the last one
    // has replaced the others.
    for (int i = 0; i < 10; ++i) {
        Selected = Entry("file" + std::to_string(i) + ".dat");
        Side->SchedulePreview();
    }
    // The text follows the selection at once, before any load has begun.
    EXPECT_NE(Info().find("file9.dat"), std::string::npos);
    ASSERT_TRUE(WaitForPreview());
    EXPECT_EQ(Side->StartedWorkerCount(), 1);
    EXPECT_EQ(Provider->Calls.load(), 1);
    EXPECT_EQ(Side->DisplayedPreview()->GetPage(0)->Title(), "file9.dat");
    EXPECT_EQ(Info().find("Przygotowywanie"), std::string::npos) << "the loading line goes when the preview comes";
}

// A load that never ends (a file that does not answer) must not hold up the dialog: stopping
// returns at once, and the result that comes later is dropped. The latch opens only after a grace
// time, so a stop that waited shows as a finished load rather than as a hang.
TEST_F(PreviewSideTest, StoppingDuringASlowPreviewWaitsForNothingAndDropsItsResult)
{
    const struct {
        const char* Name;
        bool CloseWindow;
    } cases[] = {{"stopping the workers", false}, {"closing the window", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The latch and the Entered flag of the last round would stay set, so each case needs a
        // fresh provider.
        Provider = std::make_shared<TFakeProvider>();
        Build();
        Selected = Entry("slow.dat");
        Side->RefreshPreview();
        ASSERT_TRUE(QTest::qWaitFor([this] { return Provider->Entered.load(); }, 5000));
        // The thread holds its own share of the provider. From here to the join there must be no
        // ASSERT: leaving the test with a joinable thread would end the whole program.
        std::thread opener([provider = Provider] {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            provider->OpenLatch();
        });
        if (c.CloseWindow) {
            // This destroys the side as well, so from here on the case looks at the provider
            // alone.
            Window.reset();
        } else {
            Side->StopWorkers();
            EXPECT_FALSE(Side->HasWorkers());
        }
        // Read well within the two seconds of grace. Had the stop waited for the load, the latch
        // would have opened meanwhile and the flag would be set.
        EXPECT_FALSE(Provider->Finished.load()) << "it waited for the load";
        opener.join();
        ASSERT_TRUE(QTest::qWaitFor([this] { return Provider->Finished.load(); }, 5000));
        QTest::qWait(50); // the late result reaches nothing
        // The loading line is still there because nothing came to replace it: the stop itself does
        // not change the text.
        if (!c.CloseWindow) {
            EXPECT_EQ(Side->DisplayedPreview(), nullptr);
            EXPECT_NE(Info().find("Przygotowywanie"), std::string::npos);
        }
        Window.reset();
    }
}

TEST_F(PreviewSideTest, ALateResultOfAnEarlierSelectionIsDropped)
{
    Build();
    Selected = Entry("slow.dat");
    Side->RefreshPreview();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Provider->Entered.load(); }, 5000));
    TOrvFileEntry folder;
    folder.Name = "sub";
    folder.FullPath = Dir.path().toStdString() + "/sub";
    // The flag is enough for the side to treat the entry as a folder; none is created on disk.
    folder.IsDirectory = true;
    Selected = folder;
    Side->RefreshPreview();
    // Opened after the second selection, so the first result is certain to be late.
    Provider->OpenLatch();
    // The old worker has to finish first, or the checks below would pass merely because nothing
    // had arrived yet.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Side->HasWorkers(); }, 5000));
    EXPECT_EQ(Side->DisplayedPreview(), nullptr);
    EXPECT_EQ(Info(), "sub\nKatalog");
}

TEST_F(PreviewSideTest, ANonStandardFailureShowsTheErrorPreview)
{
    Build();
    Selected = Entry("bad.dat");
    Side->RefreshPreview();
    ASSERT_TRUE(WaitForPreview());
    // The provider threw an int, which a handler for std::exception does not catch; the worker
    // must still end with a result to show.
    EXPECT_EQ(Side->DisplayedPreview()->State(), TOrvFilePreviewState::ofpsError);
    EXPECT_NE(Info().find("Nie mozna przygotowac podgladu:"), std::string::npos);
    EXPECT_FALSE(Side->HasWorkers());
}

TEST_F(PreviewSideTest, ThumbnailsGoOnAfterAFailingFileAndAreNotLoadedTwice)
{
    Build();
    Icons = true;
    Listed = {Entry("bad.dat"), Entry("good.dat"), Entry("more.dat")};
    Side->ScheduleThumbnails();
    // The failed file is counted too, since its null image takes a place in the map.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Thumbnails.size() == 3; }, 5000));
    EXPECT_TRUE(Thumbnails[Listed[0].FullPath].isNull()) << "a failed file shows the failed icon";
    // The default size of 96 gives a picture of 96 x 72.
    EXPECT_EQ(Thumbnails[Listed[1].FullPath].size(), QSize(96, 72));
    EXPECT_FALSE(Thumbnails[Listed[2].FullPath].isNull());
    const int calls = Provider->Calls.load();

    // The list is refilled: cached thumbnails come back without loading.
    Thumbnails.clear();
    // Starts a new round for the refilled list. The cache outlives it, which the unchanged number
    // of calls below proves.
    Side->AdvanceThumbnailGeneration();
    Side->ScheduleThumbnails();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Thumbnails.size() == 3; }, 5000));
    EXPECT_EQ(Provider->Calls.load(), calls);
    // A failure is cached like a success, so a bad file is not read again each time the list is
    // filled.
    EXPECT_EQ(Side->LookupThumbnail(Listed[0], DetectOrvFileFormat(Listed[0].FullPath, Filter)).State,
              TOrvThumbnailState::otsFailed);
}

TEST_F(PreviewSideTest, ThumbnailSizeIsOneOfThree)
{
    Build();
    struct TCase {
        int Asked, Size;
        bool Changed;
    };
    // The allowed sizes are 64, 96 and 128, and other values go to the nearest. The cases build on
    // each other: 100 counts as a change because the case before left 128, while the first asks
    // for the size already in use.
    const TCase cases[] = {{96, 96, false}, {10, 64, true}, {200, 128, true}, {100, 96, true}, {128, 128, true}};
    for (const TCase& c : cases) {
        EXPECT_EQ(Side->SetThumbnailSize(c.Asked), c.Changed) << c.Asked;
        EXPECT_EQ(Side->ThumbnailSize(), c.Size) << c.Asked;
    }
}

TEST_F(PreviewSideTest, PagesAreBrowsedWithTheButtonsAndTheFirstBecomesTheThumbnail)
{
    Build();
    Selected = Entry("pages.dat");
    Side->RefreshPreview();
    ASSERT_TRUE(WaitForPreview());
    auto* bar = Control<QWidget>("OrvFileDialogPreviewPagePanel");
    auto* label = Control<QLabel>("OrvFileDialogPreviewPageLabel");
    auto* previous = Control<QToolButton>("OrvFileDialogPreviewPreviousButton");
    auto* next = Control<QToolButton>("OrvFileDialogPreviewNextButton");
    EXPECT_FALSE(bar->isHidden());
    // A page without a title is named by its number, and the position follows it.
    EXPECT_EQ(label->text(), QStringLiteral("Page 1  1/3"));
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_EQ(Side->PreviewPicture().size(), QSize(8, 4));
    EXPECT_NE(Info().find("8 x 4 px"), std::string::npos);
    // The thumbnail arrives although icons are off and Listed is empty: it comes from the preview
    // just loaded, not from a thumbnail load.
    EXPECT_EQ(Thumbnails.count(Selected->FullPath), 1u);

    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(label->text(), QStringLiteral("Page 3  3/3"));
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(Side->PreviewPicture().size(), QSize(4, 8));
    QTest::mouseClick(previous, Qt::LeftButton);
    EXPECT_EQ(label->text(), QStringLiteral("Page 2  2/3"));

    // A click the dialog takes for its developer mode turns no page.
    TakeIconClicks = true;
    // Done on the middle page, where both buttons are enabled. At either end one of them would
    // ignore the click and prove nothing.
    QTest::mouseClick(previous, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(label->text(), QStringLiteral("Page 2  2/3"));
    // 136 is the next button and 135 the previous one. The first three are the clicks that turned
    // pages, the last two those that were taken.
    EXPECT_EQ(TakenIconClicks, (std::vector<std::int32_t>{136, 136, 135, 135, 136}));
    TakeIconClicks = false;

    // A single-page preview has no page bar.
    Selected = Entry("one.dat");
    Side->RefreshPreview();
    // The old bar goes as soon as the selection changes, without waiting for the new preview.
    EXPECT_TRUE(bar->isHidden());
    ASSERT_TRUE(WaitForPreview());
    EXPECT_TRUE(bar->isHidden());
}

class RawOptionsTest : public PreviewSideTest {
protected:
    void ShowRawFile(const std::string& AName, TOrvFileFormatId AFormat, TOrvFileDialogRequest ARequest = {})
    {
        // The fields are set after Build, so UpdateRawOptions is needed to make the controls
        // follow them.
        Build(ARequest);
        Selected = Entry(AName);
        Typed = Selected->FullPath;
        Format = AFormat;
        Side->UpdateRawOptions();
    }
    QLineEdit* Edit(const char* AName) const { return Control<QLineEdit>(AName); }
    QComboBox* Combo(const char* AName) const { return Control<QComboBox>(AName); }
    // The text is typed key by key, so the field passes through the same states as under a user's
    // hands, being empty in between. setText would not emit textEdited. An empty AText leaves the
    // field empty.
    static void Retype(QLineEdit* AEdit, const QString& AText)
    {
        AEdit->selectAll();
        QTest::keyClick(AEdit, Qt::Key_Backspace);
        QTest::keyClicks(AEdit, AText);
    }
};

TEST_F(RawOptionsTest, AFileWhoseExtensionFixesTheDepthLocksTheBitsList)
{
    ShowRawFile("tile.4bpp", DetectOrvFileFormat("tile.4bpp", TOrvFileFormatId::offAllFiles));
    EXPECT_FALSE(Side->RawOptionsPanel()->isHidden());
    EXPECT_EQ(Combo("OrvFileDialogRawBitsCombo")->currentText(), QStringLiteral("4"));
    EXPECT_FALSE(Combo("OrvFileDialogRawBitsCombo")->isEnabled());
    EXPECT_EQ(Side->RawPreview().BitsPerPixel, 4);

    Format = TOrvFileFormatId::offPng;
    Side->UpdateRawOptions();
    EXPECT_TRUE(Side->RawOptionsPanel()->isHidden());
    // Reading the options checks the format as well, so values left in the hidden controls have no
    // effect.
    EXPECT_FALSE(Side->ReadRawPreviewOptions().Enabled);
}

TEST_F(RawOptionsTest, APmgBinaryOffersThreeInterpretationsAndFixedGeometry)
{
    TOrvFileDialogRequest request;
    request.RawPreview.Interpretation = TOrvRawPreviewInterpretation::orpiPmgMissiles;
    ShowRawFile("pm.pmg", TOrvFileFormatId::offPmgBinary, request);
    auto* interpretation = Combo("OrvFileDialogRawInterpretationCombo");
    EXPECT_EQ(interpretation->count(), 3);
    // The third entry stands for the missiles, as the request asked.
    EXPECT_EQ(interpretation->currentIndex(), 2);
    for (const char* name : {"OrvFileDialogRawWidthEdit", "OrvFileDialogRawHeightEdit", "OrvFileDialogRawRowBytesEdit",
                             "OrvFileDialogRawOffsetEdit"})
        EXPECT_FALSE(Edit(name)->isEnabled()) << name;
    // The layout of such a file is fixed, so the interpretation is the one choice left.
    EXPECT_FALSE(Combo("OrvFileDialogRawPackingCombo")->isEnabled());
    EXPECT_FALSE(Combo("OrvFileDialogRawBitsCombo")->isEnabled());

    QTest::keyClick(interpretation, Qt::Key_Up);
    EXPECT_EQ(Side->RawPreview().Interpretation, TOrvRawPreviewInterpretation::orpiPmgPlayer);
}

TEST_F(RawOptionsTest, ARequestWithoutGeometryStartsAtTheDefaults)
{
    ShowRawFile("data.bin", TOrvFileFormatId::offPackedData);
    EXPECT_EQ(Edit("OrvFileDialogRawWidthEdit")->text(), QStringLiteral("160"));
    EXPECT_EQ(Edit("OrvFileDialogRawHeightEdit")->text(), QStringLiteral("192"));
    EXPECT_EQ(Combo("OrvFileDialogRawBitsCombo")->currentText(), QStringLiteral("2"));
    // The first packing runs the bits on from row to row, so a row length has no meaning: its
    // field is disabled and RowBytes stays 0.
    EXPECT_EQ(Combo("OrvFileDialogRawPackingCombo")->currentIndex(), 0);
    EXPECT_FALSE(Edit("OrvFileDialogRawRowBytesEdit")->isEnabled());
    const TOrvRawPreviewParameters raw = Side->RawPreview();
    EXPECT_TRUE(raw.Enabled);
    EXPECT_TRUE(raw.ContinuousBits);
    EXPECT_EQ(raw.RowBytes, 0);
    EXPECT_EQ(raw.PixelAspectX, 1);
}

TEST_F(RawOptionsTest, RowPackingProposesAFullRowOnlyWhenAnotherFieldChanges)
{
    TOrvFileDialogRequest request;
    request.RawPreview.WidthPixels = 100;
    request.RawPreview.BitsPerPixel = 2;
    ShowRawFile("data.bin", TOrvFileFormatId::offPackedData, request);
    auto* rowBytes = Edit("OrvFileDialogRawRowBytesEdit");
    QTest::keyClick(Combo("OrvFileDialogRawPackingCombo"), Qt::Key_Down);
    EXPECT_TRUE(rowBytes->isEnabled());
    // 100 pixels of 2 bits are 200 bits, which makes 25 bytes.
    EXPECT_EQ(rowBytes->text(), QStringLiteral("25"));

    // The row length is left alone while it is being typed. Raising it at each key would turn the
    // "2" of "20" into 25 before the second digit came.
    Retype(rowBytes, QStringLiteral("20"));
    EXPECT_EQ(rowBytes->text(), QStringLiteral("20"));
    EXPECT_EQ(Side->RawPreview().RowBytes, 20);
    // A preview asks for at least a full row even before the field is raised.
    EXPECT_EQ(Side->RawPreviewFor(TOrvFileFormatId::offPackedData, "data.bin").RowBytes, 25);
    // The format passed in fixes the depth for this call, whatever the list shows.
    EXPECT_EQ(Side->RawPreviewFor(TOrvFileFormatId::offPacked1Bpp, "data.bin").BitsPerPixel, 1);

    // Changing another field is the moment when a row length that is too short is raised to the
    // full 25 bytes.
    Retype(Edit("OrvFileDialogRawHeightEdit"), QStringLiteral("50"));
    EXPECT_EQ(rowBytes->text(), QStringLiteral("25"));
    EXPECT_EQ(Side->RawPreview().RowBytes, 25);
    EXPECT_FALSE(Side->RawPreview().ContinuousBits);
    EXPECT_GT(IconResets, 0) << "raw thumbnails depend on the options";
}

TEST_F(RawOptionsTest, AFieldThatIsNoNumberDisablesTheParametersQuietly)
{
    ShowRawFile("data.bin", TOrvFileFormatId::offPackedData);
    struct TCase {
        const char* Edit;
        const char* Text;
    };
    // An empty field, a zero size and a number beyond 32 bits are treated alike. A zero height is
    // no height, while for the offset just the empty field is tried.
    const TCase cases[] = {{"OrvFileDialogRawWidthEdit", ""}, {"OrvFileDialogRawHeightEdit", "0"},
                           {"OrvFileDialogRawOffsetEdit", ""}, {"OrvFileDialogRawWidthEdit", "99999999999"}};
    for (const TCase& c : cases) {
        auto* edit = Edit(c.Edit);
        const QString kept = edit->text();
        Retype(edit, QString::fromLatin1(c.Text));
        EXPECT_FALSE(Side->RawPreview().Enabled) << c.Edit << " = \"" << c.Text << "\"";
        // Putting the old text back must enable the parameters again, and it gives the next case a
        // sound start.
        Retype(edit, kept);
        EXPECT_TRUE(Side->RawPreview().Enabled) << c.Edit;
    }
}

class PendingPreviewTest : public PreviewSideTest {
protected:
    void ShowSave(TOrvFileFormatId AFilter, const std::string& ATyped)
    {
        TOrvFileDialogRequest request;
        request.Mode = TOrvFileDialogMode::ofdmSave;
        // The test keeps its share of the source and reads Builds from it later.
        request.PendingPreviewSource = Source;
        request.DefaultPendingPreviewVariant = TOrvPendingPreviewVariantId::oppvPngPlayfield;
        Build(request);
        Filter = Format = AFilter;
        Typed = ATyped;
        // The variants are filled before the refresh, because the result to show depends on the
        // one selected.
        Side->UpdatePendingVariants();
        Side->UpdateSavePreviewModes();
        Side->RefreshPreview();
    }

    std::shared_ptr<TFakePendingSource> Source = std::make_shared<TFakePendingSource>();
};

TEST_F(PendingPreviewTest, TheResultToBeWrittenIsShownWithItsVariants)
{
    ShowSave(TOrvFileFormatId::offPng, Dir.filePath(QStringLiteral("new.png")).toStdString());
    auto* variants = Control<QComboBox>("OrvFileDialogPendingVariantCombo");
    EXPECT_FALSE(Side->PendingVariantPanel()->isHidden());
    EXPECT_EQ(variants->count(), 2);
    EXPECT_EQ(variants->currentIndex(), 1) << "the request's variant is selected at start";
    // No file of that name exists, so the result is the one thing that can be shown.
    EXPECT_EQ(Control<QComboBox>("OrvFileDialogSavePreviewModeCombo")->count(), 1);
    // There is no wait before this check: the result must be there when ShowSave returns.
    ASSERT_NE(Side->DisplayedPreview(), nullptr);
    EXPECT_NE(Info().find("new.png\nWynik zapisu"), std::string::npos);
    EXPECT_NE(Info().find("playfield"), std::string::npos);
    EXPECT_EQ(Side->PreviewPicture().width(), 2);

    QTest::keyClick(variants, Qt::Key_Up);
    EXPECT_EQ(Side->SelectedPendingVariant(), TOrvPendingPreviewVariantId::oppvPngFullScreen);
    EXPECT_NE(Info().find("full"), std::string::npos);
    EXPECT_EQ(Side->PreviewPicture().width(), 5);
    EXPECT_EQ(Side->StartedWorkerCount(), 0) << "a pending result is built at once";
}

TEST_F(PendingPreviewTest, AnExistingFileCanBePreviewedInsteadOfTheResult)
{
    const std::string existing = MakeFile("old.png");
    ShowSave(TOrvFileFormatId::offPng, existing);
    auto* modes = Control<QComboBox>("OrvFileDialogSavePreviewModeCombo");
    // The second mode appears because the typed path names a file on disk. The result still comes
    // first.
    ASSERT_EQ(modes->count(), 2);
    EXPECT_NE(Info().find("Wynik zapisu"), std::string::npos);

    QTest::keyClick(modes, Qt::Key_Down);
    EXPECT_NE(Info().find("Istniejacy plik"), std::string::npos);
    ASSERT_TRUE(WaitForPreview());
    // This title comes from the fake provider, so the file itself went through the registry and a
    // worker.
    EXPECT_EQ(Side->DisplayedPreview()->GetPage(0)->Title(), "old.png");

    // The choice survives a refill while the file is still there.
    Side->UpdateSavePreviewModes();
    EXPECT_EQ(modes->currentIndex(), 1);
}

TEST_F(PendingPreviewTest, NoNameOrNoVariantsLeaveTheirPartsOut)
{
    ShowSave(TOrvFileFormatId::offXex, std::string());
    EXPECT_TRUE(Side->PendingVariantPanel()->isHidden());
    EXPECT_EQ(Side->DisplayedPreview(), nullptr);
    EXPECT_EQ(Info(), "Wybierz plik, aby zobaczyc podglad.");
    // With no list to choose from, the variant given in the request stands.
    EXPECT_EQ(Side->SelectedPendingVariant(), TOrvPendingPreviewVariantId::oppvPngPlayfield);
}

// The document cannot change while the dialog is open: typing a name shows the result built for
// the chosen format and variant again, and only a change of either builds it anew.
TEST_F(PendingPreviewTest, ANameEditShowsTheResultAlreadyBuilt)
{
    ShowSave(TOrvFileFormatId::offPng, Dir.filePath(QStringLiteral("n.png")).toStdString());
    auto* variants = Control<QComboBox>("OrvFileDialogPendingVariantCombo");
    // Acts as the dialog does after each key in the name field. The pointer kept in the closure is
    // sound because the names passed are string literals.
    auto type = [this](const char* AName) {
        return std::function<void()>([this, AName] {
            Typed = Dir.filePath(QString::fromLatin1(AName)).toStdString();
            Side->UpdatePendingVariants();
            Side->UpdateSavePreviewModes();
            Side->SchedulePreview();
        });
    };
    auto filter = [this](TOrvFileFormatId AFilter) {
        return std::function<void()>([this, AFilter] {
            Filter = Format = AFilter;
            Side->UpdatePendingVariants();
            Side->RefreshPreview();
        });
    };
    // Builds is the total since the start, so a step that must reuse the result repeats the number
    // of the step before.
    struct Step {
        const char* Name;
        std::function<void()> Act;
        int Builds;
        const char* Shown;
        int Width;
    };
    // Going back to PNG builds again although the playfield result was made in the first step:
    // just the last result is kept. The full variant chosen in between is forgotten too, and the
    // request's variant returns with its width of 2.
    const std::vector<Step> steps = {
        {"built at start", [] {}, 1, "n.png", 2},
        {"a letter more", type("na.png"), 1, "na.png", 2},
        {"another", type("nam.png"), 1, "nam.png", 2},
        {"the other variant", [variants] { QTest::keyClick(variants, Qt::Key_Up); }, 2, "nam.png", 5},
        {"typing on", type("name.png"), 2, "name.png", 5},
        // Without variants of its own the format takes the request's.
        {"another format", filter(TOrvFileFormatId::offXex), 3, "name.png", 2},
        {"typed there", type("name.xex"), 3, "name.xex", 2},
        {"back to PNG", filter(TOrvFileFormatId::offPng), 4, "name.xex", 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Act();
        EXPECT_EQ(Source->Builds, step.Builds);
        // The text must begin with the new name even when nothing was built. It is read straight
        // after the step, so a pending result does not wait for the delay that file previews have.
        EXPECT_EQ(Info().rfind(std::string(step.Shown) + "\nWynik zapisu", 0), 0u) << Info();
        EXPECT_EQ(Side->PreviewPicture().width(), step.Width);
    }
}

} // namespace
} // namespace orvik
