// SPDX-License-Identifier: MIT
// A compiled resource file (.res) and lookup of its entries by type, id and language.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "resources/decode_failure.h"
#include "resources/name_or_ordinal.h"

namespace resources {

enum class ResourceType : std::uint16_t {
    Icon = 3,
    Dialog = 5,
    String = 6,
    GroupIcon = 14,
    Version = 16,
};

inline constexpr std::uint16_t kEnglishUnitedStates = 1033;

// One entry of a .res file; `data` points into the bytes the Module was made from.
struct ResourceEntry {
    NameOrOrdinal type;
    NameOrOrdinal name;
    std::uint16_t language = 0;
    std::span<const std::uint8_t> data;
};

class Module {
  public:
    // Walks the entries of a .res image, or refuses it when it is malformed. The Module keeps
    // views into `resFile`, which must outlive it.
    static Decoded<Module> open(std::span<const std::uint8_t> resFile);

    // The data of the entry, or nothing when there is none with that type, id and language.
    std::optional<std::span<const std::uint8_t>> find(
        ResourceType type, std::uint16_t id, std::uint16_t language = kEnglishUnitedStates) const;

    // Every entry in file order, the leading empty one left out; entries named by a string are
    // listed here although find() does not see them.
    const std::vector<ResourceEntry>& entries() const { return m_entries; }

  private:
    explicit Module(std::vector<ResourceEntry> entries) : m_entries(std::move(entries)) {}

    std::vector<ResourceEntry> m_entries;
};

// The executable's own compiled resources, embedded at build time. They are checked by the build's
// tests, so bytes that do not open as a .res file are a broken build: std::logic_error.
const Module& programModule();

}  // namespace resources
