// SPDX-License-Identifier: MIT
// The port reader's seccomp filter, as a classic BPF program over struct seccomp_data.
#include "port/reader_filter.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/ppdev.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "base/parallel_port.h"

namespace port {
namespace {

// The architecture a system call is made for is checked first: the same number means another
// call under another architecture's table (on x86-64 also the x32 numbers, which carry a bit).
#if defined(__x86_64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_X86_64;
constexpr bool kSplitsOffsets = false;
#elif defined(__i386__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_I386;
constexpr bool kSplitsOffsets = true;  // pread64's 64-bit offset comes as two arguments, low first
#elif defined(__aarch64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
constexpr bool kSplitsOffsets = false;
#else
#error "the port reader's filter does not know this architecture's audit number and pread64 layout"
#endif

// The monotonic clock's calls, in each ABI's numbers.
#if defined(__i386__)
constexpr long kClockReads[] = {SYS_clock_gettime64, SYS_clock_gettime};
constexpr long kClockSleeps[] = {SYS_clock_nanosleep_time64, SYS_clock_nanosleep};
#else
constexpr long kClockReads[] = {SYS_clock_gettime};
constexpr long kClockSleeps[] = {SYS_clock_nanosleep};
#endif

// One 32-bit word of seccomp_data that must hold a value.
struct Word {
    std::uint32_t offset;
    std::uint32_t value;
};

constexpr std::uint32_t argumentWord(unsigned index, bool high) {
    const std::uint32_t start = offsetof(seccomp_data, args) + 8 * index;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return start + (high ? 4 : 0);
#else
    return start + (high ? 0 : 4);
#endif
}

class FilterProgram {
  public:
    FilterProgram() {
        load(offsetof(seccomp_data, arch));
        m_program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0));
        kill();
#if defined(__x86_64__)
        load(offsetof(seccomp_data, nr));
        m_program.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, __X32_SYSCALL_BIT, 0, 1));
        kill();
#endif
    }

    // Allows system call `number` when every word holds its value; otherwise the next rule.
    void allow(long number, const std::vector<Word>& words = {}) {
        // The call number, each word, then the verdict: a failed test skips the rest of the rule.
        const std::size_t length = 2 + 2 * words.size() + 1;
        const std::size_t start = m_program.size();
        const auto toNextRule = [&] {
            return static_cast<std::uint8_t>(start + length - m_program.size() - 1);
        };
        load(offsetof(seccomp_data, nr));
        m_program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(number),
                                     0, toNextRule()));
        for (const Word& word : words) {
            load(word.offset);
            m_program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, word.value, 0, toNextRule()));
        }
        m_program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    }

    base::SystemResult<void> install() {
        kill();  // whatever no rule allowed
        const sock_fprog program{static_cast<unsigned short>(m_program.size()), m_program.data()};
        // Without no_new_privs only CAP_SYS_ADMIN may install a filter; the drop has usually set
        // it.
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return base::systemError(errno);
        if (::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) != 0)
            return base::systemError(errno);
        return {};
    }

  private:
    void load(std::uint32_t offset) {
        m_program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset));
    }
    void kill() { m_program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS)); }

    std::vector<sock_filter> m_program;
};

// Arguments equal to their values in all 64 bits: (index, value) pairs.
std::vector<Word> argumentsAre(std::initializer_list<std::pair<unsigned, std::uint64_t>> values) {
    std::vector<Word> words;
    for (const auto& [index, value] : values) {
        words.push_back({argumentWord(index, false), static_cast<std::uint32_t>(value)});
        words.push_back({argumentWord(index, true), static_cast<std::uint32_t>(value >> 32)});
    }
    return words;
}

}  // namespace

base::SystemResult<void> confineToPortReads(int requests, int answers, const ReadCall& call,
                                            bool clock) {
    const auto fd = [](int value) { return static_cast<std::uint64_t>(value); };
    // Never freed: once the filter is in, a free can be a call it refuses (a sanitizer's
    // allocator hands memory back to the system with madvise or munmap), and the reader ends
    // with exit_group, which needs no cleaning up.
    FilterProgram& filter = *new FilterProgram;
    // The register's read first: a sampling loop makes it millions of times a second, and the
    // kernel runs the rules in order for every call.
    switch (call.kind) {
        case ReadCall::Kind::PreadStatus:
            if constexpr (kSplitsOffsets) {
                filter.allow(
                    SYS_pread64,
                    argumentsAre({{0, fd(call.fd)}, {2, 1}, {3, base::kLpt1Status}, {4, 0}}));
            } else {
                filter.allow(SYS_pread64,
                             argumentsAre({{0, fd(call.fd)}, {2, 1}, {3, base::kLpt1Status}}));
            }
            break;
        case ReadCall::Kind::PpdevStatus:
            filter.allow(SYS_ioctl, argumentsAre({{0, fd(call.fd)}, {1, PPRSTATUS}}));
            break;
        case ReadCall::Kind::None:
            break;
    }
    filter.allow(SYS_read, argumentsAre({{0, fd(requests)}}));
    filter.allow(SYS_write, argumentsAre({{0, fd(answers)}}));
    if (clock) {
        // The C library reads the clock without the kernel where it can; where the clock source
        // does not allow that (some virtual machines), it calls clock_gettime. A 32-bit build
        // calls the 64-bit-time variants.
        const std::uint64_t monotonic = CLOCK_MONOTONIC;
        for (const long number : kClockReads) filter.allow(number, argumentsAre({{0, monotonic}}));
        for (const long number : kClockSleeps)
            filter.allow(number, argumentsAre({{0, monotonic}, {1, TIMER_ABSTIME}}));
    }
    filter.allow(SYS_exit_group);
    filter.allow(SYS_exit);
    // Returning from a signal handler inherited from before the fork, and the kernel's restart
    // of a call a stop signal interrupted: neither reaches anything new.
    filter.allow(SYS_rt_sigreturn);
    filter.allow(SYS_restart_syscall);
    return filter.install();
}

}  // namespace port
