#include "test_certificate.h"

#include <QDir>
#include <QProcess>

bool makeLocalhostCertificate(const QString &folder, const QString &name, QString *error)
{
    const QDir dir(folder);
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                   "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", dir.filePath(name + ".key"),
                   "-out", dir.filePath(name + ".crt")});
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAll());
        openssl.kill();
        openssl.waitForFinished(1000);
        return false;
    }
    return true;
}
