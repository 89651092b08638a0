// SPDX-License-Identifier: MIT
// The guest's port driver: makes status states under a running quorin-watch, counts interrupts.
//
// Every line it writes for the host starts with "quorin-guest TAG ": "made 0xNN" for each state
// it made and held, in order; "record LINE" for each line of quorin-watch's record; "watch-exit
// N"; "interrupts N of M strobes"; "strobed N, control 0xNN" for strobes made under a watch;
// "reads ..." for the cost of a count a read and for the rate of a bare loop; "error TEXT" for
// anything that went wrong. The host's check (check_guest_log.py) reads these from the console.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/io.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "guest_port.h"
#include "status_moves.h"

// The states made under quorin-watch: each of the six moves between the three held states once,
// so that pin 11 alone, pin 10 alone and both change, each way.
static const unsigned char kSequence[] = {STATUS_IDLE, STATUS_STROBED, STATUS_ACKED, STATUS_STROBED,
                                          STATUS_IDLE, STATUS_ACKED,   STATUS_IDLE};

// quorin-watch gets this long to write the line of a state (a boot under TCG on a busy machine
// is slow, a watch that misses a state never writes it).
static const int kLineTimeoutMs = 10000;

static const char* g_tag = "-";

// The start of a gap's line in quorin-watch's jsonl record.
static const char kGap[] = "{\"kind\":\"gap\"";

static void say(const char* kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
static void say(const char* kind, const char* format, ...) {
    char* text = NULL;
    va_list args;
    va_start(args, format);
    const int made = vasprintf(&text, format, args);
    va_end(args);
    char* line = NULL;
    const int length =
        made < 0 ? -1 : asprintf(&line, "quorin-guest %s %s %s\n", g_tag, kind, text);
    // One write a line, so that nothing else on the console lands inside it.
    if (length > 0 && write(STDOUT_FILENO, line, (size_t)length) != length) {
        // The console is all there is to tell: nothing to do when it refuses.
    }
    free(line);
    free(text);
}

static void sleep_ms(long ms) {
    const struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, NULL);
}

// The record's lines that show a state: the header, the states and the summary. Pulses counted by
// interrupt (the driver's moves strobe) and gaps (an emulated machine leaves some) show none, so
// they must not count as the state a move waits to see recorded.
static long lines_in(const char* path) {
    FILE* file = fopen(path, "r");
    if (!file) return 0;
    static const char kPulses[] = "{\"kind\":\"pulses\"";
    long lines = 0;
    char* line = NULL;
    size_t size = 0;
    ssize_t length;
    while ((length = getline(&line, &size, file)) > 0) {
        if (line[length - 1] == '\n' && strncmp(line, kPulses, sizeof kPulses - 1) != 0 &&
            strncmp(line, kGap, sizeof kGap - 1) != 0) {
            ++lines;
        }
    }
    free(line);
    fclose(file);
    return lines;
}

// Whether the watch has ended; its exit stays to be collected by stop_watch.
static int watch_ended(pid_t watch) {
    siginfo_t ended = {0};
    return waitid(P_PID, (id_t)watch, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           ended.si_pid == watch;
}

// Waits until the record holds that many lines (pulses left out), or the watch ended, or the time
// ran out.
static int wait_for_lines(const char* record, long lines, pid_t watch) {
    for (int waited = 0; waited < kLineTimeoutMs; ++waited) {
        if (lines_in(record) >= lines) return 0;
        if (watch_ended(watch)) return -1;
        sleep_ms(1);
    }
    return -1;
}

// Says the record's lines; without its gaps where asked (a fast watch on an emulated machine
// leaves so many that the console would take longer than the run; its summary counts them).
static void print_record(const char* record, int without_gaps) {
    FILE* file = fopen(record, "r");
    if (!file) {
        say("error", "%s: %s", record, strerror(errno));
        return;
    }
    char* line = NULL;
    size_t size = 0;
    ssize_t length;
    while ((length = getline(&line, &size, file)) > 0) {
        if (line[length - 1] == '\n') line[length - 1] = '\0';
        if (!without_gaps || strncmp(line, kGap, sizeof kGap - 1) != 0) say("record", "%s", line);
    }
    free(line);
    fclose(file);
}

static int parse_way(const char* text, enum guest_port_way* way) {
    if (strcmp(text, "outb") == 0) {
        *way = GUEST_PORT_OUTB;
    } else if (strcmp(text, "ppdev") == 0) {
        *way = GUEST_PORT_PPDEV;
    } else if (strcmp(text, "dev-port") == 0) {
        *way = GUEST_PORT_DEV_PORT;
    } else {
        return -1;
    }
    return 0;
}

// Moves between states may take no other reader's turn: at the highest real-time priority on
// the guest's one processor, quorin-watch reads only while this driver sleeps.
static int run_before_others(void) {
    const struct sched_param param = {.sched_priority = sched_get_priority_max(SCHED_FIFO)};
    return sched_setscheduler(0, SCHED_FIFO, &param);
}

static pid_t start_watch(struct guest_port* port, char** argv, const char* record, uid_t uid,
                         gid_t gid) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    setpgid(0, 0);
    guest_port_leave_in_child(port);
    const int out = open(record, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(126);
    if (uid != 0 && (setgroups(0, NULL) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) _exit(126);
    execvp(argv[0], argv);
    _exit(127);
}

static int stop_watch(pid_t watch) {
    kill(-watch, SIGTERM);
    int status = 0;
    if (waitpid(watch, &status, 0) != watch) {
        say("error", "waitpid: %s", strerror(errno));
        return -1;
    }
    if (WIFEXITED(status)) {
        say("watch-exit", "%d", WEXITSTATUS(status));
        return WEXITSTATUS(status) == 0 ? 0 : -1;
    }
    say("watch-exit", "signal %d", WTERMSIG(status));
    return -1;
}

// The port opened the given way and taken to STATUS_IDLE; says why not.
static int open_at_idle(struct guest_port* port, enum guest_port_way way, int claim_ppdev) {
    char error[256];
    if (guest_port_open(port, way, claim_ppdev, error, sizeof error) == 0 &&
        status_reset(port, error, sizeof error) == 0)
        return 0;
    say("error", "%s", error);
    return -1;
}

// drive: the port to STATUS_IDLE, quorin-watch started on it, then each state of kSequence made
// once the watch has written the line of the one before.
static int drive(enum guest_port_way way, const char* record, uid_t uid, gid_t gid,
                 char** watch_argv) {
    char error[256];
    struct guest_port port;
    if (open_at_idle(&port, way, 0) != 0) return 1;
    const pid_t watch = start_watch(&port, watch_argv, record, uid, gid);
    if (watch < 0) {
        say("error", "fork: %s", strerror(errno));
        return 1;
    }
    int failed = 0;
    if (run_before_others() != 0) {
        say("error", "SCHED_FIFO: %s", strerror(errno));
        failed = 1;
    }
    // The header and the state at start come first.
    long lines = 2;
    if (!failed && wait_for_lines(record, lines, watch) != 0) {
        say("error", "quorin-watch wrote no state at start");
        failed = 1;
    }
    if (!failed) say("made", "0x%02x", kSequence[0]);
    for (size_t i = 1; !failed && i < sizeof kSequence; ++i) {
        if (status_move(&port, kSequence[i - 1], kSequence[i], error, sizeof error) != 0) {
            say("error", "%s", error);
            failed = 1;
            break;
        }
        say("made", "0x%02x", kSequence[i]);
        if (wait_for_lines(record, ++lines, watch) != 0) {
            say("error", "quorin-watch wrote no line for 0x%02x", kSequence[i]);
            failed = 1;
        }
    }
    if (stop_watch(watch) != 0) failed = 1;
    print_record(record, 0);
    say("done", "%lu status reads of our own", port.reads);
    guest_port_close(&port);
    return failed;
}

// count-strobes: the port claimed through ppdev, strobed that many times the given way, then
// PPCLRIRQ. From STATUS_IDLE the strobes' reads find 0x58 and 0x18 in turn.
static int count_strobes(enum guest_port_way way, int strobes) {
    char error[256];
    struct guest_port port;
    if (open_at_idle(&port, way, 1) != 0) return 1;
    int before = 0;
    if (guest_port_take_interrupts(&port, &before) != 0) {
        say("error", "PPCLRIRQ: %s", strerror(errno));
        return 1;
    }
    for (int i = 0; i < strobes; ++i) {
        if (status_strobe(&port, i % 2 ? STATUS_ACKED : STATUS_STROBED, error, sizeof error) != 0) {
            say("error", "strobe %d: %s", i + 1, error);
            return 1;
        }
    }
    // The last interrupt may still be on its way.
    sleep_ms(20);
    int counted = 0;
    if (guest_port_take_interrupts(&port, &counted) != 0) {
        say("error", "PPCLRIRQ: %s", strerror(errno));
        return 1;
    }
    say("interrupts", "%d of %d strobes (%d before them)", counted, strobes, before);
    guest_port_close(&port);
    return 0;
}

// Strobes `strobes` times from STATUS_IDLE (an even number ends there again); says why not.
static int strobe_from_idle(struct guest_port* port, int strobes) {
    char error[256];
    for (int i = 0; i < strobes; ++i) {
        if (status_strobe(port, i % 2 ? STATUS_ACKED : STATUS_STROBED, error, sizeof error) != 0) {
            say("error", "strobe %d: %s", i + 1, error);
            return -1;
        }
    }
    return 0;
}

// pulse-under-watch: quorin-watch started on the port at STATUS_IDLE; once it has written its
// state at start, `strobes` strobes past its claim through outb at the highest real-time
// priority, so that none of its reads falls among them: each pulse of nAck is too short for it
// to sample, and only the interrupt can count it. Then the watch gets time for a few samples
// and is stopped. Says the control register as the watch's claim left it (its interrupt enable
// bit is the claim's).
static int pulse_under_watch(int strobes, const char* record, char** watch_argv) {
    struct guest_port port;
    if (open_at_idle(&port, GUEST_PORT_OUTB, 0) != 0) return 1;
    const pid_t watch = start_watch(&port, watch_argv, record, 0, 0);
    if (watch < 0) {
        say("error", "fork: %s", strerror(errno));
        return 1;
    }
    int failed = 0;
    if (wait_for_lines(record, 2, watch) != 0) {
        say("error", "quorin-watch wrote no state at start");
        failed = 1;
    }
    if (!failed && run_before_others() != 0) {
        say("error", "SCHED_FIFO: %s", strerror(errno));
        failed = 1;
    }
    if (!failed) {
        const unsigned char control = guest_port_read_control(&port);
        failed = strobe_from_idle(&port, strobes) != 0;
        if (!failed) say("strobed", "%d, control 0x%02x", strobes, control);
    }
    // Pulses the watch counted are written at its next sample, every 2 ms.
    sleep_ms(300);
    if (stop_watch(watch) != 0) failed = 1;
    print_record(record, 0);
    guest_port_close(&port);
    return failed;
}

// time-counts: what a count after every read costs on this port: `reads` PPRSTATUS alone, then
// as many each followed by PPCLRIRQ, on a claimed /dev/parport0.
static double seconds_now(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static int time_counts(int reads) {
    struct guest_port port;
    if (open_at_idle(&port, GUEST_PORT_PPDEV, 1) != 0) return 1;
    double took[2] = {0, 0};
    for (int counted = 0; counted < 2; ++counted) {
        const double start = seconds_now();
        for (int i = 0; i < reads; ++i) {
            unsigned char status = 0;
            int count = 0;
            if (guest_port_read_status(&port, &status) != 0 ||
                (counted && guest_port_take_interrupts(&port, &count) != 0)) {
                say("error", "read %d: %s", i + 1, strerror(errno));
                guest_port_close(&port);
                return 1;
            }
        }
        took[counted] = seconds_now() - start;
    }
    say("reads", "%.0f a second with PPRSTATUS alone, %.0f with PPCLRIRQ after each (%d each)",
        reads / took[0], reads / took[1], reads);
    guest_port_close(&port);
    return 0;
}

// Reads the status register back to back for `seconds`, the clock looked at once every 4096
// reads as the host's fast floor does, or after every read as well (`stamped`: the least any loop
// that stamps its samples must do). Says the reads a second; the port must stay at STATUS_IDLE,
// which no read moves.
static int bare_loop(struct guest_port* port, double seconds, int stamped) {
    const double start = seconds_now();
    double now = start;
    unsigned long long reads = 0, moved = 0;
    while ((now = seconds_now()) - start < seconds) {
        for (int i = 0; i < 4096; ++i) {
            unsigned char status = 0;
            if (guest_port_read_status(port, &status) != 0) {
                say("error", "read %llu: %s", reads + (unsigned)i + 1, strerror(errno));
                return -1;
            }
            moved += status != STATUS_IDLE;
            if (stamped) (void)seconds_now();
        }
        reads += 4096;
    }
    if (moved != 0) {
        say("error", "%llu of %llu reads found the port moved from 0x%02x", moved, reads,
            STATUS_IDLE);
        return -1;
    }
    say("reads", "%.0f a second %s (%llu in %.3f s)", (double)reads / (now - start),
        stamped ? "stamped" : "bare", reads, now - start);
    return 0;
}

// read-rate: the bare loop on the port the given way, unstamped and stamped; then, the port
// released, quorin-watch run on it (as `uid`:`gid` where not 0: a set-user-id copy so started
// samples in its port reader process) until it ends by itself. The rates side by side are what
// fast mode costs on the real kernel.
static int read_rate(enum guest_port_way way, double seconds, const char* record, uid_t uid,
                     gid_t gid, char** watch_argv) {
    struct guest_port port;
    if (open_at_idle(&port, way, 0) != 0) return 1;
    const int looped = bare_loop(&port, seconds, 0) == 0 && bare_loop(&port, seconds, 1) == 0;
    guest_port_close(&port);
    if (!looped) return 1;
    const pid_t watch = start_watch(&port, watch_argv, record, uid, gid);
    if (watch < 0) {
        say("error", "fork: %s", strerror(errno));
        return 1;
    }
    // Its own --duration ends it; a watch that outlasts that by far is stopped, and fails.
    int failed = 0;
    const double deadline = seconds_now() + seconds + 30;
    while (!watch_ended(watch) && seconds_now() < deadline) sleep_ms(10);
    if (!watch_ended(watch)) {
        say("error", "quorin-watch did not end by itself");
        failed = 1;
    }
    if (stop_watch(watch) != 0) failed = 1;
    print_record(record, 1);
    return failed;
}

static void usage(void) {
    fprintf(
        stderr,
        "usage: guest-port-driver drive TAG outb|ppdev RECORD [UID:GID] -- PROGRAM [ARG...]\n"
        "       guest-port-driver count-strobes TAG outb|ppdev N\n"
        "       guest-port-driver pulse-under-watch TAG N RECORD -- PROGRAM [ARG...]\n"
        "       guest-port-driver time-counts TAG N\n"
        "       guest-port-driver read-rate TAG dev-port|outb|ppdev SECONDS RECORD [UID:GID] -- "
        "PROGRAM [ARG...]\n");
}

int main(int argc, char** argv) {
    if (argc < 4) {
        usage();
        return 2;
    }
    g_tag = argv[2];
    if (strcmp(argv[1], "time-counts") == 0 && argc == 4) return time_counts(atoi(argv[3]));
    if (strcmp(argv[1], "pulse-under-watch") == 0) {
        if (argc < 7 || strcmp(argv[5], "--") != 0) {
            usage();
            return 2;
        }
        return pulse_under_watch(atoi(argv[3]), argv[4], argv + 6);
    }
    enum guest_port_way way;
    if (parse_way(argv[3], &way) != 0) {
        usage();
        return 2;
    }
    if (strcmp(argv[1], "count-strobes") == 0 && argc == 5) {
        return count_strobes(way, atoi(argv[4]));
    }
    const int reading = strcmp(argv[1], "read-rate") == 0;
    if (reading || strcmp(argv[1], "drive") == 0) {
        // read-rate has SECONDS before RECORD; both may name a user, then "--" and the program.
        int rest = reading ? 6 : 5;
        unsigned uid = 0, gid = 0;
        if (rest < argc && strcmp(argv[rest], "--") != 0) {
            if (sscanf(argv[rest], "%u:%u", &uid, &gid) != 2) {
                usage();
                return 2;
            }
            ++rest;
        }
        if (rest + 1 >= argc || strcmp(argv[rest], "--") != 0) {
            usage();
            return 2;
        }
        if (!reading) return drive(way, argv[4], (uid_t)uid, (gid_t)gid, argv + rest + 1);
        const double seconds = strtod(argv[4], NULL);
        if (!(seconds > 0)) {
            usage();
            return 2;
        }
        return read_rate(way, seconds, argv[5], (uid_t)uid, (gid_t)gid, argv + rest + 1);
    }
    usage();
    return 2;
}
