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

}  // namespace
