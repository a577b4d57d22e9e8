#pragma once

#include <QString>

// Makes a throw-away self-signed certificate for "localhost" with the
// openssl tool: <folder>/<name>.crt and <folder>/<name>.key. Bounded in
// time; false, with the tool's output in *error, when it fails.
bool makeLocalhostCertificate(const QString &folder, const QString &name, QString *error);
