#include "mainwindow/coordinators/MainIconCommands.h"

#include "mainwindow/coordinators/MainCommandRouter.h"
#include "model/EditorSession.h"
#include "platform/Errors.h"

#include <utility>

namespace orvik {

namespace {

void IconCommandRun(const std::function<void()>& AAction)
{
    if (AAction) AAction();
}

} // namespace

TMainIconCommandCoordinator::TMainIconCommandCoordinator(TEditorSession* ASession, TMainIconCommandPort APort)
    : FSession(ASession), FPort(std::move(APort))
{
    if (FSession == nullptr) throw EArgumentNilException("Koordynator polecen ikon wymaga sesji edytora.");
}

bool TMainIconCommandCoordinator::ExecuteOption(TShortcutAction AAction)
{
    TMainOptionGroup group{};
    int index = 0;
    if (!OptionCommandGroup(AAction, group, index)) return false;
    switch (group) {
    case TMainOptionGroup::mogShapeFill:
        if (FPort.SetFillShape) FPort.SetFillShape(index == 1);
        IconCommandRun(FPort.UpdateModeControls);
        IconCommandRun(FPort.InvalidateCanvas);
        IconCommandRun(FPort.UpdateStatus);
        return true;
    default:
        return false;
    }
}

void TMainIconCommandCoordinator::SelectColor(int ASlot)
{
    FSession->SetActiveSlot(ASlot);
    IconCommandRun(FPort.UpdateSlots);
}

} // namespace orvik
