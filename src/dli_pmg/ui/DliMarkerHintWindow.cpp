/*
 * Draws a small tooltip-style window listing the colour registers one DLI entry changes.
 * ShowForEntry stores the entry and palette pointer, then sizes, shows and repaints the window;
 * paintEvent draws from that stored state alone. HintSize and paintEvent must agree on row height
 * and on the register mask, or rows get cut off.
 */
#include "dli_pmg/ui/DliMarkerHintWindow.h"

#include "dli_pmg/ui/DliUiSupport.h"
#include "model/AtariPalette.h"
#include "platform/AppText.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/QtColor.h"
#include "shell/AppFont.h"

#include <QPainter>

#include <algorithm>

namespace orvik {

namespace dli_marker_hint_window_cpp {

constexpr int HintWidth = 154;
constexpr int RowHeight = 22;

int ListedRegisterCount(const TDliColorEntry& AEntry)
{
    return AEntry.RegisterMask.Count();
}

} // namespace dli_marker_hint_window_cpp

using namespace dli_marker_hint_window_cpp;

TDliMarkerHintWindow::TDliMarkerHintWindow(QWidget* AOwner)
    : QWidget(AOwner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setObjectName("DliMarkerHintWindow");
    QFont font(dli_ui::Qs(AppFontName()));
    font.setPointSize(8);
    setFont(font);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, QColor(0x22, 0x22, 0x22));
    setPalette(colors);
    setAutoFillBackground(true);
    hide();
}

QSize TDliMarkerHintWindow::HintSize(const TDliColorEntry& AEntry)
{
    // Three registers give 3 * 22 + 26 = 92 pixels; an empty mask still counts as one row, 48
    // pixels, leaving room for the "no changes" text.
    return {HintWidth, std::max(ListedRegisterCount(AEntry), 1) * RowHeight + 26};
}

void TDliMarkerHintWindow::ShowForEntry(const TAtariPalette* APalette, const TDliColorEntry& AEntry, QPoint AScreenPos)
{
    // Only the pointer is kept, so a non-null palette must outlive any repaint of the hint.
    FPalette = APalette;
    FEntry = AEntry;
    setGeometry(QRect(AScreenPos + QPoint(14, 16), HintSize(AEntry)));
    show();
    raise();
    // If the hint is already visible with the same geometry, show() alone would not repaint it for
    // the new entry.
    update();
}

// The function-level try keeps standard exceptions from escaping into Qt's event dispatch.
void TDliMarkerHintWindow::paintEvent(QPaintEvent*)
try {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x22, 0x22, 0x22));
    painter.setPen(QColor(0xA0, 0xA0, 0xA0));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!FEntry) return;
    const TDliColorEntry& entry = *FEntry;
    painter.setPen(Qt::white);
    const int ascent = painter.fontMetrics().ascent();
    // drawText expects a baseline, so adding the ascent lets callers pass the top of the text.
    const auto text = [&](int AX, int AY, const QString& AText) { painter.drawText(AX, AY + ascent, AText); };
    text(6, 4, dli_ui::Qs(AppMessageTextFmt("DLI linia %d", {entry.Line})));
    int y = 22;
    for (std::size_t i = 0; i < AtariColorRegisterCount; ++i) {
        const auto reg = static_cast<TAtariColorRegister>(i);
        if (!entry.RegisterMask.Contains(reg)) continue;
        const std::uint8_t value = entry.RegisterValues[reg];
        text(8, y + 3, dli_ui::Qs(ColorRegisterName(reg)));
        const QColor swatch = FPalette != nullptr ? ToQColor(FPalette->Color(value)) : ToQColor(TColor(value));
        painter.fillRect(QRect(68, y + 2, 28, 16), swatch);
        painter.setPen(Qt::black);
        painter.drawRect(QRect(68, y + 2, 27, 15));
        // The text helper uses the current pen, so white must return after the black swatch frame.
        painter.setPen(Qt::white);
        text(104, y + 3, dli_ui::Qs("$" + dli_ui::Hex2(value)));
        y += RowHeight;
    }
    if (entry.RegisterMask.IsEmpty()) text(8, y + 3, dli_ui::Qs(AppMessageText("brak zmian rejestrow")));
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

} // namespace orvik
