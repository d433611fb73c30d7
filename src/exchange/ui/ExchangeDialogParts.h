#pragma once
// The pieces every exchange dialog is built of: a dark form, labels, lists, boxes and the closing
// buttons, each given the retro look and owned by the form for the localiser.
#include <QString>

#include <initializer_list>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace orvik {

inline QString Qs(const std::string& AText) { return QString::fromStdString(AText); }

// A modal form of the given client size; a tool window unless ADialogFrame is set.
std::unique_ptr<QDialog> CreateExchangeForm(QWidget* AOwner, const char* AName, const QString& ACaption,
                                            int AClientWidth, int AClientHeight, bool ADialogFrame = false);
// Application font and final touches once every control is in place.
void FinishExchangeForm(QDialog& AForm);

QLabel* AddFormLabel(QWidget* AParent, const char* AName, const QString& AText, int ALeft, int ATop, int AWidth = 0);
QComboBox* AddFormCombo(QWidget* AParent, const char* AName, std::initializer_list<QString> AItems, int ALeft,
                        int ATop, int AWidth);
QCheckBox* AddFormCheck(QWidget* AParent, const char* AName, const QString& AText, int ALeft, int ATop, int AWidth,
                        bool AChecked);
QRadioButton* AddFormRadio(QWidget* AParent, const char* AName, const QString& AText, int ALeft, int ATop,
                           int AWidth, bool AChecked);
QLineEdit* AddFormEdit(QWidget* AParent, const char* AName, const QString& AText, int ALeft, int ATop, int AWidth);
QGroupBox* AddFormGroup(QWidget* AParent, const char* AName, const QString& ACaption, int ALeft, int ATop, int AWidth,
                        int AHeight);
// Pages on the dark form, one per caption, each page a dark panel.
QTabWidget* AddFormPages(QWidget* AParent, const char* AName, std::initializer_list<QString> ACaptions, int ALeft,
                         int ATop, int AWidth, int AHeight);
// A button that ends the form with the result; with AResult 0 it only gets the look and the text.
QPushButton* AddFormButton(QDialog& AForm, QWidget* AParent, const char* AName, const QString& AText, int ALeft,
                           int ATop, int AWidth, int AResult, bool ADefault = false);

} // namespace orvik
