// SPDX-License-Identifier: MIT
// Parsing of pictures kept as text.
#include "icon_maker/pixel_art.h"

#include <array>
#include <optional>
#include <sstream>

#include "icon_maker/vga_palette.h"

namespace icon_maker {
namespace {

constexpr int kMaxSide = 256;

class Parser {
  public:
    explicit Parser(std::string source) : m_source(std::move(source)) {}

    base::Failure fail(const std::string& problem) const {
        return base::failure(m_source + ":" + std::to_string(m_line) + ": " + problem);
    }

    base::Result<void> legend(const std::string& text) {
        std::istringstream fields(text);
        std::string keyword, character, colour, extra;
        fields >> keyword >> character >> colour;
        if (character.size() != 1 || colour.empty() || (fields >> extra)) {
            return fail("a legend line is: legend <one character> <colour name>");
        }
        const std::optional<std::uint8_t> index = vgaIndex(colour);
        if (!index) return fail("\"" + colour + "\" is no colour of the VGA palette");
        auto& slot = m_legend[static_cast<unsigned char>(character[0])];
        if (slot) return fail("'" + character + "' has a legend line already");
        slot = index;
        return {};
    }

    base::Result<void> row(const std::string& text, PixelArt& art) {
        if (art.height == 0) {
            art.width = static_cast<int>(text.size());
        } else if (static_cast<int>(text.size()) != art.width) {
            return fail("row of " + std::to_string(text.size()) + " pixels, the first had " +
                        std::to_string(art.width));
        }
        for (const char character : text) {
            const auto& index = m_legend[static_cast<unsigned char>(character)];
            if (!index) return fail(std::string("'") + character + "' has no legend line");
            art.indices.push_back(*index);
        }
        ++art.height;
        return {};
    }

    base::Result<PixelArt> parse(std::istream& in) {
        PixelArt art;
        bool inPixels = false;
        std::string text;
        while (std::getline(in, text)) {
            ++m_line;
            if (!text.empty() && text.back() == '\r') text.pop_back();
            if (text.empty() || text[0] == '#') continue;
            if (inPixels) {
                QUORIN_TRY(row(text, art));
            } else if (text == "pixels") {
                inPixels = true;
            } else if (text.rfind("legend", 0) == 0) {
                QUORIN_TRY(legend(text));
            } else {
                return fail("expected a legend line or \"pixels\"");
            }
        }
        if (art.height == 0) return fail("no pixel rows");
        if (art.width > kMaxSide || art.height > kMaxSide) return fail("larger than 256 pixels");
        return art;
    }

  private:
    std::string m_source;
    int m_line = 0;
    std::array<std::optional<std::uint8_t>, 256> m_legend{};
};

}  // namespace

base::Result<PixelArt> parsePixelArt(std::istream& in, const std::string& source) {
    return Parser(source).parse(in);
}

base::Result<void> checkDrawable(const PixelArt& art) {
    if (art.width <= 0 || art.height <= 0) return base::failure("an empty picture");
    if (art.indices.size() != static_cast<std::size_t>(art.width) * art.height) {
        return base::failure("the picture holds " + std::to_string(art.indices.size()) +
                             " pixels, not " + std::to_string(art.width) + " x " +
                             std::to_string(art.height));
    }
    for (const std::uint8_t index : art.indices) {
        if (index >= kVgaPalette.size()) {
            return base::failure("palette index " + std::to_string(index) +
                                 " is past the 16 VGA colours");
        }
    }
    return {};
}

base::Result<PixelArt> scaled(const PixelArt& art, int factor) {
    constexpr int kMaxScaledSide = 4096;
    if (factor < 1 || art.width > kMaxScaledSide / factor || art.height > kMaxScaledSide / factor) {
        return base::failure(
            "a picture is enlarged by a whole factor of 1 or more, to at most 4096 pixels a side");
    }
    QUORIN_TRY(checkDrawable(art));
    PixelArt out{art.width * factor, art.height * factor, {}};
    out.indices.reserve(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        const auto* row = &art.indices[static_cast<std::size_t>(y / factor * art.width)];
        for (int x = 0; x < out.width; ++x) out.indices.push_back(row[x / factor]);
    }
    return out;
}

}  // namespace icon_maker
