#pragma once

#include "crypto/secretbytes.h"

#include <QByteArray>

// SM3 (GB/T 32905) and what is built on it. Every routine returns an empty
// array on failure; a successful result is never empty.

constexpr int kSm3DigestSize = 32;

QByteArray sm3Hash(const QByteArray &data);
QByteArray sm3Hash(const SecretBytes &data);

// An empty key is refused.
QByteArray hmacSm3(const QByteArray &key, const QByteArray &data);
QByteArray hmacSm3(const SecretBytes &key, const QByteArray &data);
// The MAC of first followed by second, without joining them.
QByteArray hmacSm3(const SecretBytes &key, const QByteArray &first, const QByteArray &second);
// The MAC as a key of its own (a chain step).
SecretBytes hmacSm3Secret(const SecretBytes &key, const QByteArray &data);
SecretBytes hmacSm3Secret(const SecretBytes &key, const QByteArray &first, const QByteArray &second);

// HKDF (RFC 5869, extract then expand) on HMAC-SM3. An empty salt means a
// salt of zero bytes, as the RFC says.
QByteArray hkdfSm3(const QByteArray &inputKey, const QByteArray &salt, const QByteArray &info,
                   int length);
SecretBytes hkdfSm3(const SecretBytes &inputKey, const QByteArray &salt, const QByteArray &info,
                    int length);

// Constant-time equality, for MACs and digests. Two empty inputs are not
// equal: an empty MAC never matches.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);
