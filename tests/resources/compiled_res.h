// The real compiled quorin.res from the build tree, and helpers shared by the decoder tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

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

// Decodes every proper prefix of `data` and expects each to be refused with a DecodeError of
// `kind` that points inside the prefix. Each prefix is a copy of exactly its length, so a read
// past its end is a read past a heap block, which the sanitizers and valgrind report.
template <typename Decode>
void expectEveryPrefixRefused(std::span<const std::uint8_t> data, const std::string& kind,
                              Decode decode) {
    ASSERT_FALSE(data.empty());
    for (std::size_t length = 0; length < data.size(); ++length) {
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

// Expects `decode()` to throw a DecodeError whose message names `problem`, so that a fixture
// is refused for the fault it was built to show and not for an earlier one.
template <typename Decode>
void expectRefused(const char* what, const std::string& problem, Decode decode) {
    try {
        decode();
        ADD_FAILURE() << what << ": accepted";
    } catch (const resources::DecodeError& error) {
        EXPECT_NE(std::string(error.what()).find(problem), std::string::npos)
            << what << ": " << error.what();
    }
}

}  // namespace resources_test
