// SPDX-License-Identifier: MIT
// One class a format (text, CSV, JSON Lines, VCD) behind one interface: each kind of line put in
// that format's words, appended to the batch being written. A new kind of line is one method here
// and one in each format's file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "watch/options.h"
#include "watch/record_lines.h"

namespace watch {

struct WriterSettings {
    bool levels = false;               // each line's electrical level too
    std::int64_t startRealtimeNs = 0;  // the wall clock at the start: a stamp is it plus the time
    std::int64_t periodNs = kDefaultPeriodNs;  // the period asked for (a VCD tick's length)
    bool triggered = false;                    // with --trigger: its records and marks
};

class RecordWriter {
  public:
    virtual ~RecordWriter() = default;

    // The lines before the first sample: for CSV the column row (its description is
    // headerOnStandardError(), so that the output stays one table), for VCD the definitions.
    virtual void header(const PortHeader& port, std::string& out) = 0;
    virtual std::string headerOnStandardError(const PortHeader&) const { return {}; }

    virtual void state(const StateLine& line, std::string& out) = 0;
    virtual void change(const ChangeLine& line, std::string& out) = 0;
    virtual void gap(const GapLine& line, std::string& out) = 0;
    virtual void pulses(const PulsesLine& line, std::string& out) = 0;
    virtual void overflow(const OverflowLine& line, std::string& out) = 0;
    virtual void window(const WindowLine& line, std::string& out) = 0;
    virtual void trigger(const TriggerLine& line, std::string& out) = 0;

    // The summary: on the output, or (CSV) on standard error.
    virtual std::string summary(const Summary& summary) = 0;
    virtual bool summaryOnStandardError() const { return false; }
};

std::unique_ptr<RecordWriter> textWriter(const WriterSettings& settings);
std::unique_ptr<RecordWriter> csvWriter(const WriterSettings& settings);
std::unique_ptr<RecordWriter> jsonlWriter(const WriterSettings& settings);
std::unique_ptr<RecordWriter> vcdRecordWriter(const WriterSettings& settings);
std::unique_ptr<RecordWriter> makeRecordWriter(Format format, const WriterSettings& settings);

}  // namespace watch
