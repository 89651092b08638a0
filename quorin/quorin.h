// SPDX-License-Identifier: MIT
// The application class: runs the monitor dialog as the main window, then ends the program.
#pragma once

#include "framework/application.h"

class QuorinApp : public framework::Application {
  public:
    QuorinApp();
    ~QuorinApp() override;

    bool initInstance() override;

  protected:
    const framework::MessageMap* messageMap() const override;

  private:
    static const framework::MessageMapEntry s_entries[];
    static const framework::MessageMap s_messageMap;
};
