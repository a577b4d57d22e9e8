// The server as tools/server runs it: in the foreground, telling people where
// it listens, the login key and which demo accounts it has (enough for
// kxmpp-probe to sign in), stopping all three servers on SIGTERM or Ctrl-C,
// and starting again at once in the same folder.

#include "support/test_environment.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

bool listening(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    return probe.waitForConnected(1000);
}

struct ServerRun
{
    QString out;
    quint16 c2s = 0;
    quint16 app = 0;
};

// Starts the server over the data root and reads what it prints up to the stop hint.
bool start(QProcess &server, const QString &dataRoot, ServerRun *run)
{
    // The generated folder named from where the server starts, as a
    // newcomer types it.
    server.setWorkingDirectory(TestEnvironment::binaryDir());
    server.start(QStringLiteral("/usr/bin/python3"),
                 {TestEnvironment::sourceDir() + QStringLiteral("/devserver/serve.py"), QStringLiteral("--generated"),
                  QStringLiteral("devserver"), QStringLiteral("--data-root"), dataRoot, QStringLiteral("--demo")});
    const bool up = QTest::qWaitFor([&] {
        run->out += QString::fromUtf8(server.readAllStandardOutput());
        return run->out.contains(QLatin1String("Stop with Ctrl-C.")) || server.state() == QProcess::NotRunning;
    }, 60000);
    run->c2s = QRegularExpression(R"(XMPP \(c2s\) port: +127\.0\.0\.1:(\d+))").match(run->out).captured(1).toUShort();
    run->app = QRegularExpression(R"(https://127\.0\.0\.1:(\d+))").match(run->out).captured(1).toUShort();
    return up && server.state() == QProcess::Running;
}

TEST(Serve, PrintsWhereItListensAndStopsEverythingOnASignal)
{
    QTemporaryDir dataRoot;
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        QProcess server;
        ServerRun run;
        ASSERT_TRUE(start(server, dataRoot.path(), &run)) << qPrintable(run.out);
        EXPECT_TRUE(run.out.contains("domain:              tarno.test")) << qPrintable(run.out);
        EXPECT_TRUE(run.out.contains("account u1001  password demo-1001  phone +8613800001001  (Ada Lindqvist)"));
        EXPECT_TRUE(run.out.contains(dataRoot.path() + "/tarno.test/ca.crt"));
        EXPECT_TRUE(listening(run.c2s) && listening(run.app));
        if (signalNumber == SIGTERM) {
            // Only what it printed: the probe signs in with the printed key,
            // and not with another.
            const QString key = QRegularExpression(R"(login key: +(\S+))").match(run.out).captured(1);
            ASSERT_FALSE(key.isEmpty()) << qPrintable(run.out);
            for (const QString &tried : {key, key + QStringLiteral("x")}) {
                QProcess probe;
                probe.setProcessChannelMode(QProcess::MergedChannels);
                probe.start(TestEnvironment::binaryDir() + QStringLiteral("/bin/kxmpp-probe"),
                            {QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                             QString::number(run.c2s), QStringLiteral("--domain"), QStringLiteral("tarno.test"),
                             QStringLiteral("--user"), QStringLiteral("u1001"), QStringLiteral("--password"),
                             QStringLiteral("demo-1001"), QStringLiteral("--ca"), dataRoot.path() + "/tarno.test/ca.crt",
                             QStringLiteral("--server-key"), tried});
                ASSERT_TRUE(probe.waitForFinished(40000));
                const QString said = QString::fromUtf8(probe.readAll());
                EXPECT_EQ(said.contains(QStringLiteral("connected as u1001@tarno.test")), tried == key) << qPrintable(said);
            }
        }

        ::kill(static_cast<pid_t>(server.processId()), signalNumber);
        ASSERT_TRUE(server.waitForFinished(20000));
        EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(server.exitCode(), 0) << signalNumber;
        EXPECT_FALSE(listening(run.c2s)) << "prosody still runs";
        EXPECT_FALSE(listening(run.app)) << "the application server still runs";
    }
}

}  // namespace
