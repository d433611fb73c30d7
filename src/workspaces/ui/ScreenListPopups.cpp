/*
 * Turns a screen project and a set of handlers into two popups: a table of screens with a context
 * menu, and a column of command buttons. ScreenCommands supplies the commands of both, each with a
 * predicate that enables it and a function that runs it on the selected id. The predicates and the
 * status text look the screen up by id through a raw project pointer, so the project must outlive
 * the popup. The Show functions build a popup, run it modally and free it on return.
 */
#include "workspaces/ui/ScreenListPopups.h"

#include "model/PixelImage.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "platform/qt/PopupForm.h"
#include "shell/KeyboardShortcuts.h"
#include "workspaces/ui/AssetListPopup.h"

namespace orvik {

namespace screen_list_popups_cpp {

// A missing project and an unknown id both give null, so callers need a single test.
const TScreenDocument* FindListedScreen(const TScreenWorldProject* AProject, std::uint32_t AId)
{
    return AProject ? AProject->FindScreenById(AId) : nullptr;
}

// Keeps an id that exists and replaces an unknown one by the first screen's: in a project with
// screens 3 and 5, id 9 becomes 3. Without a project or without screens the id comes back
// unchanged, as there is nothing to fall back on.
std::uint32_t NormalizedScreenSelection(const TScreenWorldProject* AProject, std::uint32_t AId)
{
    if (!AProject || AProject->ScreenCount() == 0 || AProject->FindScreenById(AId)) return AId;
    return AProject->GetScreen(0).Id();
}

// The display name serves as the default text for the mode's localisation key.
std::string ScreenListModeName(TAtariGraphicsMode AMode)
{
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(AMode);
    return AppText("graphics_mode." + info.Key, info.DisplayName);
}

// The seven commands in the options popup's order, with the button keys the menu shares.
std::vector<TAssetCommand> ScreenCommands(const TScreenWorldProject* AProject, const TScreenListHandlers& AHandlers,
                                          bool AForMenu)
{
    using TIdHandler = std::function<void(std::uint32_t)>;
    // These helpers capture by value because the commands built from them are used after this
    // function has returned.
    const auto exists = [AProject](std::uint32_t AId) { return FindListedScreen(AProject, AId) != nullptr; };
    const auto always = [](std::uint32_t) { return true; };
    // Looks the screen up again when the command runs, so a handler never gets an id the project
    // lacks. The result is true even if the handler is empty or the screen is gone.
    const auto withId = [exists](TIdHandler AHandler) {
        return [exists, AHandler](std::uint32_t AId) {
            if (AHandler && exists(AId)) AHandler(AId);
            return true;
        };
    };
    // For commands that need no selected screen; the id is dropped, so they also work on an empty
    // project.
    const auto plain = [](std::function<void()> AHandler) {
        return [AHandler](std::uint32_t) {
            if (AHandler) AHandler();
            return true;
        };
    };
    // The last remaining screen cannot be deleted. The exists test comes first because it also
    // fails for a null project, which keeps ScreenCount from being called on one.
    const auto deletable = [AProject, exists](std::uint32_t AId) { return exists(AId) && AProject->ScreenCount() > 1; };
    // Gives the menu item and the button of one command the same text key. Index 2 is named
    // ScreenListDuplicateMenuItem in the menu and TButton_2 among the buttons, and both use the
    // key with tbutton_2.
    const auto item = [AForMenu](const char* AMenuName, int AIndex, const char* AText, TShortcutAction ATag,
                                 std::function<bool(std::uint32_t)> AEnabled, std::function<bool(std::uint32_t)> ARun) {
        const std::string key = "ui.tretropopupform_opcje_ekranow_atari.tbutton_" + std::to_string(AIndex) + ".caption";
        // The buttons carry the localiser's own component name, so their keys are the menu's.
        return TAssetCommand{AForMenu ? AMenuName : "TButton_" + std::to_string(AIndex), key, AText,
                             static_cast<std::int32_t>(ATag), std::move(AEnabled), std::move(ARun)};
    };
    using enum TShortcutAction;
    // Empty commands are gaps. CreateScreenOptionsPopup edits this list by position, so the gap
    // after load must stay at index 2, and the last two entries must stay a gap and delete.
    return {
        item("ScreenListNewMenuItem", 0, "Nowy ekran...", saOptionScreenNew, always, plain(AHandlers.OnNewScreen)),
        item("ScreenListLoadMenuItem", 1, "Wczytaj ekran...", saOptionScreenLoad, always,
             plain(AHandlers.OnLoadScreen)),
        TAssetCommand{},
        item("ScreenListDuplicateMenuItem", 2, "Duplikuj ekran...", saOptionScreenDuplicate, exists,
             withId(AHandlers.OnDuplicateScreen)),
        item("ScreenListPropertiesMenuItem", 3, "Parametry ekranu...", saOptionScreenProperties, exists,
             withId(AHandlers.OnPropertiesScreen)),
        item("ScreenListRenameMenuItem", 4, "Zmien nazwe...", saOptionScreenRename, exists,
             withId(AHandlers.OnRenameScreen)),
        item("ScreenListSaveMenuItem", 5, "Zapisz ekran...", saOptionScreenSave, exists,
             withId(AHandlers.OnSaveScreen)),
        TAssetCommand{},
        item("ScreenListDeleteMenuItem", 6, "Usun ekran...", saOptionScreenDelete, deletable,
             withId(AHandlers.OnDeleteScreen)),
    };
}

} // namespace screen_list_popups_cpp

using namespace screen_list_popups_cpp;

std::unique_ptr<TRetroPopupForm> CreateScreenListPopup(QWidget* AOwner, const TScreenWorldProject* AProject,
                                                       std::uint32_t ASelectedScreenId,
                                                       const TScreenListHandlers& AHandlers)
{
    TAssetListPopupSetup setup;
    setup.FormName = "ScreenListPopup";
    setup.Caption = "Ekrany Atari";
    setup.ClientWidth = 520;
    setup.ClientHeight = 260;
    setup.ListName = "ScreenListView";
    setup.MenuName = "ScreenListContextMenu";
    setup.Columns = {"Nazwa", "Tryb", "Rozmiar", "Uzycia", "ID"};
    setup.ColumnWidths = {150, 145, 80, 65, 50};
    if (AProject) {
        // Ids and Rows are filled in step, so that an entry at one index describes the same screen
        // in both. The row texts are taken once, while the popup is built.
        for (int i = 0; i < AProject->ScreenCount(); ++i) {
            const TScreenDocument& screen = AProject->GetScreen(i);
            setup.Ids.push_back(screen.Id());
            setup.Rows.push_back({screen.Name(), ScreenListModeName(screen.GraphicsMode()),
                                 Format("%dx%d", {screen.Image().Width(), screen.Image().Height()}),
                                 std::to_string(AProject->ScreenUsageCount(screen.Id())),
                                 Format("#%d", {screen.Id()})});
        }
    }
    setup.SelectedId = NormalizedScreenSelection(AProject, ASelectedScreenId);
    // Looks the screen up at each call instead of keeping a reference to it, and falls back to the
    // empty text when the id finds nothing.
    setup.StatusText = [AProject](std::uint32_t AId) {
        const TScreenDocument* screen = FindListedScreen(AProject, AId);
        if (!screen) return AppText("status.screen_list.empty", "Brak ekranu");
        return AppTextFmt("status.screen_list.selection", "Ekran: %s | Id: %d | %dx%d pikseli | mapy: %d",
                          {screen->Name(), screen->Id(), screen->Image().Width(), screen->Image().Height(),
                           AProject->ScreenUsageCount(AId)});
    };
    setup.OnSelectionChanged = AHandlers.OnSelectionChanged;
    setup.OnOpen = AHandlers.OnOpenScreen;
    setup.MenuItems = ScreenCommands(AProject, AHandlers, true);
    return CreateAssetListPopup(AOwner, setup);
}

std::unique_ptr<TRetroPopupForm> CreateScreenOptionsPopup(QWidget* AOwner, const TScreenWorldProject* AProject,
                                                          std::uint32_t ASelectedScreenId,
                                                          const TScreenListHandlers& AHandlers)
{
    // The lambda is called on the spot to make the button list, so its captures by reference do
    // not outlive this call.
    return CreateAssetButtonsPopup(AOwner, "ScreenOptionsPopup", "Opcje ekranow Atari", 240, 292, ASelectedScreenId,
                                   [&] {
                                       auto buttons = ScreenCommands(AProject, AHandlers, false);
                                       // The options popup has no gap after load.
                                       buttons.erase(buttons.begin() + 2);
                                       // The editor of the screens' layouts and the maps stands apart,
                                       // above delete.
                                       const auto open = AHandlers.OnOpenMapEditor;
                                       // Has no predicate and ignores the id, as the editor does
                                       // not depend on a selected screen. It holds its own copy of
                                       // the handler.
                                       const TAssetCommand editor{
                                           "TButton_7", "ui.tretropopupform_opcje_ekranow_atari.tbutton_7.caption",
                                           "Edytor ekranow i map", -1, nullptr, [open](std::uint32_t) {
                                               if (open) open();
                                               return true;
                                           }};
                                       // After the erase eight entries remain, the gap at index 6
                                       // and delete at 7. Inserting at index 6 puts a new gap and
                                       // the editor right after save, and the old gap then parts
                                       // the editor from delete.
                                       buttons.insert(buttons.end() - 2, {TAssetCommand{}, editor});
                                       return buttons;
                                   }());
}

void ShowScreenListPopup(QWidget* AOwner, QWidget* AButton, const TScreenWorldProject* AProject,
                         std::uint32_t ASelectedScreenId, const TScreenListHandlers& AHandlers)
{
    // Owned by this scope, so the popup lives through the modal run and is freed on return.
    auto popup = CreateScreenListPopup(AOwner, AProject, ASelectedScreenId, AHandlers);
    RunPopupModal(*popup, AButton);
}

void ShowScreenOptionsPopup(QWidget* AOwner, QWidget* AButton, const TScreenWorldProject* AProject,
                            std::uint32_t ASelectedScreenId, const TScreenListHandlers& AHandlers)
{
    auto popup = CreateScreenOptionsPopup(AOwner, AProject, ASelectedScreenId, AHandlers);
    RunPopupModal(*popup, AButton);
}

} // namespace orvik
