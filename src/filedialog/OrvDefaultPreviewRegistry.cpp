/*
 * Builds a new registry on each call and passes sole ownership of it to the caller. The providers
 * go in as shared pointers, registered one by one in a fixed sequence, and that sequence is the
 * order in which they are asked, so moving a line can change which provider gets a file.
 */
#include "filedialog/OrvDefaultPreviewRegistry.h"

#include "filedialog/OrvExchangePreviewProviders.h"
#include "filedialog/OrvProjectPreviews.h"
#include "filedialog/OrvSmallFilePreviews.h"

namespace orvik {

std::unique_ptr<TOrvFilePreviewRegistry> CreateDefaultPreviewRegistry(std::shared_ptr<ITextFontBackend> AFontBackend)
{
    auto registry = std::make_unique<TOrvFilePreviewRegistry>();
    registry->RegisterProvider(std::make_shared<TOrvProjectPreviewProvider>());
    registry->RegisterProvider(std::make_shared<TOrvAssetPreviewProvider>());
    registry->RegisterProvider(std::make_shared<TCharacterPreviewProvider>());
    registry->RegisterProvider(std::make_shared<TBrushLibraryPreviewProvider>());
    // The only provider that takes the font backend; the move leaves AFontBackend empty for
    // anything added below.
    registry->RegisterProvider(std::make_shared<TTextProfilePreviewProvider>(std::move(AFontBackend)));
    registry->RegisterProvider(std::make_shared<TPalettePreviewProvider>());
    registry->RegisterProvider(std::make_shared<TXexPreviewProvider>());
    registry->RegisterProvider(std::make_shared<TAtariBinaryPreviewProvider>());
    registry->RegisterProvider(std::make_shared<TRawDataPreviewProvider>());
    registry->RegisterProvider(std::make_shared<TPcImagePreviewProvider>());
    registry->RegisterProvider(std::make_shared<TTextPreviewProvider>());
    return registry;
}

} // namespace orvik
