#pragma once
// Where the buttons of a work window's title strip go, which boxes a window gets, and how dragging
// the strip turns into dock-drag phases; apart from any toolkit.
#include "model/Geometry.h"
#include "shell/WorkWindowDocking.h"

#include <cstdint>

namespace orvik {

enum class TGemTitleButtonKind : std::uint8_t { gtbkNone, gtbkClose, gtbkMaximize, gtbkMinimize, gtbkDock };

enum class TFormBorderStyle : std::uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

struct TBorderIcons {
    bool SystemMenu = true;
    bool Minimize = true;
    bool Maximize = true;
};

struct TGemTitleBoxes {
    bool Close = false;
    bool Maximize = false;
    bool Minimize = false;
    bool operator==(const TGemTitleBoxes&) const = default;
};

// Close with the system menu; maximise only on sizeable frames; minimise only on normal windows.
TGemTitleBoxes GemTitleBoxesFor(const TBorderIcons& icons, TFormBorderStyle style);

// Sizes at 96 pixels per inch.
inline constexpr std::int32_t TitleStripHeight = 24;
inline constexpr std::int32_t DeveloperButtonWidth = 58;
inline constexpr std::int32_t DockButtonWidth = 30;

// Rectangles in strip coordinates; empty for a button the strip does not have.
struct TTitleStripLayout {
    TRect Close;
    TRect Maximize;
    TRect Minimize;
    TRect Dock;
    TRect Developer;
    // What the caption must leave free on the right (boxes and developer button), full height.
    TRect RightArea;
};

// The retro strip: boxes clamp(h - 10, 10, 16) square, margins clamp(h / 3, 6, 10); the dock box
// at the left, close, maximise and minimise from the right 4 pixels apart, the developer button
// left of them. Nothing for an empty bar.
TTitleStripLayout LayoutGemTitleStrip(const TRect& bar, const TGemTitleBoxes& boxes, bool hasDock,
                                      std::int32_t developerWidth);
// The strip under a native frame: the dock button at the left, the developer button at the right,
// both full height.
TTitleStripLayout LayoutNativeTitleStrip(const TRect& bar, bool hasDock, std::int32_t dockWidth,
                                         std::int32_t developerWidth);

// The first of close, maximise, minimise and dock that holds the point.
TGemTitleButtonKind TitleStripBoxAt(const TTitleStripLayout& layout, TPoint point);
bool RectContains(const TRect& rect, TPoint point);

// Moving a window by its strip: the window follows the cursor from where the press was, the first
// movement begins the drag, the release ends it, and a drag ends or is cancelled only once.
class TDockDragTracker {
public:
    // A press on the strip (screen coordinates of the cursor and of the window's top-left corner).
    void Press(TPoint cursor, TPoint windowOrigin);
    // Where the window goes for this cursor position; began is set on the move that begins the drag.
    // False while no press is held or the cursor has not left the press point yet.
    bool Move(TPoint cursor, TPoint& windowOrigin, bool& began);
    // Both end the press; true when a drag had begun (its end or cancel is to be reported).
    bool Release();
    bool Cancel();

    bool Pressed() const { return FPressed; }
    bool Dragging() const { return FDragging; }
    // The window's place at the press.
    TPoint StartOrigin() const { return FStartOrigin; }

private:
    bool FPressed = false;
    bool FDragging = false;
    TPoint FPressCursor;
    TPoint FStartOrigin;
};

} // namespace orvik
