#pragma once

#include "crypto/sm2.h"

#include <QByteArray>
#include <QMap>

// The key bundles a peer publishes. A signed pre-key travels as one byte
// array: its 65-byte public point followed by the identity key's SM2
// signature over that point, so the bundle's wire shape carries the
// signature without a field of its own.

struct PublicKeyBundle {
    QByteArray identityKey;
    QByteArray signedPreKey;  // the point alone, once its signature has verified
    QMap<int, QByteArray> oneTimeKeys;
};

// The own account's or a group's bundle, with private keys.
struct PrivateKeyBundle {
    Sm2KeyPair identity;
    Sm2KeyPair signedPreKey;  // publicKey holds the point alone
    QMap<int, Sm2KeyPair> oneTimeKeys;

    PublicKeyBundle publicBundle() const;
};

// Point plus signature, as published.
QByteArray signedPreKeyWireForm(const Sm2KeyPair &identity, const QByteArray &signedPoint);

// Splits the published form and checks the signature against the identity
// key; returns the point, or empty when the signature does not verify.
QByteArray verifiedSignedPreKey(const QByteArray &identityKey, const QByteArray &wireForm);

// A fresh bundle with one-time keys 0..oneTimeCount-1; the signed pre-key's
// wire form is what must be published. Empty identity on failure.
PrivateKeyBundle generatePrivateKeyBundle(int oneTimeCount);

// The bundle as the organisation keeps it for an account or a group: a
// serialised E2EKeysPrivateBundle, one-time keys in index order. It holds
// private keys: it goes to the organisation's store and nowhere else.
QByteArray serialisedPrivateBundle(const PrivateKeyBundle &bundle);
