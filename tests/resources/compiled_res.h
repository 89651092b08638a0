// SPDX-License-Identifier: MIT
// The real compiled quorin.res from the build tree, and helpers shared by the decoder tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <numeric>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "byte_builder.h"
#include "resources/decode_failure.h"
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

// The value of a decoding that must succeed; a refusal fails the test with its words.
template <typename T>
T accepted(resources::Decoded<T> decoded) {
    if (!decoded) throw std::runtime_error("refused: " + decoded.failure().words);
    return std::move(decoded).value();
}

inline const resources::Module& compiledRes() {
    static const resources::Module module = accepted(resources::Module::open(compiledResBytes()));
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

// Decodes the prefix of `data` of each of `lengths` and expects each to be refused as `kind`,
// pointing inside the prefix. Each prefix is a copy of exactly its length, so a read past its end
// is a read past a heap block, which the sanitizers and valgrind report.
template <typename Decode>
void expectPrefixesRefused(std::span<const std::uint8_t> data, std::span<const std::size_t> lengths,
                           const std::string& kind, Decode decode) {
    for (const std::size_t length : lengths) {
        const std::vector<std::uint8_t> prefix(data.begin(), data.begin() + length);
        const auto decoded = decode(std::span<const std::uint8_t>(prefix));
        if (decoded) {
            ADD_FAILURE() << "a prefix of " << length << " of " << data.size()
                          << " bytes was accepted";
            return;
        }
        const resources::DecodeFailure& refusal = decoded.failure();
        EXPECT_EQ(refusal.kind, kind) << refusal.words;
        EXPECT_LE(refusal.offset, length) << refusal.words;
        EXPECT_EQ(refusal.words.rfind(kind + ": ", 0), 0u) << refusal.words;
        if (::testing::Test::HasFailure()) return;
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

// Expects `decode(data)` of each case to be refused with words that name its problem, so that a
// fixture is refused for the fault it was built to show and not for an earlier one.
template <typename Decode>
void expectEachRefused(std::span<const RefusalCase> cases, Decode decode) {
    for (const RefusalCase& c : cases) {
        const auto decoded = decode(std::span<const std::uint8_t>(c.data));
        if (decoded) {
            ADD_FAILURE() << c.what << ": accepted";
        } else {
            EXPECT_NE(decoded.failure().words.find(c.problem), std::string::npos)
                << c.what << ": " << decoded.failure().words;
        }
    }
}

}  // namespace resources_test
