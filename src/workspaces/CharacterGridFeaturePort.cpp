/*
 * Fills a callback table through which a character grid editor drives the tile map feature. Calls
 * about active objects, paint gestures, commits, stamp source and tile refresh go to the
 * coordinator itself, the cell, clipboard and paste calls to the command object it hands out. The
 * lambdas keep raw pointers to both, so the coordinator and its command object must outlive the
 * port and its copies. Nothing is cached in between: a call asks the live object again.
 */
#include "workspaces/CharacterGridWorkspaceHost.h"
#include "workspaces/TileMapCellCommands.h"
#include "workspaces/TileMapFeatureCoordinator.h"

namespace orvik {

TCharacterGridFeaturePort CharacterGridFeaturePortOf(TTileMapFeatureCoordinator& AFeature)
{
    TTileMapFeatureCoordinator* f = &AFeature;
    // Fetched once, when the port is built. The cell lambdas stay bound to this one object, so the
    // coordinator must keep the same instance for as long as the port is used.
    TTileMapCellCommands* cells = &AFeature.CellCommands();
    TCharacterGridFeaturePort port;
    port.ActiveTile = [f] { return f->ActiveTile(); };
    port.ActiveMap = [f] { return f->ActiveMap(); };
    port.ActiveGrid = [f] { return f->ActiveGrid(); };
    port.PastePreviewActive = [cells] { return cells->PastePreviewActive(); };
    port.PastePreviewCell = [cells] { return cells->PastePreviewCell(); };
    port.SetPastePreviewCell = [cells](TPoint ACell) { cells->SetPastePreviewCell(ACell); };
    port.CancelPastePreview = [cells] { cells->CancelPastePreview(); };
    port.CommitPastePreview = [cells] { cells->CommitPastePreview(); };
    // The explicit return type turns the address into a pointer to const, so the reader can't edit
    // the clipboard. The pointer is never null here; an empty clipboard has to be told by its own
    // HasData.
    port.GridClipboard = [cells]() -> const TCharacterGridClipboard* { return &cells->GridClipboard(); };
    port.BeginPaintGesture = [f] { f->BeginPaintGesture(); };
    port.EndPaintGesture = [f] { f->EndPaintGesture(); };
    port.PaintChangePending = [f] { return f->PaintChangePending(); };
    port.CancelPaintGesture = [f] { f->CancelPaintGesture(); };
    port.CommitGridChange = [f] { f->CommitGridChange(); };
    port.ClearGridRect = [cells](const TRect& ARect) { cells->ClearGridRect(ARect); };
    port.SelectedCharacterCell = [cells] { return cells->SelectedCharacterCell(); };
    port.SelectStampSource = [f](TStampSourceKind ASource, bool ASelectTool) { f->SelectStampSource(ASource, ASelectTool); };
    port.StampMapSource = [cells](TPoint ACell) { return cells->StampMapSource(ACell); };
    port.SprayMap = [cells](TPoint ACell, int ARadius, int ADensity) { return cells->SprayMap(ACell, ARadius, ADensity); };
    port.SetTileCell = [cells](TPoint ACell) { return cells->SetTileCell(ACell); };
    // AValue is passed on by reference, so a picked cell lands directly in the caller's variable.
    // The caller should read it only after a true result.
    port.TryPickTileCell = [cells](TPoint ACell, TCharacterCellRef& AValue) { return cells->TryPickTileCell(ACell, AValue); };
    port.SetMapCharacterCell = [cells](TPoint ACell) { return cells->SetMapCharacterCell(ACell); };
    port.TryPickMapCell = [cells](TPoint ACell, TCharacterCellRef& AValue) { return cells->TryPickMapCell(ACell, AValue); };
    port.ApplyMapLine = [cells](TPoint A, TPoint B) { return cells->ApplyMapLine(A, B); };
    port.ApplyMapRectangle = [cells](TPoint A, TPoint B, bool AFilled) { return cells->ApplyMapRectangle(A, B, AFilled); };
    port.FillMapRectWithTile = [cells](TPoint A, TPoint B) { return cells->FillMapRectWithTile(A, B); };
    port.FloodFillMap = [cells](TPoint ACell) { return cells->FloodFillMap(ACell); };
    port.BeginMapMove = [cells](TPoint ACell) { return cells->BeginMapMove(ACell); };
    port.CommitMapMove = [cells](TRect& AMovedRect) { return cells->CommitMapMove(AMovedRect); };
    port.CancelMapMove = [cells] { cells->CancelMapMove(); };
    port.InvalidateTile = [f](int ASet, int ATile) { f->InvalidateTile(ASet, ATile); };
    port.RefreshTilePreview = [f] { f->RefreshTilePreview(); };
    return port;
}

} // namespace orvik
