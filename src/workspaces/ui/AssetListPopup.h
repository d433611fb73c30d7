#pragma once
// What the screen and world-map popups share: a list popup (report list, context menu, status
// line) and a column of command buttons, both over ids of project items. A command runs while the
// popup is still open, so a dialog it shows stands over it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace orvik {

class TRetroPopupForm;

struct TAssetCommand {
    // Empty for a separator (menu) or a gap (buttons).
    std::string Name;
    std::string Key;
    std::string Text;
    std::int32_t Tag = 0;
    // Asked with the selected id (0 for none) each time the menu opens.
    std::function<bool(std::uint32_t AId)> Enabled;
    // True when the popup closes with OK afterwards.
    std::function<bool(std::uint32_t AId)> Run;
};

struct TAssetListPopupSetup {
    std::string FormName;
    std::string Caption;
    int ClientWidth = 0;
    int ClientHeight = 0;
    std::string ListName;
    std::string MenuName;
    std::vector<std::string> Columns;
    std::vector<int> ColumnWidths;
    // One row per item; Ids[i] belongs to Rows[i].
    std::vector<std::uint32_t> Ids;
    std::vector<std::vector<std::string>> Rows;
    std::uint32_t SelectedId = 0;
    // The status line for a selected id (0 for none).
    std::function<std::string(std::uint32_t AId)> StatusText;
    std::function<void(std::uint32_t AId)> OnSelectionChanged;
    // A double click on a selected item; the popup closes afterwards.
    std::function<void(std::uint32_t AId)> OnOpen;
    std::vector<TAssetCommand> MenuItems;
};

std::unique_ptr<TRetroPopupForm> CreateAssetListPopup(QWidget* AOwner, const TAssetListPopupSetup& ASetup);

// Buttons named by their Name (the localiser reads their keys from it), in one column; each closes
// the popup with OK after its command unless the command set a result already.
std::unique_ptr<TRetroPopupForm> CreateAssetButtonsPopup(QWidget* AOwner, const std::string& AFormName,
                                                         const std::string& ACaption, int AClientWidth,
                                                         int AClientHeight, std::uint32_t ASelectedId,
                                                         const std::vector<TAssetCommand>& AButtons);

} // namespace orvik
