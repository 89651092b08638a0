// SPDX-License-Identifier: MIT
// Lookup and decoding of the program's resources for the framework's loaders.
#include "framework/program_resources.h"

#include "resources/icon.h"
#include "resources/string_table.h"
#include "resources/text.h"
#include "winsys/window_system.h"

namespace framework {
namespace {
const resources::Module* g_module = nullptr;
}  // namespace

void setProgramResources(const resources::Module* module) { g_module = module; }

std::optional<resources::DialogTemplate> loadDialogTemplate(unsigned int id) {
    if (g_module == nullptr) return std::nullopt;
    const auto data =
        g_module->find(resources::ResourceType::Dialog, static_cast<std::uint16_t>(id));
    if (!data) return std::nullopt;
    return resources::decodeDialogTemplate(*data);
}

std::optional<std::string> loadProgramString(unsigned int id) {
    if (g_module == nullptr) return std::nullopt;
    const std::optional<std::u16string> text =
        resources::loadString(*g_module, static_cast<std::uint16_t>(id));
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
             resources::loadIconGroup(*g_module, static_cast<std::uint16_t>(id))) {
            bitmaps.push_back({image.width, image.height, resources::toArgb(image)});
        }
        return bitmaps;
    });
}

}  // namespace framework
