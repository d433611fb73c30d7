/*
 * Limits what the edit accepts and pastes to the text TClipboardOffer finds, and reports a
 * std::exception here instead of letting it unwind into Qt.
 */
#include "platform/qt/PlainTextMemo.h"

#include "platform/qt/ClipboardReader.h"
#include "platform/qt/HandlerGuard.h"

#include <optional>

namespace orvik {

TPlainTextMemo::TPlainTextMemo(QWidget* AParent) : QPlainTextEdit(AParent) {}

bool TPlainTextMemo::canInsertFromMimeData(const QMimeData* ASource) const
try {
    return TClipboardOffer(ASource).OffersText();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
    return false;
}

void TPlainTextMemo::insertFromMimeData(const QMimeData* ASource)
try {
    const std::optional<QString> text = TClipboardOffer(ASource).Text();
    // Missing or empty text inserts nothing, so a selection in the memo stays.
    if (text && !text->isEmpty()) insertPlainText(*text);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

} // namespace orvik
