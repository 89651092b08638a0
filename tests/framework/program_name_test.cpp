// SPDX-License-Identifier: MIT
// The names the running program goes by: its executable's file name, without the folder (and on
// Windows without ".exe"), which an application that passes no name takes as its own.
#include "framework/program_name.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/application.h"

namespace {

// This test program is built as framework_tests (framework_tests.exe on Windows).
constexpr const char* kThisProgram = "framework_tests";

TEST(ProgramName, TheExecutablesFileNameIsItsNameWithoutFolderOrExtension) {
    EXPECT_EQ(framework::executableFileName(), kThisProgram);
#if defined(_WIN32)
    // Messages start with the same name on Windows; on Linux with the C library's short name,
    // which is the one the program was started by.
    EXPECT_STREQ(framework::diagnosticName(), kThisProgram);
#endif
}

TEST(ProgramName, AnApplicationThatPassesNoNameTakesTheExecutables) {
    const framework::Application unnamed;
    EXPECT_STREQ(unnamed.name(), kThisProgram);
}

}  // namespace
