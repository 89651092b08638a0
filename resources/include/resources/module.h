// A compiled resource file (.res) and lookup of its entries by type, id and language.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace resources {

enum class ResourceType : std::uint16_t {
    Icon = 3,
    Dialog = 5,
    String = 6,
    GroupIcon = 14,
    Version = 16,
};

inline constexpr std::uint16_t kEnglishUnitedStates = 1033;

class Module {
public:
    // Walks the entries of a .res image; throws DecodeError when it is malformed.
    explicit Module(std::span<const std::uint8_t> resFile);

    // The data of the entry, or nothing when there is none with that type, id and language.
    std::optional<std::span<const std::uint8_t>> find(ResourceType type, std::uint16_t id,
                                                      std::uint16_t language = kEnglishUnitedStates) const;

private:
    struct Entry {
        std::uint16_t type;
        std::uint16_t id;
        std::uint16_t language;
        std::span<const std::uint8_t> data;
    };
    std::vector<Entry> m_entries;
};

// The executable's own compiled resources, embedded at build time.
const Module& programModule();

}  // namespace resources
