// SPDX-License-Identifier: MIT
// The real Linux system calls behind port::Syscalls.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <memory>

#include "port/syscalls.h"

#if QUORIN_PORT_HAVE_IOPERM
#include <sys/io.h>
#endif

namespace port {
namespace {

base::SystemError lastError() { return base::systemError(errno); }

// Set by the deadline's SIGALRM handler; the signal's only other effect is the EINTR it causes.
volatile std::sig_atomic_t g_deadlineFired = 0;

extern "C" void onDeadline(int) { g_deadlineFired = 1; }

NodeStatus nodeStatus(const struct ::stat& found) {
    return {static_cast<int>(found.st_mode & S_IFMT), major(found.st_rdev), minor(found.st_rdev),
            static_cast<std::uint64_t>(found.st_dev), static_cast<std::uint64_t>(found.st_ino)};
}

// pread made as the system call itself. The C library's pread does the same, but in a process of
// several threads it first makes the calling thread cancellable and after the call not again
// (about 1.5 % of fast mode's reads); a thread that reads with this is never cancelled.
std::intptr_t preadSystemCall(int fd, void* buffer, std::size_t size, std::int64_t offset) {
    return ::syscall(SYS_pread64, fd, buffer, size, offset);
}

// The pread a loop is to call: the system call itself where the program's pread is the C
// library's own, else the pread that stands in for it (a preloaded library that times or changes
// the reads, a sanitizer's), so that whatever watches the reads still sees each one.
DirectRead::Entry choosePreadEntry() {
    const DirectRead::Entry found = &::pread;  // compiles only where the types are the same
    void* const library = ::dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return found;
    void* const own = ::dlsym(library, "pread");
    ::dlclose(library);
    void* foundAddress = nullptr;
    static_assert(sizeof foundAddress == sizeof found);
    std::memcpy(&foundAddress, &found, sizeof found);
    return own != nullptr && own == foundAddress ? &preadSystemCall : found;
}

class LinuxSyscalls final : public Syscalls {
  public:
    base::SystemResult<int> open(const std::string& path, int flags) override {
        const int fd = ::open(path.c_str(), flags);
        if (fd < 0) return lastError();
        return fd;
    }

    base::SystemResult<NodeStatus> stat(const std::string& path) override {
        struct ::stat found {};
        if (::stat(path.c_str(), &found) != 0) return lastError();
        return nodeStatus(found);
    }

    base::SystemResult<NodeStatus> fstat(int fd) override {
        struct ::stat found {};
        if (::fstat(fd, &found) != 0) return lastError();
        return nodeStatus(found);
    }

    base::SystemResult<std::size_t> pread(int fd, void* buffer, std::size_t size,
                                          std::int64_t offset) override {
        const ssize_t got = ::pread(fd, buffer, size, static_cast<off_t>(offset));
        if (got < 0) return lastError();
        return static_cast<std::size_t>(got);
    }

    // Chosen once, when the first register is opened: before a port reader process's filter,
    // which allows no dlopen.
    DirectRead::Entry directPread() override {
        static const DirectRead::Entry entry = choosePreadEntry();
        return entry;
    }

    base::SystemResult<int> ioctl(int fd, unsigned long request, void* argument) override {
        const int result = ::ioctl(fd, request, argument);
        if (result < 0) return lastError();
        return result;
    }

    base::SystemResult<void> close(int fd) override {
        if (::close(fd) != 0) return lastError();
        return {};
    }

    base::SystemResult<void> ioperm(unsigned long from, unsigned long count, bool turnOn) override {
#if QUORIN_PORT_HAVE_IOPERM
        if (::ioperm(from, count, turnOn ? 1 : 0) != 0) return lastError();
        return {};
#else
        (void)from;
        (void)count;
        (void)turnOn;
        return base::systemError(ENOSYS);
#endif
    }

    std::uint8_t inb(std::uint16_t portNumber) override {
#if QUORIN_PORT_HAVE_IOPERM
        return ::inb(portNumber);
#else
        (void)portNumber;
        return 0xff;
#endif
    }

    base::SystemResult<void> startDeadline(std::chrono::milliseconds bound) override {
        if (m_deadlineSet) return base::systemError(EALREADY);
        g_deadlineFired = 0;
        struct sigaction action {};
        action.sa_handler = onDeadline;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART: the sleeping call returns EINTR
        if (::sigaction(SIGALRM, &action, &m_previousAction) != 0) return lastError();
        // A timer of its own, so that an interval timer or alarm() the process has is not
        // touched; its signal goes to this thread, the one that makes the call.
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = SIGALRM;
        event._sigev_un._tid = ::gettid();
        if (::timer_create(CLOCK_MONOTONIC, &event, &m_timer) != 0) {
            const base::SystemError error = lastError();
            ::sigaction(SIGALRM, &m_previousAction, nullptr);
            return error;
        }
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        ::pthread_sigmask(SIG_UNBLOCK, &alarm, &m_previousMask);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(bound);
        itimerspec when{};
        when.it_value.tv_sec = static_cast<time_t>(seconds.count());
        when.it_value.tv_nsec = static_cast<long>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(bound - seconds).count());
        if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
        m_deadlineSet = true;
        if (::timer_settime(m_timer, 0, &when, nullptr) != 0) {
            const base::SystemError error = lastError();
            endDeadline();
            return error;
        }
        return {};
    }

    bool deadlinePassed() override { return g_deadlineFired != 0; }

    void endDeadline() override {
        if (!m_deadlineSet) return;
        m_deadlineSet = false;
        // Deleted first: a signal it made before is delivered while the handler is still ours.
        ::timer_delete(m_timer);
        ::pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
        ::sigaction(SIGALRM, &m_previousAction, nullptr);
    }

    base::SystemResult<std::string> readFile(const std::string& path) override {
        // Non-blocking: a FIFO put at the path must not hold up a start-up that is privileged.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return lastError();
        std::string text;
        std::array<char, 4096> chunk{};
        int error = 0;
        for (;;) {
            const ssize_t got = ::read(fd, chunk.data(), chunk.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) error = errno;
            if (got <= 0) break;
            text.append(chunk.data(), static_cast<std::size_t>(got));
        }
        ::close(fd);
        if (error != 0) return base::systemError(error);
        return text;
    }

    base::SystemResult<std::vector<std::string>> listDirectory(const std::string& path) override {
        const std::unique_ptr<DIR, int (*)(DIR*)> dir{::opendir(path.c_str()), ::closedir};
        if (!dir) return lastError();
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir.get())) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        return names;
    }

    std::string executablePath() override {
        std::array<char, PATH_MAX> buffer{};
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
        if (length <= 0) return {};
        return std::string(buffer.data(), static_cast<std::size_t>(length));
    }

  private:
    bool m_deadlineSet = false;
    timer_t m_timer{};
    struct sigaction m_previousAction {};
    sigset_t m_previousMask{};
};

}  // namespace

Syscalls& linuxSyscalls() {
    static LinuxSyscalls calls;
    return calls;
}

}  // namespace port
