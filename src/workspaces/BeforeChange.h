#pragma once
#include <functional>

namespace orvik {

// Called once, right before an operation's first change, so that the caller can push its undo
// snapshot; may be empty.
using TBeforeChangeProc = std::function<void()>;

inline void CallBeforeChange(const TBeforeChangeProc& ABeforeChange)
{
    if (ABeforeChange) ABeforeChange();
}

} // namespace orvik
