#pragma once
// Plain rules of the brush popups and the brush library editor: the file choices the editor asks
// its owner for, the cell grid's geometry, the colour buttons and the editing steps of one page.
#include "model/BrushDefinition.h"
#include "model/BrushPreviewPalette.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvik {

// Told after every change of the brush, so the canvas cursor and the previews follow.
using TBrushChangedEvent = std::function<void()>;

// The program's file dialog as the editor sees it (it sits below the dialog's library); an empty
// slot means no file can be chosen and the button does nothing.
struct TBrushLibraryFileSlots {
    // A library file to read; false when nothing was chosen.
    std::function<bool(std::string& AFileName)> ChooseOpenFileName;
    // Where to write ADefinition, whose library text is AText (for the dialog's preview of the
    // file about to be written); false when nothing was chosen.
    std::function<bool(const TBrushDefinition& ADefinition, const std::string& AText, std::string& AFileName)>
        ChooseSaveFileName;
};

} // namespace orvik
