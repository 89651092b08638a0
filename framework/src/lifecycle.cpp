// SPDX-License-Identifier: MIT
// The record of lifecycle steps: a fixed array, usable during static initialisation.
#include "framework/lifecycle.h"

#include <array>
#include <cstddef>

namespace framework {
namespace {
// Constant-initialised, so it is ready before any dynamic initialiser runs.
constinit std::array<LifecycleStep, 16> g_steps{};
constinit std::size_t g_count = 0;
}  // namespace

void recordLifecycleStep(LifecycleStep step) {
    if (g_count < g_steps.size()) g_steps[g_count++] = step;
}

std::span<const LifecycleStep> lifecycleTrace() { return {g_steps.data(), g_count}; }

}  // namespace framework
