#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

// The one deployment file beside the program ("deployment.ini"): how the
// messenger finds its organisation's server and what it trusts there. Read
// once before the session starts. Every value is optional: a missing file
// or value keeps the built-in one, and a value that does not read (not
// host[:port], a key of the wrong size, a CA file without a certificate) is
// logged by name and ignored. The file's secrets (the data key) are never
// logged.
//
//   ; any comment line
//   [server]
//   discovery_host = host[:port]
//   ca_file = authorities.pem          (relative to the file's folder)
//   server_public_key = text
//   namespace_base = http://im.example.org
//   [data]
//   block_key = 64 hex digits
//   block_iv = 32 hex digits
//   [stores]
//   kind = bucket | chunk
//   bucket_upload_url = https://host:port/upload
//   bucket_download_base = https://host:port/bucket
//   bucket_name = name
//   chunk_address = host:port
//   [browser]
//   token_over_plain_http = true | false
namespace App {

struct Deployment {
    QString discoveryHost;
    QList<QSslCertificate> authorities;
    QString serverPublicKey;
    QString namespaceBase;
    // Both set or both empty.
    QByteArray blockKey;
    QByteArray blockIv;
    // "bucket" or "chunk"; empty keeps the built-in store kind.
    QString storeKind;
    QString bucketUploadUrl;
    QString bucketDownloadBase;
    QString bucketName;
    QString chunkAddress;
    bool browserTokenOverPlainHttp = false;
    // One line per value left out, naming the key and why (never the value).
    QStringList problems;
};

// The file's name beside the program.
QString deploymentFileName();

// Reads the text of a deployment file. folder resolves a relative CA file.
Deployment readDeployment(const QByteArray& text, const QString& folder);

// Hands the values that are set to the session, the network client, the
// block cipher and the object stores; what is unset stays as it was.
void applyDeployment(const Deployment& deployment);

// Reads programFolder's deployment file when there is one, logs its
// problems and applies it. False when there is no readable file.
bool loadDeployment(const QString& programFolder);

}  // namespace App
