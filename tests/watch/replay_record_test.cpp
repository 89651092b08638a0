// SPDX-License-Identifier: MIT
// quorin-simport's reading of a quorin-watch record: the steps and their times, and each kind of
// malformed line refused with its number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simport/replay_record.h"

namespace {

const std::string kHeader =
    "{\"kind\":\"header\",\"program\":\"quorin-watch 1\",\"port\":\"LPT1\",\"period_ms\":2}\n";
const std::string kState =
    "{\"kind\":\"state\",\"seconds\":0.250000,\"register\":\"0x58\",\"changed\":[],"
    "\"previous_ms\":null}\n";

TEST(ReplayRecord, StepsCountFromTheFirstState) {
    const std::string text =
        kHeader + kState + "\n" +
        "{\"kind\":\"change\",\"seconds\":0.253500,\"register\":\"0x18\",\"pins\":{\"10\":0},"
        "\"changed\":[10],\"previous_ms\":3.500,\"previous_since_start\":true}\n" +
        "{ \"kind\" : \"change\" , \"seconds\" : 1.25 , \"register\" : \"0xFF\" }\n" +
        "{\"kind\":\"summary\",\"lines\":{\"10\":{\"changes\":1}}}\n";
    const simport::ReplayRecord record = simport::parseReplayRecord(text, "r.jsonl");
    ASSERT_EQ(record.error, "");
    ASSERT_EQ(record.steps.size(), 3U);
    EXPECT_EQ(record.steps[0].atNs, 0);
    EXPECT_EQ(record.steps[0].value, 0x58);
    EXPECT_EQ(record.steps[1].atNs, 3'500'000);
    EXPECT_EQ(record.steps[1].value, 0x18);
    EXPECT_EQ(record.steps[2].atNs, 1'000'000'000);
    EXPECT_EQ(record.steps[2].value, 0xFF);
}

TEST(ReplayRecord, MalformedLinesAreNamedByNumber) {
    struct Case {
        std::string line;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"not json", "not one JSON object"},
        {"{\"kind\":\"change\",\"seconds\":1,\"register\":\"0x10\"", "not one JSON object"},
        {"{\"kind\":\"change\",\"seconds\":1,\"register\":\"0x10\"} {}", "not one JSON object"},
        {"{\"kind\":\"change\",\"seconds\":1,,\"register\":\"0x10\"}", "not one JSON object"},
        {"{\"kind\":\"change\",\"kind\":\"state\",\"seconds\":1,\"register\":\"0x10\"}",
         "not one JSON object"},
        {"[1,2]", "not one JSON object"},
        {"{\"seconds\":1,\"register\":\"0x10\"}", "no \"kind\""},
        {"{\"kind\":\"pulse\",\"seconds\":1,\"register\":\"0x10\"}", "unknown kind \"pulse\""},
        {"{\"kind\":\"change\",\"register\":\"0x10\"}", "without \"seconds\""},
        {"{\"kind\":\"change\",\"seconds\":\"1\",\"register\":\"0x10\"}", "without \"seconds\""},
        {"{\"kind\":\"change\",\"seconds\":-1,\"register\":\"0x10\"}", "not a time"},
        {"{\"kind\":\"change\",\"seconds\":0.1,\"register\":\"0x10\"}", "goes back in time"},
        {"{\"kind\":\"change\",\"seconds\":1}", "without \"register\""},
        {"{\"kind\":\"change\",\"seconds\":1,\"register\":\"16\"}", "without \"register\""},
        {"{\"kind\":\"change\",\"seconds\":1,\"register\":\"0x100\"}", "without \"register\""},
        {"{\"kind\":\"change\",\"seconds\":1,\"register\":16}", "without \"register\""},
    };
    for (const Case& c : cases) {
        const simport::ReplayRecord record =
            simport::parseReplayRecord(kHeader + kState + c.line + "\n" + kState, "r.jsonl");
        EXPECT_TRUE(record.steps.empty()) << c.line;
        EXPECT_EQ(record.error.rfind("r.jsonl:3: ", 0), 0U) << c.line << " -> " << record.error;
        EXPECT_NE(record.error.find(c.says), std::string::npos) << c.line << " -> " << record.error;
    }
    EXPECT_NE(simport::parseReplayRecord(kHeader, "r.jsonl").error.find("no state or change"),
              std::string::npos);
}

}  // namespace
