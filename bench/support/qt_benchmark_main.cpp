// Entry of the benchmarks whose code needs a Qt application object (timers,
// resources, the file helpers of local storage). Benchmarks that paint
// pixmaps or build widgets get a widget application on the offscreen
// platform instead.
#include <benchmark/benchmark.h>

#ifdef TVX_BENCH_WIDGETS
#include <QApplication>
using BenchmarkApplication = QApplication;
#else
#include <QCoreApplication>
using BenchmarkApplication = QCoreApplication;
#endif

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
    return 0;
}
