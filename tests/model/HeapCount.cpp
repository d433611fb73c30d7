/*
 * Replaces the global operator new and delete so that GHeld holds the usable size of the blocks
 * now allocated through them. THeapCount notes that total when made and reports the change since;
 * direct malloc calls are not counted.
 */
#include "model/HeapCount.h"

#include <cstdlib>
#include <malloc.h>
#include <new>

// The replaced global operators below pair malloc with free on purpose.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

std::int64_t GHeld = 0;

void* Allocate(std::size_t ASize) noexcept
{
    // malloc(0) may return null, which operator new would report as bad_alloc, so a zero size asks
    // for one byte.
    void* p = std::malloc(ASize == 0 ? 1 : ASize);
    if (p != nullptr) GHeld += static_cast<std::int64_t>(malloc_usable_size(p));
    return p;
}

} // namespace

void* operator new(std::size_t ASize)
{
    if (void* p = Allocate(ASize)) return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t ASize, const std::nothrow_t&) noexcept { return Allocate(ASize); }

void operator delete(void* APointer) noexcept
{
    if (APointer == nullptr) return;
    // The size has to be read while the block is still allocated, so before free.
    GHeld -= static_cast<std::int64_t>(malloc_usable_size(APointer));
    std::free(APointer);
}

void operator delete(void* APointer, std::size_t) noexcept { operator delete(APointer); }

void operator delete(void* APointer, const std::nothrow_t&) noexcept { operator delete(APointer); }

namespace orvik::test {

THeapCount::THeapCount() : FStart(GHeld) {}

// Negative when blocks older than this object have been freed since.
std::int64_t THeapCount::Held() const { return GHeld - FStart; }

} // namespace orvik::test
