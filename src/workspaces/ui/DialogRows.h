#pragma once
// The rows of the small option dialogs of screens and world maps: a label column, an input column
// and the two buttons under them, all in the retro control style; and the run that shows a dialog
// again as the user left it after a refused entry.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QDialog;
class QLineEdit;
class QWidget;

namespace orvik {

struct TDialogRowsGeometry {
    int ClientWidth = 356;
    int LabelWidth = 100;
    int InputWidth = 220;
};

class TDialogRows {
public:
    TDialogRows(QWidget* AOwner, const char* AName, const std::string& ACaption, TDialogRowsGeometry AGeometry = {});

    QDialog* Form() const { return FForm.get(); }
    std::unique_ptr<QDialog> Release();

    // Each adds to the current row; NextRow moves down.
    void AddLabel(const char* AName, const std::string& AText, int ALeft = -1, int AWidth = -1);
    QLineEdit* AddEdit(const char* AName, const std::string& AText, int ALeft = -1, int AWidth = -1);
    // Digits only, with an up-down named AName + "Stepper" that steps within AMin..AMax.
    QLineEdit* AddNumberEdit(const char* AName, int AValue, int AMin, int AMax, int ALeft = -1, int AWidth = -1);
    QComboBox* AddCombo(const char* AName, const std::vector<std::string>& AItems, int AIndex);
    void AddCheck(const char* AName, const std::string& AText, bool AChecked);
    void NextRow();
    // OkButton and CancelButton on a row of their own; then the form takes its final size and
    // its place centred on the owner.
    void Finish(const std::string& AOkCaption);

    int InputLeft() const { return 14 + FGeometry.LabelWidth + 4; }

private:
    std::unique_ptr<QDialog> FForm;
    TDialogRowsGeometry FGeometry;
    int FTop = 14;
};

// OkButton (the default) and CancelButton at the right of a form AClientWidth wide; they close it
// with OK or Cancel.
void AddDialogOkCancel(QDialog* AForm, const std::string& AOkCaption, int AClientWidth, int ATop);

// Shows the form until AAccept takes its entries (true) or it is cancelled (false). A refused
// entry is told in an error box and the form comes back as the user left it.
bool RunValidatedDialog(QDialog* AForm, const std::function<bool(std::string& AError)>& AAccept);

// The trimmed text of an edit.
std::string EditText(const QLineEdit* AEdit);

} // namespace orvik
