// SPDX-License-Identifier: MIT
// The temporary port file of the tests.
#include "port_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace port::testing {
namespace {

[[noreturn]] void failed(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

}  // namespace

PortFile::PortFile(unsigned char status) {
    char name[] = "/tmp/quorin-port-file-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) failed("mkstemp", name);
    ::close(fd);
    path_ = name;
    resize(0x37A);
    setStatus(status);
}

PortFile::~PortFile() { ::unlink(path_.c_str()); }

void PortFile::setStatus(unsigned char status) const {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) failed("open", path_);
    const bool wrote = ::pwrite(fd, &status, 1, 0x379) == 1;
    ::close(fd);
    if (!wrote) failed("pwrite", path_);
}

void PortFile::resize(off_t size) const {
    if (::truncate(path_.c_str(), size) != 0) failed("truncate", path_);
}

}  // namespace port::testing
