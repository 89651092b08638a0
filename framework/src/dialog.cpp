// SPDX-License-Identifier: MIT
// The framework dialog's modal run, data exchange and its own OK and cancel handling.
#include "framework/dialog.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "framework/application.h"
#include "framework/program_name.h"
#include "framework/program_resources.h"
#include "winsys/window_system.h"

namespace framework {
namespace {

// A dialog that cannot be made ends its run with -1 and one line on stderr, so that a broken
// resource names itself and its fault instead of ending the program with an uncaught exception.
int notMade(const std::string& dialog, const std::string& why) {
    std::fprintf(stderr, "%s: %s not shown: %s\n", diagnosticName(), dialog.c_str(), why.c_str());
    return -1;
}

}  // namespace

constinit const MessageMapEntry Dialog::s_entries[] = {
    messageEntry<winsys::WM_INITDIALOG, &Dialog::handleInitDialog>(),
    commandEntry<IDOK, &Dialog::onOK>(),
    commandEntry<IDCANCEL, &Dialog::onCancel>(),
};
constinit const MessageMap Dialog::s_messageMap{&CommandTarget::s_messageMap, s_entries};

const MessageMap* Dialog::messageMap() const { return &s_messageMap; }

Dialog::Dialog(unsigned int templateId, Window* parent)
    : m_templateId(templateId), m_parent(parent) {}

Dialog::Dialog(resources::DialogTemplate dialogTemplate, Window* parent)
    : m_template(std::move(dialogTemplate)), m_parent(parent) {}

int Dialog::doModal() {
    const auto name = [this] {
        return m_template ? std::string("dialog from a template in memory")
                          : "dialog " + std::to_string(m_templateId);
    };
    std::optional<resources::DialogTemplate> fromResources;
    if (!m_template) {
        base::Result<resources::DialogTemplate> loaded = loadDialogTemplate(m_templateId);
        if (!loaded) return notMade(name(), loaded.failure().words);
        fromResources = std::move(loaded).value();
    }
    const resources::DialogTemplate& dialogTemplate = m_template ? *m_template : *fromResources;

    // Without a parent the dialog belongs to the application's main window, unless it is it.
    winsys::WindowHandle owner = m_parent != nullptr ? m_parent->handle() : 0;
    if (owner == 0) {
        if (Application* app = application();
            app != nullptr && app->mainWindow() != nullptr && app->mainWindow() != this) {
            owner = app->mainWindow()->handle();
        }
    }

    winsys::WindowSystem& core = winsys::WindowSystem::current();
    // Icon statics in templates name their icon by resource number.
    core.setIconLoader([](std::uint16_t id) { return loadProgramIcon(id); });
    try {
        const winsys::WindowHandle window = core.createDialog(dialogTemplate, owner, procedure());
        if (window == 0) {
            return notMade(name(),
                           "its window could not be made (a control of an unknown class, "
                           "or the window went while it was being made)");
        }
        const int code = core.runModal(window);
        destroyWindow();
        return code;
    } catch (...) {
        // The window goes with the run, however the run is left.
        destroyWindow();
        throw;
    }
}

void Dialog::endDialog(int code) { winsys::WindowSystem::current().endDialog(handle(), code); }

bool Dialog::updateData(bool saveAndValidate) {
    DataExchange exchange(*this, saveAndValidate);
    doDataExchange(exchange);
    return true;
}

void Dialog::doDataExchange(DataExchange&) {}

bool Dialog::onInitDialog() {
    updateData(false);
    return true;
}

void Dialog::onOK() {
    if (!updateData(true)) return;
    endDialog(IDOK);
}

void Dialog::onCancel() { endDialog(IDCANCEL); }

LResult Dialog::handleInitDialog(WParam, LParam) { return onInitDialog() ? 1 : 0; }

void Dialog::bindControl(int id, Window& control) {
    const winsys::WindowHandle item = winsys::WindowSystem::current().dialogItem(handle(), id);
    if (item == 0) {
        throw std::logic_error("the dialog has no control with id " + std::to_string(id));
    }
    if (control.handle() == item) return;
    control.attach(item);
    m_boundControls.push_back(&control);
}

void Dialog::setItemTextAt(std::size_t position, const std::string& text) {
    winsys::WindowSystem& system = winsys::WindowSystem::current();
    const winsys::WindowHandle item = system.dialogItemAt(handle(), position);
    if (item == 0) {
        throw std::logic_error("the dialog has no control at position " + std::to_string(position));
    }
    system.setText(item, text);
    system.widenToFitText(item);
}

void Dialog::onWindowGone() {
    // The controls went with the window: their wrappers stand for nothing now.
    for (Window* control : m_boundControls) control->detach();
    m_boundControls.clear();
    Window::onWindowGone();
}

void bindControl(DataExchange& exchange, int id, Window& control) {
    exchange.dialog().bindControl(id, control);
}

}  // namespace framework
