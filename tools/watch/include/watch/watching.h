// SPDX-License-Identifier: MIT
// quorin-watch once its port is open, on every platform: the header, the loop, the summary.
#pragma once

#include <functional>
#include <string>

#include "base/result.h"

#include "port/port_opening.h"
#include "watch/line_output.h"
#include "watch/options.h"
#include "watch/record_publisher.h"
#include "watch/sampler.h"

namespace watch {

// The program stops here, before any watch, with this exit status.
struct Stop {
    int status = 0;
};

// What the command line asks that is no watch is answered, and the program stops: its refusal
// (status 2, one line on stderr), the help or the version (status 0, or 1 when stdout could not
// take it). Goes on when it asks for a watch or the list.
base::Result<void, Stop> answerWithoutWatching(const base::Result<Options>& parsed,
                                               const char* version);

// The sampler's settings that `options` ask for.
SamplerSettings samplerSettings(const Options& options);

// A broker the record is published to, in JSON Lines, beside standard output's record or, with
// `discardFd` (/dev/null, open for writing), instead of it.
struct Publishing {
    RecordPublisher& publisher;
    int discardFd = -1;
};

// Watches `opened` as `options` say until a limit, `stop` or the output's end; `program` ("quorin-
// watch 1.0.0.1") names the maker in the record. The sampler runs on a thread of its own, this
// thread writes: `granted` (what the sampler's thread was given: a line, or nothing) is told and
// `samplerStarted` called once that thread runs. A port read by a port reader process that runs
// the sampler (its workLink(): a privileged start) is watched through it: its thread here stores
// what the reader sends. With `publishing`, the broker gets the record too, and the end waits
// until it has acknowledged it. The exit status: 0 done, 1 when something meant for standard
// output or the broker could not be written there, or when the port reader process ended
// before its sampling did.
int watchPort(const Options& options, port::OpenedPort& opened, const StopRequest& stop,
              const std::string& program, const std::string& granted = {},
              const std::function<void()>& samplerStarted = {},
              const Publishing* publishing = nullptr);

}  // namespace watch
