// SPDX-License-Identifier: MIT
// Writes a quorin-watch record of a square wave to standard output, for quorin-view's benchmarks:
// jsonl lines as quorin-watch writes them, or a VCD, either as fast as the reader takes them or
// paced at a rate of edges a second; at its end it says on stderr how many edges it wrote and in
// how long, so that a reader that did not keep up shows as a rate below the one asked for.
// Usage: record_feed jsonl|vcd EDGES [EDGES_PER_SECOND]
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::int64_t nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

bool writeAll(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

// "1.234567" from nanoseconds, as records write seconds.
void seconds(std::string& out, std::int64_t ns) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64 ".%06" PRId64, ns / 1'000'000'000,
                  ns % 1'000'000'000 / 1000);
    out += text;
}

// The register after edge `i`: pin 13 (bit 4) toggling every edge, pin 10 (bit 6) every 16th.
unsigned registerAfter(std::uint64_t i) {
    return ((i & 1) != 0 ? 0x10u : 0u) | (((i >> 4) & 1) != 0 ? 0x40u : 0u);
}

void jsonlEdge(std::string& out, std::uint64_t i, std::int64_t atNs, std::int64_t stepNs) {
    const unsigned reg = registerAfter(i);
    char head[160];
    std::snprintf(
        head, sizeof head,
        "{\"kind\":\"change\",\"time\":\"2027-01-03T12:00:00.000000+00:00\",\"seconds\":");
    out += head;
    seconds(out, atNs);
    std::snprintf(
        head, sizeof head,
        ",\"register\":\"0x%02X\",\"pins\":{\"10\":%u,\"11\":0,\"12\":0,\"13\":%u,\"15\":0}"
        ",\"changed\":[13],\"previous_ms\":%.6f,\"previous_since_start\":false,"
        "\"previous_sample_seconds\":",
        reg, (reg >> 6) & 1, (reg >> 4) & 1, static_cast<double>(stepNs) / 1e6);
    out += head;
    seconds(out, atNs - stepNs / 2);
    out += "}\n";
}

void vcdEdge(std::string& out, std::uint64_t i, std::int64_t atNs) {
    const unsigned reg = registerAfter(i);
    out += '#';
    out += std::to_string(atNs);
    out += (reg & 0x10) != 0 ? "\n1$\n" : "\n0$\n";
    if (i % 16 == 0) out += (reg & 0x40) != 0 ? "1!\n" : "0!\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 ||
        (std::strcmp(argv[1], "jsonl") != 0 && std::strcmp(argv[1], "vcd") != 0)) {
        std::fprintf(stderr, "usage: record_feed jsonl|vcd EDGES [EDGES_PER_SECOND]\n");
        return 2;
    }
    const bool vcd = std::strcmp(argv[1], "vcd") == 0;
    const std::uint64_t edges = std::strtoull(argv[2], nullptr, 10);
    const double rate = argc == 4 ? std::strtod(argv[3], nullptr) : 0;
    // The record's own times: 200,000 edges a second unless paced at another rate.
    const std::int64_t stepNs = static_cast<std::int64_t>(1e9 / (rate > 0 ? rate : 200'000));
    std::string out;
    if (vcd) {
        out =
            "$timescale 1 ns $end\n$scope module LPT1 $end\n"
            "$var wire 1 ! pin10_nAck $end\n$var wire 1 \" pin11_nBusy $end\n"
            "$var wire 1 # pin12_PError $end\n$var wire 1 $ pin13_Select $end\n"
            "$var wire 1 % pin15_nFault $end\n$upscope $end\n$enddefinitions $end\n"
            "#0\n$dumpvars\n0!\n0\"\n0#\n0$\n0%\n$end\n";
    } else {
        out =
            "{\"kind\":\"header\",\"program\":\"record_feed\",\"period_ms\":0}\n"
            "{\"kind\":\"state\",\"time\":\"2027-01-03T12:00:00.000000+00:00\",\"seconds\":0,"
            "\"register\":\"0x00\",\"pins\":{\"10\":0,\"11\":0,\"12\":0,\"13\":0,\"15\":0},"
            "\"changed\":[],\"previous_ms\":null}\n";
    }
    const std::int64_t start = nowNs();
    for (std::uint64_t i = 1; i <= edges; ++i) {
        const std::int64_t atNs = static_cast<std::int64_t>(i) * stepNs;
        if (vcd)
            vcdEdge(out, i, atNs);
        else
            jsonlEdge(out, i, atNs, stepNs);
        // Paced: written in pieces of 200 edges (a millisecond at 200,000 a second), each no
        // earlier than the time of its last edge.
        if (out.size() >= 64 * 1024 || (rate > 0 && i % 200 == 0)) {
            while (rate > 0 && nowNs() - start < atNs) {
                timespec pause{0, 100'000};
                nanosleep(&pause, nullptr);
            }
            if (!writeAll(out)) return 1;
            out.clear();
        }
    }
    if (!writeAll(out)) return 1;
    const double elapsed = static_cast<double>(nowNs() - start) / 1e9;
    std::fprintf(stderr, "record_feed: %" PRIu64 " edges in %.3f s: %.0f edges a second\n", edges,
                 elapsed, static_cast<double>(edges) / elapsed);
    return 0;
}
