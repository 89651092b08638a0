// SPDX-License-Identifier: MIT
// Result: a value or a failure, and asking for the wrong one is a programming mistake.
#include "base/result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

base::Result<int> half(int value) {
    if (value % 2 != 0) return base::failure(std::to_string(value) + " is odd", EINVAL);
    return value / 2;
}

TEST(Result, HoldsTheValueOrTheFailureWithItsCodeAndWords) {
    const base::Result<int> even = half(8);
    ASSERT_TRUE(even.ok());
    EXPECT_EQ(*even, 4);
    EXPECT_THROW((void)even.failure(), std::logic_error);

    const base::Result<int> odd = half(7);
    ASSERT_FALSE(odd);
    EXPECT_EQ(odd.failure().code, EINVAL);
    EXPECT_EQ(odd.failure().words, "7 is odd");
    EXPECT_THROW((void)odd.value(), std::logic_error);
}

TEST(Result, MovesAValueThatCannotBeCopiedOut) {
    base::Result<std::unique_ptr<int>> held = std::make_unique<int>(5);
    std::unique_ptr<int> taken = std::move(held).value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 5);
}

struct Refusal {
    int status = 0;
    std::string why;
};

TEST(Result, CarriesAFailureTypeOfItsOwnAndNothingOnSuccess) {
    const base::Result<std::string, Refusal> refused = Refusal{2, "not now"};
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().status, 2);

    const base::Result<void> done;
    EXPECT_TRUE(done.ok());
    EXPECT_THROW((void)done.failure(), std::logic_error);
    const base::Result<void> failed = base::failure("no", EIO);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.failure().code, EIO);
}

// Three steps, each handing its failure on: the first that fails is what the caller gets, and no
// step after it runs.
base::Result<int> quarter(int value, int& steps) {
    ++steps;
    QUORIN_TRY_ASSIGN(const int halved, half(value));
    ++steps;
    QUORIN_TRY_ASSIGN(const int twice, half(halved));
    ++steps;
    return twice;
}

base::Result<void> evenOnly(int value, int& steps) {
    QUORIN_TRY(half(value));
    ++steps;
    return {};
}

TEST(Result, TryHandsTheFirstFailureOnAndStopsThere) {
    int steps = 0;
    const base::Result<int> whole = quarter(12, steps);
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(*whole, 3);
    EXPECT_EQ(steps, 3);

    steps = 0;
    const base::Result<int> second = quarter(6, steps);  // 6 -> 3, and 3 is odd
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.failure().words, "3 is odd");
    EXPECT_EQ(steps, 2);

    steps = 0;
    const base::Result<void> stopped = evenOnly(5, steps);
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.failure().code, EINVAL);
    EXPECT_EQ(steps, 0);
    EXPECT_TRUE(evenOnly(4, steps).ok());
    EXPECT_EQ(steps, 1);
}

// A seam's bare error put in words by its caller, the value passed through untouched.
TEST(Result, AFailureIsPutInOtherTermsAndAValueKept) {
    const auto named = [](const base::SystemError& error) {
        return base::failure("stat failed", error.code);
    };
    base::SystemResult<std::unique_ptr<int>> found = std::make_unique<int>(9);
    base::Result<std::unique_ptr<int>> kept = std::move(found).orFailWith(named);
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(**kept, 9);

    base::SystemResult<void> refused = base::systemError(EACCES);
    const base::Result<void> said = std::move(refused).orFailWith(named);
    ASSERT_FALSE(said.ok());
    EXPECT_EQ(said.failure().code, EACCES);
    EXPECT_EQ(said.failure().words, "stat failed");
}

}  // namespace
