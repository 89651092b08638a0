// SPDX-License-Identifier: MIT
// CPU time and peak memory of a running process, from /proc.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

namespace bench {

// CPU time (user and system) that the process's threads alive now have used so far: the first
// field of each /proc/PID/task/TID/schedstat, in nanoseconds, unlike the clock ticks of
// /proc/PID/stat. Nothing when the process is gone.
std::optional<std::chrono::nanoseconds> cpuTime(pid_t pid);

// cpuTime of the process and of all its descendants alive now (a program that reads the port
// through a process of its own is measured whole). Nothing when the process itself is gone.
std::optional<std::chrono::nanoseconds> treeCpuTime(pid_t pid);

// The process's peak resident set (VmHWM), in KiB.
std::optional<long> peakResidentKib(pid_t pid);

// The first number after `field` on a line of a /proc status-style text ("VmHWM:  123 kB").
std::optional<long> statusField(const std::string& statusText, const std::string& field);

}  // namespace bench
