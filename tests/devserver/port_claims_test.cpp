// Server runs started side by side pick their ports without meeting: a port
// one run picked stays its own until it ends, however it ends.

#include "support/test_environment.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// A python process with the server's modules importable, running the script.
void startPython(QProcess &python, const QString &script)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PYTHONPATH"), TestEnvironment::sourceDir() + QStringLiteral("/devserver"));
    python.setProcessEnvironment(environment);
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
}

// Whether another process could claim the port now.
QString claimFromAnotherProcess(quint16 port)
{
    QProcess other;
    startPython(other, QStringLiteral("from tarno import portclaims\n"
                                      "print(portclaims.claim(%1))\n").arg(port));
    if (!other.waitForFinished(20000))
        return QStringLiteral("(no answer)");
    return QString::fromUtf8(other.readAllStandardOutput()).trimmed() + QString::fromUtf8(other.readAllStandardError());
}

TEST(PortClaims, APickedPortIsTheRunsOwnUntilItReleasesItOrEnds)
{
    for (const bool killed : {false, true}) {
        QProcess run;
        // picks seven ports as a run does, then waits: a line on its input
        // releases them, the end of its input stops it without releasing
        startPython(run, QStringLiteral("import sys\n"
                                        "from tarno import portclaims, settings\n"
                                        "ports = settings.free_ports(list('abcdefg'))\n"
                                        "print(' '.join(str(p) for p in ports.values()), flush=True)\n"
                                        "if sys.stdin.readline():\n"
                                        "    portclaims.release(ports.values())\n"
                                        "    print('released', flush=True)\n"
                                        "    sys.stdin.readline()\n"));
        ASSERT_TRUE(run.waitForReadyRead(20000)) << qPrintable(QString::fromUtf8(run.readAllStandardError()));
        const QStringList ports = QString::fromUtf8(run.readLine()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_EQ(ports.size(), 7);
        EXPECT_EQ(QSet<QString>(ports.begin(), ports.end()).size(), 7) << "two names share a port";
        const quint16 port = ports.first().trimmed().toUShort();
        EXPECT_EQ(claimFromAnotherProcess(port), QStringLiteral("False"));

        if (killed) {
            run.kill();
            ASSERT_TRUE(run.waitForFinished(10000));
        } else {
            run.write("release\n");
            ASSERT_TRUE(run.waitForReadyRead(10000));
            EXPECT_EQ(QString::fromUtf8(run.readLine()).trimmed(), QStringLiteral("released"));
        }
        EXPECT_EQ(claimFromAnotherProcess(port), QStringLiteral("True")) << "killed: " << killed;
        run.closeWriteChannel();
        run.waitForFinished(10000);
    }
}

}  // namespace
