// The link's reader and record parser on arbitrary bytes in arbitrary
// chunks: whatever the chunking, the records that come out are those of the
// whole stream read at once (with the NUL rule applied per read), and no
// record holds a ";".
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QList>

#include "webbroswer/link/link_records.h"

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    BrowserLink::RecordReader reader;
    QByteArray seen;  // the stream as the reader sees it: each read up to its NUL
    QList<QByteArray> records;
    while (input.remaining_bytes() > 0) {
        const size_t chunk = input.ConsumeIntegralInRange<size_t>(0, 64);
        const std::string bytes = input.ConsumeBytesAsString(chunk);
        const QByteArray read(bytes.data(), int(bytes.size()));
        const int nul = read.indexOf('\0');
        seen += nul < 0 ? read : read.left(nul);
        records += reader.feed(read);
    }
    QList<QByteArray> expected = seen.split(';');
    const QByteArray tail = expected.takeLast();
    check(records == expected);
    check(reader.pending() == tail);
    for (const QByteArray& text : records) {
        const BrowserLink::Record record = BrowserLink::parseRecord(text);
        check(record.fieldCount >= 1 && record.fieldCount <= 3);
        check(!record.kind.contains(':') && !record.name.contains(':') && !record.value.contains(':'));
        (void)record.payload();
        (void)record.payloadText();
    }
    return 0;
}
