#pragma once
// How long work tells its caller how far it got, and shows a person that it goes on.
#include <cstdint>
#include <functional>
#include <memory>

namespace orvik {

// Work done so far of the work in all, in the units the work counts in. Called on the thread that
// does or awaits the work, every few hundredths of a second at most while it lasts, and also when
// the figures did not move, so that a window can keep itself painted meanwhile.
using TWorkProgress = std::function<void(std::int64_t ADone, std::int64_t ATotal)>;

// What shows a person that long work goes on, from its making to its end, and how far it got.
class IWorkIndicator {
public:
    virtual ~IWorkIndicator() = default;
    virtual void Progress(std::int64_t ADone, std::int64_t ATotal) = 0;
};

// Starts an indicator for work about to begin; an empty slot or a null indicator: none is shown.
using TBeginWork = std::function<std::unique_ptr<IWorkIndicator>()>;

// The indicator's progress; empty without one.
inline TWorkProgress WorkProgressOf(IWorkIndicator* AIndicator)
{
    if (AIndicator == nullptr) return {};
    return [AIndicator](std::int64_t ADone, std::int64_t ATotal) { AIndicator->Progress(ADone, ATotal); };
}

// Starts the slot's indicator, when there is one.
inline std::unique_ptr<IWorkIndicator> BeginWork(const TBeginWork& ASlot)
{
    return ASlot ? ASlot() : nullptr;
}

} // namespace orvik
