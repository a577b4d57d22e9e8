#include "platform/updates/update_key.h"

#include <QFile>

namespace Platform {

const char kUpdateKeyFileName[] = "update_key.pem";

namespace {

// The organisation's key as shipped; an installer for another organisation
// writes its own key file beside the program.
const char kDefaultKey[] =
    "-----BEGIN RSA PUBLIC KEY-----\n"
    "MIGJAoGBAKG+MFgyJ49hhRV7UXDS8WNLqBeRYJtUSR5K6CnRH5BcQ9pKAxtWH1cQ\n"
    "4aPpT/xzzrPNf7pM3f0E3dl6eWuhXEf0Rr//aBA76bX9EMr8/dxXPl+Rr0qYeCgV\n"
    "WmgJ2QdWFySTptciHBsYnuK8rHCRjMTL2cd7H/nLiAi0s6OSJRjBAgMBAAE=\n"
    "-----END RSA PUBLIC KEY-----\n";

// A PEM public key is a few hundred bytes; anything much larger is not one.
const qint64 kMaxKeyFileBytes = 16 * 1024;

}  // namespace

QByteArray updatePublicKey(const QString& programFolder) {
    QFile file(programFolder + QLatin1String(kUpdateKeyFileName));
    if (file.size() > 0 && file.size() <= kMaxKeyFileBytes && file.open(QIODevice::ReadOnly)) {
        const QByteArray key = file.readAll();
        if (!key.isEmpty()) {
            return key;
        }
    }
    return QByteArray(kDefaultKey);
}

}  // namespace Platform
