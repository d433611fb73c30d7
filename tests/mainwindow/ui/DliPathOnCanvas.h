#pragma once
// A player's path of the active screen, opened for editing on the main window's canvas as a person
// opens it: from the DLI button's popup.
#include "mainwindow/ui/MainForm.h"

#include "dli_pmg/PmgCanvasOverlay.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/DliAutomation.h"
#include "model/ScreenWorldModel.h"
#include "support/ModalAnswer.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QTest>

#include <cstdint>

namespace orvik::test {

// A path on HPOSP0 through (20, 100), (100, 140) and (180, 120).
inline TDliAutomationTrack& AddHposPath(TMainForm& AForm)
{
    TDliAutomation& path =
        AForm.Session().ActiveScreenContext().ActiveScreen()->DliAutomations().Add(TDliAutomationKind::dakPmgPath, "P/M 1");
    path.SetStartLine(20);
    path.SetEndLine(180);
    TDliAutomationTrack& track = path.AddTrack(TDliAutomationTarget::ForPmg(TDliPmgRegister::dprHPOSP0));
    track.AddPoint(20, 100);
    track.AddPoint(100, 140);
    track.AddPoint(180, 120);
    return track;
}

// The paths window, opened from the popup of the DLI button.
inline void OpenDliPathWindow(TMainForm& AForm)
{
    const TModalAnswer answer([](QWidget& APopup) {
        QTest::mouseClick(APopup.findChild<QAbstractButton*>("DliPathWindowButton"), Qt::LeftButton);
    });
    QTest::mouseClick(AForm.UiShell().GetButton(TIconButtonId::ibDliColors), Qt::RightButton);
}

// Where a point of an HPOSP0 path at the line and value is drawn on the canvas, scrolled into view.
inline QPoint DliPathPointOnCanvas(TMainForm& AForm, int ALine, int AValue)
{
    TMainViewportCoordinator& viewport = AForm.ViewportCoordinator();
    TDliAutomationTrack at(TDliAutomationTarget::ForPmg(TDliPmgRegister::dprHPOSP0));
    at.AddPoint(static_cast<std::uint16_t>(ALine), static_cast<std::uint8_t>(AValue));
    const TPoint p = PathPointCanvasPosition(&at, 0, AForm.Session().ScreenGeometry(), viewport.PixelScreenHeight(),
                                             viewport.PixelScreenWidth(), viewport.PixelAspectX());
    AForm.UiControls().ScrollBox->ensureVisible(p.X, p.Y, 60, 60);
    return {p.X, p.Y};
}

} // namespace orvik::test
