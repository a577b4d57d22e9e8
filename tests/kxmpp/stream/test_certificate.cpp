/*
 * Creates throwaway keys and certificates for tests by running the openssl command-line tool,
 * which has to be found on the search path. The makers write name.key and name.crt into the given
 * folder, and report failure by returning false with a text in *error. makeIssuedCertificate()
 * signs with the files that makeCertificateAuthority() left behind, so the authority must be made
 * first, in the same folder and under the name passed as ca.
 */
#include "test_certificate.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// waitForFinished() returns false on a timeout and also when the tool cannot be started. The kill
// and the short second wait end a hung process before the QProcess is destroyed. error is written
// on failure and must not be null.
bool runOpenssl(const QStringList &arguments, QString *error)
{
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAll());
        openssl.kill();
        openssl.waitForFinished(1000);
        return false;
    }
    return true;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

}  // namespace

bool makeLocalhostCertificate(const QString &folder, const QString &name, QString *error)
{
    const QDir dir(folder);
    // -nodes leaves the key unencrypted, so no passphrase is asked for.
    return runOpenssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                       "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", dir.filePath(name + ".key"),
                       "-out", dir.filePath(name + ".crt")},
                      error);
}

bool makeCertificateAuthority(const QString &folder, const QString &name, QString *error)
{
    const QDir dir(folder);
    return runOpenssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Test CA " + name,
                       "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign",
                       "-keyout", dir.filePath(name + ".key"), "-out", dir.filePath(name + ".crt")},
                      error);
}

bool makeIssuedCertificate(const QString &folder, const QString &ca, const QString &name, const QString &host,
                           bool expired, QString *error)
{
    const QDir dir(folder);
    // "openssl ca" is the tool's only way to set past validity dates; it
    // wants a small database of its own.
    const QString database = dir.filePath(ca + ".db");
    const QString serial = dir.filePath(ca + ".serial");
    const QString config = dir.filePath(ca + ".cnf");
    // Set up once per authority; later calls go on with the same database and serial number.
    // copy_extensions carries the host's subjectAltName over from the request, and unique_subject
    // = no lets one host have several certificates.
    if (!QFile::exists(database)
        && !(writeFile(database, QByteArray()) && writeFile(serial, "01\n")
             && writeFile(config, "[ca]\ndefault_ca = issuer\n[issuer]\ndatabase = " + database.toUtf8()
                                      + "\nnew_certs_dir = " + folder.toUtf8() + "\nserial = " + serial.toUtf8()
                                      + "\ndefault_md = sha256\nunique_subject = no\npolicy = anything\n"
                                        "copy_extensions = copy\n[anything]\ncommonName = supplied\n"))) {
        *error = QStringLiteral("cannot write the authority's files");
        return false;
    }
    const QString request = dir.filePath(name + ".csr");
    if (!runOpenssl({"req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + host, "-addext",
                     "subjectAltName=DNS:" + host, "-keyout", dir.filePath(name + ".key"), "-out", request},
                    error))
        return false;
    QStringList arguments = {"ca", "-batch", "-notext", "-config", config, "-cert", dir.filePath(ca + ".crt"),
                             "-keyfile", dir.filePath(ca + ".key"), "-in", request, "-out", dir.filePath(name + ".crt")};
    // An expired certificate gets a fixed validity period that has already closed; otherwise it is
    // valid for two days.
    if (expired)
        arguments << "-startdate" << "20200101000000Z" << "-enddate" << "20200201000000Z";
    else
        arguments << "-days" << "2";
    return runOpenssl(arguments, error);
}
