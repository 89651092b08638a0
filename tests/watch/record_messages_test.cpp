// SPDX-License-Identifier: MIT
// Records as the broker's messages: each numbered in turn, the rest of it as written, and the
// retained state holding the header and the newest lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "scripted_run.h"
#include "simport/replay_record.h"
#include "watch/record_messages.h"

namespace {

std::vector<std::string> scriptedRecords() {
    std::istringstream text{watch::testing::scriptedRun(watch::Format::Jsonl, false)};
    std::vector<std::string> records;
    std::string line;
    while (std::getline(text, line)) records.push_back(line);
    return records;
}

TEST(RecordMessages, EachRecordIsNumberedInTurnAndOtherwiseAsWritten) {
    const std::vector<std::string> records = scriptedRecords();
    ASSERT_GT(records.size(), 5U);
    watch::RecordMessages messages;
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(messages.message(records[i]),
                  "{\"seq\":" + std::to_string(i + 1) + "," + records[i].substr(1));
    }
    EXPECT_EQ(messages.lastSequence(), records.size());
}

TEST(RecordMessages, TheStateHoldsTheHeaderTheNewestLinesAndTheEnd) {
    const std::vector<std::string> records = scriptedRecords();
    watch::RecordMessages messages;
    EXPECT_FALSE(messages.hasState());
    std::string header;
    std::string lines;
    std::string summary;
    for (const std::string& record : records) {
        const std::string message = messages.message(record);
        if (record.find("{\"kind\":\"header\"") == 0) header = message;
        if (record.find("{\"kind\":\"state\"") == 0 || record.find("{\"kind\":\"change\"") == 0)
            lines = message;
        if (record.find("{\"kind\":\"summary\"") == 0) summary = message;
        ASSERT_TRUE(messages.stateChanged());
        std::string expected =
            "{\"seq\":" + std::to_string(messages.lastSequence()) + ",\"header\":" + header;
        if (!lines.empty()) expected += ",\"state\":" + lines;
        if (!summary.empty()) expected += ",\"summary\":" + summary;
        EXPECT_EQ(messages.stateMessage(), expected + "}");
        EXPECT_FALSE(messages.stateChanged());
    }
    ASSERT_FALSE(summary.empty());
    // A new run's header starts the state afresh: the old lines and end are no longer its.
    messages.message(records.front());
    EXPECT_EQ(messages.stateMessage().find("\"state\""), std::string::npos);
    EXPECT_EQ(messages.stateMessage().find("\"summary\""), std::string::npos);
}

// A subscriber's file of the messages, one a line, is a record the reader replays (quorin-view
// and quorin-simport read it): "seq" is a member it passes over.
TEST(RecordMessages, SavedOneALineTheyReplayAsTheRecord) {
    setenv("TZ", "UTC", 1);
    watch::RecordMessages messages;
    std::string saved;
    for (const std::string& record : scriptedRecords()) saved += messages.message(record) + "\n";
    const simport::ReplayRecord read = simport::parseReplayRecord(saved, "saved");
    EXPECT_EQ(read.error, "");
    std::vector<std::pair<std::int64_t, unsigned>> steps;
    for (const simport::ReplayStep& step : read.steps) steps.emplace_back(step.atNs, step.value);
    EXPECT_EQ(steps, watch::testing::scriptedStates());
}

}  // namespace
