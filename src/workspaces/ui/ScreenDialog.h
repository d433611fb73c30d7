#pragma once
// The modal screen dialog: name, size, graphics mode, proportional pixels, width mode and the
// overscan margins of a new screen or of an existing one. Refused entries are told in an error
// box and the dialog comes back with them.
#include "model/DialogAcceptCheck.h"
#include "workspaces/ScreenWindowRules.h"

#include <memory>

class QDialog;
class QWidget;

namespace orvik {

// Built hidden with ADefaults in its controls; AProperties picks the properties captions.
std::unique_ptr<QDialog> CreateScreenOptionsDialog(QWidget* AOwner, const TNewScreenOptions& ADefaults,
                                                   bool AProperties);
// True with the accepted options in AResult; AResult is untouched on Cancel. Entries ACheck
// refuses are told like the dialog's own refusals.
bool ExecuteNewScreenDialog(QWidget* AOwner, const TNewScreenOptions& ADefaults, TNewScreenOptions& AResult,
                            const TDialogAcceptCheck<TNewScreenOptions>& ACheck = {});
bool ExecuteScreenPropertiesDialog(QWidget* AOwner, const TNewScreenOptions& ADefaults, TNewScreenOptions& AResult,
                                   const TDialogAcceptCheck<TNewScreenOptions>& ACheck = {});

} // namespace orvik
