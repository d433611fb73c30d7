#pragma once
// Shows the program's message boxes (AppMessageDlg) with QMessageBox: kinds become icons and
// captions, buttons become Qt buttons, the clicked button becomes the modal result.
#include "platform/AppText.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvik {

QMessageBox::Icon AppMessageBoxIcon(TMsgDlgType dialogType);
// "Warning", "Error", "Information", "Confirm"; the application's name for a custom box.
QString AppMessageBoxCaption(TMsgDlgType dialogType);

// A message box built but not shown, with the result of each of its buttons.
struct TQtAppMessageBox {
    std::unique_ptr<QMessageBox> Box;
    std::vector<std::pair<QAbstractButton*, TModalResult>> Results;

    // The result of the button that closed the box; mrCancel when none did.
    TModalResult Result() const;
};

// The text is shown as plain text (never as markup); the message's default button, else OK, else
// Yes, is the default button. As it shows, a box taller than its screen cuts pieces wider than
// itself in their middle, and a text still too tall (a report of many lines) scrolls above the
// buttons.
TQtAppMessageBox CreateAppMessageBox(const TAppMessageBox& message, QWidget* parent = nullptr);
// The window a box stands on: the modal window running, else the active one, else the program's
// shown main window; none without any.
QWidget* MessageBoxOwner();
// Shows the box modally over its owner (MessageBoxOwner), through the modal runner. Off the user-interface thread nothing is shown
// and the result is mrNone.
TModalResult ShowAppMessageBox(const TAppMessageBox& message);
// Makes AppMessageDlg show its boxes through ShowAppMessageBox.
void InstallAppMessageBoxAdapter();

// The system's plain box, for when the program's own cannot be shown: one OK button, no owner
// window, no text lookup. False (nothing shown) without an application object or off its thread.
bool ShowPlainMessageBox(const QString& caption, const QString& text, QMessageBox::Icon icon);

// The one-line text question with the proposed text, wide enough for its title in a title bar.
std::unique_ptr<QInputDialog> CreateAppInputQuery(QWidget* AOwner, const QString& AObjectName,
                                                 const std::string& ACaption, const std::string& APrompt,
                                                 const std::string& AValue);
// The question shown through the modal runner (so tests can answer it). AValue holds the proposed
// text and receives the answer, untrimmed, only on OK.
bool AppInputQuery(QWidget* AOwner, const QString& AObjectName, const std::string& ACaption,
                   const std::string& APrompt, std::string& AValue);
// The check an answer must pass: false, with the reason in AError, refuses it.
using TInputQueryCheck = std::function<bool(const std::string& AText, std::string& AError)>;
// As above; an answer ACheck refuses is told in an error box and the question stays open with what
// was typed. An empty check accepts.
bool AppInputQuery(QWidget* AOwner, const QString& AObjectName, const std::string& ACaption,
                   const std::string& APrompt, std::string& AValue, const TInputQueryCheck& ACheck);


} // namespace orvik
