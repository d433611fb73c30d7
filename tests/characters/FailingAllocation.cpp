#include "characters/FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace orvik::test::failing_allocation_cpp {
namespace {

// Allocations left before the failing one; -1 when none is armed. Tests run on one thread.
long AllocationsBeforeFailure = -1;
bool FailureHappened = false;

} // namespace
} // namespace orvik::test::failing_allocation_cpp

namespace orvik::test {

void FailAllocationAfter(long ACount)
{
    failing_allocation_cpp::FailureHappened = false;
    failing_allocation_cpp::AllocationsBeforeFailure = ACount < 0 ? -1 : ACount;
}

bool StopFailingAllocations()
{
    failing_allocation_cpp::AllocationsBeforeFailure = -1;
    return failing_allocation_cpp::FailureHappened;
}

} // namespace orvik::test

void* operator new(std::size_t ASize)
{
    namespace local = orvik::test::failing_allocation_cpp;
    if (local::AllocationsBeforeFailure >= 0 && local::AllocationsBeforeFailure-- == 0) {
        local::FailureHappened = true;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(ASize == 0 ? 1 : ASize)) return p;
    throw std::bad_alloc();
}

// GCC cannot see that the replaced operator new above allocates with malloc.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void operator delete(void* APointer) noexcept
{
    std::free(APointer);
}

void operator delete(void* APointer, std::size_t) noexcept
{
    std::free(APointer);
}
