// SPDX-License-Identifier: MIT
// Reading a process's CPU time and peak memory from /proc.
#include "process_meter.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace bench {
namespace {

// A file that cannot be opened gives nothing, while one that opens but yields no data gives an
// empty string. The text is read to its end because files under /proc report a size of zero, so a
// buffer could not be sized beforehand.
std::optional<std::string> readText(const std::string& path) {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

std::optional<std::chrono::nanoseconds> cpuTime(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    const std::unique_ptr<DIR, int (*)(DIR*)> dir{opendir(tasks.c_str()), closedir};
    if (!dir) return std::nullopt;
    long long total = 0;
    // Tells a process whose threads have used no time yet, a valid zero, from one with no thread
    // left to read.
    bool any = false;
    while (const dirent* entry = readdir(dir.get())) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        long long onCpu = 0;
        // A thread that ends between the listing and the read just drops out of the sum.
        if (schedstat >> onCpu) {
            total += onCpu;
            any = true;
        }
    }
    if (!any) return std::nullopt;
    return std::chrono::nanoseconds(total);
}

namespace {

// The processes whose parent is `pid`, from the second field after the name in /proc/N/stat.
std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> children;
    const std::unique_ptr<DIR, int (*)(DIR*)> proc{opendir("/proc"), closedir};
    if (!proc) return children;
    while (const dirent* entry = readdir(proc.get())) {
        // atoi gives 0 for names that are not numbers, such as "self" or "..", so the next test
        // drops them along with the rest of /proc's ordinary files.
        const pid_t candidate = static_cast<pid_t>(std::atoi(entry->d_name));
        if (candidate <= 0) continue;
        const std::optional<std::string> stat =
            readText("/proc/" + std::to_string(candidate) + "/stat");
        // The process may have ended since the listing.
        if (!stat) continue;
        // The name sits in parentheses and may itself hold spaces or a ")", so the fields are
        // counted from the last one: "42 (a) b) S 7" leaves " S 7", state S and parent 7.
        const std::size_t close = stat->rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat->substr(close + 1));
        std::string state;
        pid_t parent = 0;
        if (rest >> state >> parent && parent == pid) children.push_back(candidate);
    }
    return children;
}

}  // namespace

std::optional<std::chrono::nanoseconds> treeCpuTime(pid_t pid) {
    std::optional<std::chrono::nanoseconds> total = cpuTime(pid);
    if (!total) return std::nullopt;
    // Each level scans /proc again for its own children. A child that ended since the scan adds
    // zero, and its descendants are then not looked for.
    for (const pid_t child : childrenOf(pid))
        *total += treeCpuTime(child).value_or(std::chrono::nanoseconds{});
    return total;
}

std::optional<long> statusField(const std::string& statusText, const std::string& field) {
    std::istringstream lines(statusText);
    std::string line;
    // The colon makes the whole name match, so asking for "Vm" does not stop at the "VmHWM:" line.
    const std::string key = field + ":";
    while (std::getline(lines, line)) {
        if (line.compare(0, key.size(), key) != 0) continue;
        std::istringstream rest(line.substr(key.size()));
        long value = 0;
        // Extraction skips the blanks before the number and leaves the unit unread: "  123 kB"
        // gives 123.
        if (rest >> value) return value;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<long> peakResidentKib(pid_t pid) {
    const std::optional<std::string> status = readText("/proc/" + std::to_string(pid) + "/status");
    if (!status) return std::nullopt;
    // Kernel threads have no VmHWM line, so they give nothing even while alive.
    return statusField(*status, "VmHWM");
}

}  // namespace bench
