#pragma once
// Horizontal and vertical guide lines of a screen: ids, limits, change notification and the
// clean-up after the screen is resized.
#include "platform/Errors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orvik {

enum class TCanvasGuideOrientation : std::uint8_t { cgoHorizontal, cgoVertical };

class ECanvasGuideError : public Exception {
public:
    using Exception::Exception;
};

inline constexpr int MaxCanvasGuides = 4096;

class TCanvasGuide {
public:
    TCanvasGuide(std::uint32_t id, TCanvasGuideOrientation orientation, std::int32_t position)
        : FId(id), FOrientation(orientation), FPosition(position)
    {
    }

    std::uint32_t Id() const { return FId; }
    TCanvasGuideOrientation Orientation() const { return FOrientation; }
    // Column of a vertical guide, row of a horizontal one.
    std::int32_t Position() const { return FPosition; }

private:
    friend class TCanvasGuideCollection;
    std::uint32_t FId;
    TCanvasGuideOrientation FOrientation;
    std::int32_t FPosition;
};

// Guides in insertion order. No two share an id, no two of one orientation share a position.
class TCanvasGuideCollection {
public:
    using TChangedEvent = std::function<void(TCanvasGuideCollection& sender)>;

    TCanvasGuideCollection() = default;
    TCanvasGuideCollection(const TCanvasGuideCollection&) = delete;
    TCanvasGuideCollection& operator=(const TCanvasGuideCollection&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises EArgumentOutOfRangeException outside the list.
    const TCanvasGuide& Items(int index) const;
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    // The next id to try; copied by Assign, so snapshots compare it.
    std::uint32_t NextGuideId() const { return FNextId; }
    const TChangedEvent& OnChanged() const { return FOnChanged; }
    void SetOnChanged(TChangedEvent handler) { FOnChanged = std::move(handler); }

    const TCanvasGuide* FindById(std::uint32_t id) const;
    const TCanvasGuide* FindAt(TCanvasGuideOrientation orientation, std::int32_t position) const;
    // Raises the error Add would raise for a new guide when the screen holds the most it may, so
    // that callers can refuse before they take an undo snapshot.
    void CheckRoomForGuide() const;
    // An occupied place gives the guide already there. Raise ECanvasGuideError.
    const TCanvasGuide& Add(TCanvasGuideOrientation orientation, std::int32_t position);
    const TCanvasGuide& AddWithId(std::uint32_t id, TCanvasGuideOrientation orientation, std::int32_t position);
    bool DeleteById(std::uint32_t id);
    bool MoveById(std::uint32_t id, std::int32_t position);
    void Clear();
    // Raises ECanvasGuideError for a null source; the handler is not copied.
    void Assign(const TCanvasGuideCollection* source);
    // Clamps positions into the bounds and drops guides that then share a place (the earliest stays).
    bool NormalizeToBounds(std::int32_t minX, std::int32_t maxX, std::int32_t minY, std::int32_t maxY);

private:
    std::uint32_t NextFreeId();
    void Changed();

    std::vector<std::unique_ptr<TCanvasGuide>> FItems;
    std::uint32_t FNextId = 1;
    bool FVisible = true;
    TChangedEvent FOnChanged;
};

} // namespace orvik
