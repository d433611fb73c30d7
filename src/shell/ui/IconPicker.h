#pragma once
// The icon picker of developer mode: a modal window with every cell of the icon sheet, 16 to a
// row, that returns the chosen sheet index; and the calls that give an icon button the chosen icon.
#include "shell/IconLayout.h"
#include "shell/IconSheet.h"

#include <QDialog>
#include <QImage>

#include <cstdint>

class QAbstractButton;
class QPushButton;

namespace orvik {

class TPickerGrid;

class TIconPickerForm : public QDialog {
    Q_OBJECT
public:
    // The window on the sheet (not owned) with currentIndex chosen; a negative index chooses 0.
    static TIconPickerForm* CreatePicker(QWidget* owner, std::int32_t currentIndex, const TIconBitmap& atlas);

    std::int32_t SelectedIndex() const { return FSelectedIndex; }
    TPickerGrid* Grid() const { return FGrid; }
    QPushButton* OkButton() const { return FOkButton; }
    QPushButton* CancelButton() const { return FCancelButton; }

private:
    TIconPickerForm(QWidget* owner, std::int32_t currentIndex, const TIconBitmap& atlas);
    void DrawCell(QPainter& canvas, int col, int row, const QRect& cell) const;

    const TIconBitmap* FAtlas;
    QImage FAtlasImage;
    TPickerGrid* FGrid;
    QPushButton* FOkButton;
    QPushButton* FCancelButton;
    std::int32_t FSelectedIndex;
};

// The chosen sheet index, or -1 when the window was not closed with OK.
std::int32_t PickIcon(QWidget* owner, const TIconBitmap& atlas, std::int32_t currentIndex);

// Picks a new icon for the button of the id: the index map takes the choice, the change is noted
// for the layout (NoteIconChange) and the button repainted with it, options mark on and enabled.
// False without a button, for an id outside the icon buttons, or when nothing was chosen.
bool PickIconForButtonId(QWidget* owner, QAbstractButton* button, const TIconBitmap& atlas, TColor iconColor,
                         TIconColorMode colorMode, TIconIndexMap& indexMap, TIconButtonId id);
// The same with the id in the low byte of the button's Tag.
bool PickIconForButton(QWidget* owner, QAbstractButton* button, const TIconBitmap& atlas, TColor iconColor,
                       TIconColorMode colorMode, TIconIndexMap& indexMap);

} // namespace orvik
