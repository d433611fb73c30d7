#pragma once
// A project holding something of every kind the project file holds, each well within its limits:
// whatever the writers check, they check in it. The tests that find every check of the writers
// judge it.
#include "model/CanvasGuides.h"
#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"

namespace orvik::test {

// A character screen with its sets, layout, DLI program, automation and a guide, a plain screen,
// a world map holding the first, a tile set with a tile and a map. Returns the character screen.
inline TScreenDocument& FillEveryKind(TScreenWorldProject& AScreens, TTileProject& ATiles)
{
    TScreenDocument& screen = AScreens.AddScreen("Znaki", 160, 16);
    screen.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    TCharacterDocument& characters = screen.CharacterDocument();
    characters.AddCharacterSet().SetSourceFileName("zestaw.fnt");
    characters.Screen().Resize(40, 2);
    screen.CaptureCharacterLayout(&characters);
    screen.DliProgram().Add().Line = 8;
    TDliAutomation& gradient = screen.DliAutomations().Add(TDliAutomationKind::dakColorGradient, "Niebo");
    gradient.SetEndLine(15);
    TDliAutomationTrack& track = gradient.AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK));
    track.AddPoint(0, 0x94);
    track.AddPoint(15, 0x24);
    screen.Guides().Add(TCanvasGuideOrientation::cgoVertical, 5);
    const TScreenDocument& plain = AScreens.AddScreen("Obraz", 160, 16);
    TWorldMap& world = AScreens.AddMap("Swiat", 2, 1);
    world.SetScreenId(0, 0, screen.Id());
    world.SetScreenId(1, 0, plain.Id());
    ATiles.AddTileSet("Zestaw").AddTile("Kafel", 2, 2, {});
    ATiles.AddMap("Mapa", TCharacterMapKind::cmkMap, 4, 4);
    return screen;
}

} // namespace orvik::test
