// The canvas size dialog through its widgets: typed sizes, the crop box, OK and Cancel.
#include "mainwindow/coordinators/ui/CanvasSizeDialog.h"

#include "model/ThrowsMessage.h"
#include "platform/Errors.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "support/ModalAnswer.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace orvik::canvas_size_dialog_tests {
namespace {

// One user's visit to the dialog. The defaults describe pressing OK without touching anything, so
// a case names just what it changes.
struct Entry {
    std::string Width;  // empty: left as shown
    std::string Height; // empty: left as shown
    bool Crop = false;
    const char* Button = "CanvasSizeOkButton";
};

// Shows the dialog for a 320 x 192 picture and answers it as a user would.
std::optional<TCanvasSizeAnswer> RunDialog(const Entry& AEntry, bool ASelection = true,
                                     TAtariGraphicsMode AMode = TAtariGraphicsMode::agmFourColorCompat,
                                     bool* ACropEnabled = nullptr)
{
    // Set up before the dialog is shown: ShowCanvasSizeDialog gives its result only once this code
    // has pressed a button in the open window.
    TModalAnswer answer([&](QWidget& AWindow) {
        const auto type = [&](const char* AName, const std::string& AText) {
            if (AText.empty()) return;
            QLineEdit* edit = AWindow.findChild<TDimensionSpinEdit*>(AName)->Edit();
            // Typing then replaces the shown number; otherwise the digits would be added to the
            // 320 or 192 already there.
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromStdString(AText));
        };
        type("CanvasWidthEdit", AEntry.Width);
        type("CanvasHeightEdit", AEntry.Height);
        auto* crop = AWindow.findChild<QCheckBox*>("CanvasCropCheck");
        // Read before the crop click and before the button closes the window.
        if (ACropEnabled) *ACropEnabled = crop->isEnabled();
        // Aims near the left edge, where the box itself is drawn, and not at the middle of the
        // widget.
        if (AEntry.Crop) QTest::mouseClick(crop, Qt::LeftButton, {}, QPoint(6, crop->height() / 2));
        QTest::mouseClick(AWindow.findChild<QPushButton*>(AEntry.Button), Qt::LeftButton);
    });
    return ShowCanvasSizeDialog(nullptr, {320, 192, ASelection, 40, 24, AMode});
}

TEST(CanvasSizeDialog, AnswersTheTypedSizeOrTheSelection)
{
    struct Case {
        Entry In;
        int Width, Height;
        bool Crop;
    };
    // In the last row a width of 100 is typed, yet the answer is 40 x 24: with crop on, the
    // selection's size wins over the typed one.
    const Case cases[] = {
        {{"", ""}, 320, 192, false},
        {{"160", "100"}, 160, 100, false},
        {{"2048", "1"}, 2048, 1, false},
        {{"100", "", true}, 40, 24, true},
    };
    for (const Case& c : cases) {
        const auto answer = RunDialog(c.In);
        ASSERT_TRUE(answer.has_value()) << c.In.Width;
        EXPECT_EQ(answer->Width, c.Width) << c.In.Width;
        EXPECT_EQ(answer->Height, c.Height) << c.In.Width;
        EXPECT_EQ(answer->Crop, c.Crop) << c.In.Width;
    }
}

TEST(CanvasSizeDialog, CancelAnswersNothing)
{
    // A valid size and a ticked crop box are given, so the empty answer can come from the button
    // alone.
    EXPECT_FALSE(RunDialog({"160", "100", true, "CanvasSizeCancelButton"}).has_value());
}

TEST(CanvasSizeDialog, CropNeedsASelection)
{
    bool enabled = true;
    // The click on the disabled box has no effect, so the answer falls back to the picture's own
    // size with crop off.
    const auto answer = RunDialog({"", "", true}, false, TAtariGraphicsMode::agmFourColorCompat, &enabled);
    EXPECT_FALSE(enabled);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->Crop);
    EXPECT_EQ(answer->Width, 320);
}

TEST(CanvasSizeDialog, SizesOutsideTheRangeAreRefused)
{
    // Too large, too small and not a number end in the same message, which names the side at
    // fault.
    const std::pair<Entry, std::string> cases[] = {
        {{"2049", ""}, "Szerokosc musi byc liczba z zakresu 1..2048."},
        {{"", "0"}, "Wysokosc musi byc liczba z zakresu 1..2048."},
        {{"abc", ""}, "Szerokosc musi byc liczba z zakresu 1..2048."},
    };
    for (const auto& [entry, message] : cases)
        EXPECT_TRUE(ThrowsMessage<Exception>([&, &entry = entry] { RunDialog(entry); }, message))
            << entry.Width << entry.Height;
}

} // namespace
} // namespace orvik::canvas_size_dialog_tests
