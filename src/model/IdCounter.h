#pragma once
// Id counters of the model's containers: ids start at 1 and are never 0; a counter of 0 has
// handed out its whole id space and stays so.
#include <algorithm>
#include <cstdint>

namespace orvik {

// Keeps the counter above an id added explicitly. An exhausted counter stays exhausted:
// reopening it below ids in use would hand out duplicates.
inline void RaiseIdCounterAbove(std::uint32_t& counter, std::uint32_t id)
{
    if (counter != 0 && id >= counter) counter = id + 1; // $FFFFFFFF wraps to 0
}

// The item of a list of owning pointers with this id, or null (id 0 never matches).
template <typename List>
auto FindItemById(const List& list, std::uint32_t id) -> decltype(list.front().get())
{
    if (id == 0) return nullptr;
    for (const auto& item : list)
        if (item->Id() == id) return item.get();
    return nullptr;
}

// Removes the item with this id; false when there is none.
template <typename List>
bool EraseItemById(List& list, std::uint32_t id)
{
    auto it = std::find_if(list.begin(), list.end(), [id](const auto& item) { return item->Id() == id; });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

} // namespace orvik
