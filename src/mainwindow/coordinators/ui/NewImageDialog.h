#pragma once
// The "Nowy obraz" dialog of the new image command: size, graphics mode, a bytes-per-line preset,
// proportional pixels and the tile grid. Built in code for one run.
#include "mainwindow/coordinators/NewImageOptions.h"

#include <QObject>

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QDialog;
class QWidget;

namespace orvik {

class TDimensionSpinEdit;

// Answers the dialog's controls; the controls belong to the form.
class TNewImageDialogEvents : public QObject {
    Q_OBJECT
public:
    TNewImageDialogEvents(QComboBox* modeCombo, QComboBox* presetCombo, TDimensionSpinEdit* widthEdit,
                          TDimensionSpinEdit* heightEdit, QCheckBox* proportionalCheck, QCheckBox* tileCheck,
                          TDimensionSpinEdit* tileWidthEdit, TDimensionSpinEdit* tileHeightEdit);

    void ResolutionPresetChanged(QObject* sender);
    void ModeChanged(QObject* sender);
    void ToggleTileControls(QObject* sender);
    void ApplyModeToControls();

private:
    void ApplyResolutionPreset();

    QComboBox* FModeCombo;
    QComboBox* FPresetCombo;
    TDimensionSpinEdit* FWidthEdit;
    TDimensionSpinEdit* FHeightEdit;
    QCheckBox* FProportionalCheck;
    QCheckBox* FTileCheck;
    TDimensionSpinEdit* FTileWidthEdit;
    TDimensionSpinEdit* FTileHeightEdit;
};

// The mode combo's items: every selectable mode by its display name, in list order.
void FillGraphicsModeCombo(QComboBox* combo, TAtariGraphicsMode selected);
void FillResolutionPresetCombo(QComboBox* combo);
// The mode at the combo's position; the default mode when the position names none.
TAtariGraphicsMode GraphicsModeOfCombo(const QComboBox* combo);
// The edit's pixels within 1..NewImageMaxSide, else Exception naming the field. A text that is no
// number counts as 0, so it is refused rather than taken as a one-pixel side.
std::int32_t ReadNewImageDimension(const TDimensionSpinEdit* edit, const std::string& fieldName);

// The form with its controls set from the initial options; the caller owns it.
std::unique_ptr<QDialog> CreateNewImageDialog(QWidget* owner, const TNewImageOptions& initial);
// True on OK with valid values in result. The entries are checked after the form closed: an invalid
// one raises Exception, for the caller to show.
bool ShowNewImageDialog(QWidget* owner, const TNewImageOptions& initial, TNewImageOptions& result);

} // namespace orvik
