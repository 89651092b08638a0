// SPDX-License-Identifier: MIT
// The steps between the held states of the emulated status register, each read checked.
#include "status_moves.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

// Control register values: SelectIn on and nInit high are the lines' idle state.
enum {
    kControlIdle = 0x0c,
    kControlStrobe = 0x0d,
    kControlInitLow = 0x08,
};

enum step_op {
    STEP_END = 0,
    // Write the value to the control register.
    STEP_WRITE,
    // Read the status, which must be the value.
    STEP_READ,
};

struct step {
    enum step_op op;
    unsigned char value;
};

struct move {
    unsigned char from;
    unsigned char to;
    struct step steps[5];
};

// With the strobe off and Busy's bit clear, a status read returns the state and then steps it:
// 0x58 to 0x18, 0x18 to 0xd8. Every move ends read-still (the strobe on, or at 0xd8).
// clang-format off
static const struct move kMoves[] = {
    {STATUS_IDLE, STATUS_STROBED, {{STEP_WRITE, kControlStrobe}}},
    {STATUS_IDLE, STATUS_ACKED, {{STEP_WRITE, kControlStrobe}, {STEP_WRITE, kControlIdle},
                                 {STEP_READ, STATUS_STROBED}, {STEP_WRITE, kControlStrobe}}},
    {STATUS_STROBED, STATUS_ACKED, {{STEP_WRITE, kControlIdle}, {STEP_READ, STATUS_STROBED},
                                    {STEP_WRITE, kControlStrobe}}},
    {STATUS_STROBED, STATUS_IDLE, {{STEP_WRITE, kControlIdle}, {STEP_READ, STATUS_STROBED},
                                   {STEP_READ, STATUS_ACKED}}},
    {STATUS_ACKED, STATUS_STROBED, {{STEP_WRITE, kControlIdle}, {STEP_READ, STATUS_ACKED},
                                    {STEP_WRITE, kControlStrobe}}},
    {STATUS_ACKED, STATUS_IDLE, {{STEP_WRITE, kControlInitLow}, {STEP_WRITE, kControlIdle}}},
};
// clang-format on

static const struct step kReset[] = {{STEP_WRITE, kControlInitLow}, {STEP_WRITE, kControlIdle}};

static int run_step(struct guest_port* port, struct step step, char* error, size_t error_size) {
    if (step.op == STEP_WRITE) {
        if (guest_port_write_control(port, step.value) == 0) return 0;
        snprintf(error, error_size, "control write 0x%02x: %s", step.value, strerror(errno));
        return -1;
    }
    unsigned char status = 0;
    if (guest_port_read_status(port, &status) != 0) {
        snprintf(error, error_size, "status read: %s", strerror(errno));
        return -1;
    }
    // Bits 0 to 2 are not the lines': QEMU keeps its EPP time-out there.
    status &= 0xf8;
    if (status == step.value) return 0;
    snprintf(error, error_size,
             "status read %lu returned 0x%02x where the emulated port gives 0x%02x", port->reads,
             status, step.value);
    return -1;
}

static int run_steps(struct guest_port* port, const struct step* steps, size_t count, char* error,
                     size_t error_size) {
    for (size_t i = 0; i < count && steps[i].op != STEP_END; ++i) {
        if (run_step(port, steps[i], error, error_size) != 0) return -1;
    }
    return 0;
}

int status_reset(struct guest_port* port, char* error, size_t error_size) {
    if (run_steps(port, kReset, sizeof kReset / sizeof kReset[0], error, error_size) != 0)
        return -1;
    return run_step(port, (struct step){STEP_READ, STATUS_IDLE}, error, error_size);
}

int status_move(struct guest_port* port, unsigned char from, unsigned char to, char* error,
                size_t error_size) {
    for (size_t i = 0; i < sizeof kMoves / sizeof kMoves[0]; ++i) {
        if (kMoves[i].from != from || kMoves[i].to != to) continue;
        if (run_steps(port, kMoves[i].steps, sizeof kMoves[i].steps / sizeof(struct step), error,
                      error_size) != 0)
            return -1;
        // The state the move ends in reads back.
        return run_step(port, (struct step){STEP_READ, to}, error, error_size);
    }
    snprintf(error, error_size, "no move from 0x%02x to 0x%02x", from, to);
    return -1;
}

int status_strobe(struct guest_port* port, unsigned char read_before, char* error,
                  size_t error_size) {
    const struct step strobe[] = {
        {STEP_WRITE, kControlStrobe}, {STEP_WRITE, kControlIdle}, {STEP_READ, read_before}};
    return run_steps(port, strobe, sizeof strobe / sizeof strobe[0], error, error_size);
}
