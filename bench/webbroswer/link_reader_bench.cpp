// The link's reader on what the biggest records bring: a 1000-entry
// "getFileListRes" (about 270 KB) and a 4 MB picture setting, fed in 4 KB
// reads, beside one linear scan for ";" over the same reads (and, for the
// floor a whole record costs, one copy of the reads into one array).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>

#include <cstring>

#include "webbroswer/link/link_records.h"

namespace {

constexpr int kReadSize = 4096;

QByteArray fileListRecord() {
    QByteArray json = "{\"data\":[";
    for (int i = 0; i < 1000; ++i) {
        json += QByteArray(i ? "," : "") +
                "{\"createTime\":1703000000000,\"downloadOffset\":0,\"fileExists\":true,\"fileSize\":123456,"
                "\"key\":\"" + QByteArray::number(i).rightJustified(32, '0') +
                "\",\"name\":\"quarterly report number " + QByteArray::number(i) +
                ".pdf\",\"status\":2,\"updateTime\":1703000000000}";
    }
    json += "],\"key\":\"r1\"}";
    return BrowserLink::encodeRecord("webfile", "getFileListRes", json);
}

QByteArray pictureRecord() {
    QByteArray picture(4 * 1024 * 1024, '\0');
    for (int i = 0; i < picture.size(); ++i) {
        picture[i] = char(i * 131 + 17);
    }
    return BrowserLink::encodeRecord("config", "titleLogoData", picture);
}

QList<QByteArray> reads(const QByteArray& stream) {
    QList<QByteArray> pieces;
    for (int at = 0; at < stream.size(); at += kReadSize) {
        pieces.append(stream.mid(at, kReadSize));
    }
    return pieces;
}

void readWithTheLinkReader(benchmark::State& state, const QByteArray& record) {
    const QList<QByteArray> pieces = reads(record);
    for (auto _ : state) {
        BrowserLink::RecordReader reader;
        int records = 0;
        for (const QByteArray& piece : pieces) {
            records += reader.feed(piece).size();
        }
        if (records != 1) {
            state.SkipWithError("the record did not come out whole");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * record.size());
}

void scanForSemicolons(benchmark::State& state, const QByteArray& record) {
    const QList<QByteArray> pieces = reads(record);
    for (auto _ : state) {
        int found = 0;
        for (const QByteArray& piece : pieces) {
            const char* at = piece.constData();
            const char* end = at + piece.size();
            while ((at = static_cast<const char*>(std::memchr(at, ';', size_t(end - at))))) {
                ++found;
                ++at;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * record.size());
}

// The one copy a record spanning many reads needs to come out whole: the
// floor under the reader beside the bare scan.
void joinReads(benchmark::State& state, const QByteArray& record) {
    const QList<QByteArray> pieces = reads(record);
    for (auto _ : state) {
        QByteArray whole(record.size(), Qt::Uninitialized);
        char* out = whole.data();
        for (const QByteArray& piece : pieces) {
            std::memcpy(out, piece.constData(), size_t(piece.size()));
            out += piece.size();
        }
        benchmark::DoNotOptimize(whole.data());
    }
    state.SetBytesProcessed(state.iterations() * record.size());
}

void BM_JoinFileList(benchmark::State& state) {
    static const QByteArray record = fileListRecord();
    joinReads(state, record);
}

void BM_JoinPicture(benchmark::State& state) {
    static const QByteArray record = pictureRecord();
    joinReads(state, record);
}

void BM_LinkReaderFileList(benchmark::State& state) {
    static const QByteArray record = fileListRecord();
    readWithTheLinkReader(state, record);
    state.SetLabel("against BM_ScanFileList");
}

void BM_ScanFileList(benchmark::State& state) {
    static const QByteArray record = fileListRecord();
    scanForSemicolons(state, record);
}

void BM_LinkReaderPicture(benchmark::State& state) {
    static const QByteArray record = pictureRecord();
    readWithTheLinkReader(state, record);
    state.SetLabel("against BM_ScanPicture");
}

void BM_ScanPicture(benchmark::State& state) {
    static const QByteArray record = pictureRecord();
    scanForSemicolons(state, record);
}

}  // namespace

BENCHMARK(BM_ScanFileList);
BENCHMARK(BM_JoinFileList);
BENCHMARK(BM_LinkReaderFileList);
BENCHMARK(BM_ScanPicture);
BENCHMARK(BM_JoinPicture);
BENCHMARK(BM_LinkReaderPicture);
BENCHMARK_MAIN();
