// SPDX-License-Identifier: MIT
// The real display probes: libxcb for X, a Unix socket connect for Wayland.
#include "display_probe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstring>

namespace winsys::qt {
namespace {

bool waylandAccepts(const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int result = 0;
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    } while (result < 0 && errno == EINTR);
    ::close(fd);
    return result == 0;
}

}  // namespace

SystemDisplayProbes::~SystemDisplayProbes() {
    if (m_x11 != nullptr) xcb_disconnect(m_x11);
}

DisplayProbes SystemDisplayProbes::probes() {
    return DisplayProbes{[this] { return x11Opens(); }, waylandAccepts};
}

bool SystemDisplayProbes::x11Opens() {
    if (m_x11 != nullptr) return true;
    // Null: DISPLAY and XAUTHORITY as the environment has them, which is what Qt uses too.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);  // frees a connection that failed, too
        return false;
    }
    m_x11 = connection;
    return true;
}

}  // namespace winsys::qt
