#include "mainwindow/coordinators/MainIconCommands.h"

#include "model/EditorSession.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvik::main_icon_commands_tests {
namespace {

using enum TShortcutAction;

class IconCommandsFixture : public testing::Test {
protected:
    IconCommandsFixture() : Coordinator(&Session, MakePort()) {}

    TMainIconCommandPort MakePort()
    {
        TMainIconCommandPort port;
        port.InvalidateCanvas = [this] { Log.push_back("invalidate canvas"); };
        port.UpdateStatus = [this] { Log.push_back("status"); };
        port.UpdateSlots = [this] { Log.push_back("slots " + std::to_string(Session.ActiveSlot())); };
        port.UpdateModeControls = [this] { Log.push_back("mode controls"); };
        port.SetFillShape = [this](bool AFilled) { Log.push_back(AFilled ? "filled" : "outline"); };
        return port;
    }

    TEditorSession Session{8, 8};
    std::vector<std::string> Log;
    TMainIconCommandCoordinator Coordinator;
};

TEST_F(IconCommandsFixture, TheShapeOptionsSetTheFillThenRefreshControlsCanvasAndStatus)
{
    struct TCase {
        TShortcutAction Action;
        bool Handled;
        std::vector<std::string> Log;
    };
    const TCase cases[] = {
        {saOptionShapeFilled, true, {"filled", "mode controls", "invalidate canvas", "status"}},
        {saOptionShapeOutline, true, {"outline", "mode controls", "invalidate canvas", "status"}},
        // Options of other groups pass on until their branches exist; plain commands are no options.
        {saOptionStampTile, false, {}},
        {saEditUndo, false, {}},
    };
    for (const TCase& c : cases) {
        Log.clear();
        EXPECT_EQ(Coordinator.ExecuteOption(c.Action), c.Handled) << static_cast<int>(c.Action);
        EXPECT_EQ(Log, c.Log) << static_cast<int>(c.Action);
    }
}

TEST_F(IconCommandsFixture, EmptySlotsAreSkipped)
{
    TMainIconCommandCoordinator bare(&Session, {});
    EXPECT_TRUE(bare.ExecuteOption(saOptionShapeFilled));
    bare.SelectColor(3);
    EXPECT_EQ(Session.ActiveSlot(), 3);
}

TEST_F(IconCommandsFixture, SelectingAColourSetsTheActiveSlotBeforeTheSlotsAreRefreshed)
{
    Coordinator.SelectColor(2);
    EXPECT_EQ(Session.ActiveSlot(), 2);
    EXPECT_EQ(Log, (std::vector<std::string>{"slots 2"}));
    EXPECT_THROW(TMainIconCommandCoordinator(nullptr, {}), EArgumentNilException);
}

} // namespace
} // namespace orvik::main_icon_commands_tests
