/*
 * Runs protoc as a child process, with the text form on its standard input and the wire bytes on
 * its standard output. A failed start, a timeout or a nonzero exit fails the test and returns an
 * empty array.
 */
#include "protoc_encoder.h"

#include <QProcess>

#include <gtest/gtest.h>

QByteArray protocEncode(const char *messageName, const QString &text)
{
    QProcess protoc;
    protoc.start(QStringLiteral(TVX_PROTOC),
                 {QStringLiteral("--encode=%1").arg(QLatin1String(messageName)),
                  QStringLiteral("--proto_path=" TVX_SCHEMA_DIR), QStringLiteral("velkchat.proto")});
    if (!protoc.waitForStarted(30000)) {
        ADD_FAILURE() << "protoc did not start: " << qPrintable(protoc.errorString());
        return QByteArray();
    }
    protoc.write(text.toUtf8());
    // protoc reads its input to the end, so without this it would wait until the 60-second limit.
    protoc.closeWriteChannel();
    if (!protoc.waitForFinished(60000) || protoc.exitCode() != 0) {
        ADD_FAILURE() << "protoc refused " << messageName << " {" << qPrintable(text)
                      << "}: " << protoc.readAllStandardError().constData();
        protoc.kill();
        protoc.waitForFinished(5000);
        return QByteArray();
    }
    return protoc.readAllStandardOutput();
}
