#pragma once

#include "crypto/secretbytes.h"

#include <QByteArray>

// SM2 (GB/T 32918) on its own curve. Keys travel as raw bytes: a private key
// is the 32-byte big-endian scalar, a public key the 65-byte uncompressed
// point (0x04, X, Y). Signatures are DER, over SM3 with the standard
// distinguishing identifier "1234567812345678".

constexpr int kSm2PrivateKeySize = 32;
constexpr int kSm2PublicKeySize = 65;
constexpr int kSm2SharedSecretSize = 32;

struct Sm2KeyPair {
    SecretBytes privateKey;
    QByteArray publicKey;

    bool isNull() const { return privateKey.isEmpty() || publicKey.isEmpty(); }
};

// A fresh key pair; null when the generator fails.
Sm2KeyPair sm2GenerateKeyPair();

// True when the bytes are a point on the curve.
bool sm2IsValidPublicKey(const QByteArray &publicKey);

// True when the scalar is a valid private key and its public point is the
// pair's public key (a pair imported from outside may not match).
bool sm2IsValidKeyPair(const Sm2KeyPair &pair);

// Signing needs both halves of the pair (the public key enters the digest).
// Empty on failure.
QByteArray sm2Sign(const Sm2KeyPair &pair, const QByteArray &message);

bool sm2Verify(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature);

// Elliptic-curve Diffie-Hellman on the SM2 curve: the X coordinate of the
// shared point. Empty when either key is unusable.
SecretBytes sm2Agree(const Sm2KeyPair &own, const QByteArray &peerPublicKey);
