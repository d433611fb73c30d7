#include "platform/qt/SingleLinePaste.h"

#include "platform/qt/ClipboardReader.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <optional>

namespace orvik {

namespace {

// The field a key typed into the widget edits: a spin box and an editable combo box hand their
// keys on to a line edit of their own.
QLineEdit* FieldTypedInto(QWidget& AReceiver)
{
    if (auto* edit = qobject_cast<QLineEdit*>(&AReceiver)) return edit;
    if (auto* combo = qobject_cast<QComboBox*>(&AReceiver)) return combo->lineEdit();
    if (qobject_cast<QAbstractSpinBox*>(&AReceiver) != nullptr)
        return AReceiver.findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

} // namespace

bool PasteIntoSingleLineField(QWidget& AReceiver, QEvent& AEvent)
{
    QLineEdit* field = nullptr;
    QClipboard::Mode mode = QClipboard::Clipboard;
    if (AEvent.type() == QEvent::KeyPress) {
        if (!static_cast<QKeyEvent&>(AEvent).matches(QKeySequence::Paste)) return false;
        field = FieldTypedInto(AReceiver);
    } else if (AEvent.type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent&>(AEvent).button() != Qt::MiddleButton) return false;
        const QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard == nullptr || !clipboard->supportsSelection()) return false;
        // The press put the cursor where the text goes.
        field = qobject_cast<QLineEdit*>(&AReceiver);
        mode = QClipboard::Selection;
    } else {
        return false;
    }
    if (field == nullptr || field->isReadOnly() || !field->isEnabled()) return false;
    if (mode == QClipboard::Selection) field->deselect();
    // Nothing offered changes nothing, a selection included.
    const std::optional<QString> text = TClipboardOffer(mode).Text();
    if (text && !text->isEmpty()) field->insert(*text);
    AEvent.accept();
    return true;
}

} // namespace orvik
