// Checking and unpacking a 50 MB update package of 150 MB payload (thirty
// files of 5 MB), beside the bare work it must do: SHA-1 of the package,
// liblzma decoding of its stream and writing the same files.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>
#include <lzma.h>

#include <string>

#include "platform/updates/update_package.h"
#include "platform/updates/update_payload.h"
#include "platform/updates/update_settings.h"
#include "update_packages.h"

namespace {

// One package is built by the fixture on first use, and two benchmarks then take it apart. The
// first calls unpackUpdatePackage on a fresh copy in the updates folder. The second does the bare
// steps by hand: it reads the file, hashes it, decodes the stream in one call and writes out the
// files found in the payload. Both stop with an error if the package could not be made.
const int kFiles = 30;
const int kFileBytes = 5 * 1000 * 1000;

struct PackageFixture {
    PackageFixture() {
        settings.workingFolder = folder.path() + QStringLiteral("/work/");
        settings.ownVersion = 20214;
        settings.publicKeyPem = UpdatePackages::publicKey();
        // Keeps the latest logged line, which BM_UnpackPackage shows when unpacking fails. The
        // lambda holds this, so the fixture has to stay where it was built.
        settings.logError = [this](const QString& line) { error = line; };
        source = folder.path() + QStringLiteral("/package");
        QStringList arguments{QStringLiteral("--fast")};
        for (int i = 0; i < kFiles; ++i) {
            // Each file adds a pair of arguments, the first being --fill and
            // webview/part0.bin=5000000.
            arguments << QStringLiteral("--fill") << QStringLiteral("webview/part%1.bin=%2").arg(i).arg(kFileBytes);
        }
        made = UpdatePackages::make(source, 20301, arguments);
        QFile file(source);
        size = file.size();
    }
    QTemporaryDir folder;
    Platform::UpdateSettings settings;
    QString source;
    QString error;
    qint64 size = 0;
    bool made = false;
};

PackageFixture& fixture() {
    static PackageFixture value;
    return value;
}

void BM_UnpackPackage(benchmark::State& state) {
    PackageFixture& f = fixture();
    if (!f.made) {
        state.SkipWithError("the package maker failed");
        return;
    }
    const QString target = f.settings.updatesFolder() + QStringLiteral("/package");
    for (auto _ : state) {
        state.PauseTiming();
        QDir().mkpath(f.settings.updatesFolder());
        // QFile::copy does not overwrite, so a package left from the round before has to go first.
        // The copying is kept out of the timing.
        QFile::remove(target);
        QFile::copy(f.source, target);
        state.ResumeTiming();
        Platform::UpdateManifest manifest;
        if (!Platform::unpackUpdatePackage(target, f.settings, &manifest)) {
            state.SkipWithError(qPrintable(f.error));
            return;
        }
    }
    state.SetLabel("against BM_HashDecodeWrite");
    state.counters["package_MB"] = double(f.size) / 1e6;
}

void BM_HashDecodeWrite(benchmark::State& state) {
    PackageFixture& f = fixture();
    if (!f.made) {
        state.SkipWithError("the package maker failed");
        return;
    }
    const QString out = f.folder.path() + QStringLiteral("/bare/");
    // Opening a file for writing does not create its folder, and the packed names start with
    // webview/.
    QDir().mkpath(out + QStringLiteral("webview"));
    for (auto _ : state) {
        QFile file(f.source);
        file.open(QIODevice::ReadOnly);
        const QByteArray package = file.readAll();
        benchmark::DoNotOptimize(QCryptographicHash::hash(package.mid(148), QCryptographicHash::Sha1));
        const uchar* head = reinterpret_cast<const uchar*>(package.constData());
        // The offsets follow on from each other: five property bytes at 148, the four-byte payload
        // length at 153 and the compressed stream from 157. The buffer is left unfilled because
        // the decoder writes into it.
        QByteArray payload(int(qFromLittleEndian<quint32>(head + 153)), Qt::Uninitialized);
        lzma_options_lzma options{};
        lzma_filter parsed{LZMA_FILTER_LZMA1, nullptr};
        lzma_properties_decode(&parsed, nullptr, head + 148, 5);
        const lzma_options_lzma* read = static_cast<const lzma_options_lzma*>(parsed.options);
        // The decoded properties are copied into a separate options struct, which also carries the
        // ext_ fields that LZMA_FILTER_LZMA1EXT reads. The decoded struct was allocated by liblzma
        // with malloc, as no allocator was given, so free() releases it.
        options.dict_size = read->dict_size;
        options.lc = read->lc;
        options.lp = read->lp;
        options.pb = read->pb;
        free(parsed.options);
        options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
        // The low 32 bits are enough for about 150 million bytes; the high half is zero from the
        // empty initializer.
        options.ext_size_low = uint32_t(payload.size());
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
        lzma_stream stream = LZMA_STREAM_INIT;
        if (lzma_raw_decoder(&stream, filters) != LZMA_OK) {
            state.SkipWithError("no decoder");
            return;
        }
        stream.next_in = head + 157;
        stream.avail_in = size_t(package.size() - 157);
        stream.next_out = reinterpret_cast<uint8_t*>(payload.data());
        stream.avail_out = size_t(payload.size());
        // All the input and room for all the output are there from the start, so a single call can
        // do the decoding.
        const lzma_ret decoded = lzma_code(&stream, LZMA_FINISH);
        // Ends the decoder before the result is checked, so its memory is released on the error
        // path too.
        lzma_end(&stream);
        if (decoded != LZMA_STREAM_END && decoded != LZMA_OK) {
            state.SkipWithError(("the stream did not decode: " + std::to_string(int(decoded))).c_str());
            return;
        }
        Platform::UpdatePayload files;
        // The same 20214 that the fixture sets as ownVersion; the two should change together.
        Platform::parseUpdatePayload(payload.constData(), payload.size(), 20214, &files);
        for (const Platform::UpdatePayloadFile& entry : files.files) {
            QFile target(out + entry.name);
            // Every round writes the same names again, so the old contents are cut off first.
            target.open(QIODevice::WriteOnly | QIODevice::Truncate);
            target.write(entry.data, entry.size);
        }
    }
}

// Wall time also takes in waiting for the disk, which CPU time would leave out.
BENCHMARK(BM_UnpackPackage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_HashDecodeWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
