#pragma once
// A live session saved as a project file the way the program saves it (the active screen captured
// from the live picture first) and read back: the totals of what the reader built, with the bytes
// of the whole file written, printed by name in a failure.
#include "model/AtariGraphicsModes.h"
#include "model/CharacterConverter.h"
#include "model/CharacterGraphics.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/ProjectFile.h"
#include "model/files/ProjectFileLimits.h"
#include "support/ProjectFileTotalsPrinter.h"

#include <cstdint>
#include <vector>

namespace orvik::test {

// The file the main window's save writes of a session: outside a character mode the live
// characters are dropped, in one a picture without a set is converted first and the active
// screen's layout follows the live characters; the live documents go into the active screen,
// which spreads its shared character sets; then the file is built from the session. (That save
// lives in a library above the ones these tests link.)
inline std::vector<std::uint8_t> BuildAsTheMainWindowSaves(TEditorSession& ASession)
{
    TActiveScreenContext& context = ASession.ActiveScreenContext();
    const bool characterMode = GetAtariGraphicsModeInfo(ASession.GraphicsMode()).CharacterMode;
    const TSaveCharacterStep step = SaveCharacterStep(ASession.GraphicsMode(), ASession.CharacterDocument());
    if (step == TSaveCharacterStep::scsClear) ASession.CharacterDocument().Clear();
    if (step == TSaveCharacterStep::scsConvert)
        ConvertImageToCharacterDocument(&ASession.Image(), ASession.GraphicsMode(), ASession.ColorRegisters(),
                                        &ASession.CharacterDocument(), ASession.CharacterOptimization());
    if (context.LiveDocumentBound() && context.ActiveScreen() != nullptr) {
        if (characterMode) context.ActiveScreen()->CaptureCharacterLayout(&ASession.CharacterDocument());
        context.CaptureBoundScreen(nullptr);
    }
    const TProjectFileSource source{&ASession.Image(),       &ASession.Mask(),        &ASession.CharacterDocument(),
                                    &ASession.DliProgram(),  &ASession.PmgDocument(), &ASession.TileProject(),
                                    &context.Project()};
    TProjectFileSettings settings = TProjectFileSettings::Defaults();
    settings.PaletteSlots = ASession.PaletteSlots();
    settings.TileWidth = static_cast<std::uint16_t>(ASession.TileWidth());
    settings.TileHeight = static_cast<std::uint16_t>(ASession.TileHeight());
    settings.GraphicsMode = ASession.GraphicsMode();
    settings.ColorRegisters = ASession.ColorRegisters();
    settings.ProportionalPixels = ASession.ProportionalPixels();
    settings.ScreenGeometry = ASession.ScreenGeometry();
    settings.ActiveScreenId = context.ActiveScreenId();
    return BuildProjectFile(source, settings);
}

inline TProjectFileTotals SaveAndReadBack(TEditorSession& ASession)
{
    const std::vector<std::uint8_t> bytes = BuildAsTheMainWindowSaves(ASession);

    TScreenWorldProject screens;
    TTileProject tiles;
    TProjectFileTargets targets;
    targets.ScreenWorldProject = &screens;
    targets.TileProject = &tiles;
    TProjectFileSettings read;
    ReadProjectFile(bytes, targets, read);
    TProjectFileTotals totals = MeasureProjectFile(&screens, &tiles);
    totals.FileBytes = static_cast<std::int64_t>(bytes.size());
    return totals;
}

} // namespace orvik::test
