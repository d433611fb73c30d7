#pragma once
// The PC picture import dialog: target, mode, size, scaling, dithering, mask and the colour of
// every logical index, with live previews of the source and the converted result.
#include "exchange/PcImageImportOptions.h"
#include "model/AtariPalette.h"
#include "model/DialogAcceptCheck.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QDialog;
class QWidget;

namespace orvik {

// Built hidden; reads the picture's size first, so a file without a picture raises here. The
// palette must outlive the dialog.
std::unique_ptr<QDialog> CreatePcImageImportDialog(QWidget* AOwner, const std::filesystem::path& AFileName,
                                                   TAtariGraphicsMode AGraphicsMode, bool AProportionalPixels,
                                                   const TAtariPalette& APalette,
                                                   const TAtariColorRegisters& AColorRegisters);
// True with AOptions filled on OK; AOptions holds the defaults otherwise. A size or pan that is
// wrong at OK, and options that ACheck (the owner's check of the step) refuses with the reason in
// AError, are told in an error box and the dialog comes back with everything as it was left, but
// for a picture size that fits where the check proposes one.
bool ExecutePcImageImportDialog(QWidget* AOwner, const std::filesystem::path& AFileName,
                                TAtariGraphicsMode AGraphicsMode, bool AProportionalPixels,
                                const TAtariPalette& APalette, const TAtariColorRegisters& AColorRegisters,
                                TPcImageImportOptions& AOptions,
                                const TDialogAcceptCheck<TPcImageImportOptions>& ACheck = {});

} // namespace orvik
