/*
 * Checks that a raised error carries the stack of its raise and that stacks are written as
 * readable lines. The formatting tests use hand-made stacks and known function addresses. The
 * capture test compares the stack recorded by the hooks at a throw with one taken directly in the
 * same function. It then covers raising again, multiple bases, deep recursion and objects that
 * were not thrown.
 */
#include "shell/ExceptionStack.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <stdexcept>
#include <unistd.h>

namespace orvik {
namespace {

std::string ThisProgramName() { return std::filesystem::read_symlink("/proc/self/exe").filename().string(); }

// Filled by CaptureThenRaise just before it throws, and overwritten by its next call, so it has to
// be compared before that.
TExceptionStack DirectCapture;

// Captures its own stack, then raises: the raise's stack must name the same frames.
[[gnu::noinline]] void CaptureThenRaise()
{
    DirectCapture = CaptureExceptionStack();
    throw EWriteError("Dysk pelny");
}

// Every level is a real call: through a volatile pointer the recursion cannot become a loop.
int Descend(int levels);
int (*volatile DescendNext)(int) = Descend;
[[gnu::noinline]] int Descend(int levels)
{
    if (levels == 0) throw EReadError("Dno");
    // The addition after the call keeps it from being a tail call, so the frames really pile up.
    return DescendNext(levels - 1) + 1;
}

// A handler catching the standard base holds it at another address than the raised object's.
struct TTagged {
    virtual ~TTagged() = default;
    int Tag = 7;
};
// TTagged comes first and has content, so the std::runtime_error part lies behind it in the
// object.
class ETaggedError : public TTagged, public std::runtime_error {
public:
    ETaggedError() : std::runtime_error("Z metka") {}
};

template <class Raise>
std::optional<TExceptionStack> StackOfRaise(Raise raise)
{
    try {
        raise();
    } catch (const std::exception& e) {
        // Asked inside the handler, while the raised object is still alive.
        return ExceptionStackOf(e);
    }
    // Separates a raise that did not happen from an error without a stack, since both return
    // nullopt.
    ADD_FAILURE() << "nothing was raised";
    return std::nullopt;
}

// The count is given apart from the slots, so a test can leave filled slots beyond it.
TExceptionStack StackOf(std::initializer_list<std::uintptr_t> slots, std::uint32_t count)
{
    TExceptionStack stack;
    std::copy(slots.begin(), slots.end(), stack.Slots.begin());
    stack.Count = count;
    return stack;
}

TEST(ExceptionStack, AddressesAreDollarAndSixteenUpperCaseDigits)
{
    struct Case { std::uintptr_t Address; const char* Text; };
    const Case cases[] = {
        {0, "$0000000000000000"}, {0xABCDEF, "$0000000000ABCDEF"}, {~std::uintptr_t{0}, "$FFFFFFFFFFFFFFFF"}};
    for (const auto& c : cases) EXPECT_EQ(HexAddress(c.Address), c.Text);
}

TEST(ExceptionStack, FrameLinesNameTheModuleItsBaseAndTheRelativeAddress)
{
    struct Case { const char* Name; std::uintptr_t Address; std::string Module; };
    // One address inside this program and one inside the C library, so the module has to be found
    // from the address.
    const Case cases[] = {
        {"program", reinterpret_cast<std::uintptr_t>(&CaptureThenRaise), ThisProgramName()},
        {"library", reinterpret_cast<std::uintptr_t>(&::getpid), "libc.so.6"},
    };
    const std::regex form(R"(#03 (\$[0-9A-F]{16}) \| ([^|]+) \| BASE=\$([0-9A-F]{16}) \| RVA=\$([0-9A-F]{16}))");
    for (const auto& c : cases) {
        const std::string line = FormatStackFrame(3, c.Address);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, form)) << c.Name << ": " << line;
        EXPECT_EQ(m[1], HexAddress(c.Address)) << c.Name;
        EXPECT_EQ(m[2], c.Module) << c.Name;
        // Base and relative address must add up to the full address, wherever the module was
        // loaded.
        EXPECT_EQ(std::stoull(m[3], nullptr, 16) + std::stoull(m[4], nullptr, 16), c.Address) << c.Name;
    }
    EXPECT_EQ(FormatStackFrame(5, 0x10), "#05 $0000000000000010 | <nieznany modul>");
}

TEST(ExceptionStack, StackTextKeepsSlotNumbersAndSkipsEmptySlots)
{
    const std::string unknown = " | <nieznany modul>";
    struct Case { const char* Name; std::optional<TExceptionStack> Stack; std::string Text; };
    // Empty slots are skipped without renumbering, so #03 follows #01, and slots past the count
    // are ignored. A stack with no line to show gives the same text as no stack.
    const Case cases[] = {
        {"no stack", std::nullopt, "(stos niedostepny)"},
        {"nothing captured", StackOf({}, 0), "(stos niedostepny)"},
        {"only empty slots", StackOf({0, 0}, 2), "(stos niedostepny)"},
        {"slot 2 empty", StackOf({0x10, 0x20, 0, 0x40}, 4),
         "#00 $0000000000000010" + unknown + "\r\n#01 $0000000000000020" + unknown + "\r\n#03 $0000000000000040" + unknown},
        {"slots past the count", StackOf({0x10, 0x20, 0x30}, 1), "#00 $0000000000000010" + unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatExceptionStack(c.Stack), c.Text) << c.Name;
}

TEST(ExceptionStack, RaisedErrorsCarryTheStackOfTheirRaise)
{
    InstallStackTraceHooks();
    ASSERT_TRUE(StackTraceHooksInstalled());

    // The raise starts in the raising function, past the capture's own frames, with its callers.
    const auto raised = StackOfRaise(CaptureThenRaise);
    ASSERT_TRUE(raised);
    ASSERT_GE(raised->Count, 2u);
    EXPECT_EQ(raised->Count, DirectCapture.Count);
    // Starts at 1 because slot 0 differs: the capture and the throw are two places in the same
    // function. The callers above it are the same.
    for (std::uint32_t i = 1; i < raised->Count; ++i) EXPECT_EQ(raised->Slots[i], DirectCapture.Slots[i]) << i;
    EXPECT_NE(FormatStackFrame(0, raised->Slots[0]).find("| " + ThisProgramName() + " |"), std::string::npos);

    // Raised again by a handler: still the stack of the first raise.
    const auto rethrown = StackOfRaise([] {
        try {
            CaptureThenRaise();
        } catch (const EWriteError&) {
            // A bare throw passes on the same object, so its first stack must not be replaced by
            // one starting in this lambda.
            throw;
        }
    });
    ASSERT_TRUE(rethrown);
    EXPECT_EQ(rethrown->Slots[0], raised->Slots[0]);

    EXPECT_TRUE(StackOfRaise([] { throw ETaggedError(); }));
    // Twenty levels more than there are slots, so the capture must stop at the limit.
    const auto deep = StackOfRaise([] { Descend(ExceptionStackSlots + 20); });
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->Count, ExceptionStackSlots);

    // Objects that were never raised themselves.
    const EWriteError never("Nigdy");
    EXPECT_FALSE(ExceptionStackOf(never));
    try {
        CaptureThenRaise();
    } catch (const EWriteError& e) {
        // The stack belongs to the raised object itself; a copy is a new object and has none, even
        // while the original is being handled.
        const EWriteError copy = e;
        EXPECT_FALSE(ExceptionStackOf(copy));
    }
}

} // namespace
} // namespace orvik
