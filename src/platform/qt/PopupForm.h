#pragma once
// Option popups: a small frameless window that opens next to the control that asked for it, runs
// its own event loop until the user picks something, and closes with mrCancel on a click outside
// it, when it loses activation, on the close-window shortcut or by its close box. Builders create
// the form, give it the look with PreparePopupForm, run it with RunPopupModal and free it after
// the run returned.
#include "platform/ModalResult.h"
#include "platform/ShiftState.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QFont;
class QPainter;
class QPushButton;

namespace orvik {

// What the popups need of the shell, filled by its owner; an empty member falls back to the
// plain behaviour given with it.
struct TPopupFormServices {
    // Empty: the retro look is off.
    std::function<bool()> IsRetroStyleActive;
    // Whether a key-down is the close-window shortcut of tool windows. Empty: no key closes.
    std::function<bool(std::uint16_t AKey, TShiftState AShift)> IsCloseShortcut;
    // Localises the form and runs the form-shown hooks; the caller shows it. Empty: nothing.
    std::function<void(QWidget& AForm)> PrepareShow;
    // Paints a retro caption bar. Empty: a plain bar in the palette's highlight colours.
    std::function<void(QPainter& APainter, const QRect& ABar, const QRect& ARightArea, const QRect& ALeftArea,
                       const QString& ACaption, const QFont& AFont, bool AActive)>
        PaintCaption;
};
TPopupFormServices& PopupFormServices();

class TRetroPopupForm : public QWidget {
    Q_OBJECT
public:
    // A top-level tool window owned by AOwner (freed with it unless the builder frees it first).
    explicit TRetroPopupForm(QWidget* AOwner);

    // 0 while open. Setting a result other than 0 during a run ends the run.
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult AResult);

    // The list-popup run: placed above the control, the form itself focused; the modal result is
    // not reset first.
    TModalResult RunAboveControl(QWidget* AAnchorControl);
    void PositionAboveControl(QWidget* AControl);

    // Empty without a strip.
    static QRect GemTitleCloseRect(const QWidget* ATitleBar);
    void PopupDeactivate();
    // True when consumed.
    bool PopupKeyDown(std::uint16_t AKey, TShiftState AShift);
    bool HasDroppedDownCombo() const;

    // Set by PreparePopupForm.
    std::function<void()> OnDeactivate;

protected:
    bool event(QEvent* AEvent) override;

private:
    friend TModalResult RunPopupModal(TRetroPopupForm& AForm, QWidget* AAnchorControl);
    TModalResult RunLoop(QWidget* AAnchorControl, bool AAbove);

    TModalResult FModalResult = mrNone;
    bool FRunning = false;
};

// Gives any form the popup look: frameless, the client size, colour $303030 and a 9-point
// fixed-pitch font. A caption strip PopupTitleBarHeight high goes across its top: with the retro
// look only when asked for (builders place their controls below it), without it always (there in
// place of a window manager's frame: it moves the popup, and a builder that did not ask for it
// gets its controls moved below it and the form taller by it when the form is first shown). Only a
// TRetroPopupForm also gets the key and deactivation handling.
void PreparePopupForm(QWidget& AForm, const QString& ACaption, int AClientWidth, int AClientHeight,
                      bool AWithTitleBar);
inline constexpr int PopupTitleBarHeight = 22;

// The caption strip's face: the retro caption with the retro look, else the caption in the
// palette's highlight colours; and the close box.
void PaintPopupTitle(QPainter& APainter, const QWidget& AForm, const QWidget& ATitleBar);

// Places the form next to the anchor, shows it and runs it until it has a modal result, is hidden
// or the application quits; then hides it and returns the result (0 when nothing was chosen). The
// caller frees the form.
TModalResult RunPopupModal(TRetroPopupForm& AForm, QWidget* AAnchorControl);

// Which side of its control a popup opens on: 0 below (bar at the top), 1 above (bar at the
// bottom), 2 right (bar at the left), 3 left (bar at the right).
int PopupSideOfControl(const QWidget* AControl);
void PositionPopupNearControl(QWidget* AForm, QWidget* AControl);
// The placement rules, in screen coordinates.
QPoint PopupPositionNearRect(const QRect& AControl, const QRect& AWorkArea, const QSize& APopup, int ASide);
QPoint PopupPositionAboveRect(const QRect& AControl, const QRect& AWorkArea, const QSize& APopup);

// How a bar is aligned in its window; popups of its buttons open away from that edge. A bar that
// names none opens them below its buttons.
enum class TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
// The program's bars are tool bars, whose area says it; a seam for tests of other bars.
void SetControlAlign(QWidget& AControl, TAlign AAlign);
TAlign ControlAlign(const QWidget& AControl);

// Ends a modal window's run with a result: a dialog is done with it, a popup takes it as its
// modal result. Other windows are left alone.
void SetFormModalResult(QWidget& AForm, TModalResult AResult);

// A click on the button ends the form's run with AResult.
void SetButtonModalResult(QPushButton& AButton, QWidget& AForm, TModalResult AResult);
// Esc cancels and Enter presses the focused button that has a result, else the visible, enabled
// default one, as in a dialog; the key handler installed before keeps its turn first.
void InstallPopupDialogKeys(TRetroPopupForm& AForm);

} // namespace orvik
