#pragma once

#include "support/dev_server.h"
#include "xmpp/cloud/cloudstoresettings.h"

// Points the process's store settings at one of the local organisation
// server's two object stores, trusting the run's certificate authority,
// with a short wait before a retry.
inline void pointAtLocalStores(const DevServer &server, cloudFile::StoreKind kind)
{
    cloudFile::CloudStoreSettings &settings = cloudFile::storeSettings();
    settings = cloudFile::CloudStoreSettings();
    settings.kind = kind;
    const QString bucketOrigin = QStringLiteral("https://127.0.0.1:%1").arg(server.bucketPort());
    settings.bucketUploadUrl = bucketOrigin + QStringLiteral("/upload");
    settings.bucketDownloadBase = bucketOrigin + '/' + server.bucketName();
    settings.bucketName = server.bucketName();
    settings.chunkStoreAddress = QStringLiteral("127.0.0.1:%1").arg(server.chunkPort());
    settings.caCertificates = {server.certificate()};
    settings.firstRetryDelayMs = 50;
}
