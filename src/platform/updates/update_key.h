#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// The name of the file beside the program that holds the organisation's
// update-signing public key (PKCS#1 PEM). Only the installer writes the
// program folder; the key is never read from the user's settings or data,
// since whoever can write it can sign updates.
extern const char kUpdateKeyFileName[];

// The key of that file when it can be read, else the built-in default.
QByteArray updatePublicKey(const QString& programFolder);

}  // namespace Platform
