// SPDX-License-Identifier: MIT
// A seeded random storm of input, ticks and paints for the whole program on the headless presenter.
//
// The storm is a model of what each event must do: before every new event it checks that the
// last one had exactly its effect (the monitor ended or not, the About box opened, ended or
// stayed as it was) and that the boxes show the last register value read since they were last
// clicked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "census_presenter.h"
#include "storm_port.h"
#include "winsys/window_system.h"

namespace storm {

struct StormCounts {
    std::size_t events = 0;
    std::size_t sessions = 0;           // runs of the program, each ended by the storm
    std::size_t monitorCommandIds = 0;  // distinct system-command ids the monitor was sent
    std::size_t boxChecks = 0;          // times the boxes were compared with the register
    std::size_t controls = 0;           // distinct controls of the two dialogs
    std::size_t controlsClicked = 0;    // of those, the ones clicked at least once
};

class MessageStorm {
  public:
    MessageStorm(std::uint64_t seed, std::size_t events, CensusPresenter& screen,
                 winsys::WindowSystem& system, StormPort& port);

    // Before each run of the program: makes sure the storm's next step is in the script.
    void beginSession();
    // After a run of the program has returned: the storm must have ended it.
    void endSession();
    // The storm has sent its last event and closed the program for good.
    bool finished() const { return m_finished; }
    const StormCounts& counts() const { return m_counts; }
    // What the storm did last, for failure messages.
    std::string lastEvent() const;

  private:
    enum class Target { Monitor, About };
    struct Event {
        const char* what = "nothing yet";
        Target target = Target::Monitor;
        std::uint64_t value = 0;
    };

    void step();
    void checkLastEvent(winsys::WindowHandle monitor, winsys::WindowHandle about);
    void checkBoxes(winsys::WindowHandle monitor);
    void finish(winsys::WindowHandle monitor, winsys::WindowHandle about);
    void randomEvent(winsys::WindowHandle monitor, winsys::WindowHandle about);

    void systemCommand(winsys::WindowHandle monitor, winsys::WindowHandle about);
    void click(winsys::WindowHandle window, bool isAbout);
    void key(winsys::WindowHandle window, bool isAbout);
    void closeBox(winsys::WindowHandle window, bool isAbout);
    void resize(winsys::WindowHandle window);
    void openAbout(winsys::WindowHandle monitor);
    void closeAbout(winsys::WindowHandle about);

    // The monitor's or the About box's end, as the last event must bring it.
    void endKeyboardMove(winsys::WindowHandle window);
    void expectEnd(winsys::WindowHandle window, bool isAbout);
    // The check boxes may now differ from the register until the next value is read.
    void mayToggleBoxes() {
        m_toggleMark = m_port.delivered();
        m_toggledThisSession = true;
    }
    bool takesInput(winsys::WindowHandle window) const;
    int random(int low, int high);  // inclusive

    std::mt19937_64 m_random;
    CensusPresenter& m_screen;
    winsys::WindowSystem& m_system;
    StormPort& m_port;
    // The monitor whose five boxes are known, and their handles in pin-table order.
    winsys::WindowHandle m_boxesOf = 0;
    std::vector<winsys::WindowHandle> m_boxes;
    std::vector<std::uint32_t> m_commandIds;  // every id from 0 to 0xFFFF, shuffled
    std::size_t m_nextCommandId = 0;
    std::size_t m_eventsLeft;

    std::set<std::pair<Target, std::size_t>> m_controls;  // (dialog, position in tab order)
    std::set<std::pair<Target, std::size_t>> m_clicked;
    Event m_last;
    bool m_expectMonitorEnd = false;
    int m_expectAboutBoxes = 0;
    std::uint64_t m_sessionMark = 0;  // values read before this session began
    std::uint64_t m_toggleMark = 0;   // values read before the last click that may toggle a box
    bool m_toggledThisSession = false;
    bool m_boxesVerified = false;  // the last check compared the boxes with a fresh value
    bool m_finalCloseSent = false;
    bool m_finished = false;
    StormCounts m_counts;
};

}  // namespace storm
