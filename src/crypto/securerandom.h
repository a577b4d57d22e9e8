#pragma once

#include <QByteArray>

// Bytes from OpenSSL's CSPRNG; empty when it cannot deliver.
QByteArray secureRandomBytes(int count);
