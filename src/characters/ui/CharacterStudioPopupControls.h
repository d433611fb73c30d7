#pragma once
// Building blocks of the studio's small popups: controls placed at fixed spots in the retro look,
// and buttons that end the popup's run with their result.
#include "platform/ModalResult.h"
#include "platform/qt/PopupForm.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace orvik {

QString CharacterStudioText(const std::string& AText);

// Gives a popup its name, title and client size; Esc cancels and Enter presses the default button.
void PrepareCharacterStudioPopup(TRetroPopupForm& AForm, const char* AName, const std::string& ATitle,
                                 int AClientWidth, int AClientHeight);
std::unique_ptr<TRetroPopupForm> NewCharacterStudioPopup(QWidget* AOwner, const char* AName, const std::string& ATitle,
                                                         int AClientWidth, int AClientHeight);

QLabel* AddStudioLabel(QWidget* AForm, const std::string& ACaption, int ALeft, int ATop, int AWidth, int AHeight = 20);
QComboBox* AddStudioCombo(QWidget* AForm, const char* AName, const std::vector<std::string>& AItems, int AIndex,
                          int ALeft, int ATop, int AWidth);
// An edit with up and down arrows.
QSpinBox* AddStudioSpin(QWidget* AForm, const char* AName, int AMin, int AMax, int AValue, int ALeft, int ATop,
                        int AWidth = 72);
QCheckBox* AddStudioCheck(QWidget* AForm, const char* AName, const std::string& ACaption, bool AChecked, int ALeft,
                          int ATop, int AWidth, int AHeight = 24);
QRadioButton* AddStudioRadio(QWidget* AForm, const char* AName, const std::string& ACaption, bool AChecked, int ALeft,
                             int ATop, int AWidth, int AHeight = 24);
// A button that closes the popup with AResult (mrNone: it only clicks).
QPushButton* AddStudioButton(QWidget* AForm, const char* AName, const std::string& ACaption, int ALeft, int ATop,
                             int AWidth, int AHeight, TModalResult AResult, bool ADefault = false);

} // namespace orvik
