#pragma once

#include <QString>
#include <QStringList>

// Update packages made by the organisation server's package maker
// (devserver/make_update_package.py), signed with the key the build made
// for the server, and a second key that the messenger does not trust.
namespace UpdatePackages {

// The build's signing key (private) and its public half beside the programs.
QString signingKey();
QByteArray publicKey();
// A fresh key of the same size, made once per test program.
QString otherKey();

// Runs the maker; arguments as the maker takes them after --key, --version
// and --out. Empty key: the build's. False when the maker failed.
bool make(const QString& out, int version, const QStringList& arguments, const QString& key = QString());

// A file's bytes, or "<missing>".
QByteArray readAll(const QString& path);

}  // namespace UpdatePackages
