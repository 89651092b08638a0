// SPDX-License-Identifier: MIT
// Descriptors 0, 1 and 2 made sure of, first thing in every program's main; standard output
// made sure of, last thing.
#pragma once

namespace base {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is not open: 0 for reading, 1 and 2 for
// writing. A program started with one of them closed would otherwise give its number to the next
// file it opens (the port, a device, the display's socket), and then write its output or its
// warnings into that file. Call it before anything else is opened. False when /dev/null cannot
// be opened: the program must then stop (with status 1, as nothing can be said). The C library's
// own stand-in for a closed one in a privileged start (/dev/null read-only on 1, /dev/full
// write-only on 0) is replaced the same way, so that such a start treats a closed output as an
// ordinary one does: it goes nowhere, and the program's status does not change for it.
bool openMissingStandardDescriptors();
// The same with another file in place of /dev/null, for tests.
bool openMissingStandardDescriptors(const char* nullDevice);

// Flushes standard output after a program's answer (its --help, --version, a list): 0 when all of
// it was written, else 1 after one line on standard error naming the error ("PROGRAM: writing the
// output failed: No space left on device"), so that a full disk is never a silent failure.
int finishStandardOutput(const char* program);

}  // namespace base
