// A run of read failures is reported once and never turned into a register value.
#include "port/reporting_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

namespace port {
namespace {

using ::testing::ElementsAre;

// A register that answers from a script, one entry per read.
class ScriptedRegister : public StatusRegister {
  public:
    explicit ScriptedRegister(std::deque<RegisterRead> script) : script_(std::move(script)) {}
    std::string path() const override { return "/scripted"; }
    RegisterRead read() override {
        ++reads;
        RegisterRead next = script_.front();
        script_.pop_front();
        return next;
    }
    std::string describeFailure(int error) const override {
        return "/scripted: " + std::string{::strerrorname_np(error)};
    }
    ReadCall readCall() const override { return {}; }
    void letGoAfterFork() override {}
    int reads = 0;

  private:
    std::deque<RegisterRead> script_;
};

RegisterRead ok(std::uint8_t value) { return {value, 0}; }
RegisterRead broken(int error) { return {std::nullopt, error}; }

class ReportingReaderTest : public ::testing::Test {
  protected:
    void use(std::deque<RegisterRead> script) {
        auto reg = std::make_unique<ScriptedRegister>(std::move(script));
        reg_ = reg.get();
        reader_ = std::make_unique<ReportingReader>(
            std::move(reg), [this](const std::string& line) { lines.push_back(line); });
        installReader(reader_.get());
    }
    void TearDown() override { installReader(nullptr); }

    std::vector<std::string> lines;
    ScriptedRegister* reg_ = nullptr;

  private:
    std::unique_ptr<ReportingReader> reader_;
};

TEST_F(ReportingReaderTest, EachRunOfFailuresIsReportedOnceAndReadsAsFailed) {
    use({ok(0x48), broken(EIO), broken(EIO), broken(EIO), ok(0x50), broken(ENODEV),
         broken(ENODEV)});

    std::vector<int> values;
    for (int i = 0; i < 7; ++i) values.push_back(_inp(kStatusPort));

    EXPECT_THAT(values, ElementsAre(0x48, kReadFailed, kReadFailed, kReadFailed, 0x50, kReadFailed,
                                    kReadFailed));
    EXPECT_THAT(lines,
                ElementsAre("quorin: cannot read the parallel port status: /scripted: EIO",
                            "quorin: cannot read the parallel port status: /scripted: ENODEV"));
}

TEST_F(ReportingReaderTest, OnlyTheStatusPortIsOpen) {
    use({ok(0x10)});
    EXPECT_EQ(_inp(kLpt1Base), kReadFailed);
    EXPECT_EQ(_inp(kLpt1Base), kReadFailed);
    EXPECT_EQ(reg_->reads, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], ::testing::HasSubstr("port 0x378 was asked for; only 0x379 is open"));
    EXPECT_EQ(_inp(kStatusPort), 0x10);
}

}  // namespace
}  // namespace port
