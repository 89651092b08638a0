// SPDX-License-Identifier: MIT
// Lookup and decoding of the program's resources for the framework's loaders.
#include "framework/program_resources.h"

#include <stdexcept>
#include <utility>

#include "resources/icon.h"
#include "resources/string_table.h"
#include "resources/text.h"
#include "winsys/window_system.h"

namespace framework {
namespace {

const resources::Module* g_module = nullptr;

// The value of a decoder run on the program's own string table or icon; see the header.
template <typename T>
T builtIn(resources::Decoded<T> decoded) {
    if (!decoded) throw std::logic_error("the program's resources: " + decoded.failure().words);
    return std::move(decoded).value();
}

}  // namespace

void setProgramResources(const resources::Module* module) { g_module = module; }

base::Result<resources::DialogTemplate> loadDialogTemplate(unsigned int id) {
    const auto data = g_module == nullptr ? std::nullopt
                                          : g_module->find(resources::ResourceType::Dialog,
                                                           static_cast<std::uint16_t>(id));
    if (!data) return base::failure("the program's resources have no such template");
    resources::Decoded<resources::DialogTemplate> decoded = resources::decodeDialogTemplate(*data);
    if (!decoded) {
        return base::failure("its template cannot be decoded (" + decoded.failure().words + ")");
    }
    return std::move(decoded).value();
}

std::optional<std::string> loadProgramString(unsigned int id) {
    if (g_module == nullptr) return std::nullopt;
    const std::optional<std::u16string> text =
        builtIn(resources::loadString(*g_module, static_cast<std::uint16_t>(id)));
    if (!text) return std::nullopt;
    return resources::toUtf8(*text);
}

winsys::IconHandle loadProgramIcon(unsigned int id) {
    winsys::WindowSystem* core = winsys::WindowSystem::currentOrNull();
    if (g_module == nullptr || core == nullptr) return 0;
    // A resource icon is decoded once and its handle shared by every caller: the same icon asked
    // for again (the monitor's window icon, then each About box's icon static) costs no
    // decoding, and the handle stays valid while the window system lives, so no caller frees it.
    return core->sharedIcon(id, [id] {
        std::vector<winsys::IconBitmap> bitmaps;
        for (const resources::IconImage& image :
             builtIn(resources::loadIconGroup(*g_module, static_cast<std::uint16_t>(id)))) {
            bitmaps.push_back({image.width, image.height, resources::toArgb(image)});
        }
        return bitmaps;
    });
}

}  // namespace framework
