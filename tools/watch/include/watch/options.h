// SPDX-License-Identifier: MIT
// quorin-watch's command line: which port, how often, for how long, in which format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/option_value.h"
#include "base/result.h"
#include "port/open_port.h"
#include "watch/publish_options.h"
#include "watch/trigger.h"

namespace watch {

enum class Format { Text, Csv, Jsonl, Vcd };

using base::kMillisecondNs;
inline constexpr std::int64_t kDefaultPeriodNs = 2 * kMillisecondNs;
inline constexpr std::int64_t kMaxPeriodNs = 1000 * kMillisecondNs;
// Below this a period is too short to mean anything: one read of the port takes about as long.
inline constexpr std::int64_t kMinPeriodNs = 1000;
// Periods below this are waited for by watching the clock (one core busy), not by sleeping: a
// sleep's wake-up on a kernel without real-time patches comes tens of microseconds late.
inline constexpr std::int64_t kFastBelowNs = kMillisecondNs;
inline constexpr double kMaxDurationS = 31'622'400.0;  // a year and a day: past that, a typo
// The buffer between the sampler and the writer: 64 MiB holds some 2.8 million events, over five
// seconds of a 500 kHz square wave that no reader takes.
inline constexpr std::size_t kMebibyte = 1024 * 1024;
inline constexpr std::size_t kDefaultBufferBytes = 64 * kMebibyte;
inline constexpr std::size_t kMinBufferBytes = 128 * 1024;
inline constexpr std::size_t kMaxBufferBytes =
    sizeof(void*) >= 8 ? 4096 * kMebibyte : 1024 * kMebibyte;
inline constexpr std::int64_t kMaxGapNs = 1000 * 1000 * kMillisecondNs;
// A trigger's window by default: 100 ms each side of a firing, as long as a glance at a slow signal
// takes; at most an hour each side.
inline constexpr std::int64_t kDefaultWindowSideNs = 100 * kMillisecondNs;
inline constexpr std::int64_t kMaxWindowSideNs = 3600 * 1000 * kMillisecondNs;

// What the command line asks for besides watching.
enum class Asked { Watch, Help, Version };

struct Options {
    Asked asked = Asked::Watch;  // --help or --version: print it and exit, nothing else read
    port::PortRequest port;      // which status register: LPT1, --base or --device
    bool list = false;           // --list: print the system's parallel ports and exit
    std::int64_t periodNs = kDefaultPeriodNs;  // 0: as fast as the port answers
    std::optional<unsigned long> count;        // stop after this many changes
    std::optional<double> durationS;           // stop after this many seconds
    Format format = Format::Text;
    bool levels = false;                            // show each line's electrical level too
    std::size_t bufferBytes = kDefaultBufferBytes;  // --buffer
    std::optional<std::int64_t> gapNs;              // --gap: longer intervals are gaps
    bool realtime = false;                          // --realtime: the sampler at SCHED_FIFO
    int cpu = -1;                                   // --cpu: the sampler on this CPU; -1 any
    std::optional<Trigger> trigger;                 // --trigger, --before, --after, --trigger-once
    std::optional<PublishRequest> publish;          // --publish or --publish-only, and its login
};

// `arguments` without the program name. Options take their value as the next word or after '='
// (on Windows also written /name or -name, in any letter case, the value after ':' too). A refusal
// is one line: why the arguments were refused (exit status 2), naming the option as written.
base::Result<Options> parseArguments(const std::vector<std::string>& arguments,
                                     base::OptionSpelling spelling = base::kNativeSpelling);

// --period's value as nanoseconds: a whole number and a unit (s, ms, us, ns; none: ms), 0 for as
// fast as the port answers, else 1 us to 1000 ms. The failure says why, without the value.
base::Result<std::int64_t> parsePeriod(const std::string& text);

// A time with its unit: a whole number and s, ms, us or ns ("4us"), from 1 ns (0 too, with
// `zeroAllowed`, also as "0" alone) to `maxNs`. The failure says why, without the value.
base::Result<std::int64_t> parseTime(const std::string& text, std::int64_t maxNs,
                                     bool zeroAllowed = false);

// A size with its unit: a whole number and KiB, MiB or GiB (K, M, G the same), from
// kMinBufferBytes to kMaxBufferBytes.
base::Result<std::size_t> parseSize(const std::string& text);

// Fast mode: the loop watches the clock instead of sleeping.
inline bool isFast(std::int64_t periodNs) { return periodNs < kFastBelowNs; }

std::string usageText();

}  // namespace watch
