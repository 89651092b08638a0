// SPDX-License-Identifier: MIT
// Creating, recognising and writing the simulated port file.
#include "simport/sim_port_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace simport {
namespace {

constexpr const char* kLeftAsItIs =
    "; quorin-simport writes only a port file it created itself and leaves this one as it is: "
    "name a new FILE, which it then creates";

Problem systemError(const std::string& what) { return {false, what + ": " + std::strerror(errno)}; }

const char* typeName(mode_t mode) {
    switch (mode & S_IFMT) {
        case S_IFLNK:
            return "a symbolic link";
        case S_IFDIR:
            return "a directory";
        case S_IFCHR:
            return "a character device";
        case S_IFBLK:
            return "a block device";
        case S_IFIFO:
            return "a FIFO";
        case S_IFSOCK:
            return "a socket";
        default:
            return "not a regular file";
    }
}

Problem notRegular(const std::string& path, mode_t mode) {
    return {true, path + " is " + typeName(mode) + ", not a regular file" + kLeftAsItIs};
}

// Checked before opening: opening some devices has effects of its own.
std::optional<Problem> refusalBeforeOpening(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    if (!S_ISREG(info.st_mode)) return notRegular(path, info.st_mode);
    return std::nullopt;
}

// An opened existing file is written only when it is one of ours: a regular file no larger than
// a port file, beginning with the marker. Its size goes to `size`, for growing it back.
std::optional<Problem> notOurs(int fd, const std::string& path, off_t& size) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return systemError("cannot examine " + path);
    size = info.st_size;
    if (!S_ISREG(info.st_mode)) return notRegular(path, info.st_mode);
    if (info.st_size > kFileSize) {
        return Problem{true, path + " is " + std::to_string(info.st_size) +
                                 " bytes, more than a port file's " + std::to_string(kFileSize) +
                                 ", so it is not a port file of quorin-simport's" + kLeftAsItIs};
    }
    std::string head(kMarker.size(), '\0');
    const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
    if (got < 0) return systemError("cannot read " + path);
    if (static_cast<std::size_t>(got) != kMarker.size() || head != kMarker) {
        return Problem{true, path +
                                 " does not begin with quorin-simport's marker line, so it is "
                                 "not a port file of quorin-simport's" +
                                 kLeftAsItIs + " (a port file from before the marker: remove it)"};
    }
    return std::nullopt;
}

}  // namespace

base::Result<std::unique_ptr<SimPortFile>, Problem> SimPortFile::open(const std::string& path) {
    if (std::optional<Problem> refusal = refusalBeforeOpening(path)) return *refusal;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
        std::unique_ptr<SimPortFile> file{new SimPortFile(path, fd)};
        const bool marked =
            ::pwrite(fd, kMarker.data(), kMarker.size(), 0) == static_cast<ssize_t>(kMarker.size());
        if (!marked || ::ftruncate(fd, kFileSize) != 0) {
            const Problem problem = systemError("cannot write the new port file " + path);
            ::unlink(path.c_str());
            return problem;
        }
        return file;
    }
    if (errno != EEXIST) return systemError("cannot create " + path);
    fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) return notRegular(path, S_IFLNK);
        return systemError("cannot open " + path);
    }
    std::unique_ptr<SimPortFile> file{new SimPortFile(path, fd)};
    off_t size = 0;
    if (std::optional<Problem> refusal = notOurs(fd, path, size)) return *refusal;
    if (size < kFileSize && ::ftruncate(fd, kFileSize) != 0) {
        return systemError("cannot grow " + path + " back to 0x37A bytes");
    }
    return file;
}

base::Result<void, Problem> SimPortFile::check(const std::string& path) {
    if (std::optional<Problem> refusal = refusalBeforeOpening(path)) return *refusal;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return {};  // it would be created
        if (errno == ELOOP) return notRegular(path, S_IFLNK);
        return systemError("cannot open " + path);
    }
    off_t size = 0;
    const std::optional<Problem> refusal = notOurs(fd, path, size);
    ::close(fd);
    if (refusal) return *refusal;
    return {};
}

SimPortFile::~SimPortFile() { ::close(m_fd); }

base::Result<void> SimPortFile::write(std::uint8_t status) {
    // One byte in place: a reader's 1-byte pread sees either the old or the new value.
    if (::pwrite(m_fd, &status, 1, kStatusOffset) == 1) return {};
    const int error = errno;
    return base::failure("cannot write the status byte of " + m_path + ": " + std::strerror(error),
                         error);
}

std::optional<std::uint8_t> SimPortFile::read() {
    std::uint8_t status = 0;
    if (::pread(m_fd, &status, 1, kStatusOffset) != 1) return std::nullopt;
    return status;
}

}  // namespace simport
