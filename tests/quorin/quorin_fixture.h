// SPDX-License-Identifier: MIT
// The monitor dialog on the headless presenter, with a port the test controls.
#pragma once

#include <gtest/gtest.h>

#include "../support/fake_port.h"
#include "framework/application.h"
#include "framework/program_resources.h"
#include "pin_table.h"
#include "quorinDlg.h"
#include "resources/module.h"
#include "winsys/headless/headless_presenter.h"

// Shows the monitor's sample members and what reaches its default handling.
class ObservedQuorinDlg : public QuorinDlg {
  public:
    using QuorinDlg::m_hIcon;
    using QuorinDlg::m_pin10;
    using QuorinDlg::m_pin11;
    using QuorinDlg::m_pin12;
    using QuorinDlg::m_pin13;
    using QuorinDlg::m_pin15;
    using QuorinDlg::m_status;

    // The first parameters of the messages of one kind that reached the default handling.
    std::vector<winsys::WParam> defaulted(std::uint32_t message) const {
        std::vector<winsys::WParam> found;
        for (const auto& [m, w] : m_defaulted) {
            if (m == message) found.push_back(w);
        }
        return found;
    }

  protected:
    framework::LResult defWindowProc(std::uint32_t message, framework::WParam wParam,
                                     framework::LParam lParam) override {
        m_defaulted.emplace_back(message, wParam);
        return QuorinDlg::defWindowProc(message, wParam, lParam);
    }

  private:
    std::vector<std::pair<std::uint32_t, winsys::WParam>> m_defaulted;
};

class QuorinFixture : public ::testing::Test {
  protected:
    QuorinFixture() { framework::setProgramResources(&resources::programModule()); }
    ~QuorinFixture() override { framework::setProgramResources(nullptr); }

    // The check states of the five boxes, in pin-table order.
    std::vector<int> boxes(winsys::WindowHandle dialog) const {
        std::vector<int> states;
        for (const PinRow& row : kPinTable)
            states.push_back(screen.checkState(dialog, row.controlId));
        return states;
    }

    winsys::headless::HeadlessPresenter screen;
    winsys::WindowSystem system{screen};
    testing_support::FakePort port;
    framework::Application app;
};
