#pragma once
// The Atari colour picker: a modal window with the 256 colour codes of a palette as a 16 x 16
// grid (code = row * 16 + column) that returns the chosen code.
#include <QDialog>

#include <cstdint>

class QLabel;
class QPushButton;

namespace orvik {

class TAtariPalette;
class TPickerGrid;

class TPalettePickerForm : public QDialog {
    Q_OBJECT
public:
    TPalettePickerForm(QWidget* owner, const TAtariPalette& palette, std::uint8_t startCode);

    std::uint8_t SelectedCode() const { return FSelectedCode; }
    TPickerGrid* Grid() const { return FGrid; }
    // A seam for tests, which read the code shown.
    QLabel* ValueLabel() const { return FValueLabel; }
    QPushButton* OkButton() const { return FOkButton; }
    QPushButton* CancelButton() const { return FCancelButton; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateValueLabel();

    TPickerGrid* FGrid;
    QLabel* FValueLabel;
    QPushButton* FOkButton;
    QPushButton* FCancelButton;
    const TAtariPalette* FPalette;
    std::uint8_t FSelectedCode;
};

// The chosen code 0..255, or -1 when the window was not closed with OK.
int PickAtariColor(QWidget* owner, const TAtariPalette& palette, std::uint8_t startCode);

} // namespace orvik
