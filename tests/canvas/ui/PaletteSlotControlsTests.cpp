// The palette slot panels: their layout per mode, their paint and the colour picker they open.
#include "canvas/ui/PaletteSlotControls.h"

#include "model/AtariPalette.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/PalettePicker.h"
#include "shell/ui/PickerGrid.h"
#include "shell/ui/RetroControls.h"
#include "support/ModalAnswer.h"

#include <QImage>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orvik::palette_slot_controls_tests {
namespace {

using enum TAtariGraphicsMode;

// COLPM0..3 = $12 $24 $36 $48, COLPF0..3 = $5A $6C $74 $86, COLBK = $92.
TAtariColorRegisters Registers()
{
    TAtariColorRegisters r;
    const std::uint8_t values[9] = {0x12, 0x24, 0x36, 0x48, 0x5A, 0x6C, 0x74, 0x86, 0x92};
    for (std::size_t i = 0; i < 9; ++i) r[i] = values[i];
    return r;
}

QRgb Grey(int code) { return qRgb(code, code, code); }

// Sixteen slot panels tagged 0..15 in a shown parent.
struct TSlotPanels {
    std::unique_ptr<QWidget> Parent = std::make_unique<QWidget>();
    TPaletteSlotControls Slots{};

    TSlotPanels()
    {
        Parent->resize(600, 60);
        for (int i = 0; i < 16; ++i) {
            Slots[static_cast<std::size_t>(i)] = new TRetroPaintBox(Parent.get());
            SetComponentTag(Slots[static_cast<std::size_t>(i)], i);
        }
        Parent->show();
    }
};

TEST(PaletteSlotControls, LayoutShowsTheModesSlotsWithTheirHints)
{
    TSlotPanels panels;
    panels.Slots[7] = nullptr; // a missing panel is skipped
    LayoutPaletteSlots(panels.Slots, agmFiveColorChar, 72, Registers());
    for (int i = 0; i < 16; ++i) {
        const TRetroPaintBox* box = panels.Slots[static_cast<std::size_t>(i)];
        if (box == nullptr) continue;
        EXPECT_EQ(box->isVisible(), i < 5) << i;
        EXPECT_EQ(box->toolTip().isEmpty(), i >= 5) << i;
    }
    EXPECT_EQ(panels.Slots[4]->geometry(), QRect(176, 10, 22, 22));
    EXPECT_EQ(panels.Slots[1]->toolTip().toStdString(),
              "Indeks 1 | COLPF0 | kod Atari $5A/90 | Lewy klik: aktywny kolor | Prawy klik: wybierz kolor "
              "Atari/rejestr");

    // Another mode shows more of them again.
    LayoutPaletteSlots(panels.Slots, agmGtiaNineColor, 72, Registers());
    EXPECT_TRUE(panels.Slots[8]->isVisible());
    EXPECT_FALSE(panels.Slots[9]->isVisible());
}

TEST(PaletteSlotControls, OnlyPaintBoxesTaggedZeroToFifteenAreSlots)
{
    TRetroPaintBox slot;
    SetComponentTag(&slot, 15);
    TRetroPaintBox outside;
    SetComponentTag(&outside, 16);
    TRetroPaintBox negative;
    SetComponentTag(&negative, -1);
    QWidget widget;
    SetComponentTag(&widget, 2);
    int index = 99;
    EXPECT_TRUE(TryPaletteSlotIndex(&slot, index));
    EXPECT_EQ(index, 15);
    EXPECT_FALSE(TryPaletteSlotIndex(&outside, index));
    EXPECT_FALSE(TryPaletteSlotIndex(&negative, index));
    EXPECT_FALSE(TryPaletteSlotIndex(&widget, index));
    EXPECT_FALSE(TryPaletteSlotIndex(nullptr, index));
    EXPECT_EQ(index, -1);
}

TEST(PaletteSlotControls, PaintShowsTheSlotsColourAndFramesTheActiveOne)
{
    const TAtariPalette palette;
    TSlotPanels panels;
    LayoutPaletteSlots(panels.Slots, agmFourColorWide, 0, Registers());
    for (TRetroPaintBox* box : panels.Slots)
        box->OnPaint = [&palette](TRetroPaintBox* sender) {
            PaintPaletteSlot(sender, &palette, agmFourColorWide, QFont(), 2, Registers());
        };
    const QImage active = panels.Slots[2]->grab().toImage();
    const QImage other = panels.Slots[1]->grab().toImage();
    EXPECT_EQ(active.pixel(0, 5), qRgb(255, 255, 255));
    EXPECT_EQ(active.pixel(1, 5), qRgb(0, 0, 0));
    EXPECT_EQ(active.pixel(3, 3), Grey(0x6C));
    EXPECT_EQ(other.pixel(0, 5), Grey(0x5A));
    EXPECT_EQ(other.pixel(3, 3), Grey(0x5A));

    // Without a palette the panel keeps its own background.
    panels.Slots[3]->OnPaint = [](TRetroPaintBox* sender) {
        PaintPaletteSlot(sender, nullptr, agmFourColorWide, QFont(), 2, Registers());
    };
    EXPECT_NE(panels.Slots[3]->grab().toImage().pixel(3, 3), Grey(0x92));
}

TEST(PaletteSlotControls, PickerOpensOnTheSlotsColourAndReturnsTheChoice)
{
    const TAtariPalette palette;
    TRetroPaintBox slot;
    SetComponentTag(&slot, 4);
    int shown = 0;
    auto pick = [&](const QObject* control, const TAtariPalette* withPalette, void (*answer)(TPalettePickerForm&),
                    int& index, int& colour) {
        TModalAnswer modal([&](QWidget& window) {
            ++shown;
            auto* form = qobject_cast<TPalettePickerForm*>(&window);
            ASSERT_NE(form, nullptr);
            answer(*form);
        });
        return PickPaletteSlotColor(nullptr, control, withPalette, Registers(), agmFiveColorChar, index, colour);
    };
    int index = -1, colour = 0;
    // Slot 4 of five-colour characters is COLPF3 ($86): row 8, column 6; pick the cell right of it.
    EXPECT_TRUE(pick(&slot, &palette,
                     [](TPalettePickerForm& form) {
                         EXPECT_EQ(form.SelectedCode(), 0x86);
                         QTest::mouseClick(form.Grid(), Qt::LeftButton, {}, form.Grid()->CellRect(7, 8).center());
                         form.OkButton()->click();
                     },
                     index, colour));
    EXPECT_EQ(index, 4);
    EXPECT_EQ(colour, 0x87);
    EXPECT_EQ(shown, 1);

    EXPECT_FALSE(pick(&slot, &palette, [](TPalettePickerForm& form) { form.CancelButton()->click(); }, index, colour));
    EXPECT_EQ(colour, -1);
    EXPECT_EQ(shown, 2);

    // No palette or no slot: no picker at all.
    QWidget notASlot;
    EXPECT_FALSE(pick(&slot, nullptr, [](TPalettePickerForm&) {}, index, colour));
    EXPECT_FALSE(pick(&notASlot, &palette, [](TPalettePickerForm&) {}, index, colour));
    EXPECT_EQ(colour, -1);
    EXPECT_EQ(shown, 2);
}

} // namespace
} // namespace orvik::palette_slot_controls_tests
