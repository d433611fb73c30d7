/*
 * Checks the translation between Qt key codes and 16-bit key numbers in both directions, and of Qt
 * modifiers and mouse buttons into a TShiftState. The keypad flag is part of a key's identity, so
 * it goes in with the Qt key and comes back in TQtKey. Several Qt keys may share one number, but a
 * number leads back to one Qt key; that is why the first table is tested both ways and the table
 * of second names one way.
 */
#include "platform/qt/VirtualKeys.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace orvik::virtual_keys_tests {
namespace {

using enum TShiftStateItem;

struct KeyCase {
    int QtKey;
    bool Keypad;
    std::uint16_t Key;
};

// Qt marks keypad keys by a modifier and not by a separate code: Key_0 is 48 without the flag and
// 96 with it.
Qt::KeyboardModifiers KeypadFlag(bool AKeypad) { return AKeypad ? Qt::KeypadModifier : Qt::NoModifier; }

TEST(VirtualKeys, KeysMapToTheStoredNumbersAndBack)
{
    // Each row has to be the preferred Qt key of its number, since the loop also goes back from
    // number to key. Key_Minus stands here twice, as 189 on the main keys and 109 on the keypad.
    const KeyCase cases[] = {
        {Qt::Key_A, false, 65},          {Qt::Key_Z, false, 90},           {Qt::Key_0, false, 48},
        {Qt::Key_9, false, 57},          {Qt::Key_0, true, 96},            {Qt::Key_5, true, 101},
        {Qt::Key_9, true, 105},          {Qt::Key_Asterisk, true, 106},    {Qt::Key_Plus, true, 107},
        {Qt::Key_Minus, true, 109},      {Qt::Key_Period, true, 110},      {Qt::Key_Slash, true, 111},
        {Qt::Key_F1, false, 112},        {Qt::Key_F12, false, 123},        {Qt::Key_F24, false, 135},
        {Qt::Key_BracketLeft, false, 219}, {Qt::Key_BracketRight, false, 221}, {Qt::Key_Semicolon, false, 186},
        {Qt::Key_Equal, false, 187},     {Qt::Key_Comma, false, 188},      {Qt::Key_Minus, false, 189},
        {Qt::Key_Period, false, 190},    {Qt::Key_Slash, false, 191},      {Qt::Key_QuoteLeft, false, 192},
        {Qt::Key_Backslash, false, 220}, {Qt::Key_Apostrophe, false, 222}, {Qt::Key_Meta, false, 91},
        {Qt::Key_Super_R, false, 92},    {Qt::Key_Menu, false, 93},        {Qt::Key_Left, false, 37},
        {Qt::Key_Up, false, 38},         {Qt::Key_Right, false, 39},       {Qt::Key_Down, false, 40},
        {Qt::Key_Home, false, 36},       {Qt::Key_End, false, 35},         {Qt::Key_PageUp, false, 33},
        {Qt::Key_PageDown, false, 34},   {Qt::Key_Insert, false, 45},      {Qt::Key_Delete, false, 46},
        {Qt::Key_Return, false, 13},     {Qt::Key_Escape, false, 27},      {Qt::Key_Tab, false, 9},
        {Qt::Key_Space, false, 32},      {Qt::Key_Backspace, false, 8},    {Qt::Key_Shift, false, 16},
        {Qt::Key_Control, false, 17},    {Qt::Key_Alt, false, 18},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(VirtualKeyFromQtKey(c.QtKey, KeypadFlag(c.Keypad)), c.Key) << std::hex << c.QtKey;
        EXPECT_EQ(QtKeyFromVirtualKey(c.Key), (TQtKey{c.QtKey, c.Keypad})) << c.Key;
    }
}

TEST(VirtualKeys, EveryNumberWithAQtKeyComesBackUnchanged)
{
    int mapped = 0;
    // The counter is an int because a 16-bit one would wrap from 0xFFFF to 0 and the loop would
    // not end.
    for (int number = 0; number <= 0xFFFF; ++number) {
        const auto key = static_cast<std::uint16_t>(number);
        const TQtKey qtKey = QtKeyFromVirtualKey(key);
        // Key 0 is the answer for a number without a Qt key.
        if (qtKey.Key == 0) continue;
        ++mapped;
        EXPECT_EQ(VirtualKeyFromQtKey(qtKey.Key, KeypadFlag(qtKey.Keypad)), key) << number;
    }
    // Without a lower bound the test would pass even if no number were mapped.
    EXPECT_GT(mapped, 120);
}

TEST(VirtualKeys, ShiftedCharactersOtherNamesAndUnnumberedKeys)
{
    // These go one way. Key_Plus without the keypad flag gives 187, the number that leads back to
    // Key_Equal, and Key_Enter gives 13, which leads back to Key_Return.
    const KeyCase cases[] = {
        // what a US layout reports with Shift held
        {Qt::Key_ParenRight, false, 48}, {Qt::Key_Exclam, false, 49}, {Qt::Key_Asterisk, false, 56},
        {Qt::Key_Colon, false, 186},     {Qt::Key_Plus, false, 187},  {Qt::Key_Less, false, 188},
        {Qt::Key_Underscore, false, 189}, {Qt::Key_Greater, false, 190}, {Qt::Key_Question, false, 191},
        {Qt::Key_AsciiTilde, false, 192}, {Qt::Key_BraceLeft, false, 219}, {Qt::Key_Bar, false, 220},
        {Qt::Key_BraceRight, false, 221}, {Qt::Key_QuoteDbl, false, 222},
        // second names
        {Qt::Key_Backtab, false, 9}, {Qt::Key_Enter, false, 13}, {Qt::Key_Enter, true, 13},
        {Qt::Key_Super_L, false, 91}, {Qt::Key_Comma, true, 110},
        // the keypad without Num Lock
        {Qt::Key_Home, true, 36}, {Qt::Key_Left, true, 37}, {Qt::Key_Delete, true, 46}, {Qt::Key_Clear, true, 12},
        // no number
        {Qt::Key_F25, false, 0}, {Qt::Key_LaunchF, false, 0}, {Qt::Key_unknown, false, 0}, {0x0444, false, 0},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(VirtualKeyFromQtKey(c.QtKey, KeypadFlag(c.Keypad)), c.Key) << std::hex << c.QtKey;
    for (const std::uint16_t number : {0, 10, 0xE5, 0xFF, 0x100, 0xFFFF})
        EXPECT_EQ(QtKeyFromVirtualKey(number), TQtKey{}) << number;
}

TEST(VirtualKeys, ModifiersAndButtonsBecomeTheShiftState)
{
    struct Case {
        Qt::KeyboardModifiers Modifiers;
        Qt::MouseButtons Buttons;
        TShiftState Shift;
    };
    // Keypad, Meta and the back button have no place in the result: Shift with the right and back
    // buttons gives {ssShift, ssRight}.
    const Case cases[] = {
        {Qt::NoModifier, Qt::NoButton, {}},
        {Qt::ShiftModifier, Qt::NoButton, {ssShift}},
        {Qt::ControlModifier | Qt::AltModifier, Qt::NoButton, {ssCtrl, ssAlt}},
        {Qt::KeypadModifier | Qt::MetaModifier, Qt::NoButton, {}},
        {Qt::NoModifier, Qt::LeftButton | Qt::MiddleButton, {ssLeft, ssMiddle}},
        {Qt::ShiftModifier, Qt::RightButton | Qt::BackButton, {ssShift, ssRight}},
    };
    for (const Case& c : cases) EXPECT_EQ(ShiftStateFromQt(c.Modifiers, c.Buttons), c.Shift) << c.Shift.Bits();
}

TEST(VirtualKeys, AModifierKeyCountsAsHeldWhileItIsDown)
{
    struct Case {
        QEvent::Type Type;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        TShiftState Shift;
    };
    // Platforms differ in whether the modifiers of the event include the key itself.
    const Case cases[] = {
        {QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, {ssShift}},
        {QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier, {ssShift, ssCtrl}},
        {QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, {ssAlt}},
        {QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, {}},
        {QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier | Qt::AltModifier, {ssAlt}},
        {QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, {ssCtrl}},
        {QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier, {ssShift}},
    };
    // The state is the event's modifiers with the key's own one added on a press and taken out on
    // a release. Releasing Control while the event reports Control and Alt gives {ssAlt};
    // releasing A with Shift reported keeps {ssShift}, as A is no modifier.
    for (const Case& c : cases) {
        const QKeyEvent event(c.Type, c.Key, c.Modifiers);
        EXPECT_EQ(ShiftStateFromKeyEvent(event), c.Shift) << std::hex << c.Key;
    }
}

} // namespace
} // namespace orvik::virtual_keys_tests
