// SPDX-License-Identifier: MIT
// Parsing the benchmark run's NAME=VALUE results.
#include "results_file.h"

#include <charconv>

namespace bench {

// Turns the results text into numbers grouped by name: the first '=' splits a line, and a name
// gets an entry only once its whole value has parsed as a number, so a skipped line leaves nothing
// behind.
Results parseResults(std::istream& text) {
    Results results;
    std::string line;
    while (std::getline(text, line)) {
        if (line.empty() || line.front() == '#') continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        const char* begin = line.data() + equals + 1;
        const char* end = line.data() + line.size();
        double value = 0;
        const auto [stop, error] = std::from_chars(begin, end, value);
        if (error != std::errc{} || stop != end) continue;
        results[line.substr(0, equals)].push_back(value);
    }
    return results;
}

}  // namespace bench
