// SPDX-License-Identifier: MIT
// The soft descriptor limit the composition root sets, and where it refuses to start.
#include "descriptor_limit.h"

#include <gtest/gtest.h>

namespace {

using entry::kLeastDescriptors;
using entry::kWantedDescriptors;
using entry::softLimitFor;

struct Case {
    const char* what;
    rlim_t soft;
    rlim_t hard;
    std::optional<rlim_t> expected;
};

TEST(SoftDescriptorLimit, RaisedTowardsTheHardLimitOrRefused) {
    const Case cases[] = {
        {"a shell's ulimit -Sn 8 under a generous hard limit", 8, 524288, kWantedDescriptors},
        {"no hard limit at all", 8, RLIM_INFINITY, kWantedDescriptors},
        {"a hard limit under the wanted figure is all there is", 8, 200, 200},
        {"the least hard limit that works", 8, kLeastDescriptors, kLeastDescriptors},
        {"one under it refuses", 8, kLeastDescriptors - 1, std::nullopt},
        {"ulimit -n 8: both limits too low", 8, 8, std::nullopt},
        {"a low hard limit refuses even when soft equals it", 16, 16, std::nullopt},
        {"the wanted figure already", kWantedDescriptors, 524288, kWantedDescriptors},
        {"a higher soft limit is never lowered", 4096, 524288, 4096},
        {"unlimited stays unlimited", RLIM_INFINITY, RLIM_INFINITY, RLIM_INFINITY},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(softLimitFor(c.soft, c.hard), c.expected) << c.what;
    }
}

}  // namespace
