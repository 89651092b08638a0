// SPDX-License-Identifier: MIT
// The reference's tick for comparison with tick_bench: five QCheckBox::setChecked, port read
// excluded, on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QVBoxLayout>
#include <array>
#include <cstdint>

namespace {

constexpr std::array<std::uint8_t, 5> kMasks{0x40, 0x80, 0x20, 0x10, 0x08};

// Every tick flips all five lines, as the alternating port does; the repaints the calls ask for
// are left to the event loop, which this loop never runs, as tick_bench never paints.
void ReferenceTick(benchmark::State& state) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    std::array<QCheckBox*, kMasks.size()> boxes{};
    for (QCheckBox*& box : boxes) {
        box = new QCheckBox("Pin", &dialog);
        layout->addWidget(box);
    }
    dialog.show();
    QApplication::processEvents();
    std::uint8_t status = 0;
    for (auto _ : state) {
        status ^= 0xF8;
        for (std::size_t i = 0; i < kMasks.size(); ++i) {
            boxes[i]->setChecked((status & kMasks[i]) != 0);
        }
    }
}
BENCHMARK(ReferenceTick);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
