// The link's reader and record parser on arbitrary bytes in arbitrary
// chunks: whatever the chunking, the records that come out are those of the
// whole stream read at once (with the NUL rule applied per read), no record
// holds a ";", and a record handed out as slices of the reads parses,
// trims and decodes exactly as its joined bytes do with the toolkit.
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
    QList<BrowserLink::RecordText> records;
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
    check(records.size() == expected.size());
    check(reader.pending() == tail);
    for (int i = 0; i < records.size(); ++i) {
        const BrowserLink::RecordText& text = records.at(i);
        check(text.join() == expected.at(i) && text.size() == expected.at(i).size());
        check(text.trimmed().join() == expected.at(i).trimmed());
        const BrowserLink::Record record = BrowserLink::parseRecord(text);
        const BrowserLink::Record whole = BrowserLink::parseRecord(expected.at(i));
        check(record.fieldCount >= 1 && record.fieldCount <= 3 && record.fieldCount == whole.fieldCount);
        check(record.kind == whole.kind && record.name == whole.name && record.value.join() == whole.value.join());
        const QByteArray value = record.value.join();
        check(!record.kind.contains(':') && !record.name.contains(':') && !value.contains(':'));
        check(record.payload() == QByteArray::fromBase64(value));
        (void)record.payloadText();
    }
    return 0;
}
