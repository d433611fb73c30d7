/*
 * Translates between Qt's keys and 16-bit key numbers, and turns Qt's modifiers and mouse buttons
 * into a TShiftState. Digits, letters and F-keys are computed as ranges; other keys come from two
 * constant tables. Towards a number both tables are searched, but the way back uses KeyRows alone,
 * so an alias returns as the main key of its number: Key_Colon gives 186, and 186 gives
 * Key_Semicolon. A key without a number gives 0, and a number without a key gives a default
 * TQtKey.
 */
#include "platform/qt/VirtualKeys.h"

namespace orvik {

namespace {

// One pairing of a Qt key with a number. Keypad is part of what is looked up, since Qt uses one
// key value for both places: Key_Minus is 109 on the keypad and 189 elsewhere.
struct TKeyRow {
    int QtKey;
    bool Keypad;
    std::uint16_t Key;
};

// Keys that map both ways. Letters, digits and F-keys are ranges and not listed.
constexpr TKeyRow KeyRows[] = {
    {Qt::Key_Backspace, false, 8},
    {Qt::Key_Tab, false, 9},
    {Qt::Key_Clear, false, 12},
    {Qt::Key_Return, false, 13},
    {Qt::Key_Shift, false, 16},
    {Qt::Key_Control, false, 17},
    {Qt::Key_Alt, false, 18},
    {Qt::Key_Pause, false, 19},
    {Qt::Key_CapsLock, false, 20},
    {Qt::Key_Escape, false, 27},
    {Qt::Key_Space, false, 32},
    {Qt::Key_PageUp, false, 33},
    {Qt::Key_PageDown, false, 34},
    {Qt::Key_End, false, 35},
    {Qt::Key_Home, false, 36},
    {Qt::Key_Left, false, 37},
    {Qt::Key_Up, false, 38},
    {Qt::Key_Right, false, 39},
    {Qt::Key_Down, false, 40},
    {Qt::Key_Select, false, 41},
    {Qt::Key_Printer, false, 42},
    {Qt::Key_Execute, false, 43},
    {Qt::Key_Print, false, 44},
    {Qt::Key_Insert, false, 45},
    {Qt::Key_Delete, false, 46},
    {Qt::Key_Help, false, 47},
    {Qt::Key_Meta, false, 91},
    {Qt::Key_Super_R, false, 92},
    {Qt::Key_Menu, false, 93},
    {Qt::Key_Sleep, false, 95},
    {Qt::Key_0, true, 96},
    {Qt::Key_1, true, 97},
    {Qt::Key_2, true, 98},
    {Qt::Key_3, true, 99},
    {Qt::Key_4, true, 100},
    {Qt::Key_5, true, 101},
    {Qt::Key_6, true, 102},
    {Qt::Key_7, true, 103},
    {Qt::Key_8, true, 104},
    {Qt::Key_9, true, 105},
    {Qt::Key_Asterisk, true, 106},
    {Qt::Key_Plus, true, 107},
    {Qt::Key_Minus, true, 109},
    {Qt::Key_Period, true, 110},
    {Qt::Key_Slash, true, 111},
    {Qt::Key_NumLock, false, 144},
    {Qt::Key_ScrollLock, false, 145},
    {Qt::Key_Back, false, 166},
    {Qt::Key_Forward, false, 167},
    {Qt::Key_Refresh, false, 168},
    {Qt::Key_Stop, false, 169},
    {Qt::Key_Search, false, 170},
    {Qt::Key_Favorites, false, 171},
    {Qt::Key_HomePage, false, 172},
    {Qt::Key_VolumeMute, false, 173},
    {Qt::Key_VolumeDown, false, 174},
    {Qt::Key_VolumeUp, false, 175},
    {Qt::Key_MediaNext, false, 176},
    {Qt::Key_MediaPrevious, false, 177},
    {Qt::Key_MediaStop, false, 178},
    {Qt::Key_MediaTogglePlayPause, false, 179},
    {Qt::Key_LaunchMail, false, 180},
    {Qt::Key_LaunchMedia, false, 181},
    {Qt::Key_Launch0, false, 182},
    {Qt::Key_Launch1, false, 183},
    {Qt::Key_Semicolon, false, 186},
    {Qt::Key_Equal, false, 187},
    {Qt::Key_Comma, false, 188},
    {Qt::Key_Minus, false, 189},
    {Qt::Key_Period, false, 190},
    {Qt::Key_Slash, false, 191},
    {Qt::Key_QuoteLeft, false, 192},
    {Qt::Key_BracketLeft, false, 219},
    {Qt::Key_Backslash, false, 220},
    {Qt::Key_BracketRight, false, 221},
    {Qt::Key_Apostrophe, false, 222},
};

// Qt keys that only map towards a number: what Qt reports for a key with Shift (US layout), a
// second name of a key, and the keypad's decimal key in locales that give a comma.
constexpr TKeyRow KeyAliases[] = {
    {Qt::Key_Backtab, false, 9},
    {Qt::Key_Enter, false, 13},
    {Qt::Key_Enter, true, 13},
    {Qt::Key_AltGr, false, 18},
    {Qt::Key_Super_L, false, 91},
    {Qt::Key_ParenRight, false, 48},
    {Qt::Key_Exclam, false, 49},
    {Qt::Key_At, false, 50},
    {Qt::Key_NumberSign, false, 51},
    {Qt::Key_Dollar, false, 52},
    {Qt::Key_Percent, false, 53},
    {Qt::Key_AsciiCircum, false, 54},
    {Qt::Key_Ampersand, false, 55},
    {Qt::Key_Asterisk, false, 56},
    {Qt::Key_ParenLeft, false, 57},
    {Qt::Key_Colon, false, 186},
    {Qt::Key_Plus, false, 187},
    {Qt::Key_Less, false, 188},
    {Qt::Key_Underscore, false, 189},
    {Qt::Key_Greater, false, 190},
    {Qt::Key_Question, false, 191},
    {Qt::Key_AsciiTilde, false, 192},
    {Qt::Key_BraceLeft, false, 219},
    {Qt::Key_Bar, false, 220},
    {Qt::Key_BraceRight, false, 221},
    {Qt::Key_QuoteDbl, false, 222},
    {Qt::Key_Comma, true, 110},
};

// F1 to F24 stand for 112 to 135. Both directions use this count, so they stay in step when it
// changes.
constexpr int FKeyCount = 24;

// Both the key and the keypad flag must match; nothing falls back from one flag to the other here,
// so callers choose which to try. KeyRows goes first, then the aliases: Key_Asterisk gives 106
// from KeyRows with the flag, and 56 from KeyAliases without it. 0 means no row, so no row may use
// 0 as its number.
std::uint16_t FindKey(int AQtKey, bool AKeypad)
{
    for (const TKeyRow& row : KeyRows)
        if (row.QtKey == AQtKey && row.Keypad == AKeypad) return row.Key;
    for (const TKeyRow& row : KeyAliases)
        if (row.QtKey == AQtKey && row.Keypad == AKeypad) return row.Key;
    return 0;
}

// The keys that have both a flag in TShiftState and a modifier in Qt. AltGr is not one of them,
// though it shares number 18 with Alt.
bool IsModifierQtKey(int AQtKey)
{
    return AQtKey == Qt::Key_Shift || AQtKey == Qt::Key_Control || AQtKey == Qt::Key_Alt;
}

} // namespace

// The order of the lookups matters. Keypad rows must come before the digit range, because Qt
// reports the keypad's 5 as Key_5 with the keypad modifier: it has to give 101, while the range
// would give 53. A keypad key without a row of its own goes on to the lookups for ordinary keys.
std::uint16_t VirtualKeyFromQtKey(int AQtKey, Qt::KeyboardModifiers AModifiers)
{
    const bool keypad = AModifiers.testFlag(Qt::KeypadModifier);
    if (keypad) {
        // With Num Lock off the keypad sends Home, arrows and the like: those keep their own numbers.
        if (const std::uint16_t key = FindKey(AQtKey, true)) return key;
    }
    // Qt's values for digits and letters are their ASCII codes, 48 to 57 and 65 to 90, which are
    // the key numbers too. Letters have the capital's value with or without Shift.
    if (AQtKey >= Qt::Key_0 && AQtKey <= Qt::Key_9) return static_cast<std::uint16_t>(AQtKey);
    if (AQtKey >= Qt::Key_A && AQtKey <= Qt::Key_Z) return static_cast<std::uint16_t>(AQtKey);
    // F5 lies 4 after F1 and gives 116. F25 and above miss this range, have no row either and end
    // as 0.
    if (AQtKey >= Qt::Key_F1 && AQtKey < Qt::Key_F1 + FKeyCount)
        return static_cast<std::uint16_t>(112 + (AQtKey - Qt::Key_F1));
    // Always without the keypad flag, even for a key that came with it: the keypad's Home finds
    // its number, 36, only here.
    return FindKey(AQtKey, false);
}

// Goes by the key Qt names, not by the platform's native key code, so the tables hold on every
// platform.
std::uint16_t VirtualKeyFromKeyEvent(const QKeyEvent& AEvent)
{
    return VirtualKeyFromQtKey(AEvent.key(), AEvent.modifiers());
}

// The way back from a number. 53 gives Key_5 off the keypad, and 101 gives Key_5 with the keypad
// flag.
TQtKey QtKeyFromVirtualKey(std::uint16_t AKey)
{
    if ((AKey >= 48 && AKey <= 57) || (AKey >= 65 && AKey <= 90)) return {AKey, false};
    if (AKey >= 112 && AKey < 112 + FKeyCount) return {Qt::Key_F1 + (AKey - 112), false};
    // No number occurs twice in KeyRows, so the order of its rows does not matter. Keep it so when
    // adding one: a second Qt key for a number belongs in KeyAliases, or the result here would
    // depend on which row comes first.
    for (const TKeyRow& row : KeyRows)
        if (row.Key == AKey) return {row.QtKey, row.Keypad};
    // For example 108, which lies between the keypad rows but has none.
    return {};
}

// Takes over three modifiers and three buttons; others, such as Meta, the keypad flag or the extra
// mouse buttons, are dropped.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers AModifiers, Qt::MouseButtons AButtons)
{
    TShiftState shift;
    if (AModifiers.testFlag(Qt::ShiftModifier)) shift.Include(TShiftStateItem::ssShift);
    if (AModifiers.testFlag(Qt::AltModifier)) shift.Include(TShiftStateItem::ssAlt);
    if (AModifiers.testFlag(Qt::ControlModifier)) shift.Include(TShiftStateItem::ssCtrl);
    if (AButtons.testFlag(Qt::LeftButton)) shift.Include(TShiftStateItem::ssLeft);
    if (AButtons.testFlag(Qt::RightButton)) shift.Include(TShiftStateItem::ssRight);
    if (AButtons.testFlag(Qt::MiddleButton)) shift.Include(TShiftStateItem::ssMiddle);
    return shift;
}

// The state with the event's own key counted in. The modifiers of an event for Shift, Ctrl or Alt
// itself can still show the state from before it, so that key's flag is set by the kind of event
// instead. Pressing Shift alone gives ssShift; releasing Ctrl while Shift is held leaves ssShift
// only.
TShiftState ShiftStateFromKeyEvent(const QKeyEvent& AEvent)
{
    TShiftState shift = ShiftStateFromQt(AEvent.modifiers());
    const int key = AEvent.key();
    if (!IsModifierQtKey(key)) return shift;
    // The check above let only three keys through, so the last case can only be Alt.
    const TShiftStateItem item = key == Qt::Key_Shift     ? TShiftStateItem::ssShift
                                 : key == Qt::Key_Control ? TShiftStateItem::ssCtrl
                                                          : TShiftStateItem::ssAlt;
    // An event that is neither a press nor a release, such as ShortcutOverride, keeps the
    // modifiers Qt gave it.
    if (AEvent.type() == QEvent::KeyPress)
        shift.Include(item);
    else if (AEvent.type() == QEvent::KeyRelease)
        shift.Exclude(item);
    return shift;
}

} // namespace orvik
