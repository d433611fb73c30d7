#include "model/EditorSession.h"

#include <algorithm>

namespace orvik {

namespace {

using enum TEditorSessionChangePart;

int RequireSessionSide(int AWidth, int AHeight)
{
    if (AWidth <= 0 || AHeight <= 0)
        throw EArgumentOutOfRangeException("Rozmiar dokumentu sesji musi byc dodatni.");
    return AWidth;
}

bool IsEmptyRect(const TRect& ARect) { return ARect.Right <= ARect.Left || ARect.Bottom <= ARect.Top; }

} // namespace

TEditorSessionChange TEditorSessionChange::Create(TEditorSessionChangeParts AParts)
{
    TEditorSessionChange change;
    change.FParts = AParts;
    return change;
}

TEditorSessionChange TEditorSessionChange::ForRegion(TEditorSessionChangeParts AParts, const TRect& ARegion)
{
    TEditorSessionChange change;
    change.FParts = AParts;
    change.FRegion = ARegion;
    change.FHasRegion = !IsEmptyRect(ARegion);
    return change;
}

void TEditorSessionChange::Merge(const TEditorSessionChange& AChange)
{
    FParts = FParts + AChange.FParts;
    if (!AChange.FHasRegion) return;
    if (FHasRegion) {
        FRegion = {std::min(FRegion.Left, AChange.FRegion.Left), std::min(FRegion.Top, AChange.FRegion.Top),
                   std::max(FRegion.Right, AChange.FRegion.Right), std::max(FRegion.Bottom, AChange.FRegion.Bottom)};
    } else {
        FRegion = AChange.FRegion;
        FHasRegion = true;
    }
}

// ---------------------------------------------------------------------------------------------

TEditorSession::TEditorSession(int AWidth, int AHeight)
    : FImage(RequireSessionSide(AWidth, AHeight), AHeight),
      FMask(AWidth, AHeight),
      FSnapshotCache(std::make_shared<TUndoSnapshotCache>()),
      FUndoManager(HistoryLimit, FSnapshotCache),
      FRedoManager(HistoryLimit, FSnapshotCache),
      FPaletteSlots(GetFourColorSlots(DefaultColorRegisters())),
      FGraphicsMode(DefaultGraphicsMode()),
      FColorRegisters(DefaultColorRegisters()),
      FScreenGeometry(DefaultScreenGeometry(AWidth, GetAtariGraphicsModeInfo(DefaultGraphicsMode()).PixelAspectX))
{
}

TEditorSession::~TEditorSession() { FActiveScreenContext.UnbindLiveDocument(); }

TEditorSessionChange TEditorSession::BindLiveDocument()
{
    FActiveScreenContext.BindLiveDocument(&FImage, &FMask, &FCharacterDocument, nullptr, &FDliProgram, &FPmgDocument,
                                          FPaletteSlots, FGraphicsMode, FColorRegisters, FProportionalPixels,
                                          FScreenGeometry, FTileWidth, FTileHeight);
    return TEditorSessionChange::Create({escScreenContext});
}

TEditorSessionChange TEditorSession::ApplyDocumentSettings(const TEditorDocumentSettings& ASettings)
{
    FPaletteSlots = ASettings.PaletteSlots;
    FGraphicsMode = ASettings.GraphicsMode;
    FColorRegisters = ASettings.ColorRegisters;
    FProportionalPixels = ASettings.ProportionalPixels;
    FScreenGeometry = ASettings.ScreenGeometry;
    FTileWidth = ASettings.TileWidth;
    FTileHeight = ASettings.TileHeight;
    return TEditorSessionChange::Create({escPalette, escMode, escGeometry});
}

TEditorSessionChange TEditorSession::AdoptLoadedDocument(const TEditorDocumentSettings& ASettings,
                                                         const std::string& AFileName)
{
    TEditorSessionChange change = ApplyDocumentSettings(ASettings);
    change.Merge(SetDocumentMetadata(AFileName, false));
    change.Merge(TEditorSessionChange::Create(
        {escImage, escMask, escCharacterData, escTileData, escDli, escPmg, escScreenContext}));
    return change;
}

TEditorSessionChange TEditorSession::ClearHistory()
{
    FUndoManager.Clear();
    FRedoManager.Clear();
    return TEditorSessionChange::Create({escHistory});
}

TEditorSessionChange TEditorSession::SetDocumentMetadata(const std::string& AFileName, bool AModified)
{
    FCurrentFileName = AFileName;
    FModified = AModified;
    return TEditorSessionChange::Create({escMetadata});
}

} // namespace orvik
