#include "HeapCounter.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <new>
#include <string>

// The replaced global operators below pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<std::int64_t> GLiveBytes{0};
std::atomic<std::int64_t> GPeakBytes{0};

void Count(void* APointer)
{
    const std::int64_t size = static_cast<std::int64_t>(malloc_usable_size(APointer));
    const std::int64_t now = GLiveBytes.fetch_add(size, std::memory_order_relaxed) + size;
    std::int64_t peak = GPeakBytes.load(std::memory_order_relaxed);
    while (now > peak && !GPeakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

// A field of /proc/self/status in bytes (the file gives kB).
std::int64_t StatusField(const std::string& AName)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, AName.size() + 1, AName + ":") == 0) return std::stoll(line.substr(AName.size() + 1)) * 1024;
    return 0;
}

} // namespace

void* operator new(std::size_t ASize)
{
    void* p = std::malloc(ASize == 0 ? 1 : ASize);
    if (p == nullptr) throw std::bad_alloc();
    Count(p);
    return p;
}

void operator delete(void* APointer) noexcept
{
    if (APointer == nullptr) return;
    GLiveBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(APointer)), std::memory_order_relaxed);
    std::free(APointer);
}

void operator delete(void* APointer, std::size_t) noexcept { operator delete(APointer); }

// The library's temporary buffers ask the nothrow forms: they must pair with the ones above.
void* operator new(std::size_t ASize, const std::nothrow_t&) noexcept
{
    void* p = std::malloc(ASize == 0 ? 1 : ASize);
    if (p != nullptr) Count(p);
    return p;
}

void operator delete(void* APointer, const std::nothrow_t&) noexcept { operator delete(APointer); }

namespace orvik::bench {

std::int64_t LiveHeapBytes() { return GLiveBytes.load(std::memory_order_relaxed); }

std::int64_t PeakHeapBytes() { return GPeakBytes.load(std::memory_order_relaxed); }

void ResetHeapPeak() { GPeakBytes.store(GLiveBytes.load(std::memory_order_relaxed), std::memory_order_relaxed); }

std::int64_t ResidentBytes() { return StatusField("VmRSS"); }

std::int64_t PeakResidentBytes() { return StatusField("VmHWM"); }

bool ResetResidentPeak()
{
    // "5" resets the peak resident set of the process (Linux 4.0 and later).
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

} // namespace orvik::bench
