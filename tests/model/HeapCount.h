#pragma once
// The heap this test program holds, counted by its replaced operator new: what an object costs
// beside the data it stands for.
#include <cstdint>

namespace orvik::test {

// The bytes allocated and not yet freed since it was made. Tests run on one thread.
class THeapCount {
public:
    THeapCount();
    std::int64_t Held() const;

private:
    std::int64_t FStart;
};

} // namespace orvik::test
