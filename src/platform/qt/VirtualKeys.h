#pragma once
// Qt keys and the virtual-key numbers that shortcut profiles store, both ways, and Qt's modifier
// and button flags as the program's shift state. Punctuation keys are numbered by their place on a
// US keyboard, whatever character the layout gives them; shifted characters map to their key.
#include "platform/ShiftState.h"

#include <QKeyEvent>
#include <Qt>

#include <cstdint>

namespace orvik {

// The virtual-key number of a Qt key; only Qt::KeypadModifier of AModifiers is looked at (digits and
// operators of the numeric keypad have numbers of their own). 0 for a key without a number.
std::uint16_t VirtualKeyFromQtKey(int AQtKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier);
std::uint16_t VirtualKeyFromKeyEvent(const QKeyEvent& AEvent);

struct TQtKey {
    int Key = 0;         // a Qt::Key; 0 when the number has no Qt key
    bool Keypad = false; // the key of the numeric keypad
    friend bool operator==(const TQtKey&, const TQtKey&) = default;
};
// The way back, for tests of the table: the program itself only reads keys, never makes them.
TQtKey QtKeyFromVirtualKey(std::uint16_t AKey);

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers AModifiers, Qt::MouseButtons AButtons = Qt::NoButton);
// As a key event of Windows reports it: a modifier key that goes down is already in the state and
// one that goes up no longer is (Qt leaves that to the platform).
TShiftState ShiftStateFromKeyEvent(const QKeyEvent& AEvent);

} // namespace orvik
