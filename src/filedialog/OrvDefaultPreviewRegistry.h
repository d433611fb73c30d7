#pragma once
// The registry the file dialog previews with: every provider of the program, in the order in which
// they are asked.
#include "filedialog/OrvFilePreviewRegistry.h"

#include <memory>

namespace orvik {

class ITextFontBackend;

// AFontBackend draws the samples of font text profiles; without one they show no sample.
std::unique_ptr<TOrvFilePreviewRegistry> CreateDefaultPreviewRegistry(
    std::shared_ptr<ITextFontBackend> AFontBackend = nullptr);

} // namespace orvik
