// SPDX-License-Identifier: MIT
// The whole program under a seeded storm of at least 10^5 events on the headless presenter.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <random>
#include <string>

#include "census_presenter.h"
#include "framework/application.h"
#include "message_storm.h"
#include "storm_port.h"

namespace {

using namespace std::chrono_literals;

// At least this many events; the storm goes on until every system-command id has been sent.
constexpr std::size_t kEvents = 150'000;

// A new seed every run, unless QUORIN_STORM_SEED names one to replay.
std::uint64_t stormSeed() {
    if (const char* given = std::getenv("QUORIN_STORM_SEED"); given != nullptr && *given != '\0') {
        return std::stoull(given, nullptr, 0);
    }
    return std::random_device{}() ^
           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

TEST(MessageStorm, TheProgramKeepsItsInvariantsAndEndsCleanlyEveryTime) {
    const std::uint64_t seed = stormSeed();
    SCOPED_TRACE("storm seed " + std::to_string(seed) +
                 " (replay with QUORIN_STORM_SEED=" + std::to_string(seed) + ")");

    storm::CensusPresenter screen;
    winsys::WindowSystem system(screen);
    storm::StormPort port(seed + 1);
    framework::Application* app = framework::application();
    ASSERT_NE(app, nullptr);
    storm::MessageStorm messages(seed, kEvents, screen, system, port);

    try {
        while (!messages.finished()) {
            messages.beginSession();
            ASSERT_EQ(framework::applicationMain(), 0) << "after " << messages.lastEvent();
            messages.endSession();
            // Closed means gone: no window, no main-window reference, no tick to come.
            ASSERT_EQ(app->mainWindow(), nullptr) << "after " << messages.lastEvent();
            ASSERT_TRUE(system.topLevelWindows().empty()) << "after " << messages.lastEvent();
            ASSERT_EQ(screen.liveWindows(), 0) << "after " << messages.lastEvent();
            screen.stall(10ms);
            ASSERT_FALSE(system.dispatchOne())
                << "a message after the end, " << messages.lastEvent();
            if (HasFailure()) return;
        }
    } catch (const std::exception& error) {
        // Here, inside the trace, so that the seed is printed with it.
        FAIL() << "the storm threw after " << messages.lastEvent() << ": " << error.what();
    }

    const storm::StormCounts& counts = messages.counts();
    EXPECT_EQ(screen.mostAboutBoxesAtOnce(), 1);
    // The storm did what it claims: every command id, many runs, About boxes, small paints.
    EXPECT_GE(counts.events, kEvents);
    EXPECT_EQ(counts.monitorCommandIds, 0x10000u);
    EXPECT_GE(counts.sessions, 2u);
    EXPECT_EQ(counts.controlsClicked, counts.controls);  // every control of both dialogs
    EXPECT_GE(screen.aboutBoxesOpened(), 16u);
    EXPECT_GT(screen.drawsSmallerThanIcon(), 0u);
    EXPECT_GT(counts.boxChecks, counts.events / 10);
    std::cout << "storm: seed " << seed << ", " << counts.events << " events, " << counts.sessions
              << " runs of the program, " << port.reads() << " register reads, "
              << screen.aboutBoxesOpened() << " About boxes, " << counts.boxChecks
              << " box checks, " << counts.controlsClicked << " controls clicked, "
              << screen.drawsSmallerThanIcon() << " icon paints smaller than the icon\n";
}

}  // namespace
