#pragma once
// The tile preview: a dockable tool window showing every tile of one tile set as a thumbnail in
// a box. The user picks the tile that the tile editor and the stamp use, zooms (x1..x4), switches
// the compact view and runs the tile commands from a column of six icon buttons or by key.
//
// The window changes no project itself: its commands go to the owner through the events, and the
// owner reports back with NotifyBeforeChange / NotifyChanged / StoreSelection. The box layout is
// redone only when its signature changes and a thumbnail is rendered again only when what it
// shows changed. All content sits in ContentControl(), which docking moves.
#include "shell/IconLayout.h"
#include "shell/IconSheet.h"
#include "shell/KeyboardShortcuts.h"
#include "workspaces/TilePreviewRules.h"

#include <QPointer>

#include <filesystem>
#include <functional>
#include <memory>

class QWidget;

namespace orvik {

class TAtariPalette;
class TCharacterDocument;

// The owner's handlers; every one may be empty.
struct TTilePreviewWindowEvents {
    std::function<void()> OnSelectionChanged;
    // A double click on a tile.
    std::function<void()> OnOpenTile;
    // Raised by NotifyBeforeChange, before the owner changes the project (it records undo).
    std::function<void()> OnBeforeChange;
    // Raised by NotifyChanged, after the window re-laid itself out for the change.
    std::function<void()> OnChanged;
    // A tile command from an action button or a key: saTilePreviewAdd .. saTilePreviewDelete.
    // saTilePreviewFromSelection comes only while CreateFromSelectionEnabled.
    std::function<void(TShortcutAction ACommand)> OnTileCommand;
    // A command of the tile-set list's context menu or of the tile-set options popup. It runs
    // while the popup is still open, so its dialogs stand over it.
    std::function<void(TTileSetCommand ACommand)> OnTileSetCommand;
    // The user closed the form (it is only hidden).
    std::function<void()> OnClose;
};

struct TTilePreviewWindowOptions {
    bool DeveloperMode = false;
    TIconColorMode IconColorMode = TIconColorMode::icmOriginal;
    TColor IconColor = 0;
    // The settings INI holding [TilePreviewIcons] and the icon layout file; empty for the
    // program's own files.
    std::filesystem::path SettingsFile;
    std::filesystem::path IconLayoutFile;
};

class TTilePreviewWindow {
public:
    TTilePreviewWindow(QWidget* AOwner, const TTilePreviewWindowEvents& AEvents,
                       const TTilePreviewWindowOptions& AOptions = {});
    ~TTilePreviewWindow();
    TTilePreviewWindow(const TTilePreviewWindow&) = delete;
    TTilePreviewWindow& operator=(const TTilePreviewWindow&) = delete;

    QWidget* Form() const { return FForm; }
    QWidget* ContentControl() const { return FContentControl; }

    // New inputs (none owned). Another project object empties the thumbnail cache; the layout
    // moves only when its signature changed. Raises no event.
    void UpdateProject(const TTileProject* AProject, const TCharacterDocument* ACharacterDocument,
                       const TAtariPalette* APalette, bool AProportionalPixels);
    // Raises OnSelectionChanged when the normalised pair changed.
    void SelectTile(int ATileSetIndex, int ATileIndex);
    // Sets the pair without any event or repaint; for the owner's commands, which follow it with
    // NotifyChanged / NotifySelectionChanged.
    void StoreSelection(int ATileSetIndex, int ATileIndex);

    // For the owner's commands: OnBeforeChange; relayout, status, repaint and OnChanged; status
    // and OnSelectionChanged.
    void NotifyBeforeChange();
    void NotifyChanged();
    void NotifySelectionChanged();

    // The tile-set list popup at AButton: picking a row shows that set at once; true when a set
    // was double-clicked to be opened. False without button or project.
    bool ShowTileSetList(QWidget* AButton);
    // The five tile-set commands as buttons in a popup at AButton.
    void ShowTileSetOptions(QWidget* AButton);
    // The two popups built for AButton's window but not run.
    std::unique_ptr<QWidget> CreateTileSetListPopup(QWidget* AButton);
    std::unique_ptr<QWidget> CreateTileSetOptionsPopup(QWidget* AButton);
    // Runs a tile command as its button would (saTilePreviewAdd .. saTilePreviewDelete).
    void ExecuteTileCommand(TShortcutAction ACommand);

    // Moves the form near the owner the first time (owner + 80, 80), shows it, brings it up.
    void ShowNear(QWidget* AOwnerForm);
    void Hide();
    bool Visible() const;

    void Invalidate();
    void Repaint();
    void InvalidateTile(int ATileSetIndex, int ATileIndex);

    bool CompactView() const;
    void SetCompactView(bool AValue);
    // 1..4; values outside are clamped.
    int PreviewScale() const;
    void SetPreviewScale(int AValue);
    // A seam for tests: the program only sets it.
    bool CreateFromSelectionEnabled() const;
    void SetCreateFromSelectionEnabled(bool AValue);
    void ConfigureIconAppearance(TIconColorMode AIconColorMode, TColor AIconColor);

    const TMapTileDefinition* SelectedTile() const;
    int SelectedTileIndex() const;
    int SelectedTileSetIndex() const;
    // Seams for tests and the benchmarks. Thumbnails rendered so far.
    int RenderCount() const;
    // Layout rebuilds so far (a rebuild that found its signature current is not counted).
    int LayoutCount() const;
    // The box rectangles of the shown set, in paint-box coordinates.
    const std::vector<TRect>& TileRects() const;
    // Seams for tests: the action buttons by slot and the columns they stand in.
    QWidget* ActionButton(int ASlot) const;
    int ActionColumns() const;

    class TImpl;

private:
    QPointer<QWidget> FForm;
    QPointer<QWidget> FContentControl;
    std::unique_ptr<TImpl> FImpl;
};

} // namespace orvik
