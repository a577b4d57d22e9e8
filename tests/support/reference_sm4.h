#pragma once

#include <QByteArray>

// SM4-CBC with PKCS#7 straight from OpenSSL's EVP, independent of the code
// under test; empty when EVP refuses (a bad padding when deciphering).
QByteArray referenceSm4Cbc(bool encrypt, const QByteArray& in, const QByteArray& key, const QByteArray& iv);
