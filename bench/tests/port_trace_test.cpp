// SPDX-License-Identifier: MIT
// The trace library under a real program, and reading its files back.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "port_trace_format.h"
#include "port_trace_reader.h"

namespace {

namespace fs = std::filesystem;

// Runs a small reader program with the trace library preloaded and reads back the trace it leaves,
// and also feeds the reader trace files built by hand. SetUp gives each test its own directory
// with two port files whose status bytes differ, 0x5A and 0x33, so the program's output tells
// which file a read came from. A test calls runTraced, or writeTrace with a header of its choice,
// and then readPortTrace on tracePath(). TearDown removes the directory with everything in it.
class PortTraceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/port-trace-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        writePortFile(m_dir / "port", 0x5A);
        writePortFile(m_dir / "other", 0x33);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    static void writePortFile(const fs::path& path, char status) {
        // The size 0x37A makes offset 0x379 the last byte, so a read of one byte there just fits.
        std::string bytes(0x37A, '\0');
        bytes[0x379] = status;
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Runs the stand-in program under the library; its output, or "exit N" when it failed.
    std::string runTraced(int reads, const std::string& extraEnvironment = "",
                          const std::string& target = PORT_TRACE_TARGET) {
        const fs::path output = m_dir / "output";
        // env sets the variables for the program it starts, so the library is not loaded into the
        // test or the shell. The paths go in unquoted and must hold no spaces or shell characters.
        const std::string command =
            "env LD_PRELOAD=" PORT_TRACE_LIBRARY " " + std::string(bench::kTraceFileVariable) +
            "=" + tracePath() + " " + bench::kTracedPathVariable + "=" + (m_dir / "port").string() +
            " " + extraEnvironment + " " + target + " " + (m_dir / "port").string() + " " +
            std::to_string(reads) + " " + (m_dir / "other").string() + " > " + output.string();
        const int status = std::system(command.c_str());
        if (status != 0) return "exit " + std::to_string(status);
        std::ifstream file(output);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::string tracePath() const { return (m_dir / "trace").string(); }

    // The number of slots written is independent of what the header claims, which lets a test make
    // a file that is cut short.
    void writeTrace(const bench::PortTraceHeader& header, std::size_t slots) {
        std::ofstream file(tracePath(), std::ios::binary);
        file.write(reinterpret_cast<const char*>(&header), sizeof header);
        for (std::uint64_t slot = 0; slot < slots; ++slot) {
            const std::uint64_t time = 1000 + slot;
            file.write(reinterpret_cast<const char*>(&time), sizeof time);
        }
    }

    static bench::PortTraceHeader header(std::uint64_t capacity, std::uint64_t reads) {
        bench::PortTraceHeader result{};
        std::memcpy(result.magic, bench::kPortTraceMagic, sizeof result.magic);
        result.capacity = capacity;
        result.reads = reads;
        return result;
    }

    fs::path m_dir;
};

TEST_F(PortTraceTest, RecordsEachRegisterReadOfTheTracedFileOnly) {
    // Both builds trace to the same path, so the second pass also shows that a new run starts
    // afresh: 5 reads, not 10.
    for (const char* target : {PORT_TRACE_TARGET, PORT_TRACE_TARGET_FORTIFIED}) {
        SCOPED_TRACE(target);
        ASSERT_EQ(runTraced(5, "", target), "5a\n5a\n5a\n5a\n5a\nother 33\n");
        std::string error;
        const auto trace = bench::readPortTrace(tracePath(), error);
        ASSERT_TRUE(trace) << error;
        // The read at offset 0 and the read through the reused descriptor are not the register's.
        EXPECT_EQ(trace->reads, 5u);
        ASSERT_EQ(trace->readTimes.size(), 5u);
        for (std::size_t i = 1; i < trace->readTimes.size(); ++i) {
            EXPECT_GT(trace->readTimes[i], trace->readTimes[i - 1]);
        }
        EXPECT_EQ(trace->changes, 0u);
        EXPECT_EQ(trace->dropped, 0u);
    }
}

// The mask replaces the file's 0x5A with 00 and f8 in turn, starting at 00. Five reads make four
// changes, as the first has none before it to differ from. The other file's byte stays 33.
TEST_F(PortTraceTest, FlipMaskAlternatesEveryRegisterRead) {
    ASSERT_EQ(runTraced(5, std::string(bench::kFlipMaskVariable) + "=0xF8"),
              "00\nf8\n00\nf8\n00\nother 33\n");
    std::string error;
    const auto trace = bench::readPortTrace(tracePath(), error);
    ASSERT_TRUE(trace) << error;
    EXPECT_EQ(trace->reads, 5u);
    EXPECT_EQ(trace->changes, 4u);
}

// The port library's direct read (quorin-watch's sampler's) makes the system call itself only
// where nothing stands in for pread: under the library, each read is still timed and flipped.
TEST_F(PortTraceTest, SeesAndFlipsThePortLibrarysDirectReads) {
    ASSERT_EQ(runTraced(4, "", PORT_TRACE_REGISTER_TARGET), "5a\n5a\n5a\n5a\n");
    ASSERT_EQ(
        runTraced(5, std::string(bench::kFlipMaskVariable) + "=0xF8", PORT_TRACE_REGISTER_TARGET),
        "f8\n00\nf8\n00\nf8\n");
    std::string error;
    const auto trace = bench::readPortTrace(tracePath(), error);
    ASSERT_TRUE(trace) << error;
    EXPECT_EQ(trace->reads, 6u) << "the opening's read, which checks the register, and five";
    EXPECT_EQ(trace->changes, 5u);
}

// A trace can count more reads than it has room for: 5 reads with a capacity of 2 keep the count
// of 5 but give two times.
TEST_F(PortTraceTest, ReaderTakesNoMoreSlotsThanTheCapacity) {
    writeTrace(header(2, 5), 2);
    std::string error;
    const auto trace = bench::readPortTrace(tracePath(), error);
    ASSERT_TRUE(trace) << error;
    EXPECT_EQ(trace->reads, 5u);
    EXPECT_EQ(trace->readTimes, (std::vector<std::uint64_t>{1000, 1001}));
}

// Each file is wrong in one way. The wrong magic comes with the one slot its header promises, and
// the cut short file has a good header that promises 3 reads but only 2 slots.
TEST_F(PortTraceTest, ReaderRefusesWhatIsNoCompleteTrace) {
    struct Case {
        const char* name;
        std::function<void()> write;
        const char* errorPart;
    };
    bench::PortTraceHeader wrongMagic = header(4, 1);
    wrongMagic.magic[0] = 'X';
    const std::vector<Case> cases = {
        {"missing", [] {}, "cannot open"},
        {"short header", [&] { std::ofstream(tracePath()) << "QPTR"; }, "shorter than"},
        {"wrong magic", [&] { writeTrace(wrongMagic, 1); }, "not a port trace"},
        {"cut short", [&] { writeTrace(header(8, 3), 2); }, "cut short"},
    };
    for (const Case& c : cases) {
        // Removed before the case writes, so that no case reads a file left by an earlier one.
        fs::remove(tracePath());
        c.write();
        std::string error;
        EXPECT_FALSE(bench::readPortTrace(tracePath(), error)) << c.name;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.name << ": " << error;
    }
}

}  // namespace
