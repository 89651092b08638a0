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

int FakeSyscalls::open(const std::string& path, int flags) {
    log.push_back("open " + path + " " + flagsName(flags));
    if (beforeOpen) beforeOpen(path);
    const auto found = opens.find(path);
    const int result = found == opens.end() ? -ENOENT : found->second;
    if (result >= 0) {
        openFds.insert(result);
        NodeStatus node;
        if (stat(path, node) == 0) fdNodes[result] = node;
        log.pop_back();  // that stat is the fake's own
    }
    return result;
}

int FakeSyscalls::stat(const std::string& path, NodeStatus& found) {
    log.push_back("stat " + path);
    if (const auto given = nodes.find(path); given != nodes.end()) {
        found = given->second;
        return 0;
    }
    const auto opened = opens.find(path);
    if (opened == opens.end() || opened->second == -ENOENT) return -ENOENT;
    const std::optional<unsigned> number =
        path.rfind("/dev/", 0) == 0 ? parportNumber(path) : std::nullopt;
    found = {S_IFCHR, number ? 99u : 1u, number.value_or(1u), 6, std::hash<std::string>{}(path)};
    return 0;
}

int FakeSyscalls::fstat(int fd, NodeStatus& found) {
    log.push_back("fstat " + std::to_string(fd));
    if (openFds.count(fd) == 0) return -EBADF;
    const auto given = openedNodes.find(fd);
    found = given != openedNodes.end() ? given->second : fdNodes[fd];
    if (const auto type = fileTypes.find(fd); type != fileTypes.end()) found.type = type->second;
    return 0;
}

long FakeSyscalls::pread(int fd, void* buffer, std::size_t size, std::int64_t offset) {
    log.push_back("pread " + std::to_string(fd) + " size=" + std::to_string(size) +
                  " offset=" + std::to_string(offset));
    if (openFds.count(fd) == 0) return -EBADF;
    const long result = preadResult ? preadResult() : 1;
    if (result > 0) std::memcpy(buffer, &status, 1);
    return result;
}

int FakeSyscalls::ioctl(int fd, unsigned long request, void* argument) {
    log.push_back(requestName(request) + " " + std::to_string(fd));
    if (openFds.count(fd) == 0) return -EBADF;
    if (request == PPCLAIM && claimInterruptions > 0) {
        --claimInterruptions;
        return -EINTR;
    }
    if (request == PPCLAIM && claimSleeps) {
        if (!deadlineSet) {
            sleptForEver = true;
            return -EDEADLK;
        }
        // A claim made again after its deadline has passed would sleep for ever too: answered
        // with an error that ends any retry, so that the test fails on the calls it sees
        // instead of hanging until its time-out.
        if (deadlineFired) return -EDEADLK;
        deadlineFired = true;
        return -EINTR;
    }
    const auto found = ioctlResults.find(request);
    const int result = found == ioctlResults.end() ? 0 : found->second;
    if (result >= 0 && request == PPRSTATUS) *static_cast<unsigned char*>(argument) = status;
    if (result >= 0 && request == PPCLRIRQ) {
        *static_cast<int*>(argument) = interrupts;
        interrupts = 0;
    }
    return result;
}

int FakeSyscalls::close(int fd) {
    log.push_back("close " + std::to_string(fd));
    fdNodes.erase(fd);
    return openFds.erase(fd) == 1 ? 0 : -EBADF;
}

int FakeSyscalls::ioperm(unsigned long from, unsigned long count, int turnOn) {
    log.push_back("ioperm " + std::to_string(from) + " " + std::to_string(count) + " " +
                  std::to_string(turnOn));
    return turnOn != 0 ? iopermResult : 0;
}

std::uint8_t FakeSyscalls::inb(std::uint16_t portNumber) {
    log.push_back("inb " + std::to_string(portNumber));
    return status;
}

int FakeSyscalls::startDeadline(std::chrono::milliseconds bound) {
    log.push_back("deadline " + std::to_string(bound.count()) + "ms");
    if (startDeadlineResult < 0) return startDeadlineResult;
    deadlineSet = true;
    deadlineFired = false;
    return 0;
}

void FakeSyscalls::endDeadline() {
    if (!deadlineSet) return;
    log.push_back("deadline ended");
    deadlineSet = false;
}

FileText FakeSyscalls::readFile(const std::string& path) {
    const auto found = files.find(path);
    return found == files.end() ? FileText{{}, ENOENT} : found->second;
}

DirectoryListing FakeSyscalls::listDirectory(const std::string& path) {
    const auto found = directories.find(path);
    return found == directories.end() ? DirectoryListing{{}, ENOENT} : found->second;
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
    DirectoryListing& listing = directories["/proc/sys/dev/parport"];
    if (listing.names.empty()) listing.names.push_back("default");
    listing.names.push_back(name);
    files["/proc/sys/dev/parport/" + name + "/base-addr"] = {
        std::to_string(base) + "\t" + std::to_string(base + 0x400) + "\n", 0};
    opens["/dev/" + name] = fd;
}

void FakeSyscalls::lockdown(const std::string& mode) {
    std::string text;
    for (const std::string known : {"none", "integrity", "confidentiality"}) {
        text += (text.empty() ? "" : " ") + (known == mode ? "[" + known + "]" : known);
    }
    files["/sys/kernel/security/lockdown"] = {text + "\n", 0};
}

void FakeSyscalls::holder(unsigned number, const std::string& name) {
    files["/proc/sys/dev/parport/parport" + std::to_string(number) + "/devices/active"] = {
        name + "\n", 0};
}

void FakeSyscalls::irq(unsigned number, const std::string& text) {
    files["/proc/sys/dev/parport/parport" + std::to_string(number) + "/irq"] = {text, 0};
}

int FakePrivilegeCalls::failure(const std::string& call) {
    log.push_back(call);
    const auto found = fail.find(call);
    return found == fail.end() ? 0 : -found->second;
}

template <typename Value>
int FakePrivilegeCalls::transfer(const std::string& call, Value& to, const Value& from,
                                 bool takesEffect) {
    if (const int r = failure(call); r < 0) return r;
    if (takesEffect) to = from;
    return 0;
}

int FakePrivilegeCalls::getresuid(IdTriple& ids) { return transfer("getresuid", ids, uids); }
int FakePrivilegeCalls::getresgid(IdTriple& ids) { return transfer("getresgid", ids, gids); }
int FakePrivilegeCalls::setresuid(const IdTriple& ids) {
    return transfer("setresuid", uids, ids, idsStick);
}
int FakePrivilegeCalls::setresgid(const IdTriple& ids) {
    return transfer("setresgid", gids, ids, idsStick);
}
int FakePrivilegeCalls::getgroups(std::vector<unsigned>& groupList) {
    return transfer("getgroups", groupList, groups);
}
std::optional<unsigned> FakePrivilegeCalls::groupId(const std::string& name) {
    const auto found = groupIds.find(name);
    if (found == groupIds.end()) return std::nullopt;
    return found->second;
}
int FakePrivilegeCalls::capget(CapabilitySets& sets) { return transfer("capget", sets, caps); }
int FakePrivilegeCalls::capset(const CapabilitySets& sets) {
    return transfer("capset", caps, sets, capsStick);
}

int FakePrivilegeCalls::prctl(int option, unsigned long arg2, unsigned long arg3) {
    (void)arg3;
    if (const int r = failure("prctl:" + std::to_string(option)); r < 0) return r;
    switch (option) {
        case PR_CAPBSET_READ:
            if (arg2 > 40) return -EINVAL;
            return (bounding >> arg2) & 1 ? 1 : 0;
        case PR_CAPBSET_DROP:
            if (!setpcap) return -EPERM;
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
            return -EINVAL;
    }
}

}  // namespace port::testing
