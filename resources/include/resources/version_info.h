// SPDX-License-Identifier: MIT
// The version block (VS_VERSIONINFO): fixed part, string tables and translations.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "resources/decode_failure.h"

namespace resources {

// VS_FIXEDFILEINFO without its signature, each field as the block stores it: the decoder only
// reads, and splitting a version is left to whoever shows one. A version is two 32-bit halves, the
// "MS" half major (high word) and minor, the "LS" half build and revision: 1.0.0.1 is MS
// 0x00010000, LS 0x00000001.
// The resource id of a module's version block: the script's VS_VERSION_INFO, named apart from
// <windows.h>'s macro as kSetFontStyle is.
inline constexpr std::uint16_t kVersionInfoId = 1;

struct FixedFileInfo {
    std::uint32_t structVersion = 0;
    std::uint32_t fileVersionMS = 0;
    std::uint32_t fileVersionLS = 0;
    std::uint32_t productVersionMS = 0;
    std::uint32_t productVersionLS = 0;
    std::uint32_t fileFlagsMask = 0;
    std::uint32_t fileFlags = 0;
    std::uint32_t fileOS = 0;
    std::uint32_t fileType = 0;
    std::uint32_t fileSubtype = 0;
    std::uint32_t fileDateMS = 0;
    std::uint32_t fileDateLS = 0;
};

struct VersionString {
    std::u16string key;
    std::u16string value;  // without its terminating NUL
};

struct VersionStringTable {
    std::u16string key;                  // language and code page in hexadecimal, e.g. "040904B0"
    std::vector<VersionString> strings;  // in block order
};

struct VersionTranslation {
    std::uint16_t language = 0;
    std::uint16_t codePage = 0;
};

struct VersionInfo {
    std::optional<FixedFileInfo> fixed;
    std::vector<VersionStringTable> stringTables;
    std::vector<VersionTranslation> translations;  // the "Translation" values of VarFileInfo
};

// Refuses truncated or malformed data.
Decoded<VersionInfo> decodeVersionInfo(std::span<const std::uint8_t> data);

}  // namespace resources
