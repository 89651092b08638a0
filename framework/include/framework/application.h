// SPDX-License-Identifier: MIT
// The framework application: the one per process, its per-instance initialisation and main routine.
#pragma once

#include "framework/command_target.h"
#include "framework/messages.h"

namespace framework {

class Window;

class Application : public CommandTarget {
  public:
    // A null name gives the default name: the executable's file name.
    explicit Application(const char* name = nullptr);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Per-instance start-up; false ends the program without a message loop.
    virtual bool initInstance();
    // The message loop, while the main window exists; returns the exit status.
    virtual int run();
    // The last step before the program ends; returns the exit status.
    virtual int exitInstance();

    const char* name() const { return m_name; }
    Window* mainWindow() const { return m_mainWindow; }
    void setMainWindow(Window* window) { m_mainWindow = window; }

    // Icon `id` of the program's resources; 0 when there is none.
    IconHandle loadIcon(unsigned int id) const;

    // Hosting of embedded controls in dialogs. This window system has no embedded controls, so
    // there is nothing to turn on; the call exists so programs written for it keep their shape.
    void enableControlContainer(void* manager = nullptr);
    // The 3-D look of dialog controls: the Qt presenter always draws them in the style Qt chose for
    // the desktop, and there is no other look to turn on, so this only reports success.
    bool enable3dControls();

  protected:
    // The standard Help command; this framework has no help viewer, so it does nothing.
    void onHelp();

    const MessageMap* messageMap() const override;
    static const MessageMap s_messageMap;

  private:
    static const MessageMapEntry s_entries[];
    const char* m_name;
    Window* m_mainWindow = nullptr;
};

// The process's application object, or null before it is constructed.
Application* application();

// The framework's main routine: the application's initialisation, then its message loop when
// the initialisation asks for one. Returns the exit status.
int applicationMain();

}  // namespace framework
