// SPDX-License-Identifier: MIT
// quorin's usage text on Linux.
#include "usage.h"

namespace entry {

std::string usageText() {
    return "usage: quorin [--base 0xNNNN | --device /dev/parportN]\n"
           "       quorin --help | --version\n"
           "\n"
           "Shows, live, five input lines of a parallel port's status register (pins 10,\n"
           "11, 12, 13, 15: register bits 6, 7, 5, 4, 3) as five check boxes, read every\n"
           "2 ms.\n"
           "\n"
           "Options:\n"
           "  --base 0xNNNN      the port at this base address (the status register is\n"
           "                     base+1), through /dev/port or ioperm; hex after 0x\n"
           "                     (0xd010), even, from 0x100. Default: LPT1, base 0x378\n"
           "  --device PATH      the port behind this ppdev node (/dev/parportN)\n"
           "  --help, --version  this text; the version\n"
           "\n"
           "Any other word changes nothing: the window opens as without it, and one line on\n"
           "standard error names it. Qt's own options (-platform, -display, ...) are such\n"
           "words; set QT_QPA_PLATFORM to choose the platform. quorin-watch --list shows\n"
           "the system's parallel ports. Started with more privilege than its user\n"
           "(set-user-id, set-group-id, file capabilities) quorin reads LPT1 only: --base\n"
           "and --device are refused.\n"
           "\n"
           "Exit status: 0 the window was closed, 1 the port or the display could not be\n"
           "opened, 2 --base or --device was refused.\n"
           "See quorin(1).\n";
}

}  // namespace entry
