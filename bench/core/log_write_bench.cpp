// Log lines per second through the process log writer against the plainest
// durable alternative, fwrite plus fflush of a preformatted line, from 1, 4
// and 8 threads sharing one file.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>

#include "core/log_writer.h"

namespace {

// All threads write through the same two objects, the log writer and the plain file, both in one
// temporary directory. They are function statics, which C++ initialises once even when eight
// threads arrive together, so no benchmark needs a setup step.
QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

LogWriter& writer() {
    // Allocated and never deleted, so the writer's destructor does not run at exit.
    static LogWriter* instance = [] {
        auto* w = new LogWriter();
        w->open(scratch().path() + QLatin1Char('/'));
        return w;
    }();
    return *instance;
}

std::FILE* plainFile() {
    static std::FILE* file = std::fopen(QFile::encodeName(scratch().filePath(QStringLiteral("plain.txt"))), "ab");
    return file;
}

const QString kMessage = QStringLiteral("Application Info: message manager sent stanza id 4711 to u1001@example.org");

void BM_LogWriterLine(benchmark::State& state) {
    LogWriter& log = writer();
    for (auto _ : state) {
        log.write(__FILE__, __LINE__, kMessage, LogCategory::None, QString(), LogLevel::Info);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainFwriteFflushLine(benchmark::State& state) {
    std::FILE* file = plainFile();
    // Built before the loop, so only the write and the flush are timed.
    const QByteArray line =
        "[09:41:07.123 5820-0000042] I   " + kMessage.toUtf8() + " (log_write_bench.cpp : 42)\r\n";
    for (auto _ : state) {
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), file);
        std::fflush(file);
    }
    // Each thread counts its own lines; the library adds them up.
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_LogWriterLine)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();
BENCHMARK(BM_PlainFwriteFflushLine)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

BENCHMARK_MAIN();
