/*
 * Holds what the transmitters of both stores share, and picks the one that fits the configured
 * store. It also turns the location in a message into an address to fetch, checked against the
 * store settings.
 */
#include "xmpp/cloud/cloudfiletransmitter.h"

#include "xmpp/cloud/cloudstoresettings.h"
#include "xmpp/cloud/qiniucloudfiletransmitter.h"
#include "xmpp/cloud/seaweedfstransmitter.h"

namespace cloudFile {

void CloudFileTransmitter::conclude(int result, const QString &description, const QString &objectKey,
                                    const QString &response)
{
    if (m_concluded)
        return;
    // Set before the signal, so a slot that leads back here, for instance through cancel, cannot
    // report a second time.
    m_concluded = true;
    UploadAnswer answer;
    answer.result = result;
    answer.description = description.isEmpty() ? cloudFileResultText(result) : description;
    answer.objectKey = objectKey;
    answer.response = response;
    emit finished(answer);
}

qint64 CloudFileTransmitter::formShare(qint64 part, qint64 formDone, qint64 formSize)
{
    // With 1000 file bytes in a form of 1200, 600 form bytes done count as 500 of the file. The
    // cap keeps the share within the file, and an empty form gives 0 instead of a division by
    // zero.
    return formSize > 0 ? qMin(part, qint64(double(formDone) / double(formSize) * double(part))) : 0;
}

CloudFileTransmitter *CloudFileTransmitterFactory::create(QNetworkAccessManager *network, QObject *parent)
{
    qRegisterMetaType<cloudFile::UploadAnswer>();
    switch (storeSettings().kind) {
    case StoreKind::Bucket: return new QiniuCloudFileTransmitter(network, parent);
    case StoreKind::Chunk: return new SeaweedFSTransmitter(network, parent);
    case StoreKind::None: break;
    }
    return nullptr;
}

QString CloudFileTransmitterFactory::downloadUrl(const QString &objectName, int mode)
{
    Q_UNUSED(mode)
    const CloudStoreSettings &settings = storeSettings();
    if (objectName.isEmpty())
        return QString();
    // A slash is encoded too, so "a/b" becomes the single segment "a%2Fb"; commas stay as they
    // are.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(objectName, ","));
    switch (settings.kind) {
    case StoreKind::Bucket:
        return settings.bucketDownloadBase.isEmpty() ? QString() : settings.bucketDownloadBase + '/' + encoded;
    case StoreKind::Chunk:
        return settings.chunkStoreAddress.isEmpty()
            ? QString()
            : settings.chunkScheme + QStringLiteral("://") + settings.chunkStoreAddress + '/' + encoded;
    case StoreKind::None: break;
    }
    return QString();
}

QUrl CloudFileTransmitterFactory::downloadAddress(const QString &location)
{
    // An object name that itself begins with "http" is also read as an address, and so comes back
    // invalid.
    if (location.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) {
        const QUrl url(location, QUrl::StrictMode);
        return isStoreAddress(url) ? url : QUrl();
    }
    const QUrl url(downloadUrl(location));
    return url.isValid() && isAllowedScheme(url) ? url : QUrl();
}

}  // namespace cloudFile
