#pragma once
// The map-split windows: the options dialog (screen size 1..512 characters, the screens' name
// prefix, the new world map's name) and the summary question before the project changes.
#include "workspaces/ScreenWorldMigration.h"

#include <memory>
#include <string>

class QDialog;
class QWidget;

namespace orvik {

// Built hidden with ADefaults in its edits.
std::unique_ptr<QDialog> CreateScreenWorldMigrationDialog(QWidget* AOwner,
                                                          const TScreenWorldMigrationOptions& ADefaults);
// True with the two sizes and the trimmed names in AOptions; untouched on Cancel. Entries ACheck
// refuses on Next are told too, and the dialog stays open with them.
bool ShowScreenWorldMigrationDialog(QWidget* AOwner, const TScreenWorldMigrationOptions& ADefaults,
                                    TScreenWorldMigrationOptions& AOptions,
                                    const TDialogAcceptCheck<TScreenWorldMigrationOptions>& ACheck = {});

} // namespace orvik
