/*
 * Serves previews in three steps: check the file on disk, look the request up in the cache, and
 * otherwise let a registered provider fill a fresh model. The disk comes first, so a file that has
 * gone is reported missing even while its preview is still cached. FLock guards the cache map, its
 * age order and the provider list, but is not held while a provider works, so a slow file does not
 * block other threads. The map and the order list must change together.
 */
#include "filedialog/OrvFilePreviewRegistry.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Rounding.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace orvik::orv_file_preview_registry_cpp {
namespace {

constexpr double MillisecondsPerDay = 86400000.0;

// The letter case is kept: here names that differ only by case are different files, and one
// could be shown the other's preview when both have the same size and time.
std::string FullPath(const std::string& AFileName)
{
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(AFileName), ec);
    // The clean-up is textual: "/a/b/../c" becomes "/a/c" without asking the disk, so a link and
    // its target get separate keys.
    return ec ? AFileName : full.lexically_normal().string();
}

// Links are followed. A directory is not a file to preview.
std::filesystem::file_status PreviewFileStatus(const std::string& AFileName)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(AFileName, ec);
    // Errors and directories both come back as not_found, so the caller needs only one exists()
    // test.
    if (ec || std::filesystem::is_directory(status))
        return std::filesystem::file_status(std::filesystem::file_type::not_found);
    return status;
}

} // namespace
} // namespace orvik::orv_file_preview_registry_cpp

namespace orvik {

namespace ofpr_cpp = orv_file_preview_registry_cpp;

std::string BuildPreviewCacheKey(const TOrvFilePreviewRequest& ARequest)
{
    const TOrvRawPreviewParameters& raw = ARequest.RawPreview;
    // Modified counts days, so 0.5 becomes 43200000 ms. A request field that starts to affect
    // previews must be added here, or two different requests would share one entry. The path may
    // hold '|' itself, but the fixed number of decimals after it keeps keys distinct.
    const std::int64_t fields[] = {
        RoundHalfEven(ARequest.Modified * ofpr_cpp::MillisecondsPerDay),
        static_cast<int>(ARequest.FormatId),
        ARequest.MaxTextBytes,
        ARequest.MaxTextCharacters,
        raw.Enabled ? 1 : 0,
        static_cast<int>(raw.Interpretation),
        raw.WidthPixels,
        raw.HeightPixels,
        raw.BitsPerPixel,
        raw.RowBytes,
        raw.DataOffset,
        raw.ContinuousBits ? 1 : 0,
        raw.PixelAspectX,
        raw.PixelAspectY,
    };
    std::string key = ofpr_cpp::FullPath(ARequest.FileName) + '|' + std::to_string(ARequest.FileSize);
    for (const std::int64_t field : fields)
        key += '|' + std::to_string(field);
    return key;
}

void TOrvFilePreviewRegistry::RegisterProvider(TOrvFilePreviewProviderRef AProvider)
{
    // A stored nil would be dereferenced by the provider search in LoadPreview.
    if (!AProvider)
        return;
    std::lock_guard lock(FLock);
    FProviders.push_back(std::move(AProvider));
}

void TOrvFilePreviewRegistry::ClearCache()
{
    // A load already past its lookup can still store its model after this returns.
    std::lock_guard lock(FLock);
    FCache.clear();
    FCacheOrder.clear();
}

std::unique_ptr<TOrvFilePreviewModel> TOrvFilePreviewRegistry::LoadPreview(const TOrvFilePreviewRequest& ARequest)
{
    auto model = std::make_unique<TOrvFilePreviewModel>();
    model->SetFormatId(ARequest.FormatId);
    if (TrimBlanks(ARequest.FileName).empty())
        return model;
    const std::filesystem::file_status status = ofpr_cpp::PreviewFileStatus(ARequest.FileName);
    if (!std::filesystem::exists(status)) {
        model->SetState(TOrvFilePreviewState::ofpsError);
        // Deliberately not looked up by key.
        model->SetWarning(Format("File does not exist: %s", {ARequest.FileName}));
        return model;
    }
    // A pipe, socket or device is never opened: reading one may wait for ever or take something.
    if (!std::filesystem::is_regular_file(status)) {
        model->SetState(TOrvFilePreviewState::ofpsError);
        model->SetWarning(AppMessageTextFmt("\"%s\" nie jest zwyklym plikiem.", {ARequest.FileName}));
        return model;
    }

    const std::string key = BuildPreviewCacheKey(ARequest);
    std::vector<TOrvFilePreviewProviderRef> providers;
    {
        std::lock_guard lock(FLock);
        const auto cached = FCache.find(key);
        if (cached != FCache.end()) {
            TouchCacheKey(key);
            // The clone is made under the lock, since another thread could evict the entry once it
            // is released.
            return cached->second->Clone();
        }
        // Copying the shared references lets the search and the build run unlocked while
        // RegisterProvider changes the list. The earliest registered match wins.
        providers = FProviders;
    }

    const auto provider = std::find_if(providers.begin(), providers.end(),
                                       [&](const TOrvFilePreviewProviderRef& p) { return p->CanPreview(ARequest); });
    if (provider == providers.end()) {
        model->SetState(TOrvFilePreviewState::ofpsUnsupported);
    } else {
        try {
            (*provider)->LoadPreview(ARequest, *model);
        } catch (const Exception& e) {
            model->SetState(TOrvFilePreviewState::ofpsError);
            model->SetWarning(e.Message());
        }
    }
    // Errors are not cached, so the next request tries the file again.
    if (model->State() == TOrvFilePreviewState::ofpsReady || model->State() == TOrvFilePreviewState::ofpsUnsupported) {
        std::lock_guard lock(FLock);
        StoreInCache(key, *model);
    }
    return model;
}

void TOrvFilePreviewRegistry::TouchCacheKey(const std::string& AKey)
{
    const auto found = std::find(FCacheOrder.begin(), FCacheOrder.end(), AKey);
    if (found != FCacheOrder.end())
        FCacheOrder.erase(found);
    FCacheOrder.push_back(AKey);
}

void TOrvFilePreviewRegistry::StoreInCache(const std::string& AKey, const TOrvFilePreviewModel& AModel)
{
    // Two threads that miss on the same key both build it; the later one replaces the entry and
    // makes it the newest.
    const auto existing = FCache.find(AKey);
    if (existing != FCache.end()) {
        existing->second = AModel.Clone();
        TouchCacheKey(AKey);
        return;
    }
    // With 128 entries the oldest goes, leaving 127 before the new one is added. The map entry is
    // erased first because front() refers to the string that pop_front destroys.
    while (FCache.size() >= CacheCapacity && !FCacheOrder.empty()) {
        FCache.erase(FCacheOrder.front());
        FCacheOrder.pop_front();
    }
    FCache.emplace(AKey, AModel.Clone());
    FCacheOrder.push_back(AKey);
}

} // namespace orvik
