// SPDX-License-Identifier: MIT
// Prints the watch tests' scripted run (scripted_run.h) in a format, for the tests that hand a
// record with gaps and counted pulses to the viewers and to quorin-simport.
// Usage: record_writer text|csv|jsonl|vcd [--levels]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "scripted_run.h"

int main(int argc, char** argv) {
    const std::string name = argc > 1 ? argv[1] : "";
    const bool levels = argc > 2 && std::string{argv[2]} == "--levels";
    const watch::Format format = name == "text"    ? watch::Format::Text
                                 : name == "csv"   ? watch::Format::Csv
                                 : name == "jsonl" ? watch::Format::Jsonl
                                                   : watch::Format::Vcd;
    if ((name != "vcd" && format == watch::Format::Vcd) || argc > 3 || (argc == 3 && !levels)) {
        std::fputs("usage: record_writer text|csv|jsonl|vcd [--levels]\n", stderr);
        return 2;
    }
    setenv("TZ", "UTC", 1);
    const std::string record = watch::testing::scriptedRun(format, levels);
    return std::fwrite(record.data(), 1, record.size(), stdout) == record.size() ? 0 : 1;
}
