// Entry of the benchmarks whose code needs a Qt application object (timers,
// resources, the file helpers of local storage). Benchmarks that paint
// pixmaps or build widgets get a widget application on the offscreen
// platform instead.
#include "benchmark_end.h"

#include <benchmark/benchmark.h>

#ifdef TVX_BENCH_WIDGETS
#include <QApplication>
using BenchmarkApplication = QApplication;
#else
#include <QCoreApplication>
using BenchmarkApplication = QCoreApplication;
#endif

#include <utility>
#include <vector>

namespace {

std::vector<std::function<void()>>& endSteps() {
    static std::vector<std::function<void()>> steps;
    return steps;
}

}  // namespace

void atBenchmarkEnd(std::function<void()> step) {
    endSteps().push_back(std::move(step));
}

int main(int argc, char** argv) {
#ifdef TVX_BENCH_WIDGETS
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#endif
    BenchmarkApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    while (!endSteps().empty()) {
        const std::function<void()> step = std::move(endSteps().back());
        endSteps().pop_back();
        step();
    }
    return 0;
}
