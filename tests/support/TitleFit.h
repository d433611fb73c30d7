#pragma once
// Whether a window's retro title strip shows its whole title: the caption is laid out beside the
// strip's boxes as the strip paints it, in the window's font.
#include "shell/RetroLook.h"
#include "shell/ui/TitleBarButtons.h"

#include <QFontMetrics>
#include <QWidget>

#include <optional>

namespace orvik::test {

// Nothing for a window without the retro strip (a window manager's frame draws its title).
inline std::optional<bool> RetroTitleShownWhole(const QWidget& AWindow)
{
    const TAppTextTitleButtonBinding* binding = FindTitleButtonBinding(&AWindow);
    if (binding == nullptr || !binding->GemTitleBar() || binding->Strip() == nullptr) return std::nullopt;
    const TTitleStripLayout strip = binding->Layout();
    const auto device = [](const TRect& ARect) { return TDeviceRect{ARect.Left, ARect.Top, ARect.Right, ARect.Bottom}; };
    const QFontMetrics metrics(AWindow.font());
    const int width = metrics.horizontalAdvance(AWindow.windowTitle());
    const TRetroCaptionLayout caption =
        LayoutRetroCaption({0, 0, binding->Strip()->width(), binding->Strip()->height()}, device(strip.RightArea),
                           device(strip.Dock), width, metrics.height());
    return caption.TextRect.Right - caption.TextRect.Left >= width;
}

} // namespace orvik::test
