// SPDX-License-Identifier: MIT
// The emulated parallel port as the guest's port driver reaches it: outb and inb or /dev/port as
// root, or ppdev.
#ifndef QUORIN_TESTS_KERNEL_GUEST_PORT_H
#define QUORIN_TESTS_KERNEL_GUEST_PORT_H

#include <stddef.h>

enum guest_port_way {
    // ioperm for the three registers, then outb and inb: passes by any ppdev claim, so it works
    // while another program holds the port.
    GUEST_PORT_OUTB,
    // PPWCONTROL and PPRSTATUS on a claimed /dev/parport0: only while nobody else holds it.
    GUEST_PORT_PPDEV,
    // pread and pwrite of /dev/port at the registers' addresses: like outb, past any claim.
    GUEST_PORT_DEV_PORT,
};

struct guest_port {
    enum guest_port_way way;
    // The claimed ppdev node: always for GUEST_PORT_PPDEV, for GUEST_PORT_OUTB only when its
    // interrupts are to be counted; -1 otherwise.
    int ppdev;
    // /dev/port, open for GUEST_PORT_DEV_PORT only; -1 otherwise.
    int dev_port;
    // Every status read this driver made: on the emulated port a read moves the lines.
    unsigned long reads;
};

// Opens the port's registers the given way; claim_ppdev also claims /dev/parport0 for counting
// interrupts (implied by GUEST_PORT_PPDEV). On failure returns -1 with the reason in error.
int guest_port_open(struct guest_port* port, enum guest_port_way way, int claim_ppdev, char* error,
                    size_t error_size);
void guest_port_close(struct guest_port* port);
// In a child of fork: gives up the I/O permission ioperm gave, which children inherit, so that a
// program started there finds its own way to the port. (The ppdev node closes at exec.)
void guest_port_leave_in_child(struct guest_port* port);

// Writes the control register's four signal bits (strobe, auto feed, nInit, select in); the
// interrupt enable bit stays as the kernel's driver set it.
int guest_port_write_control(struct guest_port* port, unsigned char signals);
// The control register as the port holds it, interrupt enable bit and all (not GUEST_PORT_PPDEV:
// ppdev's PPRCONTROL leaves that bit out).
unsigned char guest_port_read_control(struct guest_port* port);
// One read of the status register, counted.
int guest_port_read_status(struct guest_port* port, unsigned char* status);
// PPCLRIRQ: the interrupts the kernel counted for the claim since the last call.
int guest_port_take_interrupts(struct guest_port* port, int* count);

#endif
