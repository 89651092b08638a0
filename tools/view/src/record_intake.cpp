// SPDX-License-Identifier: MIT
// The record reader's steps handed on as the view's events.
#include "view/record_intake.h"

#include "simport/replay_record.h"

namespace view {

namespace {

RecordEvent::Kind kindOf(simport::RecordMark::Kind kind) {
    switch (kind) {
        case simport::RecordMark::Kind::Gap:
            return RecordEvent::Kind::Gap;
        case simport::RecordMark::Kind::Dropped:
            return RecordEvent::Kind::Dropped;
        case simport::RecordMark::Kind::Pulses:
            return RecordEvent::Kind::Pulses;
    }
    return RecordEvent::Kind::Gap;
}

// The intake's sink takes every step: the reading goes on, or a line was malformed.
base::Result<void> handedOn(simport::ReadResult read) {
    if (!read) return std::move(read).failure();
    return {};
}

}  // namespace

RecordIntake::RecordIntake(std::string name, RecordEventSink& sink)
    : m_sink(sink), m_reader(std::make_unique<simport::ReplayRecordReader>(std::move(name))) {
    m_reader->setMarkSink([this](const simport::RecordMark& mark) {
        m_sink.take({kindOf(mark.kind), mark.fromNs, mark.toNs, 0, mark.count});
    });
}

RecordIntake::~RecordIntake() = default;

base::Result<void> RecordIntake::feed(std::string_view bytes) {
    simport::ReadResult read = m_reader->feed(bytes, [this](const simport::ReplayStep& step) {
        m_sink.take({RecordEvent::Kind::State, step.atNs, step.atNs, step.value, 0});
        return true;
    });
    takeReached();
    return handedOn(std::move(read));
}

base::Result<void> RecordIntake::finish() {
    simport::ReadResult read = m_reader->finish([this](const simport::ReplayStep& step) {
        m_sink.take({RecordEvent::Kind::State, step.atNs, step.atNs, step.value, 0});
        return true;
    });
    takeReached();
    return handedOn(std::move(read));
}

void RecordIntake::takeReached() {
    if (const std::optional<std::int64_t> reached = m_reader->reachedNs())
        m_sink.take({RecordEvent::Kind::End, *reached, *reached, 0, 0});
}

}  // namespace view
