// The link's reader on what the biggest records bring: a 1000-entry
// "getFileListRes" (about 270 KB) and a 4 MB picture setting, fed in 4 KB
// reads, beside one linear scan for ";" over the same reads; and, for what
// handing a record out as one array would cost, one copy of the reads into a
// fresh array and into one kept between records.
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
        int count = 0;
        int size = 0;
        for (const QByteArray& piece : pieces) {
            const QList<BrowserLink::RecordText> records = reader.feed(piece);
            for (const BrowserLink::RecordText& text : records) {
                ++count;
                size += text.size();
            }
        }
        if (count != 1 || size != record.size() - 1) {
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

// The same copy into one array kept between records (warm pages, capacity
// reused): what a reader that joins into a buffer of its own would pay.
void joinReadsWarm(benchmark::State& state, const QByteArray& record) {
    const QList<QByteArray> pieces = reads(record);
    QByteArray whole(record.size(), Qt::Uninitialized);
    for (auto _ : state) {
        char* out = whole.data();
        for (const QByteArray& piece : pieces) {
            std::memcpy(out, piece.constData(), size_t(piece.size()));
            out += piece.size();
        }
        benchmark::DoNotOptimize(whole.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * record.size());
}

// What the browser program does with the picture record once it is read:
// its payload decoded straight from the reads' slices, beside joining the
// record and decoding it with the toolkit.
void BM_PayloadFromSlicesPicture(benchmark::State& state) {
    static const QByteArray record = pictureRecord();
    const QList<QByteArray> pieces = reads(record);
    for (auto _ : state) {
        BrowserLink::RecordReader reader;
        QList<BrowserLink::RecordText> records;
        for (const QByteArray& piece : pieces) {
            records += reader.feed(piece);
        }
        const QByteArray payload = BrowserLink::parseRecord(records.value(0)).payload();
        benchmark::DoNotOptimize(payload.constData());
    }
    state.SetBytesProcessed(state.iterations() * record.size());
    state.SetLabel("against BM_PayloadJoinedPicture");
}

void BM_PayloadJoinedPicture(benchmark::State& state) {
    static const QByteArray record = pictureRecord();
    const QList<QByteArray> pieces = reads(record);
    const int value = record.lastIndexOf(':') + 1;
    for (auto _ : state) {
        QByteArray whole;
        for (const QByteArray& piece : pieces) {
            whole += piece;
        }
        const QByteArray payload = QByteArray::fromBase64(whole.mid(value, whole.size() - value - 1));
        benchmark::DoNotOptimize(payload.constData());
    }
    state.SetBytesProcessed(state.iterations() * record.size());
}

void BM_JoinWarmFileList(benchmark::State& state) {
    static const QByteArray record = fileListRecord();
    joinReadsWarm(state, record);
}

void BM_JoinWarmPicture(benchmark::State& state) {
    static const QByteArray record = pictureRecord();
    joinReadsWarm(state, record);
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
BENCHMARK(BM_JoinWarmFileList);
BENCHMARK(BM_LinkReaderFileList);
BENCHMARK(BM_ScanPicture);
BENCHMARK(BM_JoinPicture);
BENCHMARK(BM_JoinWarmPicture);
BENCHMARK(BM_LinkReaderPicture);
BENCHMARK(BM_PayloadJoinedPicture);
BENCHMARK(BM_PayloadFromSlicesPicture);
BENCHMARK_MAIN();
