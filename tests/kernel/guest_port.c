// SPDX-License-Identifier: MIT
// The guest's three ways to the emulated port's registers, and ppdev's interrupt count.
#include "guest_port.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <stdio.h>
#include <string.h>
#include <sys/io.h>
#include <sys/ioctl.h>
#include <unistd.h>

enum {
    kBase = 0x378,
    kStatus = kBase + 1,
    kControl = kBase + 2,
    kInterruptEnable = 0x10,
    kSignals = 0x0f,
};
static const char kNode[] = "/dev/parport0";
static const char kDevPort[] = "/dev/port";

// A register read past ppdev: inb, or a pread of /dev/port (0 where that read fails).
static unsigned char read_register(const struct guest_port* port, int address) {
    if (port->way == GUEST_PORT_OUTB) return inb((unsigned short)address);
    unsigned char value = 0;
    return pread(port->dev_port, &value, 1, address) == 1 ? value : 0;
}

int guest_port_open(struct guest_port* port, enum guest_port_way way, int claim_ppdev, char* error,
                    size_t error_size) {
    port->way = way;
    port->ppdev = -1;
    port->dev_port = -1;
    port->reads = 0;
    if (way == GUEST_PORT_OUTB && ioperm(kBase, 3, 1) != 0) {
        snprintf(error, error_size, "ioperm(0x%x, 3): %s", kBase, strerror(errno));
        return -1;
    }
    if (way == GUEST_PORT_DEV_PORT) {
        port->dev_port = open(kDevPort, O_RDWR | O_CLOEXEC);
        if (port->dev_port < 0) {
            snprintf(error, error_size, "%s: %s", kDevPort, strerror(errno));
            return -1;
        }
    }
    if (way == GUEST_PORT_PPDEV || claim_ppdev) {
        port->ppdev = open(kNode, O_RDWR | O_CLOEXEC);
        if (port->ppdev < 0) {
            snprintf(error, error_size, "%s: %s", kNode, strerror(errno));
            return -1;
        }
        if (ioctl(port->ppdev, PPCLAIM) != 0) {
            snprintf(error, error_size, "PPCLAIM on %s: %s", kNode, strerror(errno));
            close(port->ppdev);
            port->ppdev = -1;
            guest_port_close(port);
            return -1;
        }
    }
    return 0;
}

void guest_port_close(struct guest_port* port) {
    if (port->ppdev >= 0) {
        ioctl(port->ppdev, PPRELEASE);
        close(port->ppdev);
        port->ppdev = -1;
    }
    if (port->dev_port >= 0) {
        close(port->dev_port);
        port->dev_port = -1;
    }
}

void guest_port_leave_in_child(struct guest_port* port) {
    if (port->way == GUEST_PORT_OUTB) ioperm(kBase, 3, 0);
}

int guest_port_write_control(struct guest_port* port, unsigned char signals) {
    signals &= kSignals;
    if (port->way == GUEST_PORT_PPDEV) return ioctl(port->ppdev, PPWCONTROL, &signals);
    // ppdev keeps the interrupt enable bit that parport_pc set for the claim (it hides it from
    // PPRCONTROL too); past ppdev it is ours to keep, or a holder's interrupts would stop.
    // Reading the control register moves nothing on the port.
    const unsigned char control =
        (unsigned char)((read_register(port, kControl) & kInterruptEnable) | signals);
    if (port->way == GUEST_PORT_OUTB) {
        outb(control, kControl);
        return 0;
    }
    return pwrite(port->dev_port, &control, 1, kControl) == 1 ? 0 : -1;
}

unsigned char guest_port_read_control(struct guest_port* port) {
    return read_register(port, kControl);
}

int guest_port_read_status(struct guest_port* port, unsigned char* status) {
    ++port->reads;
    if (port->way == GUEST_PORT_PPDEV) return ioctl(port->ppdev, PPRSTATUS, status);
    if (port->way == GUEST_PORT_DEV_PORT) {
        return pread(port->dev_port, status, 1, kStatus) == 1 ? 0 : -1;
    }
    *status = inb(kStatus);
    return 0;
}

int guest_port_take_interrupts(struct guest_port* port, int* count) {
    if (port->ppdev < 0) {
        errno = EBADF;
        return -1;
    }
    return ioctl(port->ppdev, PPCLRIRQ, count);
}
