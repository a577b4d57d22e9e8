// Feeds outside bytes to what the client reads of the stores and the
// server: the stores' JSON answers, the chunk layout the file-id answer
// gives (size, chunk size and ids chosen by the input), and the download
// locations that messages carry.
#include "xmpp/cloud/cloudfiletransmitter.h"
#include "xmpp/cloud/cloudstoresettings.h"
#include "xmpp/cloud/storeforms.h"

#include <QCoreApplication>
#include <QtEndian>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool configured = [] {
        cloudFile::CloudStoreSettings &settings = cloudFile::storeSettings();
        settings.bucketDownloadBase = QStringLiteral("https://127.0.0.1:4431/photos");
        settings.chunkStoreAddress = QStringLiteral("127.0.0.1:4432");
        return true;
    }();
    Q_UNUSED(configured)
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    cloudFile::bucketAnswerKey(bytes, QStringLiteral("k.jpg"));
    cloudFile::chunkAnswerMatches(bytes, QStringLiteral("3,ab"), qint64(size));
    if (size >= 17) {
        const qint64 fileSize = qFromBigEndian<qint64>(data);
        const quint64 chunkSize = qFromBigEndian<quint64>(data + 8);
        const QStringList ids = QString::fromLatin1(bytes.mid(16, 64)).split(QLatin1Char(' '));
        if (const auto plan = cloudFile::planChunks(fileSize, chunkSize, ids)) {
            qint64 offset = 0;
            for (const cloudFile::ChunkSlice &chunk : *plan) {
                // Every chunk follows the one before, none is empty or
                // longer than the chunk size, and they make the file.
                if (chunk.offset != offset || chunk.size <= 0 || quint64(chunk.size) > chunkSize)
                    __builtin_trap();
                offset += chunk.size;
            }
            if (!plan->isEmpty() && offset != fileSize)
                __builtin_trap();
            cloudFile::chunkListJson(*plan, fileSize);
        }
    }
    const QString location = QString::fromUtf8(bytes);
    const QUrl url = cloudFile::CloudFileTransmitterFactory::downloadAddress(location);
    // Whatever a message says, only the stores' own origins are fetched.
    if (url.isValid() && !url.isEmpty() && url.port() != 4431 && url.port() != 4432)
        __builtin_trap();
    return 0;
}
