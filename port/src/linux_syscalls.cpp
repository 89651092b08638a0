// The real Linux system calls behind port::Syscalls.
#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <memory>

#include "port/syscalls.h"

#if QUORIN_PORT_HAVE_IOPERM
#include <sys/io.h>
#endif

namespace port {
namespace {

int negatedErrno() { return -errno; }

class LinuxSyscalls final : public Syscalls {
  public:
    int open(const std::string& path, int flags) override {
        const int fd = ::open(path.c_str(), flags);
        return fd >= 0 ? fd : negatedErrno();
    }

    int fileType(int fd) override {
        struct stat status {};
        if (::fstat(fd, &status) != 0) return negatedErrno();
        return static_cast<int>(status.st_mode & S_IFMT);
    }

    long pread(int fd, void* buffer, std::size_t size, std::int64_t offset) override {
        const ssize_t got = ::pread(fd, buffer, size, static_cast<off_t>(offset));
        return got >= 0 ? static_cast<long>(got) : negatedErrno();
    }

    int ioctl(int fd, unsigned long request, void* argument) override {
        const int result = ::ioctl(fd, request, argument);
        return result >= 0 ? result : negatedErrno();
    }

    int close(int fd) override { return ::close(fd) == 0 ? 0 : negatedErrno(); }

    int ioperm(unsigned long from, unsigned long count, int turnOn) override {
#if QUORIN_PORT_HAVE_IOPERM
        return ::ioperm(from, count, turnOn) == 0 ? 0 : negatedErrno();
#else
        (void)from;
        (void)count;
        (void)turnOn;
        return -ENOSYS;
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

    FileText readFile(const std::string& path) override {
        FileText result;
        // Non-blocking: a FIFO put at the path must not hold up a start-up that is privileged.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            result.error = errno;
            return result;
        }
        std::array<char, 4096> chunk{};
        for (;;) {
            const ssize_t got = ::read(fd, chunk.data(), chunk.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) result.error = errno;
            if (got <= 0) break;
            result.text.append(chunk.data(), static_cast<std::size_t>(got));
        }
        ::close(fd);
        return result;
    }

    DirectoryListing listDirectory(const std::string& path) override {
        DirectoryListing result;
        const std::unique_ptr<DIR, int (*)(DIR*)> dir{::opendir(path.c_str()), ::closedir};
        if (!dir) {
            result.error = errno;
            return result;
        }
        while (const dirent* entry = ::readdir(dir.get())) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") result.names.push_back(name);
        }
        return result;
    }

    std::string executablePath() override {
        std::array<char, PATH_MAX> buffer{};
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
        if (length <= 0) return {};
        return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
};

}  // namespace

Syscalls& linuxSyscalls() {
    static LinuxSyscalls calls;
    return calls;
}

}  // namespace port
