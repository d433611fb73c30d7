/*
 * Keeps the full line and its details, and derives the visible text and the tooltip from them
 * again whenever the line, the width or the font changes.
 */
#include "dli_pmg/ui/StatusLine.h"

#include "platform/qt/HandlerGuard.h"

#include <QFontMetrics>
#include <QResizeEvent>

#include <algorithm>

namespace orvik {

TStatusLine::TStatusLine(QWidget* AParent) : QLabel(AParent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void TStatusLine::SetLine(const QString& ALine, const QString& ADetails)
{
    FLine = ALine;
    FDetails = ADetails;
    ShowLine();
}

void TStatusLine::resizeEvent(QResizeEvent* AEvent)
try {
    QLabel::resizeEvent(AEvent);
    // Eliding depends on width, so a change of height alone skips it.
    if (AEvent->oldSize().width() != width()) ShowLine();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TStatusLine::changeEvent(QEvent* AEvent)
try {
    QLabel::changeEvent(AEvent);
    if (AEvent->type() == QEvent::FontChange) ShowLine();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TStatusLine::ShowLine()
{
    const int room = std::max(0, contentsRect().width() - 2 * margin());
    const QString shown = fontMetrics().elidedText(FLine, Qt::ElideRight, room);
    setText(shown);
    // The tooltip repeats the line only if it was cut; details then follow on a new row.
    QString tip = shown == FLine ? QString() : FLine;
    if (!FDetails.isEmpty()) tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + FDetails;
    setToolTip(tip);
}

} // namespace orvik
