/*
 * Builds and runs the world map popups (a list with a context menu, and a column of command
 * buttons) and the dialog that asks for a map's name, size and anchor. Both popups take their
 * commands from one table, so a command behaves the same in either place, and they report to the
 * caller's handlers instead of changing the project. The Create functions build a form without
 * running it; the Show and Execute functions build it, run it and destroy it on return. The
 * popups' callbacks hold the raw project pointer, so the project must outlive the popup.
 */
#include "workspaces/ui/WorldMapWindows.h"

#include "platform/AppText.h"
#include "platform/Format.h"
#include "platform/qt/PopupForm.h"
#include "shell/KeyboardShortcuts.h"
#include "shell/ui/FormLocalizer.h"
#include "workspaces/ui/AssetListPopup.h"
#include "workspaces/ui/DialogRows.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orvik {

namespace world_map_windows_cpp {

// Accepts a null project, which counts as having no maps, so the callbacks below need no null test
// of their own.
bool HasWorldMap(const TScreenWorldProject* AProject, std::uint32_t AId)
{
    return AProject != nullptr && AProject->FindMapById(AId) != nullptr;
}

// The eight commands in the options popup's order, with the button keys the menu shares.
std::vector<TAssetCommand> WorldMapCommands(const TScreenWorldProject* AProject,
                                            const TWorldMapListHandlers& AHandlers, bool AForMenu)
{
    const auto selected = [AProject](std::uint32_t AId) { return HasWorldMap(AProject, AId); };
    const auto always = [](std::uint32_t) { return true; };
    const auto item = [&](const char* AMenuName, int AIndex, const char* AText, TShortcutAction ATag,
                          TWorldMapCommand ACommand, bool ANeedsMap) {
        // Copied because the run callback outlives this call, while AHandlers is only a reference
        // to the caller's object.
        const auto onCommand = AHandlers.OnCommand;
        std::function<bool(std::uint32_t)> run = [onCommand, ACommand, ANeedsMap, AProject](std::uint32_t AId) {
            // The id is looked up again at the moment of the click. An id with no map becomes 0,
            // which load and new pass on to the handler, while a command that needs a map returns
            // false without calling it.
            const std::uint32_t id = HasWorldMap(AProject, AId) ? AId : 0;
            if (!onCommand || (ANeedsMap && id == 0)) return false;
            return onCommand(ACommand, id);
        };
        // The menu and the buttons differ only in the control name; the caption key stays the
        // same, so index 3 gives a key ending in tbutton_3.caption for both. The explicit
        // std::function is needed because the two lambdas have different types and the conditional
        // operator needs a common one.
        return TAssetCommand{AForMenu ? AMenuName : "TButton_" + std::to_string(AIndex),
                             "ui.tretropopupform_opcje_map_swiata.tbutton_" + std::to_string(AIndex) + ".caption",
                             AText, static_cast<std::int32_t>(ATag),
                             ANeedsMap ? std::function<bool(std::uint32_t)>(selected) : always, std::move(run)};
    };
    using enum TShortcutAction;
    using enum TWorldMapCommand;
    // The empty entries are the gaps between groups, at positions 3 and 8. The options popup
    // removes one by position, so adding or moving a command before it means changing that code
    // too.
    return {
        item("WorldMapListLoadMenuItem", 3, "Wczytaj mape...", saOptionWorldMapLoad, wmcLoad, false),
        item("WorldMapListSaveMenuItem", 4, "Zapisz mape...", saOptionWorldMapSave, wmcSave, true),
        item("WorldMapListExportMenuItem", 5, "Eksportuj mape...", saOptionWorldMapExport, wmcExport, true),
        TAssetCommand{},
        item("WorldMapListNewMenuItem", 6, "Nowa mapa swiata...", saOptionWorldMapNew, wmcNew, false),
        item("WorldMapListDuplicateMenuItem", 7, "Duplikuj mape...", saOptionWorldMapDuplicate, wmcDuplicate, true),
        item("WorldMapListRenameMenuItem", 8, "Zmien nazwe...", saOptionWorldMapRename, wmcRename, true),
        item("WorldMapListResizeMenuItem", 9, "Zmien rozmiar...", saOptionWorldMapResize, wmcResize, true),
        TAssetCommand{},
        item("WorldMapListDeleteMenuItem", 10, "Usun mape...", saOptionWorldMapDelete, wmcDelete, true),
    };
}

} // namespace world_map_windows_cpp

using namespace world_map_windows_cpp;

// Ids and Rows are filled in step, one entry of each per map in project order, and each row has
// its cells in the order of Columns. With a null project both stay empty.
std::unique_ptr<TRetroPopupForm> CreateWorldMapListPopup(QWidget* AOwner, const TScreenWorldProject* AProject,
                                                         std::uint32_t ASelectedMapId,
                                                         const TWorldMapListHandlers& AHandlers)
{
    TAssetListPopupSetup setup;
    setup.FormName = "WorldMapPopup";
    setup.Caption = "Mapy swiata";
    setup.ClientWidth = 480;
    setup.ClientHeight = 260;
    setup.ListName = "WorldMapListView";
    setup.MenuName = "WorldMapListContextMenu";
    setup.Columns = {"Nazwa", "Rozmiar", "Zajete", "ID"};
    setup.ColumnWidths = {230, 90, 75, 55};
    setup.SelectedId = ASelectedMapId;
    if (AProject) {
        for (int i = 0; i < AProject->MapCount(); ++i) {
            const TWorldMap& map = AProject->GetMap(i);
            setup.Ids.push_back(map.Id());
            setup.Rows.push_back({map.Name(), Format("%dx%d", {map.WidthScreens(), map.HeightScreens()}),
                                 std::to_string(CountPlacedWorldMapCells(map)), Format("#%d", {map.Id()})});
        }
        // A selection that no longer exists falls back to the first map; with no maps the id is
        // left as passed.
        if (AProject->MapCount() > 0 && !HasWorldMap(AProject, ASelectedMapId)) setup.SelectedId = AProject->GetMap(0).Id();
    }
    // Looks the map up by id on every call, so the text follows the map's current name and size. A
    // map of 12 cells with 5 placed shows 5 as used and 7 as empty.
    setup.StatusText = [AProject](std::uint32_t AId) {
        const TWorldMap* map = AProject ? AProject->FindMapById(AId) : nullptr;
        if (!map) return AppText("status.world_map.empty", "Brak mapy swiata");
        const int used = CountPlacedWorldMapCells(*map);
        return AppTextFmt("status.world_map.selection", "Mapa: %s | %dx%d ekranow | zajete: %d | puste: %d",
                          {map->Name(), map->WidthScreens(), map->HeightScreens(), used, map->CellCount() - used});
    };
    setup.OnSelectionChanged = AHandlers.OnSelectionChanged;
    setup.OnOpen = AHandlers.OnOpenMap;
    setup.MenuItems = WorldMapCommands(AProject, AHandlers, true);
    return CreateAssetListPopup(AOwner, setup);
}

std::unique_ptr<TRetroPopupForm> CreateWorldMapOptionsPopup(QWidget* AOwner, const TScreenWorldProject* AProject,
                                                            std::uint32_t ASelectedMapId,
                                                            const TWorldMapListHandlers& AHandlers)
{
    std::uint32_t selected = ASelectedMapId;
    // The same fallback as in the list popup, so the buttons that need a map act on the first one
    // when the given id is unknown.
    if (AProject && AProject->MapCount() > 0 && !HasWorldMap(AProject, selected)) selected = AProject->GetMap(0).Id();
    auto buttons = WorldMapCommands(AProject, AHandlers, false);
    // The options popup has a gap only before delete.
    buttons.erase(buttons.begin() + 3);
    return CreateAssetButtonsPopup(AOwner, "WorldMapOptionsPopup", "Opcje map swiata", 250, 296, selected, buttons);
}

void ShowWorldMapListPopup(QWidget* AOwner, QWidget* AButton, const TScreenWorldProject* AProject,
                           std::uint32_t ASelectedMapId, const TWorldMapListHandlers& AHandlers)
{
    auto popup = CreateWorldMapListPopup(AOwner, AProject, ASelectedMapId, AHandlers);
    RunPopupModal(*popup, AButton);
}

void ShowWorldMapOptionsPopup(QWidget* AOwner, QWidget* AButton, const TScreenWorldProject* AProject,
                              std::uint32_t ASelectedMapId, const TWorldMapListHandlers& AHandlers)
{
    auto popup = CreateWorldMapOptionsPopup(AOwner, AProject, ASelectedMapId, AHandlers);
    RunPopupModal(*popup, AButton);
}

// The object names given here are how ExecuteWorldMapDefinitionDialog finds the fields again, so
// both must change together. The name and anchor rows exist only when their flags are set.
std::unique_ptr<QDialog> CreateWorldMapDefinitionDialog(QWidget* AOwner, const std::string& ACaption, bool AShowName,
                                                        bool AShowAnchor, const TWorldMapDialogOptions& ADefaults)
{
    TDialogRows rows(AOwner, "WorldMapDefinitionDialog", ACaption);
    if (AShowName) {
        rows.AddLabel("NameLabel", AppText("dialog.common.name", "Nazwa:"));
        rows.AddEdit("NameEdit", ADefaults.Name);
        rows.NextRow();
    }
    rows.AddLabel("WidthLabel", AppText("dialog.common.width", "Szerokosc:"));
    rows.AddNumberEdit("WidthEdit", ADefaults.Width, 1, WorldMapDialogMaxSide);
    rows.NextRow();
    rows.AddLabel("HeightLabel", AppText("dialog.common.height", "Wysokosc:"));
    rows.AddNumberEdit("HeightEdit", ADefaults.Height, 1, WorldMapDialogMaxSide);
    rows.NextRow();
    if (AShowAnchor) {
        rows.AddLabel("AnchorLabel", AppText("dialog.common.anchor", "Kotwica:"));
        // The row index is the numeric value of TWorldMapResizeAnchor, cast here and cast back on
        // reading, so the order of the texts must match the enum.
        rows.AddCombo("AnchorCombo",
                      {AppText("dialog.anchor.top_left", "Lewy gorny rog"), AppText("dialog.anchor.center", "Srodek"),
                       AppText("dialog.anchor.bottom_right", "Prawy dolny rog")},
                      static_cast<int>(ADefaults.Anchor));
        rows.NextRow();
    }
    rows.Finish(AppText("dialog.button.apply", "Zastosuj"));
    std::unique_ptr<QDialog> form = rows.Release();
    form->findChild<QPushButton*>(QStringLiteral("CancelButton"))
        ->setText(QString::fromStdString(AppText("dialog.button.cancel", "Anuluj")));
    // Every text here comes from its own key, so the localiser leaves the form alone.
    ExcludeFromLocalization(form.get());
    // Has to come after all rows and buttons are made, since findChildren returns only the
    // controls that exist at this point.
    for (QWidget* control : form->findChildren<QWidget*>()) ExcludeFromLocalization(control);
    return form;
}

// AResult is written only on acceptance; a cancelled dialog leaves the caller's value untouched.
bool ExecuteWorldMapDefinitionDialog(QWidget* AOwner, const std::string& ACaption, bool AShowName, bool AShowAnchor,
                                     const TWorldMapDialogOptions& ADefaults, TWorldMapDialogOptions& AResult,
                                     const TDialogAcceptCheck<TWorldMapDialogOptions>& ACheck)
{
    std::unique_ptr<QDialog> form = CreateWorldMapDefinitionDialog(AOwner, ACaption, AShowName, AShowAnchor, ADefaults);
    const auto edit = [&form](const char* AName) { return form->findChild<QLineEdit*>(QString::fromLatin1(AName)); };
    // Starting from the defaults keeps the name or anchor the caller passed in when its row is not
    // shown.
    TWorldMapDialogOptions options = ADefaults;
    const bool accepted = RunValidatedDialog(form.get(), [&](std::string& AError) {
        // The flag guards the lookup as well: without the name row, edit() would return null.
        if (AShowName) options.Name = EditText(edit("NameEdit"));
        options.Width = ReadDialogInteger(edit("WidthEdit")->text().toStdString(), 0);
        options.Height = ReadDialogInteger(edit("HeightEdit")->text().toStdString(), 0);
        if (AShowAnchor) {
            const int anchor = form->findChild<QComboBox*>(QStringLiteral("AnchorCombo"))->currentIndex();
            // An empty combo selection gives index -1, which the clamp turns into 0, the top left
            // corner.
            options.Anchor = static_cast<TWorldMapResizeAnchor>(std::clamp(anchor, 0, 2));
        }
        // The owner's check (the room left in the project file) after the dialog's own rules; a
        // size that fits, where it finds one, replaces the one typed.
        std::optional<TWorldMapDialogOptions> proposal;
        if (AcceptedByCheck(ValidateWorldMapDialogOptions(options, AShowName, AError), options, ACheck, AError,
                            &proposal))
            return true;
        // Only the two size fields are rewritten, and the attempt still returns false, so the
        // proposed size is not taken until the user confirms it. Name and anchor stay as entered.
        if (proposal) {
            edit("WidthEdit")->setText(QString::number(proposal->Width));
            edit("HeightEdit")->setText(QString::number(proposal->Height));
        }
        return false;
    });
    if (accepted) AResult = options;
    return accepted;
}

} // namespace orvik
