// Reading the status register through /dev/port.
#include "port/dev_port_access.h"

#include <fcntl.h>

#include <cerrno>

#include "port/errno_text.h"

namespace port {
namespace {

std::string openRefusalHint(int error, Lockdown lockdown) {
    switch (error) {
        case EPERM:
            if (blocksRawPortAccess(lockdown)) return lockdownRefusal(lockdown, kDevPortPath);
            return "opening it needs the capability CAP_SYS_RAWIO";
        case EACCES:
            return "the node's permissions refuse this user (it is usually root:kmem, mode 0640)";
        case ENOENT:
            return "there is no such node on this system";
        case ENXIO:
        case ENODEV:
            return "this kernel has no /dev/port driver (built without CONFIG_DEVPORT)";
        default:
            return {};
    }
}

class DevPortRegister final : public StatusRegister {
  public:
    DevPortRegister(Syscalls& calls, std::string path, int fd)
        : calls_(calls), path_(std::move(path)), fd_(fd) {}
    ~DevPortRegister() override { calls_.close(fd_); }
    DevPortRegister(const DevPortRegister&) = delete;
    DevPortRegister& operator=(const DevPortRegister&) = delete;

    std::string path() const override { return path_; }

    RegisterRead read() override {
        std::uint8_t byte = 0;
        long got = 0;
        do {
            got = calls_.pread(fd_, &byte, 1, kStatusPort);
        } while (got == -EINTR);
        if (got == 1) return {byte, {}};
        if (got == 0) {
            return {std::nullopt, path_ + ": reading offset 0x379 found the end of the file"};
        }
        return {std::nullopt,
                path_ + ": reading offset 0x379 failed: " + describeErrno(static_cast<int>(-got))};
    }

  private:
    Syscalls& calls_;
    std::string path_;
    int fd_;
};

}  // namespace

Opening openDevPort(Syscalls& calls, Lockdown lockdown, const std::string& path) {
    const int fd = calls.open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {nullptr,
                describeRefusal(path + ": open failed", -fd, openRefusalHint(-fd, lockdown))};
    }
    return openingAfterTestRead(std::make_unique<DevPortRegister>(calls, path, fd));
}

}  // namespace port
