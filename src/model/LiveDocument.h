#pragma once
// The live picture state of the editor: the documents the tools work on, the project of screens
// with its active screen, and the settings and selection that go with the picture. The editor
// session owns one and lends it out read-only; screens, undo states and files copy it in and out
// whole, so that no caller lists its parts by hand.
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/CharacterGraphics.h"
#include "model/DliColorProgram.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/SelectionRegion.h"
#include "model/TileGraphics.h"

#include <cstdint>
#include <memory>

namespace orvik {

// The picture settings: what a screen stores beside its documents and a file header carries.
struct TEditorDocumentSettings {
    TFourColorSlots PaletteSlots{};
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFourColorWide;
    TAtariColorRegisters ColorRegisters;
    bool ProportionalPixels = false;
    TAtariScreenGeometry ScreenGeometry;
    // Unchecked here; a screen stores them clamped to 1..65535.
    std::int32_t TileWidth = 8;
    std::int32_t TileHeight = 8;
};

// The documents and the screen context are members that live as long as the live document:
// their contents change, the objects are never replaced, so pointers to them stay valid. Not
// copyable or movable, because a screen context may be bound to it.
class TLiveDocument {
public:
    // A picture of AWidth x AHeight (maximum pixel value 3, all 0), empty documents, an empty
    // project, no character layout, no selection, active slot 1, and the start settings: the
    // default mode and registers, the slots taken from those registers, the default geometry of
    // the width, tiles of 8 x 8. The image raises for a size it cannot hold.
    TLiveDocument(int AWidth, int AHeight);
    TLiveDocument(const TLiveDocument&) = delete;
    TLiveDocument& operator=(const TLiveDocument&) = delete;

    TPixelImage Image;
    // The same size as the image wherever the document is copied.
    TMaskLayer Mask;
    TCharacterDocument CharacterDocument;
    // Optional (the session has none): when present, a capture replaces the screen's layout
    // with it and a restore fills it from the screen's.
    std::unique_ptr<TCharacterMap> CharacterLayout;
    TTileProject TileProject;
    TDliColorProgram DliProgram;
    TPmgDocument PmgDocument;
    // The screens and the active screen id; the live picture is the active screen's working
    // copy once the context is bound to this document.
    TActiveScreenContext ActiveScreenContext;
    TEditorDocumentSettings Settings;
    // The palette slot the drawing tools paint with.
    std::int32_t ActiveSlot = 1;
    TSelectionRegion Selection;
    // The world-map workspace's selection, recorded with a project undo state.
    std::uint32_t SelectedWorldMapId = 0;
    std::uint32_t SelectedWorldScreenId = 0;
};

} // namespace orvik
