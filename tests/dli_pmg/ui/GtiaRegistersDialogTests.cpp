// The GTIA registers dialog run modally as a user runs it: rows read, colours picked, then OK or
// Anuluj; only OK hands the registers back.
#include "dli_pmg/ui/GtiaRegistersDialog.h"

#include "dli_pmg/ui/DliControls.h"
#include "model/AtariPalette.h"
#include "platform/TestFolder.h"
#include "shell/AppTextCatalog.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/PalettePicker.h"
#include "shell/ui/PickerGrid.h"
#include "support/ModalAnswer.h"
#include "support/Palettes.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orvik::gtia_registers_dialog_tests {
namespace {

using C = TAtariColorRegister;

// Gives each test its own app texts, register set and palette. The dialog takes the palette by
// address, so it is a fixture member and outlives every dialog a test opens.
class GtiaDialog : public ::testing::Test {
protected:
    GtiaDialog()
    {
        CreateAppTexts(FFolder / "orvik.text-overrides.json", {});
        FRegisters = DefaultColorRegisters();
        // A one-digit value, so that the padded hexadecimal text can be told from the plain
        // decimal one.
        FRegisters[C::acrCOLPM0] = 0x0F;
    }
    ~GtiaDialog() override
    {
        FreeAppTextLocalizer();
        FreeAppTexts();
    }

    // A missing label yields a text that no row is expected to show, so the comparison in the test
    // fails readably instead of crashing.
    static std::string Text(const QWidget& ADialog, const std::string& AName)
    {
        const auto* label = ADialog.findChild<QLabel*>(QString::fromStdString(AName));
        return label != nullptr ? label->text().toStdString() : "<none>";
    }
    static void Click(const QWidget& ADialog, const std::string& AName)
    {
        auto* button = ADialog.findChild<QPushButton*>(QString::fromStdString(AName));
        // A fatal assertion returns from this helper only; the caller carries on with its next
        // step.
        ASSERT_NE(button, nullptr) << AName;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Picks ACode for register ARegister, answering the picker with OK (or cancels it for -1),
    // then leaves the dialog with AEndButton.
    bool Run(int ARegister, int ACode, const char* AEndButton)
    {
        // One handler answers both windows. The dialog comes first; clicking its pick button opens
        // the picker, which arrives here again and takes the first branch. The row texts are read
        // after that click has returned and before the dialog is left.
        TModalAnswer answer([&](QWidget& AWindow) {
            if (auto* picker = qobject_cast<TPalettePickerForm*>(&AWindow)) {
                if (ACode < 0) {
                    picker->CancelButton()->click();
                    return;
                }
                // The grid is sixteen codes wide: the remainder is the column and the quotient the
                // row, so $94 (148) is clicked at column 4, row 9.
                QTest::mouseClick(picker->Grid(), Qt::LeftButton, {},
                                  picker->Grid()->CellRect(ACode % 16, ACode / 16).center());
                picker->OkButton()->click();
                return;
            }
            const std::string r = std::to_string(ARegister);
            Click(AWindow, "RegisterPickButton" + r);
            FHexAfterPick = Text(AWindow, "RegisterHex" + r);
            FDecAfterPick = Text(AWindow, "RegisterDec" + r);
            Click(AWindow, AEndButton);
        });
        return ShowGtiaRegistersDialog(nullptr, &FPalette, FRegisters);
    }

    test::TTestFolder FFolder;
    // The code becomes the red part, so two different codes never share a colour and a swatch
    // reveals which one it shows.
    TAtariPalette FPalette = test::PaletteOf([](int ACode) { return RGBToColor(static_cast<std::uint8_t>(ACode), 0x20, 0x80); });
    TAtariColorRegisters FRegisters;
    std::string FHexAfterPick, FDecAfterPick;
};

TEST_F(GtiaDialog, RowsShowNamesAddressesAndValues)
{
    std::unique_ptr<QDialog> dialog(CreateGtiaRegistersDialog(nullptr, &FPalette, FRegisters));
    EXPECT_EQ(dialog->windowTitle(), "Rejestry GTIA");
    const char* names[] = {"COLPM0", "COLPM1", "COLPM2", "COLPM3", "COLPF0", "COLPF1", "COLPF2", "COLPF3", "COLBK"};
    for (int r = 0; r < 9; ++r) {
        const std::string n = std::to_string(r);
        const int value = FRegisters.Values[static_cast<std::size_t>(r)];
        EXPECT_EQ(Text(*dialog, "RegisterName" + n), names[r]);
        // Register 0 gives $D012 and register 8 gives $D01A.
        EXPECT_EQ(Text(*dialog, "RegisterAddress" + n), "$D01" + std::string(1, "23456789A"[r]));
        EXPECT_EQ(Text(*dialog, "RegisterDec" + n), std::to_string(value));
        EXPECT_EQ(dialog->findChild<TColorSwatch*>(QString::fromStdString("RegisterColor" + n))->Color(),
                  FPalette.Color(static_cast<std::uint8_t>(value)));
    }
    EXPECT_EQ(Text(*dialog, "RegisterHex0"), "$0F");
    EXPECT_EQ(Text(*dialog, "RegisterDec0"), "15");
}

TEST_F(GtiaDialog, OnlyOkHandsThePickedColoursBack)
{
    const TAtariColorRegisters before = FRegisters;

    EXPECT_FALSE(Run(8, 0x94, "GtiaCancelButton"));
    EXPECT_EQ(FHexAfterPick, "$94") << "the row shows the pick at once";
    EXPECT_EQ(FRegisters.Values, before.Values);

    // With -1 the picker is cancelled but the dialog still ends with OK, so the call returns true
    // although nothing changed.
    EXPECT_TRUE(Run(3, -1, "GtiaOkButton"));
    EXPECT_EQ(FDecAfterPick, std::to_string(before[C::acrCOLPM3])) << "a cancelled picker leaves the row";
    EXPECT_EQ(FRegisters.Values, before.Values);

    EXPECT_TRUE(Run(8, 0x94, "GtiaOkButton"));
    // Only COLBK may differ from the copy taken at the start; comparing the whole set also catches
    // a write to a neighbour.
    TAtariColorRegisters expected = before;
    expected[C::acrCOLBK] = 0x94;
    EXPECT_EQ(FRegisters.Values, expected.Values);
}

} // namespace
} // namespace orvik::gtia_registers_dialog_tests
