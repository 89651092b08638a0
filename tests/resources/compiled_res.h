// SPDX-License-Identifier: MIT
// The real compiled quorin.res from the build tree, and helpers shared by the decoder tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "byte_builder.h"
#include "resources/decode_error.h"
#include "resources/module.h"

namespace resources_test {

inline std::vector<std::uint8_t> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot open ") + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline const std::vector<std::uint8_t>& compiledResBytes() {
    static const std::vector<std::uint8_t> bytes = readFile(QUORIN_RES_FILE);
    return bytes;
}

inline const resources::Module& compiledRes() {
    static const resources::Module module{compiledResBytes()};
    return module;
}

// The data of one resource of quorin.res; an empty span (and a failed test) when it is missing.
inline std::span<const std::uint8_t> compiledResource(resources::ResourceType type,
                                                      std::uint16_t id) {
    const auto data = compiledRes().find(type, id);
    if (!data) {
        ADD_FAILURE() << "quorin.res has no resource of type " << static_cast<int>(type)
                      << " and id " << id;
        return {};
    }
    return *data;
}

// Decodes the prefix of `data` of each of `lengths` and expects each to be refused with a
// DecodeError of `kind` that points inside the prefix. Each prefix is a copy of exactly its
// length, so a read past its end is a read past a heap block, which the sanitizers and valgrind
// report.
template <typename Decode>
void expectPrefixesRefused(std::span<const std::uint8_t> data, std::span<const std::size_t> lengths,
                           const std::string& kind, Decode decode) {
    for (const std::size_t length : lengths) {
        const std::vector<std::uint8_t> prefix(data.begin(), data.begin() + length);
        try {
            decode(std::span<const std::uint8_t>(prefix));
            ADD_FAILURE() << "a prefix of " << length << " of " << data.size()
                          << " bytes was accepted";
            return;
        } catch (const resources::DecodeError& error) {
            EXPECT_EQ(error.kind(), kind);
            EXPECT_LE(error.offset(), length);
            EXPECT_NE(std::string(error.what()).find(kind + ": "), std::string::npos)
                << error.what();
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// Every proper prefix of `data`, as expectPrefixesRefused.
template <typename Decode>
void expectEveryPrefixRefused(std::span<const std::uint8_t> data, const std::string& kind,
                              Decode decode) {
    ASSERT_FALSE(data.empty());
    std::vector<std::size_t> lengths(data.size());
    std::iota(lengths.begin(), lengths.end(), std::size_t{0});
    expectPrefixesRefused(data, lengths, kind, decode);
}

// A hand-made malformed fixture and the problem its refusal must name.
struct RefusalCase {
    const char* what;
    Bytes data;
    const char* problem;
};

// Expects `decode(data)` of each case to throw a DecodeError whose message names its problem, so
// that a fixture is refused for the fault it was built to show and not for an earlier one.
template <typename Decode>
void expectEachRefused(std::span<const RefusalCase> cases, Decode decode) {
    for (const RefusalCase& c : cases) {
        try {
            decode(std::span<const std::uint8_t>(c.data));
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const resources::DecodeError& error) {
            EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos)
                << c.what << ": " << error.what();
        }
    }
}

}  // namespace resources_test
