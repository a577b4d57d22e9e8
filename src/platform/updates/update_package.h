#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace Platform {

struct UpdateSettings;

// What unpacking wrote into the prepared tree: each file's path below the
// tree with its SHA-256. Kept in memory only, so the tree can be checked
// again right before the hand-over to the Updater.
struct UpdateManifest {
    QHash<QString, QByteArray> sha256;
};

// The package's layout: a 128-byte RSA signature (PKCS#1 v1.5, SHA-1
// DigestInfo) over the 20-byte SHA-1 that follows it, which covers every
// byte from offset 148: 5 bytes of LZMA properties, the unpacked length
// (32-bit little-endian) and the raw LZMA stream. The signature is checked
// before anything is decompressed. RSA-1024 with SHA-1 is weak by today's
// measure; the layout is the organisation's update server's, and a stronger
// form needs a new package version agreed with that server.
constexpr int kUpdateSignatureBytes = 128;
constexpr int kUpdateDigestOffset = 128;
constexpr int kUpdateHashedOffset = 148;
constexpr int kUpdateLengthOffset = 153;
constexpr int kUpdateStreamOffset = 157;
// A package is held in memory whole while it is checked; anything larger is
// refused before it is read.
constexpr qint64 kMaxUpdatePackageBytes = qint64(1) << 30;

// Checks the signature and the digest of a whole package; the error line to
// log, empty when both hold.
QString checkUpdatePackage(const QByteArray& package, const QByteArray& publicKeyPem);

// Decodes the package's LZMA stream into its unpacked length; the error line
// to log, empty on success.
QString decodeUpdatePayload(const QByteArray& package, QByteArray* payload);

// Checks the package file, unpacks it into "kupdates/temp" with the version
// file "kdata/version" and the ready marker "ready", then deletes the package
// file. Every failure logs its line and returns false; the caller clears the
// update folder.
bool unpackUpdatePackage(const QString& packagePath, const UpdateSettings& settings, UpdateManifest* manifest);

}  // namespace Platform
