// SPDX-License-Identifier: MIT
// A headless presenter that keeps a census of windows and About boxes and checks every icon draw.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include "winsys/headless/headless_presenter.h"
#include "winsys/messages.h"

namespace storm {

class CensusPresenter : public winsys::headless::HeadlessPresenter {
  public:
    static constexpr const char* kAboutCaption = "About quorin";

    void windowCreated(const winsys::Window& window) override {
        ++m_liveWindows;
        if (isAbout(window)) {
            ++m_aboutAlive;
            ++m_aboutOpened;
            m_about = window.handle;
            m_aboutMostAtOnce = std::max(m_aboutMostAtOnce, m_aboutAlive);
        }
    }
    void windowDestroyed(const winsys::Window& window) override {
        --m_liveWindows;
        if (isAbout(window)) {
            --m_aboutAlive;
            if (window.handle == m_about) m_about = 0;
        }
    }

    // A minimised window shows its icon centred on its client area, whatever that area's size,
    // and a window that is not minimised draws none.
    void drawIcon(const winsys::Window& window, winsys::Point topLeft, winsys::IconHandle icon,
                  const std::vector<winsys::IconBitmap>& images) override {
        HeadlessPresenter::drawIcon(window, topLeft, icon, images);
        EXPECT_TRUE(window.minimised) << "an icon drawn into a window that is not minimised";
        const int width = window.rect.width();
        const int height = window.rect.height();
        // Centred with the division truncating toward zero, also where the area is smaller.
        const int side = winsys::WindowSystem::systemMetric(winsys::SM_CXICON);
        const winsys::Point centred{(width - side + 1) / 2, (height - side + 1) / 2};
        EXPECT_EQ(topLeft, centred)
            << "icon drawn off centre in a " << width << "x" << height << " client area";
        if (width < side || height < side) ++m_drawsSmallerThanIcon;
    }

    std::ptrdiff_t liveWindows() const { return m_liveWindows; }
    int aboutBoxesAlive() const { return m_aboutAlive; }
    // The About box made last, while it exists.
    winsys::WindowHandle aboutBox() const { return m_about; }
    int mostAboutBoxesAtOnce() const { return m_aboutMostAtOnce; }
    std::size_t aboutBoxesOpened() const { return m_aboutOpened; }
    std::size_t drawsSmallerThanIcon() const { return m_drawsSmallerThanIcon; }

  private:
    static bool isAbout(const winsys::Window& window) {
        return window.isTopLevel() && window.text == kAboutCaption;
    }

    std::ptrdiff_t m_liveWindows = 0;
    int m_aboutAlive = 0;
    winsys::WindowHandle m_about = 0;
    int m_aboutMostAtOnce = 0;
    std::size_t m_aboutOpened = 0;
    std::size_t m_drawsSmallerThanIcon = 0;
};

}  // namespace storm
