// SPDX-License-Identifier: MIT
// The monitor dialog's sampling, initialisation and window chrome, and the About box.
#include "quorinDlg.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include "framework/application.h"
#include "framework/paint_context.h"
#include "framework/string.h"
#include "pin_table.h"
#include "port/inp.h"
#include "resource.h"

namespace {

// The two labels have no id: they are the template's seventh and eighth controls.
constexpr std::size_t kPortNameLabel = 6;
constexpr std::size_t kStatusPortLabel = 7;

// "Status Port: 0x379", the label's wording in the template, for any status register.
std::string statusPortLabel(std::uint16_t statusPort) {
    if (statusPort == 0) return "Status Port: unknown";
    char text[32];
    std::snprintf(text, sizeof text, "Status Port: 0x%X", static_cast<unsigned>(statusPort));
    return text;
}

}  // namespace

constinit const framework::MessageMapEntry QuorinDlg::s_entries[] = {
    framework::sysCommandEntry<&QuorinDlg::onSysCommand>(),
    framework::paintEntry<&QuorinDlg::onPaint>(),
    framework::queryDragIconEntry<&QuorinDlg::onQueryDragIcon>(),
    framework::timerEntry<&QuorinDlg::onTimer>(),
};
constinit const framework::MessageMap QuorinDlg::s_messageMap{&Dialog::s_messageMap, s_entries};

QuorinDlg::QuorinDlg(framework::Window* parent)
    : Dialog(IDD_MONITOR, parent),
      m_hIcon(framework::application()->loadIcon(IDI_APP)),
      m_statusPort(port::installedPort().statusPort) {}

QuorinDlg::~QuorinDlg() = default;

const framework::MessageMap* QuorinDlg::messageMap() const { return &s_messageMap; }

void QuorinDlg::doDataExchange(framework::DataExchange& exchange) {
    Dialog::doDataExchange(exchange);
    framework::bindControl(exchange, IDC_PIN15, m_pin15Box);
    framework::bindControl(exchange, IDC_PIN13, m_pin13Box);
    framework::bindControl(exchange, IDC_PIN12, m_pin12Box);
    framework::bindControl(exchange, IDC_PIN11, m_pin11Box);
    framework::bindControl(exchange, IDC_PIN10, m_pin10Box);
}

bool QuorinDlg::onInitDialog() {
    Dialog::onInitDialog();

    if (framework::Menu* systemMenu = this->systemMenu(false)) {
        framework::String aboutText;
        aboutText.loadString(IDS_ABOUT_MENU);
        if (!aboutText.isEmpty()) {
            systemMenu->appendMenu(framework::MF_SEPARATOR);
            systemMenu->appendMenu(framework::MF_STRING, IDM_ABOUT, aboutText.text());
        }
    }

    setIcon(m_hIcon, true);
    setIcon(m_hIcon, false);

    // The two labels name the port that is read: the template's text for LPT1, another port's
    // own name and register when the start-up opened another (a label widens where it must).
    setItemTextAt(kPortNameLabel, port::installedPort().name);
    setItemTextAt(kStatusPortLabel, statusPortLabel(m_statusPort));

    // Last, so that every tick finds the boxes bound.
    setTimer(SAMPLE_TIMER_ID, SAMPLE_PERIOD_MS);
    return true;
}

void QuorinDlg::onSysCommand(std::uint32_t commandId, std::int32_t parameter) {
    // The system keeps the four low bits of a command id for itself.
    if ((commandId & 0xFFF0) == IDM_ABOUT) {
        AboutDlg about;
        about.doModal();
    } else {
        Dialog::onSysCommand(commandId, parameter);
    }
}

void QuorinDlg::onPaint() {
    if (!isIconic()) {
        Dialog::onPaint();
        return;
    }
    framework::PaintContext paint(*this);
    sendMessage(framework::WM_ICONERASEBKGND, paint.handle(), 0);

    const int cxIcon = framework::getSystemMetrics(framework::SM_CXICON);
    const int cyIcon = framework::getSystemMetrics(framework::SM_CYICON);
    const framework::Rect client = clientRect();
    // Integer division truncates toward zero, below zero too.
    const std::int32_t x = (client.width() - cxIcon + 1) / 2;
    const std::int32_t y = (client.height() - cyIcon + 1) / 2;
    paint.drawIcon(x, y, m_hIcon);
}

framework::CursorHandle QuorinDlg::onQueryDragIcon() { return m_hIcon; }

void QuorinDlg::onTimer(unsigned int timerId) {
    const int status = _inp(m_statusPort);
    // A failed read is no register value: the boxes keep the last sample, greyed while reads
    // fail, since nothing on screen would tell a dead port from steady lines.
    if (status == port::kReadFailed) {
        if (!m_readsFailing) showReadsFailing(true);
    } else {
        if (m_readsFailing) showReadsFailing(false);
        m_status = status;

        m_pin10 = m_status & kPin10.mask;
        m_pin11 = m_status & kPin11.mask;
        m_pin12 = m_status & kPin12.mask;
        m_pin13 = m_status & kPin13.mask;
        m_pin15 = m_status & kPin15.mask;

        if (const auto state = checkStateOf(m_pin10, kPin10.mask)) m_pin10Box.setCheck(*state);
        if (const auto state = checkStateOf(m_pin11, kPin11.mask)) m_pin11Box.setCheck(*state);
        if (const auto state = checkStateOf(m_pin12, kPin12.mask)) m_pin12Box.setCheck(*state);
        if (const auto state = checkStateOf(m_pin13, kPin13.mask)) m_pin13Box.setCheck(*state);
        if (const auto state = checkStateOf(m_pin15, kPin15.mask)) m_pin15Box.setCheck(*state);
    }
    Dialog::onTimer(timerId);
}

void QuorinDlg::showReadsFailing(bool failing) {
    m_readsFailing = failing;
    for (framework::Button* box :
         {&m_pin10Box, &m_pin11Box, &m_pin12Box, &m_pin13Box, &m_pin15Box}) {
        box->enableWindow(!failing);
    }
}

constinit const framework::MessageMap AboutDlg::s_messageMap{&Dialog::s_messageMap, {}};

AboutDlg::AboutDlg() : Dialog(IDD_ABOUT, nullptr) {}

AboutDlg::~AboutDlg() = default;

const framework::MessageMap* AboutDlg::messageMap() const { return &s_messageMap; }

void AboutDlg::doDataExchange(framework::DataExchange& exchange) {
    Dialog::doDataExchange(exchange);
}
