#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

namespace cloudFile {

// The settings key of the bucket's name, which the upload policy scopes.
constexpr char ParamsKeyQNBucketName[] = "qnBucketName";

enum class StoreKind { None, Bucket, Chunk };

// Which object store the deployment uses and where its stores are. The
// server information carries none of this, so it is set by the deployment
// (and by tests) before transfers start; transfers read it when they start.
struct CloudStoreSettings
{
    StoreKind kind = StoreKind::Chunk;
    // The bucket store: where forms are posted, and the base its objects
    // are read under ("https://host:port/bucket").
    QString bucketUploadUrl;
    QString bucketDownloadBase;
    QString bucketName = QStringLiteral("tarnovelix");
    // The chunk store's address without a scheme ("host:port"), for reading
    // files back; uploads go to the address the file-id answer names.
    QString chunkStoreAddress;
    QString chunkScheme = QStringLiteral("https");
    // Plain http to a store only when a deployment asks for it.
    bool allowPlainHttp = false;
    // Authorities trusted besides the system's.
    QList<QSslCertificate> caCertificates;
    // An attempt that moves no byte for this long is given up and retried.
    int stallLimitMs = 30000;
    // The wait before the second attempt; each further one doubles it.
    int firstRetryDelayMs = 500;
    // The return code of a file-id or token refusal for want of space.
    int lackOfSpaceCode = 4005;
};

CloudStoreSettings &storeSettings();

// True when the address may be fetched: https (or http when allowed), and
// the scheme, host and port of one of the configured stores.
bool isStoreAddress(const QUrl &url);
// True when the scheme is one the settings allow.
bool isAllowedScheme(const QUrl &url);

}  // namespace cloudFile
