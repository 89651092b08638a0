// SPDX-License-Identifier: MIT
// The status register states a driver can hold on QEMU's emulated port, and the steps between them.
#ifndef QUORIN_TESTS_KERNEL_STATUS_MOVES_H
#define QUORIN_TESTS_KERNEL_STATUS_MOVES_H

#include <stddef.h>

#include "guest_port.h"

// QEMU's port without a host port behind it moves only two of the five watched lines, Busy
// (bit 7, the complement of the line) and nAck (bit 6), and only through control writes and
// status reads; Select and nFault read 1, Paper end 0. Three states hold still under any number
// of reads, so quorin-watch's own reads cannot move them:
enum {
    // nInit pulsed low, or a read stepped on from 0x18; the strobe is off.
    STATUS_IDLE = 0xd8,
    // The strobe on, from STATUS_IDLE: Busy's bit clears; reads step nothing while it stays on.
    STATUS_STROBED = 0x58,
    // nAck low: one read with the strobe off moves 0x58 to 0x18; the strobe on again holds it.
    STATUS_ACKED = 0x18,
};

// Takes the port from any state to STATUS_IDLE with the control lines idle.
int status_reset(struct guest_port* port, char* error, size_t error_size);
// Takes the port from one held state to another, checking every read it makes on the way
// against what the emulated port must return, and then that the new state reads back.
int status_move(struct guest_port* port, unsigned char from, unsigned char to, char* error,
                size_t error_size);

// One strobe (on, then off: with the interrupt enabled, the emulated port raises it) and one
// status read, which lowers the interrupt line again and must find read_before: from
// STATUS_IDLE it finds 0x58 and leaves 0x18, from there it finds 0x18 and leaves STATUS_IDLE.
int status_strobe(struct guest_port* port, unsigned char read_before, char* error,
                  size_t error_size);

#endif
