#pragma once
// Checks that a call raises exactly the given class (or a subclass) with exactly the given message.
#include <gtest/gtest.h>

#include <string>

namespace orvik {

template <typename E, typename F>
::testing::AssertionResult ThrowsMessage(F&& call, const std::string& message)
{
    try {
        call();
    } catch (const E& e) {
        if (std::string(e.what()) == message) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "message \"" << e.what() << "\", expected \"" << message << "\"";
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << "other exception: " << e.what();
    }
    return ::testing::AssertionFailure() << "nothing raised, expected \"" << message << "\"";
}

} // namespace orvik
