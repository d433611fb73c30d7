#pragma once
// A multi-line edit of plain text whose pastes (the paste keys, the middle button's selection, the
// context menu, a drop) insert only text, read through TClipboardOffer. Qt's own insert asks the
// clipboard for its first format without looking whether there is one, and an X clipboard that
// nobody owns, or whose owner does not answer, offers none: the program would die of a paste.
#include <QPlainTextEdit>

namespace orvik {

class TPlainTextMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TPlainTextMemo(QWidget* AParent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData* ASource) const override;
    void insertFromMimeData(const QMimeData* ASource) override;
};

} // namespace orvik
