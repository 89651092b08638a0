// SPDX-License-Identifier: MIT
// bench_table: the benchmark run's results file as one table with a verdict for each target.
//
// Exit status: 0 when every target holds, 1 when one is missed or was not measured, 2 on a
// usage error.
#include <cstdio>
#include <fstream>

#include "figures.h"
#include "results_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_table RESULTS_FILE\n");
        return 2;
    }
    std::ifstream file(argv[1]);
    if (!file) {
        std::fprintf(stderr, "bench_table: cannot read %s\n", argv[1]);
        return 2;
    }
    const bench::Results results = bench::parseResults(file);
    std::vector<bench::Row> rows;
    bool allHeld = true;
    for (const bench::Figure& figure : bench::benchmarkFigures()) {
        rows.push_back(bench::evaluate(figure, results));
        const bench::Verdict verdict = rows.back().verdict;
        if (verdict == bench::Verdict::Fail || verdict == bench::Verdict::Missing) allHeld = false;
    }
    std::fputs(bench::formatTable(rows).c_str(), stdout);
    return allHeld ? 0 : 1;
}
