// SPDX-License-Identifier: MIT
// GetImage of a window, in the Z format the server keeps its pixels in.
#include "window_pixels.h"

#include <fcntl.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace bench {

WindowPixels::WindowPixels(std::uint32_t window) : m_window(window) {
    m_connection = xcb_connect(nullptr, nullptr);
    // A failed xcb_connect still returns a connection object, so the error state has to be asked
    // for. The object is released by hand here, and again below, because a constructor that throws
    // never has its destructor run.
    if (xcb_connection_has_error(m_connection) != 0) {
        xcb_disconnect(m_connection);
        throw std::runtime_error("cannot connect to the X display for its pixels");
    }
    // The measured program must not inherit the connection.
    fcntl(xcb_get_file_descriptor(m_connection), F_SETFD, FD_CLOEXEC);
    // xcb hands out replies allocated with malloc, hence free as the deleter. With no error
    // pointer passed, a refused request shows up only as a null reply.
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr),
        &std::free);
    if (!geometry) {
        xcb_disconnect(m_connection);
        throw std::runtime_error("the program's window is gone");
    }
    // The size is read once; width(), height() and grabAll() keep to it even if the window is
    // resized later.
    m_width = geometry->width;
    m_height = geometry->height;
}

WindowPixels::~WindowPixels() { xcb_disconnect(m_connection); }

Image WindowPixels::grab(const Rect& area) {
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window,
                          static_cast<std::int16_t>(area.x), static_cast<std::int16_t>(area.y),
                          static_cast<std::uint16_t>(area.width),
                          static_cast<std::uint16_t>(area.height), ~0u),
            nullptr),
        &std::free);
    if (!reply) throw std::runtime_error("the X server gave no pixels of the program's window");
    Image image{area.width, area.height, {}};
    const auto count = static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height);
    // The length must match before the memcpy below relies on it: a 10 by 4 area needs 160 bytes,
    // while 16-bit pixels would bring 80 and throw.
    if (static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) != count * 4) {
        throw std::runtime_error("the window's pixels are not 32 bits each (depth " +
                                 std::to_string(reply->depth) + ")");
    }
    image.pixels.resize(count);
    std::memcpy(image.pixels.data(), xcb_get_image_data(reply.get()), count * 4);
    return image;
}

}  // namespace bench
