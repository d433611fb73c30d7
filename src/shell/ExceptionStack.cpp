#include "shell/ExceptionStack.h"

#include "platform/Format.h"
#include "platform/Paths.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <typeinfo>

namespace orvik::exception_stack_cpp {
namespace {

struct TRaiseRecord {
    const void* Object = nullptr;
    const std::type_info* Type = nullptr;
    TExceptionStack Stack;
};

// Enough for an error to survive the few raised and caught while it is being handled.
constexpr std::size_t RecentRaises = 32;

struct TRaiseRing {
    std::mutex Lock;
    std::array<TRaiseRecord, RecentRaises> Records{};
    std::size_t Next = 0;
};

// Constant-initialised: a raise before main() must not meet it half built.
constinit TRaiseRing Ring;
constinit std::atomic<bool> HooksInstalled{false};

void RecordRaise(const void* object, const std::type_info* type, const TExceptionStack& stack)
{
    std::lock_guard lock(Ring.Lock);
    Ring.Records[Ring.Next] = {object, type, stack};
    Ring.Next = (Ring.Next + 1) % RecentRaises;
}

using TCxaThrow = void (*)(void*, std::type_info*, void (*)(void*));

TCxaThrow RuntimeCxaThrow()
{
    static const TCxaThrow next = reinterpret_cast<TCxaThrow>(::dlsym(RTLD_NEXT, "__cxa_throw"));
    return next;
}

} // namespace
} // namespace orvik::exception_stack_cpp

// Every C++ raise passes through here (the program's definition takes precedence over the runtime
// library's), so errors of the standard library and of Qt get a stack as well as our own.
namespace __cxxabiv1 {
extern "C" void __cxa_throw(void* object, std::type_info* type, void (*destructor)(void*))
{
    using namespace orvik::exception_stack_cpp;
    if (HooksInstalled.load(std::memory_order_acquire))
        RecordRaise(object, type, orvik::CaptureExceptionStack(__builtin_return_address(0)));
    const TCxaThrow next = RuntimeCxaThrow();
    if (next == nullptr) std::abort();
    next(object, type, destructor);
    __builtin_unreachable();
}
} // namespace __cxxabiv1

namespace orvik {

void InstallStackTraceHooks()
{
    if (exception_stack_cpp::HooksInstalled.load()) return;
    // The first backtrace() loads the unwinder; do it now rather than inside a raise.
    void* frame[1];
    ::backtrace(frame, 1);
    exception_stack_cpp::RuntimeCxaThrow();
    exception_stack_cpp::HooksInstalled.store(true, std::memory_order_release);
}

bool StackTraceHooksInstalled() { return exception_stack_cpp::HooksInstalled.load(); }

[[gnu::noinline]] TExceptionStack CaptureExceptionStack(const void* firstReturnAddress)
{
    // A few more than the slots: our own frames come first and are skipped.
    void* frames[ExceptionStackSlots + 8];
    const int count = ::backtrace(frames, static_cast<int>(std::size(frames)));
    // The caller is found by its return address, not by counting frames: an instrumented build
    // puts its own interceptor of backtrace() among our frames.
    if (firstReturnAddress == nullptr) firstReturnAddress = __builtin_return_address(0);
    int first = 1; // frame 0 is this routine
    for (int i = 0; i < count; ++i)
        if (frames[i] == firstReturnAddress) {
            first = i;
            break;
        }
    TExceptionStack stack;
    for (int i = first; i < count && stack.Count < ExceptionStackSlots; ++i)
        stack.Slots[stack.Count++] = reinterpret_cast<std::uintptr_t>(frames[i]);
    return stack;
}

std::optional<TExceptionStack> ExceptionStackOf(const std::exception& error)
{
    using namespace exception_stack_cpp;
    // The raise recorded the whole object; a handler may hold a base part at another address.
    const void* object = dynamic_cast<const void*>(&error);
    const std::type_info& type = typeid(error);
    std::lock_guard lock(Ring.Lock);
    for (std::size_t back = 1; back <= RecentRaises; ++back) {
        const TRaiseRecord& record = Ring.Records[(Ring.Next + RecentRaises - back) % RecentRaises];
        if (record.Object == object && record.Type != nullptr && *record.Type == type) return record.Stack;
    }
    return std::nullopt;
}

std::string HexAddress(std::uintptr_t address)
{
    return Format("$%.*x", {static_cast<int>(sizeof(std::uintptr_t) * 2), address});
}

std::string FormatStackFrame(int index, std::uintptr_t address)
{
    Dl_info info{};
    if (address != 0 && ::dladdr(reinterpret_cast<void*>(address), &info) != 0 && info.dli_fbase != nullptr) {
        std::string module = info.dli_fname ? std::filesystem::path(info.dli_fname).filename().string() : "";
        if (module.empty()) module = ProgramFilePath().filename().string();
        const auto base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        return Format("#%.2d %s | %s | BASE=%s | RVA=$%.*x",
                      {index, HexAddress(address), module, HexAddress(base),
                       static_cast<int>(sizeof(std::uintptr_t) * 2), address - base});
    }
    return Format("#%.2d %s | %s", {index, HexAddress(address), "<nieznany modul>"});
}

std::string FormatExceptionStack(const std::optional<TExceptionStack>& stack)
{
    std::string text;
    const std::uint32_t count = stack ? std::min<std::uint32_t>(stack->Count, ExceptionStackSlots) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (stack->Slots[i] == 0) continue;
        if (!text.empty()) text += "\r\n";
        text += FormatStackFrame(static_cast<int>(i), stack->Slots[i]);
    }
    return text.empty() ? "(stos niedostepny)" : text;
}

} // namespace orvik
