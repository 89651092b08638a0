// SPDX-License-Identifier: MIT
// quorin.exe's usage text.
#include "usage.h"

namespace entry {

std::string windowsUsage(const std::string& program) {
    return "Usage: " + program +
           ".exe [/base 0xNNNN]\n"
           "Shows the five input lines of a parallel port's status register.\n"
           "  (no option)   LPT1, at the base Windows lists for it (0x378 when it lists no\n"
           "                port)\n"
           "  /base 0xNNNN  the port whose registers start at 0xNNNN, such as a PCI or PCIe\n"
           "                card's (Device Manager, Ports, the port's Resources: the first\n"
           "                I/O range); hex after 0x, even, from 0x100\n"
           "  /version      the version\n"
           "  /?            this text\n"
           "An option is also written -name or --name, in any letter case, its value after\n"
           "':' or '=' or in the next word (/base:0xe010, /BASE 0xe010). Any other word\n"
           "changes nothing: the window opens as without it.\n";
}

}  // namespace entry
