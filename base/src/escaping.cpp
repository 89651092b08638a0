// SPDX-License-Identifier: MIT
// Escaping text for JSON and for a line of its own.
#include "base/escaping.h"

#include <cstdio>

namespace base {
namespace {

bool inRange(std::string_view text, std::size_t at, unsigned low, unsigned high) {
    if (at >= text.size()) return false;
    const auto byte = static_cast<unsigned char>(text[at]);
    return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 sequence that starts at `at`, or 0 when none starts there
// (a stray continuation byte, an overlong form, a surrogate, past U+10FFFF, or one cut short).
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return 1;
    // The range of the byte after the lead, then how many more continuation bytes follow.
    unsigned low = 0x80, high = 0xBF;
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // shorter forms are overlong
        if (lead == 0xED) high = 0x9F;  // U+D800 to U+DFFF are surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    if (!inRange(text, at + 1, low, high)) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!inRange(text, at + i, 0x80, 0xBF)) return 0;
    }
    return length;
}

std::string escapedByte(const char* pattern, char byte) {
    char text[8];
    std::snprintf(text, sizeof text, pattern, unsigned{static_cast<unsigned char>(byte)});
    return text;
}

}  // namespace

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const std::size_t length = sequenceLength(text, at);
        if (length == 0 || static_cast<unsigned char>(c) < 0x20) {
            out += escapedByte("\\u%04x", c);
            ++at;
            continue;
        }
        if (c == '"' || c == '\\') out += '\\';
        out.append(text.substr(at, length));
        at += length;
    }
    return out + "\"";
}

std::string printableText(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        const std::size_t length = sequenceLength(text, at);
        // U+0080 to U+009F, the C1 controls, are 0xC2 0x80 to 0xC2 0x9F.
        const bool c1 = c == 0xC2 && inRange(text, at + 1, 0x80, 0x9F);
        if (length == 0 || c < 0x20 || c == 0x7F || c1) {
            const std::size_t bytes = c1 ? 2 : 1;
            for (std::size_t i = 0; i < bytes; ++i) out += escapedByte("\\x%02x", text[at + i]);
            at += bytes;
            continue;
        }
        if (c == '\\') out += '\\';
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

bool isWellFormedUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

}  // namespace base
