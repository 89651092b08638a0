// SPDX-License-Identifier: MIT
// Stand-ins for the port layer's system calls.
#include "fake_syscalls.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include <linux/ppdev.h>

#include <cstring>
#include <optional>

#include "port/system_ports.h"

namespace port::testing {
namespace {

std::string requestName(unsigned long request) {
    if (request == PPCLAIM) return "PPCLAIM";
    if (request == PPRELEASE) return "PPRELEASE";
    if (request == PPRSTATUS) return "PPRSTATUS";
    if (request == PPCLRIRQ) return "PPCLRIRQ";
    return "ioctl-" + std::to_string(request);
}

std::string flagsName(int flags) {
    std::string name = (flags & O_ACCMODE) == O_RDONLY ? "O_RDONLY"
                       : (flags & O_ACCMODE) == O_RDWR ? "O_RDWR"
                                                       : "O_WRONLY";
    if ((flags & O_CLOEXEC) != 0) name += "|O_CLOEXEC";
    if ((flags & O_NONBLOCK) != 0) name += "|O_NONBLOCK";
    if ((flags & O_NOCTTY) != 0) name += "|O_NOCTTY";
    if ((flags & ~(O_ACCMODE | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) != 0) name += "|other";
    return name;
}

}  // namespace

namespace {

// A scripted result: a number, or -errno for the failure.
base::SystemResult<int> scripted(int result) {
    if (result < 0) return base::systemError(-result);
    return result;
}

base::SystemResult<void> scriptedStep(int result) {
    if (result < 0) return base::systemError(-result);
    return {};
}

}  // namespace

base::SystemResult<int> FakeSyscalls::open(const std::string& path, int flags) {
    log.push_back("open " + path + " " + flagsName(flags));
    if (beforeOpen) beforeOpen(path);
    const auto found = opens.find(path);
    const int result = found == opens.end() ? -ENOENT : found->second;
    if (result >= 0) {
        openFds.insert(result);
        if (const base::SystemResult<NodeStatus> node = stat(path)) fdNodes[result] = *node;
        log.pop_back();  // that stat is the fake's own
    }
    return scripted(result);
}

base::SystemResult<NodeStatus> FakeSyscalls::stat(const std::string& path) {
    log.push_back("stat " + path);
    if (const auto given = nodes.find(path); given != nodes.end()) return given->second;
    const auto opened = opens.find(path);
    if (opened == opens.end() || opened->second == -ENOENT) return base::systemError(ENOENT);
    const std::optional<unsigned> number =
        path.rfind("/dev/", 0) == 0 ? parportNumber(path) : std::nullopt;
    return NodeStatus{S_IFCHR, number ? 99u : 1u, number.value_or(1u), 6,
                      std::hash<std::string>{}(path)};
}

base::SystemResult<NodeStatus> FakeSyscalls::fstat(int fd) {
    log.push_back("fstat " + std::to_string(fd));
    if (openFds.count(fd) == 0) return base::systemError(EBADF);
    const auto given = openedNodes.find(fd);
    NodeStatus found = given != openedNodes.end() ? given->second : fdNodes[fd];
    if (const auto type = fileTypes.find(fd); type != fileTypes.end()) found.type = type->second;
    return found;
}

base::SystemResult<std::size_t> FakeSyscalls::pread(int fd, void* buffer, std::size_t size,
                                                    std::int64_t offset) {
    log.push_back("pread " + std::to_string(fd) + " size=" + std::to_string(size) +
                  " offset=" + std::to_string(offset));
    if (openFds.count(fd) == 0) return base::systemError(EBADF);
    const long result = preadResult ? preadResult() : 1;
    if (result < 0) return base::systemError(static_cast<int>(-result));
    if (result > 0) std::memcpy(buffer, &status, 1);
    return static_cast<std::size_t>(result);
}

base::SystemResult<int> FakeSyscalls::ioctl(int fd, unsigned long request, void* argument) {
    log.push_back(requestName(request) + " " + std::to_string(fd));
    if (openFds.count(fd) == 0) return base::systemError(EBADF);
    if (request == PPCLAIM && claimInterruptions > 0) {
        --claimInterruptions;
        return base::systemError(EINTR);
    }
    if (request == PPCLAIM && claimSleeps) {
        if (!deadlineSet) {
            sleptForEver = true;
            return base::systemError(EDEADLK);
        }
        // A claim made again after its deadline has passed would sleep for ever too: answered
        // with an error that ends any retry, so that the test fails on the calls it sees
        // instead of hanging until its time-out.
        if (deadlineFired) return base::systemError(EDEADLK);
        deadlineFired = true;
        return base::systemError(EINTR);
    }
    const auto found = ioctlResults.find(request);
    const int result = found == ioctlResults.end() ? 0 : found->second;
    if (result >= 0 && request == PPRSTATUS) *static_cast<unsigned char*>(argument) = status;
    if (result >= 0 && request == PPCLRIRQ) {
        *static_cast<int*>(argument) = interrupts;
        interrupts = 0;
    }
    return scripted(result);
}

base::SystemResult<void> FakeSyscalls::close(int fd) {
    log.push_back("close " + std::to_string(fd));
    fdNodes.erase(fd);
    return scriptedStep(openFds.erase(fd) == 1 ? 0 : -EBADF);
}

base::SystemResult<void> FakeSyscalls::ioperm(unsigned long from, unsigned long count,
                                              bool turnOn) {
    log.push_back("ioperm " + std::to_string(from) + " " + std::to_string(count) + " " +
                  std::to_string(turnOn ? 1 : 0));
    return scriptedStep(turnOn ? iopermResult : 0);
}

std::uint8_t FakeSyscalls::inb(std::uint16_t portNumber) {
    log.push_back("inb " + std::to_string(portNumber));
    return status;
}

base::SystemResult<void> FakeSyscalls::startDeadline(std::chrono::milliseconds bound) {
    log.push_back("deadline " + std::to_string(bound.count()) + "ms");
    if (startDeadlineResult < 0) return scriptedStep(startDeadlineResult);
    deadlineSet = true;
    deadlineFired = false;
    return {};
}

void FakeSyscalls::endDeadline() {
    if (!deadlineSet) return;
    log.push_back("deadline ended");
    deadlineSet = false;
}

base::SystemResult<std::string> FakeSyscalls::readFile(const std::string& path) {
    if (const auto refused = fileErrors.find(path); refused != fileErrors.end())
        return base::systemError(refused->second);
    const auto found = files.find(path);
    if (found == files.end()) return base::systemError(ENOENT);
    return found->second;
}

base::SystemResult<std::vector<std::string>> FakeSyscalls::listDirectory(const std::string& path) {
    const auto found = directories.find(path);
    if (found == directories.end()) return base::systemError(ENOENT);
    return found->second;
}

std::vector<std::string> FakeSyscalls::calls(const std::string& prefix) const {
    std::vector<std::string> matching;
    for (const std::string& entry : log) {
        if (entry.compare(0, prefix.size(), prefix) == 0) matching.push_back(entry);
    }
    return matching;
}

void FakeSyscalls::addParport(unsigned number, unsigned long base, int fd) {
    const std::string name = "parport" + std::to_string(number);
    std::vector<std::string>& listing = directories["/proc/sys/dev/parport"];
    if (listing.empty()) listing.push_back("default");
    listing.push_back(name);
    files["/proc/sys/dev/parport/" + name + "/base-addr"] =
        std::to_string(base) + "\t" + std::to_string(base + 0x400) + "\n";
    opens["/dev/" + name] = fd;
}

void FakeSyscalls::lockdown(const std::string& mode) {
    std::string text;
    for (const std::string known : {"none", "integrity", "confidentiality"}) {
        text += (text.empty() ? "" : " ") + (known == mode ? "[" + known + "]" : known);
    }
    files["/sys/kernel/security/lockdown"] = text + "\n";
}

void FakeSyscalls::holder(unsigned number, const std::string& name) {
    files["/proc/sys/dev/parport/parport" + std::to_string(number) + "/devices/active"] =
        name + "\n";
}

void FakeSyscalls::irq(unsigned number, const std::string& text) {
    files["/proc/sys/dev/parport/parport" + std::to_string(number) + "/irq"] = text;
}

int FakePrivilegeCalls::failure(const std::string& call) {
    log.push_back(call);
    const auto found = fail.find(call);
    return found == fail.end() ? 0 : found->second;
}

template <typename Value>
base::SystemResult<Value> FakePrivilegeCalls::get(const std::string& call, const Value& held) {
    if (const int error = failure(call); error != 0) return base::systemError(error);
    return held;
}

template <typename Value>
base::SystemResult<void> FakePrivilegeCalls::set(const std::string& call, Value& to,
                                                 const Value& from, bool takesEffect) {
    if (const int error = failure(call); error != 0) return base::systemError(error);
    if (takesEffect) to = from;
    return {};
}

base::SystemResult<IdTriple> FakePrivilegeCalls::getresuid() { return get("getresuid", uids); }
base::SystemResult<IdTriple> FakePrivilegeCalls::getresgid() { return get("getresgid", gids); }
base::SystemResult<void> FakePrivilegeCalls::setresuid(const IdTriple& ids) {
    return set("setresuid", uids, ids, idsStick);
}
base::SystemResult<void> FakePrivilegeCalls::setresgid(const IdTriple& ids) {
    return set("setresgid", gids, ids, idsStick);
}
base::SystemResult<std::vector<unsigned>> FakePrivilegeCalls::getgroups() {
    return get("getgroups", groups);
}
std::optional<unsigned> FakePrivilegeCalls::groupId(const std::string& name) {
    const auto found = groupIds.find(name);
    if (found == groupIds.end()) return std::nullopt;
    return found->second;
}
base::SystemResult<CapabilitySets> FakePrivilegeCalls::capget() { return get("capget", caps); }
base::SystemResult<void> FakePrivilegeCalls::capset(const CapabilitySets& sets) {
    return set("capset", caps, sets, capsStick);
}

base::SystemResult<int> FakePrivilegeCalls::prctl(int option, unsigned long arg2,
                                                  unsigned long arg3) {
    (void)arg3;
    if (const int error = failure("prctl:" + std::to_string(option)); error != 0)
        return base::systemError(error);
    switch (option) {
        case PR_CAPBSET_READ:
            if (arg2 > 40) return base::systemError(EINVAL);
            return (bounding >> arg2) & 1 ? 1 : 0;
        case PR_CAPBSET_DROP:
            if (!setpcap) return base::systemError(EPERM);
            bounding &= ~(std::uint64_t{1} << arg2);
            return 0;
        case PR_CAP_AMBIENT:
            if (arg2 == PR_CAP_AMBIENT_CLEAR_ALL) ambient = 0;
            return 0;
        case PR_SET_NO_NEW_PRIVS:
            noNewPrivs = arg2 == 1;
            return 0;
        case PR_GET_NO_NEW_PRIVS:
            return noNewPrivs ? 1 : 0;
        case PR_SET_DUMPABLE:
            dumpable = arg2 != 0;
            return 0;
        case PR_SET_PDEATHSIG:
            deathSignal = static_cast<int>(arg2);
            return 0;
        default:
            return base::systemError(EINVAL);
    }
}

}  // namespace port::testing
