/*
 * Keeps a screen's guide lines in insertion order and reports changes through one optional
 * handler. Adding looks for an occupied place first, then checks the limit, and only then takes an
 * id from a counter that skips ids in use. Operations that alter nothing mostly return early
 * without calling the handler, so a notification normally means a real change. Guides are held by
 * pointer, so a reference to one survives growth of the list but not its deletion, a clear or an
 * assignment.
 */
#include "model/CanvasGuides.h"

#include "platform/AppText.h"
#include "platform/Format.h"

#include <algorithm>

namespace orvik {

namespace {

// Wraps to 1 rather than 0, because AddWithId refuses 0 as an id.
std::uint32_t NextId(std::uint32_t id) { return id == 0xFFFFFFFFu ? 1 : id + 1; }

void RaiseTooMany()
{
    throw ECanvasGuideError(
        AppMessageTextFmt("Ekran nie moze miec wiecej niz %d linii pomocniczych.", {MaxCanvasGuides}));
}

} // namespace

const TCanvasGuide& TCanvasGuideCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EArgumentOutOfRangeException(AppMessageTextFmt("Indeks linii pomocniczej poza zakresem: %d.", {index}));
    return *FItems[static_cast<std::size_t>(index)];
}

void TCanvasGuideCollection::SetVisible(bool value)
{
    if (FVisible == value) return;
    FVisible = value;
    Changed();
}

const TCanvasGuide* TCanvasGuideCollection::FindById(std::uint32_t id) const
{
    for (const auto& g : FItems)
        if (g->FId == id) return g.get();
    return nullptr;
}

const TCanvasGuide* TCanvasGuideCollection::FindAt(TCanvasGuideOrientation orientation, std::int32_t position) const
{
    for (const auto& g : FItems)
        if (g->FOrientation == orientation && g->FPosition == position) return g.get();
    return nullptr;
}

void TCanvasGuideCollection::CheckRoomForGuide() const
{
    if (Count() >= MaxCanvasGuides) RaiseTooMany();
}

const TCanvasGuide& TCanvasGuideCollection::Add(TCanvasGuideOrientation orientation, std::int32_t position)
{
    // Tested before the limit, so a full collection still answers for an occupied place, and no id
    // is used up.
    if (const TCanvasGuide* existing = FindAt(orientation, position)) return *existing;
    CheckRoomForGuide();
    const std::uint32_t id = NextFreeId();
    FItems.push_back(std::make_unique<TCanvasGuide>(id, orientation, position));
    Changed();
    return *FItems.back();
}

const TCanvasGuide& TCanvasGuideCollection::AddWithId(std::uint32_t id, TCanvasGuideOrientation orientation,
                                                      std::int32_t position)
{
    if (id == 0) throw ECanvasGuideError(AppMessageText("Id linii pomocniczej nie moze byc zerowe."));
    // Comes before the place test: an id in use raises even when the place asked for is that same
    // guide's.
    if (FindById(id) != nullptr)
        throw ECanvasGuideError(AppMessageTextFmt("Powtorzony identyfikator linii pomocniczej: %d.", {id}));
    // The guide returned here keeps its own id, which differs from the one requested.
    if (const TCanvasGuide* existing = FindAt(orientation, position)) return *existing;
    if (Count() >= MaxCanvasGuides) RaiseTooMany();
    FItems.push_back(std::make_unique<TCanvasGuide>(id, orientation, position));
    // Keeps the counter ahead of explicit ids: adding id 7 while the counter is 3 moves it to 8.
    if (id >= FNextId) FNextId = NextId(id);
    Changed();
    return *FItems.back();
}

bool TCanvasGuideCollection::DeleteById(std::uint32_t id)
{
    auto it = std::find_if(FItems.begin(), FItems.end(), [id](const auto& g) { return g->FId == id; });
    if (it == FItems.end()) return false;
    FItems.erase(it);
    Changed();
    return true;
}

bool TCanvasGuideCollection::MoveById(std::uint32_t id, std::int32_t position)
{
    auto* guide = const_cast<TCanvasGuide*>(FindById(id));
    if (guide == nullptr || guide->FPosition == position) return false;
    // Refusing the move keeps one guide per place; merging happens only in NormalizeToBounds.
    if (FindAt(guide->FOrientation, position) != nullptr) return false;
    guide->FPosition = position;
    Changed();
    return true;
}

void TCanvasGuideCollection::Clear()
{
    // An empty collection keeps its counter as it is; only a clear that removes guides restarts
    // ids at 1.
    if (FItems.empty()) return;
    FItems.clear();
    FNextId = 1;
    Changed();
}

void TCanvasGuideCollection::Assign(const TCanvasGuideCollection* source)
{
    if (source == this) return;
    if (source == nullptr) throw ECanvasGuideError(AppMessageText("Brak zrodlowej kolekcji linii pomocniczych."));
    // The copies are complete before the old guides go, so a failed allocation leaves the
    // collection as it was.
    std::vector<std::unique_ptr<TCanvasGuide>> copies;
    copies.reserve(source->FItems.size());
    for (const auto& g : source->FItems) copies.push_back(std::make_unique<TCanvasGuide>(*g));
    FItems = std::move(copies);
    FNextId = source->FNextId;
    FVisible = source->FVisible;
    Changed();
}

bool TCanvasGuideCollection::NormalizeToBounds(std::int32_t minX, std::int32_t maxX, std::int32_t minY,
                                               std::int32_t maxY)
{
    // Both bounds are inclusive, and std::clamp needs the low one not above the high one.
    if (maxX < minX || maxY < minY) throw ECanvasGuideError(AppMessageText("Niepoprawny zakres linii pomocniczych."));
    bool changed = false;
    for (auto& g : FItems) {
        const bool vertical = g->FOrientation == TCanvasGuideOrientation::cgoVertical;
        const std::int32_t clamped = std::clamp(g->FPosition, vertical ? minX : minY, vertical ? maxX : maxY);
        if (clamped != g->FPosition) {
            g->FPosition = clamped;
            changed = true;
        }
    }
    // Walking backwards lets an erase shift only entries already visited. With columns bounded to
    // 0..10, vertical guides at 12, 5 and 15 become 10, 5 and 10, and the third is dropped.
    for (int i = Count() - 1; i >= 0; --i) {
        const TCanvasGuide& g = *FItems[static_cast<std::size_t>(i)];
        for (int j = 0; j < i; ++j) {
            const TCanvasGuide& earlier = *FItems[static_cast<std::size_t>(j)];
            if (earlier.FOrientation == g.FOrientation && earlier.FPosition == g.FPosition) {
                FItems.erase(FItems.begin() + i);
                changed = true;
                break;
            }
        }
    }
    if (changed) Changed();
    return changed;
}

std::uint32_t TCanvasGuideCollection::NextFreeId()
{
    if (FNextId == 0) FNextId = 1;
    const std::uint32_t start = FNextId;
    // The counter moves on even past ids in use, and a full circle back to the start means that
    // none is free.
    do {
        const std::uint32_t id = FNextId;
        FNextId = NextId(FNextId);
        if (FindById(id) == nullptr) return id;
    } while (FNextId != start);
    throw ECanvasGuideError(AppMessageText("Brak wolnego identyfikatora linii pomocniczej."));
}

void TCanvasGuideCollection::Changed()
{
    if (FOnChanged) FOnChanged(*this);
}

} // namespace orvik
