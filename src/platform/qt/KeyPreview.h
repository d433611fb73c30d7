#pragma once
// A window's key preview: the window sees a key-down (and key-up) before the focused control inside
// it and may consume it. The application-events hub hands it the key events of the window's
// widgets, innermost window first. Whether a key-down repeats is decided by the window's own table
// of keys that are down, not by the platform's auto-repeat flag. A key the platform repeats that
// went down while another window had the keyboard (the Enter that closed a dialog, still held when
// this window comes up) is not this window's: its repeats reach no handler and no control.
#include "platform/ShiftState.h"

#include <QObject>

#include <bitset>
#include <cstdint>
#include <functional>

class QKeyEvent;
class QWidget;

namespace orvik {

struct TKeyInput {
    std::uint16_t Key = 0; // virtual-key number; 0 for a key without one
    TShiftState Shift;
    bool Repeat = false;   // a key-down of a key that is already down
    const QKeyEvent* Event = nullptr;
};

class TKeyPreview final : public QObject {
public:
    // True consumes the key: neither the focused control nor an outer window sees it.
    using THandler = std::function<bool(const TKeyInput& AKey)>;

    // The preview of AWindow (any widget that stands for a window, docked or not), created on
    // first use and owned by it.
    static TKeyPreview& Of(QWidget& AWindow);
    static TKeyPreview* Find(const QWidget& AWindow);

    // Replaceable like a form's key handlers; a handler that wraps another calls it itself.
    THandler OnKeyDown;
    THandler OnKeyUp;
    // Right after OnKeyDown, still before the focused control, when OnKeyDown left the key.
    THandler OnKeyDownBeforeControls;
    // Last in line: a key-down that nothing before and no control inside the window took (the
    // focused control and every parent it passed the key on to ignored it).
    THandler OnUnusedKeyDown;

    void ResetPressed() { FPressed.reset(); }
    // A seam for tests: the handlers learn of a held key through TKeyInput::Repeat.
    bool IsPressed(std::uint16_t AKey) const;

    // For the hub: runs the handler of a key event aimed at the window; true when consumed.
    bool Dispatch(const QKeyEvent& AEvent);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    explicit TKeyPreview(QWidget& AWindow);
    bool UnusedKeyDown(const QKeyEvent& AEvent);

    std::bitset<256> FPressed;
    // The last key-down dispatched: the same key coming back unused keeps its repeat flag.
    std::uint16_t FLastKeyDown = 0;
    bool FLastKeyDownRepeat = false;
    // The last release, which a press of its key at its instant turns into half of a repeat.
    struct TRelease {
        std::uint16_t Key = 0;
        std::uint64_t Time = 0;
        bool WasDown = false;
    };
    TRelease FRepeatRelease;
};

} // namespace orvik
