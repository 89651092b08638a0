// SPDX-License-Identifier: MIT
// Reads the status register offset of PATH COUNT times and prints each byte, then once more
// through a second file that takes over the closed descriptor's number; for port_trace_test.
// The open flags and the read's size are not known at compile time, as in quorin, so that a
// build with _FORTIFY_SOURCE calls the C library's fortified open and pread.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: port_trace_target PATH COUNT OTHER_PATH\n");
        return 2;
    }
    volatile int flags = O_RDONLY | O_CLOEXEC;
    volatile std::size_t one = 1;
    const int fd = open(argv[1], flags);
    if (fd < 0) return 1;
    unsigned char byte = 0;
    // A read elsewhere in the file is no register read.
    if (pread(fd, &byte, 1, 0) != 1) return 1;
    const long count = std::strtol(argv[2], nullptr, 10);
    for (long i = 0; i < count; ++i) {
        if (pread(fd, &byte, one, 0x379) != 1) return 1;
        std::printf("%02x\n", byte);
    }
    close(fd);
    const int other = open(argv[3], O_RDONLY | O_CLOEXEC);
    if (other != fd) return 3;  // the check below needs the same number
    if (pread(other, &byte, 1, 0x379) != 1) return 1;
    std::printf("other %02x\n", byte);
    close(other);
    return 0;
}
