/*
 * Feeds the input to the openssl program and closes the channel so that it sees the end, then
 * collects its standard output within a time limit.
 */
#include "crypto/openssl_cli.h"

#include <QProcess>

bool runOpenssl(const QStringList &arguments, const QByteArray &input, QByteArray &output)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForStarted(10000))
        return false;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(2000);
        return false;
    }
    // Set even when the exit code reports failure; the early returns leave it unchanged.
    output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
