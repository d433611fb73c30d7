#pragma once
// The splash window of the start-up and the about box; both show the program's logo.
#include "shell/UpdateCheck.h"

#include <memory>
#include <string>

class QDialog;
class QLabel;
class QObject;
class QPainter;
class QSize;
class QWidget;

namespace orvik {

// The logo: a dark box with an amber frame and a diagonal pattern of white and amber squares.
void PaintSplashLogo(QPainter& painter, const QSize& size);
// A white label in the application font, placed and given the retro look.
QLabel* CreateSplashLabel(QObject* owner, QWidget* parent, int left, int top, int width, int height, int fontSize,
                          bool bold, const std::string& text);
// The logo box, the title, the line of features and the tagline, from top on.
void AddSplashLogo(QObject* owner, QWidget* parent, const std::string& tagline, int top);

// The splash window, 480 x 220, borderless; the caller owns it.
std::unique_ptr<QWidget> CreateSplashForm();
// Shows the splash for durationMs, taking no user input meanwhile, and frees it before returning.
void ShowSplashScreen(int durationMs = 900);

// The about box, 560 x 548, with the web-site, update-check and continue buttons; the buttons use
// the port. The caller owns it.
std::unique_ptr<QDialog> CreateAboutBox(const TUpdateCheckPort& port);
// Runs the about box modally.
void ShowAboutBox(const TUpdateCheckPort& port);

} // namespace orvik
