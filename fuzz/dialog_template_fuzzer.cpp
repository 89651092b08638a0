// SPDX-License-Identifier: MIT
// Fuzz target: a dialog template, decoded and, when the window system has its controls' classes,
// made into a dialog on the headless presenter and destroyed again.
#include <cstdint>
#include <span>

#include "refusal_check.h"
#include "resources/dialog_template.h"
#include "utf8_check.h"
#include "winsys/headless/headless_presenter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto decoded =
        fuzz::decodedOrRefused("dialog template", size, resources::decodeDialogTemplate(bytes));
    if (!decoded) return 0;
    const resources::DialogTemplate& dialogTemplate = *decoded;
    // Every control takes at least its fixed 18 bytes of the template.
    if (dialogTemplate.items.size() * 18 > size) fuzz::finding("more controls than bytes");

    winsys::headless::HeadlessPresenter screen;
    winsys::WindowSystem system(screen);
    system.setIconLoader([&](std::uint16_t) { return system.createIcon({{1, 1, {0xFF000000u}}}); });
    const winsys::WindowHandle dialog = system.createDialog(dialogTemplate, 0, nullptr);
    if (dialog == 0) return 0;
    const winsys::Window* window = system.find(dialog);
    if (window == nullptr) fuzz::finding("createDialog returned a handle of no window");
    if (window->children.size() != dialogTemplate.items.size()) {
        fuzz::finding("the dialog has " + std::to_string(window->children.size()) +
                      " controls for " + std::to_string(dialogTemplate.items.size()) + " items");
    }
    if (!fuzz::isUtf8(window->text)) fuzz::finding("a caption that is not UTF-8");
    for (const winsys::WindowHandle child : window->children) {
        if (!fuzz::isUtf8(system.find(child)->text)) fuzz::finding("a label that is not UTF-8");
    }
    system.destroyWindow(dialog);
    if (!system.topLevelWindows().empty()) fuzz::finding("a window outlived its destruction");
    return 0;
}
