#pragma once
// The map list: a floating tool window listing the screens and maps of the tile project, with an
// options menu of the map commands. Each change is announced before (the owner records undo) and
// after it; one after which the project file could not hold the project is refused before anything
// changes (in its dialog, which keeps the entries). File choices and the split of a map go through
// the owner's handlers.
#include "shell/IconSheet.h"
#include "workspaces/TilePreviewRules.h"
#include "workspaces/TileStepGrowth.h"

#include <QPointer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace orvik {

// The owner's handlers; every one may be empty. An empty file handler leaves its command doing
// nothing; an empty OnConvertMap keeps the split disabled.
struct TMapListWindowEvents {
    std::function<void()> OnSelectionChanged;
    std::function<void()> OnBeforeChange;
    std::function<void()> OnChanged;
    std::function<void()> OnClose;
    // The split of a map into screens.
    std::function<void(TCharacterMap& AMap)> OnConvertMap;
    // The program's file dialog: the map file to load, nothing when cancelled.
    std::function<std::optional<std::filesystem::path>()> ChooseLoadFile;
    // The save dialog for AMap (suggested name and pending preview are the owner's), nothing when
    // cancelled.
    std::function<std::optional<std::filesystem::path>(const TCharacterMap& AMap)> ChooseSaveFile;
    // The whole project file as a save writes it now, which a step is held to (empty: the listed
    // project alone).
    TMeasureProjectFile MeasureProject;
};

struct TMapListWindowOptions {
    bool DeveloperMode = false;
    // The options button's icon; without a sheet or with a negative index it shows a text mark.
    const TIconBitmap* IconAtlas = nullptr;
    int IconIndex = -1;
    TIconColorMode IconColorMode = TIconColorMode::icmOriginal;
    TColor IconColor = 0;
};

class TMapListWindow {
public:
    TMapListWindow(QWidget* AOwner, const TMapListWindowEvents& AEvents, const TMapListWindowOptions& AOptions = {});
    ~TMapListWindow();
    TMapListWindow(const TMapListWindow&) = delete;
    TMapListWindow& operator=(const TMapListWindow&) = delete;

    QWidget* Form() const { return FForm; }

    // The project whose maps are listed and changed (not owned). Raises no event.
    void UpdateProject(TTileProject* AProject);
    // Raises OnSelectionChanged when the clamped index changed.
    void SelectMap(int AMapIndex);
    TCharacterMap* SelectedMap() const;
    int SelectedMapIndex() const;

    // The map commands (also the options menu's items).
    void NewMapClick();
    void DuplicateMapClick();
    void RenameMapClick();
    void ResizeMapClick();
    void ToggleKindClick();
    void DeleteMapClick();
    void ConvertMapClick();
    void LoadMapClick();
    void SaveMapClick();
    // The enabled state of each menu item for the current selection.
    TMapListMenuState MenuState() const;
    // Opens the options menu at its button (the menu's run ends when an item was chosen or the
    // menu closed).
    void ShowOptionsMenu();

    // Moves the form near the owner the first time (owner + 120, 120), shows it, brings it up.
    void ShowNear(QWidget* AOwnerForm);
    void Hide();
    bool Visible() const;

    class TImpl;

private:
    QPointer<QWidget> FForm;
    std::unique_ptr<TImpl> FImpl;
};

} // namespace orvik
