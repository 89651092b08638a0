// SPDX-License-Identifier: MIT
// The monitor dialog, which samples the status register and shows it, and the About box.
#pragma once

#include <cstdint>

#include "framework/button.h"
#include "framework/dialog.h"

// The sampling timer: every expiry reads the register once and sets all five boxes.
inline constexpr unsigned int SAMPLE_TIMER_ID = 1;
inline constexpr unsigned int SAMPLE_PERIOD_MS = 2;

class QuorinDlg : public framework::Dialog {
  public:
    explicit QuorinDlg(framework::Window* parent = nullptr);
    ~QuorinDlg() override;

  protected:
    const framework::MessageMap* messageMap() const override;
    void doDataExchange(framework::DataExchange& exchange) override;
    bool onInitDialog() override;

    // The last sample: the masked values keep their bit position (0 or the mask, never 1).
    // Only the timer handler touches them; nothing reads them before the first tick.
    std::int32_t m_pin15;
    std::int32_t m_pin13;
    std::int32_t m_pin12;
    std::int32_t m_pin11;
    std::int32_t m_pin10;
    std::int32_t m_status;

    framework::Button m_pin15Box;
    framework::Button m_pin13Box;
    framework::Button m_pin12Box;
    framework::Button m_pin11Box;
    framework::Button m_pin10Box;
    framework::IconHandle m_hIcon;
    // The status register read, as the port's start-up found it (0x379 for LPT1).
    std::uint16_t m_statusPort;
    // Set while reads fail: the boxes are greyed, so no one takes the last sample for the lines.
    bool m_readsFailing = false;

  private:
    void showReadsFailing(bool failing);
    void onSysCommand(std::uint32_t commandId, std::int32_t parameter);
    void onPaint();
    framework::CursorHandle onQueryDragIcon();
    void onTimer(unsigned int timerId);

    static const framework::MessageMapEntry s_entries[];
    static const framework::MessageMap s_messageMap;
};

class AboutDlg : public framework::Dialog {
  public:
    AboutDlg();
    ~AboutDlg() override;

  protected:
    const framework::MessageMap* messageMap() const override;
    void doDataExchange(framework::DataExchange& exchange) override;

  private:
    static const framework::MessageMap s_messageMap;
};
