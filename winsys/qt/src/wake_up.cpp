// SPDX-License-Identifier: MIT
// The Qt presenter's wake-ups: glib's poll to the nanosecond, or a timerfd, as Qt's loop runs.
#include "wake_up.h"

#include <glib.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>

namespace winsys::qt {

base::Result<std::unique_ptr<WakeUp>> makeWakeUp() {
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher != nullptr && dispatcher->inherits("QEventDispatcherGlib")) {
        return std::unique_ptr<WakeUp>(std::make_unique<GlibWakeUp>());
    }
    QUORIN_TRY_ASSIGN(std::unique_ptr<TimerfdWakeUp> timer, TimerfdWakeUp::start());
    return std::unique_ptr<WakeUp>(std::move(timer));
}

// --- On glib's main loop -----------------------------------------------------------------------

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

// --- By a timerfd ------------------------------------------------------------------------------

base::Result<std::unique_ptr<TimerfdWakeUp>> TimerfdWakeUp::start() {
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return base::failure(
            std::string{"the Qt presenter could not create its wake-up timer (timerfd_create: "} +
                std::strerror(error) + ")",
            error);
    }
    return std::unique_ptr<TimerfdWakeUp>(new TimerfdWakeUp(fd));
}

TimerfdWakeUp::TimerfdWakeUp(int fd) : m_fd(fd) {
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    // Nothing to do on activation: waking the loop is the whole point, and the next arm or
    // disarm, which every wait makes before it blocks again, clears the expiry without a read.
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [] {});
}

TimerfdWakeUp::~TimerfdWakeUp() {
    m_notifier.reset();
    ::close(m_fd);
}

void TimerfdWakeUp::arm(std::chrono::nanoseconds deadline) {
    // An all-zero expiry would disarm the timer instead of firing it.
    deadline = std::max(deadline, std::chrono::nanoseconds(1));
    // Woken early by input, the same deadline is still set: keep it. Had it passed, its unread
    // expiry would still wake the loop at once, as setting it again would.
    if (deadline != m_armed) set(deadline);
}

void TimerfdWakeUp::disarm() {
    if (m_armed != std::chrono::nanoseconds(0)) set(std::chrono::nanoseconds(0));
}

void TimerfdWakeUp::set(std::chrono::nanoseconds deadline) {
    using namespace std::chrono;
    const seconds whole = duration_cast<seconds>(deadline);
    itimerspec value{};
    value.it_value.tv_sec = static_cast<time_t>(whole.count());
    value.it_value.tv_nsec = static_cast<long>((deadline - whole).count());
    // Setting the timer also clears an expiry that nobody has read yet.
    timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &value, nullptr);
    m_armed = deadline;
}

}  // namespace winsys::qt
