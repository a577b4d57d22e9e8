// The Updater installing a 200 MB prepared tree (forty files of 5 MB in four
// folders) over an install folder that holds the old ones, beside
// std::filesystem::copy of the same tree over it.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "updater/posix_shell.h"
#include "updater/updater_install.h"
#include "updater/updater_log.h"

namespace fs = std::filesystem;

namespace {

// The tree building and the byte counters both use these constants, so the reported rate follows
// the size really copied: 4 * 10 * 5,000,000 = 200,000,000 bytes per iteration.
const int kFolders = 4;
const int kFilesPerFolder = 10;
const size_t kFileBytes = 5 * 1000 * 1000;

// One temporary root holds three trees: "source", the master that stays untouched; "install", the
// target both benchmarks write over; and "work", remade from the master before each iteration.
struct TreeFixture {
    TreeFixture() {
        char pattern[] = "/tmp/updater-bench-XXXXXX";
        root = mkdtemp(pattern);
        source = root / "source";
        const std::string block(kFileBytes, 'u');
        for (int folder = 0; folder < kFolders; ++folder) {
            fs::create_directories(source / ("part" + std::to_string(folder)));
            for (int file = 0; file < kFilesPerFolder; ++file) {
                std::ofstream(source / ("part" + std::to_string(folder)) / ("file" + std::to_string(file)),
                              std::ios::binary)
                    << block;
            }
        }
        // The target starts out with every file in place, so even the first iteration replaces
        // files instead of creating them.
        fs::copy(source, root / "install", fs::copy_options::recursive);
    }
    ~TreeFixture() { fs::remove_all(root); }
    // The prepared tree in the working folder, made afresh before each run.
    void prepare() {
        // The old folder has to go first: the copy below has no overwrite option and would throw
        // on the first file that already exists.
        fs::remove_all(root / "work");
        fs::create_directories(root / "work/kupdates");
        fs::copy(source, root / "work/kupdates/temp", fs::copy_options::recursive);
        std::ofstream(root / "work/kupdates/temp/ready") << "1";
    }
    fs::path root, source;
};

// Built on the first call, shared by both benchmarks, and removed from disk when the program
// exits.
TreeFixture& fixture() {
    static TreeFixture value;
    return value;
}

void BM_UpdaterInstall(benchmark::State& state) {
    TreeFixture& f = fixture();
    Updater::PosixShell shell(0);
    Updater::DebugLog log(shell);
    const fs::path previous = fs::current_path();
    for (auto _ : state) {
        state.PauseTiming();
        f.prepare();
        // prepare() deletes and remakes "work", so the folder must be entered again each time;
        // otherwise the process would stay in the deleted one.
        fs::current_path(f.root / "work");
        state.ResumeTiming();
        Updater::Context context{shell, log, "/nowhere/Updater", (f.root / "install").string() + "/"};
        Updater::UpdateVersion version;
        if (!Updater::installUpdate(context, &version)) {
            state.SkipWithError("the install failed");
        }
    }
    fs::current_path(previous);
    state.SetLabel("against BM_FilesystemCopy");
    state.SetBytesProcessed(state.iterations() * kFolders * kFilesPerFolder * kFileBytes);
}

void BM_FilesystemCopy(benchmark::State& state) {
    TreeFixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.prepare();
        state.ResumeTiming();
        // Without overwrite_existing this would throw, as "install" already holds the same names.
        fs::copy(f.root / "work/kupdates/temp", f.root / "install",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    state.SetBytesProcessed(state.iterations() * kFolders * kFilesPerFolder * kFileBytes);
}

// Wall-clock time is used because waiting for the disk does not show up as CPU time. The fixed
// count also bounds the untimed work, since each iteration first copies another 200 MB.
BENCHMARK(BM_UpdaterInstall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FilesystemCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
