// SPDX-License-Identifier: MIT
// The application object: the one QuorinApp, and its initialisation.
#include "framework/module_startup.h"  // first: the module's start-up step precedes the app object

#include "quorin.h"

#include "quorinDlg.h"

constinit const framework::MessageMapEntry QuorinApp::s_entries[] = {
    framework::commandEntry<framework::ID_HELP, &QuorinApp::onHelp>(),
};
constinit const framework::MessageMap QuorinApp::s_messageMap{&Application::s_messageMap,
                                                              s_entries};

QuorinApp::QuorinApp() : Application(nullptr) {}

QuorinApp::~QuorinApp() = default;

const framework::MessageMap* QuorinApp::messageMap() const { return &s_messageMap; }

bool QuorinApp::initInstance() {
    enableControlContainer(nullptr);
    enable3dControls();

    QuorinDlg dlg(nullptr);
    setMainWindow(&dlg);
    [[maybe_unused]] const int response = dlg.doModal();

    // No message loop: the program ends when the monitor does.
    return false;
}

QuorinApp theApp;
