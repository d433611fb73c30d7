#pragma once
// Turns a preview request into a preview model through the first provider that takes its format,
// and remembers the last 128 finished previews, keyed by everything that can change the result.
// Safe to call from several threads: the cache and the provider list sit behind one lock, and
// providers (stateless) build outside it.
#include "filedialog/OrvFilePreview.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvik {

class IOrvFilePreviewProvider {
public:
    virtual ~IOrvFilePreviewProvider() = default;
    // Decided by the request's format alone.
    virtual bool CanPreview(const TOrvFilePreviewRequest& ARequest) const = 0;
    // Fills the model (format set, state ofpsEmpty); fails by raising an Exception whose message
    // is a user text, or by setting ofpsError with a warning.
    virtual void LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const = 0;
};
using TOrvFilePreviewProviderRef = std::shared_ptr<const IOrvFilePreviewProvider>;

// Sixteen fields joined by "|": the full path (letter case kept), then in decimals the size, the
// time in milliseconds, the format, the text limits and every raw-data parameter.
std::string BuildPreviewCacheKey(const TOrvFilePreviewRequest& ARequest);

class TOrvFilePreviewRegistry {
public:
    static constexpr std::size_t CacheCapacity = 128;

    TOrvFilePreviewRegistry() = default;
    TOrvFilePreviewRegistry(const TOrvFilePreviewRegistry&) = delete;
    TOrvFilePreviewRegistry& operator=(const TOrvFilePreviewRegistry&) = delete;

    // Nil is ignored.
    void RegisterProvider(TOrvFilePreviewProviderRef AProvider);
    // A seam for tests, which make the next load read the file again.
    void ClearCache();
    // A new model the caller owns, never a cached object. Exceptions that are not Exception pass through.
    std::unique_ptr<TOrvFilePreviewModel> LoadPreview(const TOrvFilePreviewRequest& ARequest);

private:
    // Both with FLock held.
    void TouchCacheKey(const std::string& AKey);
    void StoreInCache(const std::string& AKey, const TOrvFilePreviewModel& AModel);

    std::mutex FLock;
    std::map<std::string, std::unique_ptr<TOrvFilePreviewModel>> FCache;
    // Oldest first; holds exactly the keys of FCache.
    std::deque<std::string> FCacheOrder;
    std::vector<TOrvFilePreviewProviderRef> FProviders;
};

} // namespace orvik
