#include "platform/qt/WindowActivation.h"

namespace orvik {

void BringShownWindowForward(QWidget& AWindow)
{
    AWindow.raise();
    if (!AWindow.testAttribute(Qt::WA_ShowWithoutActivating)) AWindow.activateWindow();
}

TShowWithoutActivating::TShowWithoutActivating(QWidget& AWindow)
    : FWindow(&AWindow), FWas(AWindow.testAttribute(Qt::WA_ShowWithoutActivating))
{
    AWindow.setAttribute(Qt::WA_ShowWithoutActivating, true);
}

TShowWithoutActivating::~TShowWithoutActivating()
{
    if (FWindow) FWindow->setAttribute(Qt::WA_ShowWithoutActivating, FWas);
}

} // namespace orvik
