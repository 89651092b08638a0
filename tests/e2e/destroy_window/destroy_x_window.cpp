// SPDX-License-Identifier: MIT
// destroy-x-window WINDOW: destroys an X window as another client of the display would.
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: destroy-x-window WINDOW-ID\n");
        return 2;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long id = std::strtoul(argv[1], &end, 0);
    if (errno != 0 || end == argv[1] || *end != '\0' || id == 0 || id > 0xFFFFFFFFUL) {
        std::fprintf(stderr, "destroy-x-window: not a window id: %s\n", argv[1]);
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "destroy-x-window: cannot open the display\n");
        xcb_disconnect(connection);
        return 1;
    }
    const xcb_void_cookie_t cookie =
        xcb_destroy_window_checked(connection, static_cast<xcb_window_t>(id));
    const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(connection, cookie), &std::free);
    xcb_disconnect(connection);
    if (error) {
        std::fprintf(stderr, "destroy-x-window: the server refused (X error %d)\n",
                     error->error_code);
        return 1;
    }
    return 0;
}
