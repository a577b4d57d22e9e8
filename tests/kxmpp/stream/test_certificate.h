#pragma once

#include <QString>

// Makes a throw-away self-signed certificate for "localhost" with the
// openssl tool: <folder>/<name>.crt and <folder>/<name>.key. Bounded in
// time; false, with the tool's output in *error, when it fails.
bool makeLocalhostCertificate(const QString &folder, const QString &name, QString *error);

// A throw-away certificate authority: <folder>/<name>.crt and .key.
bool makeCertificateAuthority(const QString &folder, const QString &name, QString *error);

// A certificate for host issued by the authority ca (made by the function
// above in the same folder): <folder>/<name>.crt and .key. With expired, its
// validity ended years ago.
bool makeIssuedCertificate(const QString &folder, const QString &ca, const QString &name, const QString &host,
                           bool expired, QString *error);
