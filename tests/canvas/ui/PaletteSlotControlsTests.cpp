// The palette slot panels: where each mode's slots go and which controls are slots.
#include "canvas/ui/PaletteSlotControls.h"

#include "shell/ui/FormComponents.h"
#include "shell/ui/RetroControls.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <array>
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

// Sixteen slot panels tagged 0..15 in a shown parent.
struct TSlotPanels {
    // Parent owns the panels as Qt children; Slots holds plain pointers, so a test may null one
    // without deleting the panel.
    std::unique_ptr<QWidget> Parent = std::make_unique<QWidget>();
    TPaletteSlotControls Slots{};

    TSlotPanels()
    {
        Parent->resize(600, 60);
        for (int i = 0; i < 16; ++i) {
            Slots[static_cast<std::size_t>(i)] = new TRetroPaintBox(Parent.get());
            SetComponentTag(Slots[static_cast<std::size_t>(i)], i);
        }
        // isVisible is false for a child of a hidden parent, so without this no slot could ever
        // count as shown.
        Parent->show();
    }
};

// Asks for the placement of all 16 slots, including those the mode does not use, as the layout
// needs them to hide the rest.
std::array<TPaletteSlotPlacement, 16> Placements(TAtariGraphicsMode AMode, std::int32_t ABaseLeft)
{
    std::array<TPaletteSlotPlacement, 16> placements;
    for (int i = 0; i < 16; ++i) placements[static_cast<std::size_t>(i)] = PaletteSlotPlacement(AMode, ABaseLeft, Registers(), i);
    return placements;
}

TEST(PaletteSlotControls, LayoutShowsTheModesSlotsWithTheirHints)
{
    TSlotPanels panels;
    panels.Slots[7] = nullptr; // a missing panel is skipped
    LayoutPaletteSlots(panels.Slots, Placements(agmFiveColorChar, 72));
    for (int i = 0; i < 16; ++i) {
        const TRetroPaintBox* box = panels.Slots[static_cast<std::size_t>(i)];
        if (box == nullptr) continue;
        // The five-colour mode uses slots 0 to 4. The others must be hidden and carry no hint.
        EXPECT_EQ(box->isVisible(), i < 5) << i;
        EXPECT_EQ(box->toolTip().isEmpty(), i >= 5) << i;
    }
    // Slot 4 starts 104 to the right of the base of 72.
    EXPECT_EQ(panels.Slots[4]->geometry(), QRect(176, 10, 22, 22));
    // Slot 1 shows COLPF0, whose test value $5A is written in hex and in decimal as 90.
    EXPECT_EQ(panels.Slots[1]->toolTip().toStdString(),
              "Indeks 1 | COLPF0 | kod Atari $5A/90 | Lewy klik: aktywny kolor | Prawy klik: wybierz kolor "
              "Atari/rejestr");

    // Another mode shows more of them again.
    LayoutPaletteSlots(panels.Slots, Placements(agmGtiaNineColor, 72));
    // The same panels are laid out again, so slot 8, hidden by the first mode, must come back;
    // nine colours end at slot 8.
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
    // The tag 2 is in range, but a plain widget is not a paint box and so is no slot.
    QWidget widget;
    SetComponentTag(&widget, 2);
    // 99 is neither a slot nor the failure value, so a call that left the index alone would show.
    int index = 99;
    EXPECT_TRUE(TryPaletteSlotIndex(&slot, index));
    EXPECT_EQ(index, 15);
    EXPECT_FALSE(TryPaletteSlotIndex(&outside, index));
    EXPECT_FALSE(TryPaletteSlotIndex(&negative, index));
    EXPECT_FALSE(TryPaletteSlotIndex(&widget, index));
    EXPECT_FALSE(TryPaletteSlotIndex(nullptr, index));
    // Failed calls overwrite the earlier 15 with -1, so a caller cannot go on with an old slot.
    EXPECT_EQ(index, -1);
}

} // namespace
} // namespace orvik::palette_slot_controls_tests
