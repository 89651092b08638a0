// SPDX-License-Identifier: MIT
// Reads the status register of PATH COUNT times through the port library's own direct read (as
// quorin-watch's sampler reads it) and prints each byte; for port_trace_test. OTHER_PATH is not
// read: it is taken only to be started as port_trace_target is.
#include <cstdio>
#include <cstdlib>

#include "port/dev_port_access.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: port_trace_register_target PATH COUNT OTHER_PATH\n");
        return 2;
    }
    port::WayResult opened =
        port::openDevPort(port::linuxSyscalls(), port::Lockdown::None, argv[1]);
    if (!opened) return 1;
    const std::optional<port::DirectRead> direct = opened.value()->directRead();
    if (!direct) return 3;
    const long count = std::strtol(argv[2], nullptr, 10);
    for (long i = 0; i < count; ++i) {
        const port::RegisterRead read = port::readDirectly(*direct);
        if (!read) return 1;
        std::printf("%02x\n", *read);
    }
    return 0;
}
