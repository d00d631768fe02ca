/*
 * Exercises TRY with base::Result: it yields the value on success and returns the error from the
 * enclosing function on failure. Helpers that fail on demand feed a pipeline whose log shows where
 * it stopped.
 */
#include "base/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using base::Result;

struct Error {
    std::string what;
};

Result<std::unique_ptr<int>, Error> make(bool ok, int value) {
    if (!ok) {
        return std::unexpected(Error{"make failed"});
    }
    return std::make_unique<int>(value);
}

Result<void, Error> check(bool ok) {
    if (!ok) {
        return std::unexpected(Error{"check failed"});
    }
    return {};
}

// Each step records that it ran, so the test sees where TRY left the function.
Result<int, Error> pipeline(bool make_ok, bool check_ok, std::vector<std::string>& ran) {
    ran.push_back("make");
    // unique_ptr cannot be copied, so TRY has to move the value out of the result.
    std::unique_ptr<int> value = TRY(make(make_ok, 41));
    ran.push_back("check");
    TRY(check(check_ok));
    ran.push_back("end");
    return *value + 1;
}

TEST(Try, YieldsTheValueOrReturnsTheErrorAtTheFirstFailure) {
    const struct {
        bool make_ok, check_ok;
        const char* outcome;
        std::vector<std::string> ran;
    } cases[] = {
        {true, true, "42", {"make", "check", "end"}},
        {false, true, "make failed", {"make"}},
        {true, false, "check failed", {"make", "check"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        std::vector<std::string> ran;
        const auto result = pipeline(c.make_ok, c.check_ok, ran);
        // Both outcomes become one string: 41 + 1 compares as "42", a failure by its message.
        EXPECT_EQ(result ? std::to_string(*result) : result.error().what, c.outcome);
        EXPECT_EQ(ran, c.ran);
    }
}

TEST(Try, TakesAPlainExpectedAndConvertsTheError) {
    const auto widened = []() -> Result<int, std::string> {
        // The error is a const char* and the lambda returns a std::string error, so TRY must
        // convert it. The operand is also a const variable, not a temporary.
        const std::expected<int, const char*> failed = std::unexpected("plain");
        return TRY(failed);
    };
    EXPECT_EQ(widened().error(), "plain");
}

} // namespace
