// SPDX-License-Identifier: MIT
// The stop signals' handler and the flag it sets.
#include "stop_signals.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace simport {
namespace {

volatile std::sig_atomic_t g_stopRequested = 0;

void requestStop(int) { g_stopRequested = 1; }

}  // namespace

bool stopRequested() { return g_stopRequested != 0; }

void installStopSignals() {
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked sleep or read must return and see the stop
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace simport
