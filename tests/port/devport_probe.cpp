// SPDX-License-Identifier: MIT
// A stand-in for quorin in the demo's namespace: start-up as quorin does it, then one _inp.
// Usage: devport_probe EXPECTED... (each 0xNN); exits 0 when the read value is one of them.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/parallel_port.h"
#include "port/inp.h"
#include "port/status_port.h"

int main(int argc, char** argv) {
    const port::StatusPortAccess access = port::openStatusPort();
    if (!access.ok()) {
        std::fputs(access.message().c_str(), stderr);
        return 1;
    }
    const int value = _inp(base::kLpt1Status);
    std::printf("read 0x%02X through %s\n", static_cast<unsigned>(value), access.method().c_str());
    if (access.method() != "/dev/port") return 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strtol(argv[i], nullptr, 0) == value) return 0;
    }
    return 1;
}
