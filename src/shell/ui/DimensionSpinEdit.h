#pragma once
// A length that the program keeps in pixels and the user enters in pixels or in bytes of screen
// memory: an edit, a pair of up and down arrows and a unit combo ("Pixel", "Bajt"). OnChange
// follows the user's typing, arrow clicks and unit switches only, never values the program sets.
#include "shell/DimensionUnits.h"

#include <QWidget>

#include <cstdint>
#include <functional>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace orvik {

// Two stacked arrow buttons, not tied to any edit.
class TUpDownArrows : public QWidget {
    Q_OBJECT
public:
    explicit TUpDownArrows(QWidget* parent);
    // Seams for tests, which click them.
    QToolButton* UpButton() const { return FUp; }
    QToolButton* DownButton() const { return FDown; }

    // +1 for the up arrow, -1 for the down arrow.
    std::function<void(int delta)> OnClick;
    // Splits the control between the two buttons; also before the control was ever shown.
    void LayoutButtons();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* FUp;
    QToolButton* FDown;
};

class TDimensionSpinEdit : public QWidget {
    Q_OBJECT
public:
    explicit TDimensionSpinEdit(QWidget* owner);

    void SetMinimumPixels(std::int32_t value);
    void SetPixelsPerByte(std::int32_t value);
    void SetValuePixels(std::int32_t value);
    // The edit's number in pixels.
    std::int32_t GetValuePixels() const;

    QLineEdit* Edit() const { return FEdit; }
    TUpDownArrows* UpDown() const { return FUpDown; }
    // A seam for tests, which choose the unit as a person does.
    QComboBox* UnitCombo() const { return FUnitCombo; }

    std::function<void(TDimensionSpinEdit* sender)> OnChange;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TDimensionUnit Unit() const;
    void ShowValue(std::int32_t pixels);
    void EditChanged();
    void ArrowClicked(int delta);
    void LayoutParts();

    QLineEdit* FEdit;
    TUpDownArrows* FUpDown;
    QComboBox* FUnitCombo;
    std::int32_t FMinimumPixels = 1;
    std::int32_t FPixelsPerByte = 1;
    std::int32_t FValuePixels = 1;
    bool FUpdating = false;
};

} // namespace orvik
