// SPDX-License-Identifier: MIT
// Stand-ins for the port layer's system calls: scripted results, and a log of what was called.
#pragma once

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "port/privilege_calls.h"
#include "port/syscalls.h"

namespace port::testing {

// Paths not given in `opens`, `files` or `directories` answer ENOENT, like a bare system. A
// result a test scripts is a number, or -errno for the failure.
class FakeSyscalls : public Syscalls {
  public:
    std::map<std::string, int> opens;  // path -> fd, or -errno
    std::map<std::string, std::string> files;
    std::map<std::string, int> fileErrors;  // path -> the errno reading it fails with
    std::map<std::string, std::vector<std::string>> directories;
    std::map<unsigned long, int> ioctlResults;  // request -> result; absent: 0
    int iopermResult = 0;
    std::uint8_t status = 0x00;  // what pread at 0x379, PPRSTATUS and inb deliver
    int interrupts = 0;          // counted for the ppdev claim: PPCLRIRQ returns and clears it
    // When set, decides each pread's result (1, 0 or -errno) instead of delivering `status`.
    std::function<long()> preadResult;
    // What stat finds at a path (links followed). Absent: nothing (ENOENT) where `opens` has
    // no descriptor or error but ENOENT for it; else a node of its own: for /dev/parportN
    // ppdev's character device 99:N, for any other path the character device 1:1.
    std::map<std::string, NodeStatus> nodes;
    // What fstat finds at a descriptor; absent: the node of the path it was opened from, as
    // stat finds it then.
    std::map<int, NodeStatus> openedNodes;
    // fd -> st_mode & S_IFMT, put over what fstat finds; absent: the node's own type.
    std::map<int, int> fileTypes;

    // PPCLAIM as the kernel does it while another program holds the port: it sleeps until a
    // signal comes. Here the deadline's signal comes at once; without a deadline the claim would
    // sleep for ever, so it fails with EDEADLK and `sleptForEver` is set.
    bool claimSleeps = false;
    // PPCLAIM is first interrupted (EINTR) by this many signals other than the deadline's.
    int claimInterruptions = 0;
    int startDeadlineResult = 0;  // what startDeadline answers (0, or -errno)
    bool sleptForEver = false;
    bool deadlineSet = false;
    bool deadlineFired = false;

    // "open /dev/port O_RDONLY|...", "stat /dev/parport0", "fstat 7", "PPCLAIM 7", "close 7",
    // "deadline 2000ms", "deadline ended", ...
    std::vector<std::string> log;
    // When set, told each path before it is opened (to see the process's state at that moment).
    std::function<void(const std::string& path)> beforeOpen;
    std::set<int> openFds;
    std::map<int, NodeStatus> fdNodes;  // what each open descriptor was opened on

    base::SystemResult<int> open(const std::string& path, int flags) override;
    base::SystemResult<NodeStatus> stat(const std::string& path) override;
    base::SystemResult<NodeStatus> fstat(int fd) override;
    base::SystemResult<std::size_t> pread(int fd, void* buffer, std::size_t size,
                                          std::int64_t offset) override;
    base::SystemResult<int> ioctl(int fd, unsigned long request, void* argument) override;
    base::SystemResult<void> close(int fd) override;
    base::SystemResult<void> ioperm(unsigned long from, unsigned long count, bool turnOn) override;
    std::uint8_t inb(std::uint16_t portNumber) override;
    base::SystemResult<void> startDeadline(std::chrono::milliseconds bound) override;
    bool deadlinePassed() override { return deadlineFired; }
    void endDeadline() override;
    base::SystemResult<std::string> readFile(const std::string& path) override;
    base::SystemResult<std::vector<std::string>> listDirectory(const std::string& path) override;
    std::string executablePath() override { return "/usr/local/bin/quorin"; }

    // The log entries that start with `prefix`, in order.
    std::vector<std::string> calls(const std::string& prefix) const;
    // Makes ppdev find parportN at `base`, its node opening as `fd` (or -errno).
    void addParport(unsigned number, unsigned long base, int fd);
    void lockdown(const std::string& mode);  // "integrity", "confidentiality", "none"
    // Makes the kernel name `holder` as parportN's current holder ("none": free).
    void holder(unsigned number, const std::string& holder);
    // Makes parportN's irq file hold `text` ("7\n", "-1\n").
    void irq(unsigned number, const std::string& text);
};

// A process's credentials as the kernel keeps them, with failures to inject by call name.
class FakePrivilegeCalls : public PrivilegeCalls {
  public:
    IdTriple uids{1000, 1000, 1000};
    IdTriple gids{1000, 1000, 1000};
    std::vector<unsigned> groups;                         // supplementary groups
    std::map<std::string, unsigned> groupIds{{"lp", 7}};  // the group database
    CapabilitySets caps{};
    std::uint64_t bounding = (std::uint64_t{1} << 41) - 1;  // capabilities 0..40
    std::uint64_t ambient = 0;
    bool noNewPrivs = false;
    bool dumpable = true;
    int deathSignal = 0;
    bool secure = false;              // what secureExecution answers
    bool setpcap = true;              // whether the bounding set may shrink
    bool idsStick = true;             // false: setres*id report success and change nothing
    bool capsStick = true;            // false: capset reports success and changes nothing
    std::map<std::string, int> fail;  // "setresuid", "capset", "prctl:38", ... -> errno
    std::vector<std::string> log;

    base::SystemResult<IdTriple> getresuid() override;
    base::SystemResult<IdTriple> getresgid() override;
    base::SystemResult<void> setresuid(const IdTriple& ids) override;
    base::SystemResult<void> setresgid(const IdTriple& ids) override;
    base::SystemResult<std::vector<unsigned>> getgroups() override;
    std::optional<unsigned> groupId(const std::string& name) override;
    base::SystemResult<CapabilitySets> capget() override;
    base::SystemResult<void> capset(const CapabilitySets& sets) override;
    base::SystemResult<int> prctl(int option, unsigned long arg2, unsigned long arg3) override;
    bool secureExecution() override { return secure; }

  private:
    // Logs `call`; the errno injected for it, or 0.
    int failure(const std::string& call);
    // A get: unless `call` is made to fail, what the process holds.
    template <typename Value>
    base::SystemResult<Value> get(const std::string& call, const Value& held);
    // A set: unless `call` is made to fail, `to` takes `from` where the set takes effect.
    template <typename Value>
    base::SystemResult<void> set(const std::string& call, Value& to, const Value& from,
                                 bool takesEffect);
};

}  // namespace port::testing
