// SPDX-License-Identifier: MIT
// A record's bytes, as they come, turned into the view's events by the record reader that
// quorin-simport's replay uses too (its states and its marks): one reading of each format for both
// programs.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "view/record_events.h"

namespace simport {
class ReplayRecordReader;
}

namespace view {

class RecordIntake {
  public:
    RecordIntake(std::string name, RecordEventSink& sink);
    ~RecordIntake();
    RecordIntake(const RecordIntake&) = delete;
    RecordIntake& operator=(const RecordIntake&) = delete;

    // The record's next bytes; the failure of a malformed line, "RECORD:LINE: why", which stops
    // the reading: every later call answers it again.
    base::Result<void> feed(std::string_view bytes);
    // The end of the record (a closed pipe): its last line and its last state.
    base::Result<void> finish();

  private:
    // The time the record has reached so far (a dump's last stamp, a summary's end), as an End.
    void takeReached();

    RecordEventSink& m_sink;
    std::unique_ptr<simport::ReplayRecordReader> m_reader;
};

}  // namespace view
