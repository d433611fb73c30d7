#pragma once
// The PC picture import dialog: target, mode, size, scaling, dithering, mask and the colour of
// every logical index, with live previews of the source and the converted result.
#include "exchange/PcImageImportOptions.h"
#include "model/AtariPalette.h"

#include <filesystem>
#include <memory>

class QDialog;
class QWidget;

namespace orvik {

// Built hidden; reads the picture's size first, so a file without a picture raises here. The
// palette must outlive the dialog.
std::unique_ptr<QDialog> CreatePcImageImportDialog(QWidget* AOwner, const std::filesystem::path& AFileName,
                                                   TAtariGraphicsMode AGraphicsMode, bool AProportionalPixels,
                                                   const TAtariPalette& APalette,
                                                   const TAtariColorRegisters& AColorRegisters);
// True with AOptions filled on OK. AOptions holds the defaults even on cancel. A size or pan that
// is wrong at OK raises Exception after the window has closed.
bool ExecutePcImageImportDialog(QWidget* AOwner, const std::filesystem::path& AFileName,
                                TAtariGraphicsMode AGraphicsMode, bool AProportionalPixels,
                                const TAtariPalette& APalette, const TAtariColorRegisters& AColorRegisters,
                                TPcImageImportOptions& AOptions);

} // namespace orvik
