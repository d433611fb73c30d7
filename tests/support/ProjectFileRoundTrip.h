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

inline TProjectFileTotals SaveAndReadBack(TEditorSession& ASession)
{
    TActiveScreenContext& context = ASession.ActiveScreenContext();
    // As the main window prepares the characters: none outside a character mode, and in one a
    // picture without a set converted first.
    const bool characterMode = GetAtariGraphicsModeInfo(ASession.GraphicsMode()).CharacterMode;
    if (!characterMode) ASession.CharacterDocument().Clear();
    if (characterMode && ASession.CharacterDocument().CharacterSetCount() == 0)
        ConvertImageToCharacterDocument(&ASession.Image(), ASession.GraphicsMode(), ASession.ColorRegisters(),
                                        &ASession.CharacterDocument(), ASession.CharacterOptimization());
    if (context.LiveDocumentBound() && context.ActiveScreen() != nullptr) {
        // As the main window captures: in a character mode the layout follows the live characters.
        if (characterMode)
            context.ActiveScreen()->CaptureCharacterLayout(&ASession.CharacterDocument());
        context.CaptureBoundScreen(nullptr);
    }
    TProjectFileSource source;
    source.Image = &ASession.Image();
    source.Mask = &ASession.Mask();
    source.CharacterDocument = &ASession.CharacterDocument();
    source.DliProgram = &ASession.DliProgram();
    source.PmgDocument = &ASession.PmgDocument();
    source.TileProject = &ASession.TileProject();
    source.ScreenWorldProject = &context.Project();
    TProjectFileSettings settings = TProjectFileSettings::Defaults();
    settings.GraphicsMode = ASession.GraphicsMode();
    settings.ProportionalPixels = ASession.ProportionalPixels();
    settings.ScreenGeometry = ASession.ScreenGeometry();
    settings.ActiveScreenId = context.ActiveScreenId();
    const std::vector<std::uint8_t> bytes = BuildProjectFile(source, settings);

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
