// SPDX-License-Identifier: MIT
// glib's main loop woken at the deadline by its own poll, to the nanosecond.
#include "glib_wake_up.h"

#include <poll.h>

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <stdexcept>

namespace winsys::qt {
namespace {

using std::chrono::nanoseconds;

// glib hands its poll function an array of GPollFD, which on Linux is struct pollfd.
static_assert(sizeof(GPollFD) == sizeof(pollfd));
static_assert(offsetof(GPollFD, fd) == offsetof(pollfd, fd));
static_assert(offsetof(GPollFD, events) == offsetof(pollfd, events));
static_assert(offsetof(GPollFD, revents) == offsetof(pollfd, revents));

bool g_exists = false;
GPollFunc g_previousPoll = nullptr;
nanoseconds g_deadline{0};  // 0: no deadline

nanoseconds now() { return std::chrono::steady_clock::now().time_since_epoch(); }

bool deadlineReached() { return g_deadline != nanoseconds(0) && now() >= g_deadline; }

gint pollUntilDeadline(GPollFD* fds, guint count, gint timeoutMs) {
    if (g_deadline != nanoseconds(0)) {
        const nanoseconds left = std::max(g_deadline - now(), nanoseconds(0));
        if (timeoutMs < 0 || left < std::chrono::milliseconds(timeoutMs)) {
            const timespec wait{static_cast<time_t>(left.count() / 1'000'000'000),
                                static_cast<long>(left.count() % 1'000'000'000)};
            return ppoll(reinterpret_cast<pollfd*>(fds), count, &wait, nullptr);
        }
    }
    return g_previousPoll(fds, count, timeoutMs);
}

gboolean prepareDeadline(GSource*, gint* timeoutMs) {
    *timeoutMs = -1;  // the poll function itself waits for the deadline
    return deadlineReached();
}

gboolean checkDeadline(GSource*) { return deadlineReached(); }

gboolean dispatchDeadline(GSource*, GSourceFunc, gpointer) {
    // Ending the loop's pass is the whole point; a deadline wakes it once.
    g_deadline = nanoseconds(0);
    return G_SOURCE_CONTINUE;
}

GSourceFuncs g_deadlineFuncs{prepareDeadline, checkDeadline, dispatchDeadline,
                             nullptr,         nullptr,       nullptr};

}  // namespace

GlibWakeUp::GlibWakeUp() : m_context(g_main_context_default()) {
    if (g_exists) throw std::logic_error("only one glib wake-up may exist at a time");
    g_exists = true;
    g_deadline = nanoseconds(0);
    g_previousPoll = g_main_context_get_poll_func(m_context);
    g_main_context_set_poll_func(m_context, pollUntilDeadline);
    m_source = g_source_new(&g_deadlineFuncs, sizeof(GSource));
    g_source_attach(m_source, m_context);
}

GlibWakeUp::~GlibWakeUp() {
    g_source_destroy(m_source);
    g_source_unref(m_source);
    g_main_context_set_poll_func(m_context, g_previousPoll);
    g_deadline = nanoseconds(0);
    g_exists = false;
}

void GlibWakeUp::arm(nanoseconds deadline) {
    // 0 stands for "none"; the clock's own epoch is long past anyway.
    g_deadline = std::max(deadline, nanoseconds(1));
}

void GlibWakeUp::disarm() { g_deadline = nanoseconds(0); }

}  // namespace winsys::qt
