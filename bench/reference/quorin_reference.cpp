// SPDX-License-Identifier: MIT
// The benchmarks' yardstick: a bare Qt 6 dialog whose five check boxes follow the status register.
//
// Nothing but what the monitor must do: one pread of /dev/port at 0x379 every 2 ms from a
// Qt::PreciseTimer, and five setChecked calls. It has no test switch either: it reads whatever
// /dev/port is, and the benchmark script shows it the same simulated port as quorin.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QTimer>
#include <QVBoxLayout>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr off_t kStatusRegister = 0x379;
constexpr int kPeriodMs = 2;

struct Line {
    std::uint8_t mask;
    const char* label;
};
constexpr std::array<Line, 5> kLines{{
    {0x40, "Pin 10"},
    {0x80, "Pin 11"},
    {0x20, "Pin 12"},
    {0x10, "Pin 13"},
    {0x08, "Pin 15"},
}};

}  // namespace

int main(int argc, char** argv) {
    const int port = ::open("/dev/port", O_RDONLY | O_CLOEXEC);
    if (port < 0) {
        std::fprintf(stderr, "quorin_reference: cannot open /dev/port: %s\n", std::strerror(errno));
        return 1;
    }

    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle("quorin reference");
    auto* layout = new QVBoxLayout(&dialog);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    std::array<QCheckBox*, kLines.size()> boxes{};
    for (std::size_t i = 0; i < kLines.size(); ++i) {
        boxes[i] = new QCheckBox(kLines[i].label, &dialog);
        layout->addWidget(boxes[i]);
    }

    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        std::uint8_t status = 0;
        if (::pread(port, &status, 1, kStatusRegister) != 1) return;
        for (std::size_t i = 0; i < kLines.size(); ++i) {
            boxes[i]->setChecked((status & kLines[i].mask) != 0);
        }
    });
    timer.start(kPeriodMs);

    dialog.show();
    const int status = application.exec();
    ::close(port);
    return status;
}
