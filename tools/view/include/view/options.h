// SPDX-License-Identifier: MIT
// quorin-view's command line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/result.h"

namespace view {

struct Options {
    enum class Asked { View, Help, Version };
    Asked asked = Asked::View;
    std::string file;                       // empty or "-": standard input
    std::size_t historyBytes = 256u << 20;  // what the store keeps of a record at most
    std::size_t zoomStep = 9;               // 1 ms a column
};

// A bad argument is a failure whose words name it.
base::Result<Options> parseOptions(const std::vector<std::string>& arguments);
std::string usage();

}  // namespace view
