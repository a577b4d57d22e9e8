#pragma once

#include <QByteArray>

// A serialised private key bundle as the organisation keeps it for an
// account or a group, made with the program's own key generation.
// identityPrivateKey receives the identity's private key when given;
// brokenOneTimeKey is the index of a one-time key left without its public key.
QByteArray privateBundleRecord(QByteArray *identityPrivateKey = nullptr, int brokenOneTimeKey = -1);
