// Web-file request payloads from the browser program and stored item
// records from the database, as arbitrary bytes: decoding never fails, and
// an item read from any record writes a record that reads back the same.
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>

#include "webbroswer/webfile_item.h"
#include "webbroswer/webfile_payloads.h"

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

const char* const kNames[] = {"getFileList",   "getDownloadOffset", "openFileFolder", "startDownload",
                              "restartDownload", "removeHistory",   "removeAllHistory", "other"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const char* name = kNames[input.ConsumeIntegralInRange<size_t>(0, 7)];
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray payload(rest.data(), int(rest.size()));

    const WebFilePayloads::Request request = WebFilePayloads::decodeRequest(name, payload);
    (void)WebFilePayloads::entriesReply(request.key, payload);

    WebFileItem item(QStringLiteral("0123456789abcdef0123456789abcdef"));
    item.fromStoredJson(payload);
    const QByteArray stored = item.toStoredJson();
    WebFileItem again(item.key);
    again.fromStoredJson(stored);
    check(again.toStoredJson() == stored);
    return 0;
}
