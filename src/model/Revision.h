#pragma once
// Change counters of the model: 0 never names a state, so a holder of derived data can use
// equality alone to notice a change.
#include <cstdint>

namespace orvik {

inline constexpr std::uint32_t NextRevision(std::uint32_t revision)
{
    return revision == 0xFFFFFFFFu ? 1u : revision + 1u;
}

inline void IncrementRevision(std::uint32_t& revision) { revision = NextRevision(revision); }

} // namespace orvik
