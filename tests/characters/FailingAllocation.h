#pragma once
// Makes one later allocation of this test program fail with std::bad_alloc, to show that an
// operation interrupted part-way leaves its data as it found it.
namespace orvik::test {

// The allocation after the next ACount ones fails; every other succeeds.
void FailAllocationAfter(long ACount);
// No allocation fails any more. Returns true when the armed failure happened.
bool StopFailingAllocations();

// Arms a failure for its lifetime.
class TFailingAllocationScope {
public:
    explicit TFailingAllocationScope(long ACount) { FailAllocationAfter(ACount); }
    ~TFailingAllocationScope() { StopFailingAllocations(); }
    TFailingAllocationScope(const TFailingAllocationScope&) = delete;
    TFailingAllocationScope& operator=(const TFailingAllocationScope&) = delete;
};

} // namespace orvik::test
