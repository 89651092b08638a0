// SPDX-License-Identifier: MIT
// quorin-view: a quorin-watch record as five live lanes in the terminal.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <curses.h>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "base/clock.h"
#include "base/standard_descriptors.h"
#include "terminal.h"
#include "view/key_map.h"
#include "view/live_record.h"
#include "view/options.h"
#include "view/screen.h"

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

void onStopSignal(int) { g_stopSignal = 1; }

// SIGINT (Ctrl-C), SIGTERM and SIGHUP end the view with the terminal restored: the handler only
// marks it, and the loop, which waits a frame at most, ends.
void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

// At most 30 drawings a second: a frame every 34 ms.
constexpr std::int64_t kFrameNs = 34'000'000;

int fail(const std::string& why, int status) {
    std::fprintf(stderr, "quorin-view: %s\n", why.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (!base::openMissingStandardDescriptors()) return 1;
    std::setlocale(LC_ALL, "");
    const base::Result<view::Options> parsed =
        view::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed) return fail(parsed.failure().words + " (see quorin-view --help)", 2);
    const view::Options& options = *parsed;
    if (options.asked == view::Options::Asked::Help) {
        std::fputs(view::usage().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : fail("writing the output failed", 1);
    }
    if (options.asked == view::Options::Asked::Version) {
        std::printf("quorin-view %s\n", QUORIN_VIEW_VERSION);
        return std::fflush(stdout) == 0 ? 0 : fail("writing the output failed", 1);
    }

    const bool fromStandardInput = options.file.empty() || options.file == "-";
    int fd = STDIN_FILENO;
    std::string name = "standard input";
    if (fromStandardInput) {
        if (::isatty(STDIN_FILENO) != 0)
            return fail(
                "no record: name a file, or pipe one in "
                "(quorin-watch --period 0 --format jsonl | quorin-view)",
                2);
        fd = ::dup(STDIN_FILENO);
    } else {
        name = options.file;
        fd = ::open(options.file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return fail("cannot open " + name + ": " + std::strerror(errno), 1);
    }
    struct stat info {};
    const bool regularFile = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);

    catchStopSignals();
    base::Result<std::unique_ptr<view::Terminal>> opened = view::Terminal::open();
    if (!opened) {
        ::close(fd);
        return fail(opened.failure().words, 2);
    }
    std::string error;
    {
        std::unique_ptr<view::Terminal> terminal = std::move(*opened);
        view::LiveRecord live(fd, regularFile, name, options.historyBytes);
        view::Viewer viewer(options.zoomStep);
        std::uint64_t drawnGeneration = ~0ULL;
        std::int64_t lastDrawNs = 0;
        bool dirty = true;
        bool quit = false;
        while (!quit && g_stopSignal == 0) {
            const std::int64_t sinceDraw = base::monotonicNs() - lastDrawNs;
            const int waitMs =
                dirty
                    ? static_cast<int>(std::max<std::int64_t>(kFrameNs - sinceDraw, 0) / 1'000'000)
                    : static_cast<int>(kFrameNs / 1'000'000);
            const int key = terminal->key(std::max(waitMs, 1));
            const std::int64_t now = base::monotonicNs();
            const std::int64_t newest = live.newestNs(now);
            const std::size_t columns =
                terminal->width() > view::kLabelWidth ? terminal->width() - view::kLabelWidth : 1;
            if (key == KEY_RESIZE) dirty = true;
            if (const std::optional<view::Action> action = view::actionForKey(key)) {
                if (*action == view::Action::Quit) {
                    quit = true;
                    break;
                }
                live.read([&](const view::EventStore& store, const view::SourceStatus&) {
                    viewer.act(*action, store, columns, newest);
                });
                dirty = true;
            }
            const std::uint64_t generation = live.generation();
            bool timeFlows = false;
            live.read([&](const view::EventStore&, const view::SourceStatus& status) {
                timeFlows = !regularFile && !status.ended && viewer.following();
            });
            if (generation != drawnGeneration || timeFlows) dirty = true;
            if (dirty && now - lastDrawNs >= kFrameNs) {
                live.read([&](const view::EventStore& store, const view::SourceStatus& status) {
                    terminal->paint(view::composeScreen(store, viewer, status, terminal->width(),
                                                        terminal->height(), newest));
                });
                drawnGeneration = generation;
                lastDrawNs = now;
                dirty = false;
            }
        }
        live.stop();
        live.read([&](const view::EventStore&, const view::SourceStatus& status) {
            error = status.error;
        });
    }
    if (!error.empty()) return fail(error, 1);
    return 0;
}
