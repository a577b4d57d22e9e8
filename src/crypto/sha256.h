#pragma once

#include <QByteArray>

constexpr int kSha256DigestSize = 32;

// SHA-256 through OpenSSL, which uses the processor's own instructions
// where it has them; empty on failure.
QByteArray sha256Hash(const QByteArray &data);
