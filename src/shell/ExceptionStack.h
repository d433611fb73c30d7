#pragma once
// The call stack of a raised error, captured where it was raised, and its text for the crash log.
// Once the hooks are installed every throw records the stack of its raise; the record is found
// again from the caught error. A small ring of recent raises holds them, so an error caught long
// after many others were raised (or one that was never raised) has no stack.
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace orvik {

inline constexpr std::size_t ExceptionStackSlots = 64;

struct TExceptionStack {
    std::uint32_t Count = 0;
    // Code addresses, the raise first; a zero slot is empty.
    std::array<std::uintptr_t, ExceptionStackSlots> Slots{};
};

// Turns on stack capture for every error raised from now on. Only the first call does anything.
void InstallStackTraceHooks();
// A seam for tests: whether the start has turned stack capture on.
bool StackTraceHooksInstalled();

// The return addresses of the current call stack, at most ExceptionStackSlots, beginning at the
// frame that returns to firstReturnAddress; without one, at the caller of this routine.
TExceptionStack CaptureExceptionStack(const void* firstReturnAddress = nullptr);
// The stack captured when this error object was raised.
std::optional<TExceptionStack> ExceptionStackOf(const std::exception& error);

// "$" and sixteen upper-case hexadecimal digits.
std::string HexAddress(std::uintptr_t address);
// "#03 $address | module.so | BASE=$base | RVA=$offset", or "#03 $address | <nieznany modul>"
// when the address lies in no loaded module.
std::string FormatStackFrame(int index, std::uintptr_t address);
// One FormatStackFrame line per filled slot, joined by CR LF; "(stos niedostepny)" when none is.
std::string FormatExceptionStack(const std::optional<TExceptionStack>& stack);

} // namespace orvik
