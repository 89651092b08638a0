// SPDX-License-Identifier: MIT
// Making the QApplication only once a display it can use is known to open.
#pragma once

#include <QApplication>
#include <memory>
#include <string>

namespace winsys::qt {

// Throws DisplayUnavailable (what() is the one line, without the program name) when none of
// the displays Qt would try opens; otherwise makes the QApplication under a DisplayStartGuard.
std::unique_ptr<QApplication> startApplication(const std::string& programName, int& argc,
                                               char** argv);

}  // namespace winsys::qt
