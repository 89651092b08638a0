// SPDX-License-Identifier: MIT
// The figures one benchmark run gathered: NAME=VALUE lines, a name given once per measurement.
#pragma once

#include <istream>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Every number given for each name, in file order. Lines that are empty, start with '#' or hold
// no '=' are skipped; so is a value that is not a number (a line a tool printed for people).
using Results = std::map<std::string, std::vector<double>>;

Results parseResults(std::istream& text);

}  // namespace bench
