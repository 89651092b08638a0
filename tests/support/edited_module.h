// SPDX-License-Identifier: MIT
// A resource module made in memory from another with some resources replaced or left out.
//
// Lets a test run the program's own dialogs against string tables and templates the program does
// not ship: an emptied string, a template without a style bit, a truncated template.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "../resources/byte_builder.h"
#include "resources/module.h"
#include "resources/string_table.h"

namespace testing_support {

class EditedModule {
  public:
    using Data = std::vector<std::uint8_t>;

    // Starts with no entries.
    EditedModule() = default;
    // Starts from every entry of `base`.
    explicit EditedModule(const resources::Module& base) {
        for (const resources::ResourceEntry& entry : base.entries()) {
            m_entries.push_back({entry.type, entry.name, entry.language,
                                 Data(entry.data.begin(), entry.data.end())});
        }
    }
    EditedModule(const EditedModule&) = delete;
    EditedModule& operator=(const EditedModule&) = delete;

    // The data of resource `id` of `type`, for a test to change and give back through replace.
    Data data(resources::ResourceType type, std::uint16_t id) const {
        for (const Entry& entry : m_entries) {
            if (matches(entry, type, id)) return entry.data;
        }
        return {};
    }
    // Resource `id` of `type` holds `data` from now on; added when there was none.
    EditedModule& replace(resources::ResourceType type, std::uint16_t id, Data data) {
        for (Entry& entry : m_entries) {
            if (matches(entry, type, id)) {
                entry.data = std::move(data);
                return *this;
            }
        }
        m_entries.push_back({ordinal(static_cast<std::uint16_t>(type)), ordinal(id),
                             resources::kEnglishUnitedStates, std::move(data)});
        return *this;
    }
    EditedModule& remove(resources::ResourceType type, std::uint16_t id) {
        std::erase_if(m_entries, [&](const Entry& entry) { return matches(entry, type, id); });
        return *this;
    }

    // The module as edited so far, written out as a .res image and read back, so it goes through
    // the same walk as the program's own (an image it refuses is a fault of this class:
    // std::logic_error). Each call replaces the module an earlier call gave.
    const resources::Module& module() {
        resources_test::Bytes out;
        appendEntry(out, {ordinal(0), ordinal(0), 0, {}});  // a .res file opens with an empty one
        for (const Entry& entry : m_entries) appendEntry(out, entry);
        m_image = out.bytes();
        m_module.emplace(resources::Module::open(m_image).value());
        return *m_module;
    }

  private:
    struct Entry {
        resources::NameOrOrdinal type;
        resources::NameOrOrdinal name;
        std::uint16_t language;
        Data data;
    };

    static resources::NameOrOrdinal ordinal(std::uint16_t value) { return {value, {}}; }
    static bool matches(const Entry& entry, resources::ResourceType type, std::uint16_t id) {
        return entry.type.ordinal == static_cast<std::uint16_t>(type) && entry.name.ordinal == id &&
               entry.language == resources::kEnglishUnitedStates;
    }
    static void appendField(resources_test::Bytes& out, const resources::NameOrOrdinal& field) {
        if (field.ordinal) {
            out.u16(0xFFFF).u16(*field.ordinal);
        } else {
            out.text(field.name);
        }
    }
    static void appendEntry(resources_test::Bytes& out, const Entry& entry) {
        resources_test::Bytes header;
        appendField(header, entry.type);
        appendField(header, entry.name);
        header.alignTo4();
        // Data version, memory flags, language, version, characteristics.
        header.u32(0).u16(0x1030).u16(entry.language).u32(0).u32(0);
        out.u32(static_cast<std::uint32_t>(entry.data.size()))
            .u32(static_cast<std::uint32_t>(8 + header.size()))
            .append(header)
            .append(entry.data)
            .alignTo4();
    }

    std::vector<Entry> m_entries;
    Data m_image;
    std::optional<resources::Module> m_module;
};

// The string-table block that holds `strings` (all of one block, keyed by string id); every
// other string of the block is empty.
inline EditedModule::Data stringBlock(const std::map<std::uint16_t, std::u16string>& strings) {
    resources_test::Bytes out;
    for (std::size_t index = 0; index < resources::kStringsPerBlock; ++index) {
        std::u16string text;
        for (const auto& [id, value] : strings) {
            if (id % resources::kStringsPerBlock == index) text = value;
        }
        out.u16(static_cast<std::uint32_t>(text.size()));
        for (const char16_t unit : text) out.u16(unit);
    }
    return out.bytes();
}

// The block number under which string `id` is stored.
inline std::uint16_t stringBlockId(std::uint16_t id) {
    return static_cast<std::uint16_t>(id / resources::kStringsPerBlock + 1);
}

}  // namespace testing_support
