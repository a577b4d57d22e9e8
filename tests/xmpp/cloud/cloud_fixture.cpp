#include "cloud_fixture.h"

#include "local_stores.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

void CloudFiles::SetUp()
{
    OrgSession::SetUp();
    ASSERT_TRUE(scratch.isValid());
    files = CloudFileManager::instance();
    files->init();
    useStore(cloudFile::StoreKind::Chunk);
}

void CloudFiles::TearDown()
{
    files->clear();
    OrgSession::TearDown();
}

void CloudFiles::useStore(cloudFile::StoreKind kind)
{
    pointAtLocalStores(*server, kind);
    // Generous for a busy machine, short enough for the stall cases.
    cloudFile::storeSettings().stallLimitMs = 2500;
}

bool CloudFiles::storeFault(const QString &store, const QString &method, const QString &kind, int bytes, int ms,
                            int status, int count)
{
    return server
        ->control(QStringLiteral("store-fault"),
                  QJsonObject{{"store", store}, {"method", method}, {"kind", kind}, {"bytes", bytes}, {"ms", ms},
                              {"status", status}, {"count", count}})
        .value(QStringLiteral("ok"))
        .toBool();
}

namespace {

template <typename Start>
std::optional<CloudTransferOutcome> runToEnd(Start start)
{
    auto outcome = std::make_shared<std::optional<CloudTransferOutcome>>();
    if (!start([outcome](const CloudTransferOutcome &ended) { *outcome = ended; }))
        return std::nullopt;
    waitUntil([&] { return outcome->has_value(); }, 120000);
    return *outcome;
}

}  // namespace

std::optional<CloudTransferOutcome> CloudFiles::upload(const CloudUploadRequest &request)
{
    return runToEnd([&](const CloudTransferCallback &done) { return files->upload(request, done); });
}

std::optional<CloudTransferOutcome> CloudFiles::download(const CloudDownloadRequest &request)
{
    return runToEnd([&](const CloudTransferCallback &done) { return files->download(request, done); });
}

CloudUploadRequest CloudFiles::uploadOf(const QByteArray &bytes, const QString &peer)
{
    CloudUploadRequest request;
    request.peer = peer;
    request.bytes = bytes;
    request.fileName = QStringLiteral("file.bin");
    request.key = {QStringLiteral("record-%1").arg(bytes.size()), QStringLiteral("file.bin")};
    request.timeoutSeconds = 120;
    request.retries = 3;
    return request;
}

CloudDownloadRequest CloudFiles::downloadOf(const CloudTransferOutcome &uploaded, const QString &name)
{
    CloudDownloadRequest request;
    request.key = {uploaded.key.first, uploaded.objectKey};
    request.targetPath = scratch.filePath(name);
    request.timeoutSeconds = 120;
    request.retries = 3;
    return request;
}

QByteArray CloudFiles::readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList CloudFiles::scratchEntries() const
{
    return QDir(scratch.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray patternBytes(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = quint32(seed) * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}
