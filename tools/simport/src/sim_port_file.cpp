// Creating, checking and writing the simulated port file.
#include "simport/sim_port_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace simport {
namespace {

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string notRegular(const std::string& path) {
    return path +
           " is not a regular file; quorin-simport only writes a file of its own, never a device";
}

}  // namespace

std::unique_ptr<SimPortFile> SimPortFile::open(const std::string& path, std::string& error) {
    // Checked before opening too: opening some devices has effects of its own.
    struct stat before {};
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
        error = notRegular(path);
        return nullptr;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = systemError("cannot open " + path);
        return nullptr;
    }
    std::unique_ptr<SimPortFile> file{new SimPortFile(path, fd)};
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        error = systemError("cannot examine " + path);
        return nullptr;
    }
    if (!S_ISREG(opened.st_mode)) {
        error = notRegular(path);
        return nullptr;
    }
    if (opened.st_size < kMinimumSize && ::ftruncate(fd, kMinimumSize) != 0) {
        error = systemError("cannot grow " + path + " to 0x37A bytes");
        return nullptr;
    }
    return file;
}

SimPortFile::~SimPortFile() { ::close(m_fd); }

bool SimPortFile::write(std::uint8_t status, std::string& error) {
    // One byte in place: a reader's 1-byte pread sees either the old or the new value.
    if (::pwrite(m_fd, &status, 1, kStatusOffset) == 1) return true;
    error = systemError("cannot write the status byte of " + m_path);
    return false;
}

std::optional<std::uint8_t> SimPortFile::read() {
    std::uint8_t status = 0;
    if (::pread(m_fd, &status, 1, kStatusOffset) != 1) return std::nullopt;
    return status;
}

}  // namespace simport
