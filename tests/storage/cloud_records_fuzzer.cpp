// Feeds arbitrary bytes to the readers of the local file-key records and of
// the cached-picture records; whatever reads back must store and read again
// to the same values.
#include "storage/cloudimagecache.h"
#include "storage/localfilerecord.h"

#include <QByteArray>
#include <QDataStream>

#include <cstddef>
#include <cstdint>

namespace {

// Unlike assert, this also stops the process in builds with NDEBUG, so the fuzzer records the
// failing input as a crash.
void trap(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static's initialiser runs on the first input only; the handler then stays installed and
    // drops Qt's messages for every later input.
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)quiet;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));

    const LocalFileRecord record = Local::localFileRecordFromStored(bytes);
    // An empty record has nothing to round-trip, so the input goes straight on to the second
    // reader.
    if (!record.isEmpty()) {
        const LocalFileRecord again = Local::localFileRecordFromStored(Local::storedLocalFileRecord(record));
        trap(again.kind == record.kind && again.path == record.path && again.modified == record.modified &&
             again.size == record.size);
    }

    // This reader gets the same bytes from their start, whatever the first one made of them.
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_1);
    CloudFileKey key;
    StoredImage image;
    if (Local::readCloudImageRecord(stream, &key, &image)) {
        QByteArray written;
        {
            QDataStream out(&written, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_5_1);
            Local::writeCloudImageRecord(out, key, image);
        }
        QDataStream in(written);
        in.setVersion(QDataStream::Qt_5_1);
        CloudFileKey keyAgain;
        StoredImage imageAgain;
        // Fields are compared, not the written bytes with the input, so an input encoded
        // differently from the writer's form can still pass.
        trap(Local::readCloudImageRecord(in, &keyAgain, &imageAgain) && keyAgain == key &&
             imageAgain.kind == image.kind && imageAgain.bytes == image.bytes);
    }
    return 0;
}
