/*
 * Runs the Python package maker as a child process and hands out the keys: tests give publicKey()
 * to the unpacking code, while make() signs with signingKey() unless it is passed another key.
 */
#include "update_packages.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/test_environment.h"

namespace UpdatePackages {

QString signingKey() {
    return TestEnvironment::binaryDir() + QStringLiteral("/devserver/update_signing_key.pem");
}

QByteArray publicKey() {
    QFile file(TestEnvironment::binaryDir() + QStringLiteral("/bin/update_key.pem"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString otherKey() {
    // Static, so the key is generated once and its folder is removed when the program ends.
    static QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/other.pem");
    if (!QFile::exists(path)) {
        QProcess::execute(QStringLiteral("openssl"), {QStringLiteral("genrsa"), QStringLiteral("-out"), path,
                                                      QStringLiteral("1024")});
    }
    return path;
}

bool make(const QString& out, int version, const QStringList& arguments, const QString& key) {
    QProcess maker;
    maker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    maker.start(QStringLiteral("/usr/bin/python3"),
                QStringList{TestEnvironment::sourceDir() + QStringLiteral("/devserver/make_update_package.py"),
                            QStringLiteral("--key"), key.isEmpty() ? signingKey() : key, QStringLiteral("--version"),
                            QString::number(version), QStringLiteral("--out"), out} +
                    arguments);
    // waitForFinished is false when the maker never started or ran past two minutes. The exit code
    // means something only after a normal exit, so it is checked last.
    return maker.waitForFinished(120000) && maker.exitStatus() == QProcess::NormalExit && maker.exitCode() == 0;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace UpdatePackages
