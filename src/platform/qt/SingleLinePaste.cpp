/*
 * Takes over two kinds of event from line edits and spin boxes: the paste gestures and the request
 * for a context menu. Each handler first finds the QLineEdit behind the receiver, then either
 * returns false, leaving the event untouched for Qt, or does the work, accepts the event and
 * returns true. Both paste through InsertOffered, which takes its text from a TClipboardOffer. A
 * key or middle-button paste makes its offer and uses it on the spot; the menu makes one as it
 * opens and keeps it for its Paste entry.
 */
#include "platform/qt/SingleLinePaste.h"

#include "platform/qt/ClipboardReader.h"
#include "platform/qt/HandlerGuard.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>

#include <functional>
#include <memory>
#include <optional>

namespace orvik {

namespace {

// The field a key typed into the widget edits: a spin box and an editable combo box hand their
// keys on to a line edit of their own.
QLineEdit* FieldTypedInto(QWidget& AReceiver)
{
    if (auto* edit = qobject_cast<QLineEdit*>(&AReceiver)) return edit;
    // Null for a combo box that is not editable; the caller then leaves the key to Qt.
    if (auto* combo = qobject_cast<QComboBox*>(&AReceiver)) return combo->lineEdit();
    // QAbstractSpinBox::lineEdit() is protected, so the field is looked up as a direct child.
    if (qobject_cast<QAbstractSpinBox*>(&AReceiver) != nullptr)
        return AReceiver.findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

void InsertOffered(QLineEdit& AField, const TClipboardOffer& AOffer)
{
    // Nothing offered changes nothing, a selection included.
    const std::optional<QString> text = AOffer.Text();
    // insert() deletes the selected text first, so an empty string would act as a delete.
    if (text && !text->isEmpty()) AField.insert(*text);
}

// Whether a spin box can step that way from where it stands.
bool CanStep(const QAbstractSpinBox& ASpin, int ASteps)
{
    // A wrapping box goes on from its maximum to its minimum and back, so neither direction ever
    // ends.
    if (ASpin.wrapping()) return true;
    // Only the sign of ASteps counts. With a range of 0 to 10 and the value at 10, up gives false
    // and down gives true.
    if (const auto* spin = qobject_cast<const QSpinBox*>(&ASpin))
        return ASteps > 0 ? spin->value() < spin->maximum() : spin->value() > spin->minimum();
    if (const auto* spin = qobject_cast<const QDoubleSpinBox*>(&ASpin))
        return ASteps > 0 ? spin->value() < spin->maximum() : spin->value() > spin->minimum();
    // Other kinds, such as date and time edits, have no value() to compare here, so their entries
    // stay enabled.
    return true;
}

} // namespace

bool PasteIntoSingleLineField(QWidget& AReceiver, QEvent& AEvent)
{
    QLineEdit* field = nullptr;
    QClipboard::Mode mode = QClipboard::Clipboard;
    if (AEvent.type() == QEvent::KeyPress) {
        // matches() covers each key binding the platform has for paste, not just Ctrl+V.
        if (!static_cast<QKeyEvent&>(AEvent).matches(QKeySequence::Paste)) return false;
        field = FieldTypedInto(AReceiver);
    } else if (AEvent.type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent&>(AEvent).button() != Qt::MiddleButton) return false;
        const QClipboard* clipboard = QGuiApplication::clipboard();
        // Without a system selection, as on Windows, the middle button is no paste and the release
        // goes on to Qt.
        if (clipboard == nullptr || !clipboard->supportsSelection()) return false;
        // The press put the cursor where the text goes.
        field = qobject_cast<QLineEdit*>(&AReceiver);
        mode = QClipboard::Selection;
    } else {
        return false;
    }
    if (field == nullptr || field->isReadOnly() || !field->isEnabled()) return false;
    // insert() would replace text selected in the field; a middle-button paste adds at the cursor
    // instead.
    if (mode == QClipboard::Selection) field->deselect();
    InsertOffered(*field, TClipboardOffer(mode));
    // Spent even when the offer held no text: with false, Qt would go on to its own paste.
    AEvent.accept();
    return true;
}

bool ShowSingleLineFieldMenu(QWidget& AReceiver, QEvent& AEvent)
{
    if (AEvent.type() != QEvent::ContextMenu || AReceiver.contextMenuPolicy() != Qt::DefaultContextMenu) return false;
    auto* spin = qobject_cast<QAbstractSpinBox*>(&AReceiver);
    // A combo box as receiver gives null here; only its inner line edit, as a receiver of its own,
    // gets this menu.
    QLineEdit* field = spin != nullptr ? AReceiver.findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)
                                       : qobject_cast<QLineEdit*>(&AReceiver);
    // A read-only field's own menu asks the clipboard nothing.
    if (field == nullptr || field->isReadOnly()) return false;

    // Qt's entries, in its order and words.
    auto* menu = new QMenu(&AReceiver);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    // The menu's parent outlives it, so without this each opening would leave another menu behind.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [menu](const char* AContext, const char* AText, QKeySequence::StandardKey AKeys, bool AEnabled,
                            std::function<void()> ADo) {
        QString text = QCoreApplication::translate(AContext, AText);
        // The part after the tab is only shown beside the entry; no shortcut is set on the action.
        // UnknownKey gives an empty sequence, hence no tab.
        if (const QKeySequence keys(AKeys); !keys.isEmpty())
            text += QLatin1Char('\t') + keys.toString(QKeySequence::NativeText);
        QAction* action = menu->addAction(text);
        action->setEnabled(AEnabled);
        GuardedConnect(action, &QAction::triggered, menu, std::move(ADo));
    };
    // The entries run after this function has returned, when the field may be gone; the pointer is
    // null by then.
    QPointer<QLineEdit> edit(field);
    const bool selected = field->hasSelectedText();
    // A field that hides its text, such as a password field, must not give it away through Cut or
    // Copy.
    const bool shown = field->echoMode() == QLineEdit::Normal;
    // Shared with the Paste entry, which keeps the offer alive until it is chosen and inserts from
    // the same offer that decided whether it is enabled.
    const auto offer = std::make_shared<TClipboardOffer>(QClipboard::Clipboard);
    add("QLineEdit", "&Undo", QKeySequence::Undo, field->isUndoAvailable(), [edit] { if (edit) edit->undo(); });
    add("QLineEdit", "&Redo", QKeySequence::Redo, field->isRedoAvailable(), [edit] { if (edit) edit->redo(); });
    menu->addSeparator();
    add("QLineEdit", "Cu&t", QKeySequence::Cut, shown && selected, [edit] { if (edit) edit->cut(); });
    add("QLineEdit", "&Copy", QKeySequence::Copy, shown && selected, [edit] { if (edit) edit->copy(); });
    add("QLineEdit", "&Paste", QKeySequence::Paste, offer->OffersText(), [edit, offer] {
        if (edit) InsertOffered(*edit, *offer);
    });
    add("QLineEdit", "Delete", QKeySequence::UnknownKey, selected, [edit] { if (edit) edit->del(); });
    menu->addSeparator();
    if (spin == nullptr) {
        add("QLineEdit", "Select All", QKeySequence::SelectAll, !field->text().isEmpty() && field->selectedText() != field->text(),
            [edit] { if (edit) edit->selectAll(); });
    } else {
        QPointer<QAbstractSpinBox> box(spin);
        // The spin box's own selectAll() leaves out its prefix and suffix, which the line edit's
        // would include.
        add("QAbstractSpinBox", "&Select All", QKeySequence::SelectAll, true, [box] { if (box) box->selectAll(); });
        menu->addSeparator();
        add("QAbstractSpinBox", "&Step up", QKeySequence::UnknownKey, CanStep(*spin, 1), [box] { if (box) box->stepUp(); });
        add("QAbstractSpinBox", "Step &down", QKeySequence::UnknownKey, CanStep(*spin, -1),
            [box] { if (box) box->stepDown(); });
    }
    // popup() returns at once, unlike exec(), which is why the menu lives on the heap and the
    // entries hold guarded pointers.
    menu->popup(static_cast<QContextMenuEvent&>(AEvent).globalPos());
    AEvent.accept();
    return true;
}

} // namespace orvik
