// SPDX-License-Identifier: MIT
// The decoders' reader: once a read does not fit, it reads as empty and keeps its first failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "byte_reader.h"

namespace {

using resources::detail::ByteReader;

TEST(ByteReaderTest, AfterAReadThatDoesNotFitEveryReadIsEmptyAndTheFirstFailureStays) {
    // The byte left after the failed read must not be read: what follows a fault is not trusted.
    const std::vector<std::uint8_t> data{0x34, 0x12, 0xFF, 0xFF, 0x41};
    ByteReader reader(data, "test data");
    EXPECT_EQ(reader.u16(), 0x1234);
    EXPECT_EQ(reader.u32(), 0u) << "three bytes left: none of them is taken";
    ASSERT_TRUE(reader.failed());
    EXPECT_EQ(reader.remaining(), 0u);
    EXPECT_EQ(reader.u8(), 0);
    EXPECT_TRUE(reader.bytes(1).empty());
    EXPECT_TRUE(reader.string().empty());
    EXPECT_TRUE(reader.nameOrOrdinal().isNone());

    reader.failAt(0, "a later fault");
    reader.seek(1);
    const resources::Decoded<int> result = reader.result(7);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.failure().kind, "test data");
    EXPECT_EQ(result.failure().offset, 2u);
    EXPECT_EQ(result.failure().words, "test data: truncated: needs 4 more bytes, has 3 at byte 2");
}

}  // namespace
