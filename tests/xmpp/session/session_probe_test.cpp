// Two session-probe runs against the local organisation server started as
// "tools/server --demo" starts it: they exchange lines one to one, plain and
// end to end, and in the demo group; a wrong password and an unreachable
// server end the run with exit code 1 and one line.

#include "support/dev_server.h"
#include "support/ended_process.h"
#include "support/test_environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kOnlineMs = 90000;
constexpr int kDeliveryMs = 60000;
constexpr int kExitMs = 90000;

DevServer *server = nullptr;

QString passwordOf(const QString &user) { return QStringLiteral("demo-") + user.mid(1); }

// One probe run; the password goes in as the first input line, so that it
// is in no process list.
class ProbeRun
{
public:
    // With a temporary folder, the run makes its scratch folder there.
    ProbeRun(const QString &user, const QString &password, const QString &to, bool secure, quint16 port,
             const QStringList &more = {}, const QString &temporaryFolder = QString())
    {
        QStringList arguments = {QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                                 QString::number(port), QStringLiteral("--app-port"),
                                 QString::number(server->appPort()), QStringLiteral("--domain"), server->domain(),
                                 QStringLiteral("--user"), user, QStringLiteral("--password"), QStringLiteral("-"),
                                 QStringLiteral("--ca"), server->certificatePath(), QStringLiteral("--to"), to};
        if (secure)
            arguments << QStringLiteral("--secure");
        arguments << more;
        if (!temporaryFolder.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("TMPDIR"), temporaryFolder);
            m_process.setProcessEnvironment(environment);
        }
        m_process.start(TestEnvironment::builtProgram(QStringLiteral("session-probe")), arguments);
        m_process.waitForStarted(10000);
        send(password);
    }
    // A run still going is stopped as from outside, so that it removes its
    // scratch folder; killed only when it does not end.
    ~ProbeRun() { endProcess(m_process, 5000); }

    // Written at once: without an event loop a process's input moves only
    // while one waits on that process.
    void send(const QString &line)
    {
        m_process.write(line.toUtf8() + '\n');
        m_process.waitForBytesWritten(5000);
    }
    void endInput() { m_process.closeWriteChannel(); }
    // SIGTERM, as a test harness or the session's end sends it.
    void stop() { m_process.terminate(); }
    bool running() const { return m_process.state() == QProcess::Running; }

    bool waitForLine(const QString &line, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!out().split('\n').contains(line)) {
            if (m_process.state() == QProcess::NotRunning || clock.elapsed() > timeoutMs)
                return false;
            m_process.waitForReadyRead(200);
        }
        return true;
    }
    // The exit code, -1 when it did not end in time.
    int exitCode()
    {
        if (!m_process.waitForFinished(kExitMs))
            return -1;
        out();
        m_err += QString::fromUtf8(m_process.readAllStandardError());
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    QString out()
    {
        m_out += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_out;
    }
    QString err() const { return m_err; }
    QString all() { return out() + QStringLiteral("\n[stderr]\n") + m_err; }

private:
    QProcess m_process;
    QString m_out;
    QString m_err;
};

class SessionProbe : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        DevServer::Options options;
        options.demoCommandLine = true;
        server = new DevServer(options);
        ASSERT_TRUE(server->start()) << qPrintable(server->errorString());
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
};

// No key and no password shows in what a run prints: keys travel as hex or
// base64 runs far longer than a message id.
void expectNoSecrets(ProbeRun &run, const QString &user)
{
    const QString printed = run.all();
    EXPECT_FALSE(printed.contains(passwordOf(user))) << qPrintable(printed);
    EXPECT_FALSE(printed.contains(QRegularExpression(QStringLiteral("[0-9A-Za-z+/=]{40,}")))) << qPrintable(printed);
}

TEST_F(SessionProbe, TwoDemoUsersExchangeLines)
{
    struct Case
    {
        const char *name;
        bool secure;
        bool group;
    };
    const Case cases[] = {
        {"plain", false, false},
        {"secure", true, false},
        {"group", false, true},
        {"secure group", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString ada = QStringLiteral("u1001");
        const QString bruno = QStringLiteral("u1002");
        const QString group = QStringLiteral("u1001_1");
        ProbeRun first(ada, passwordOf(ada), c.group ? group : bruno, c.secure, server->port());
        ProbeRun second(bruno, passwordOf(bruno), c.group ? group : ada, c.secure, server->port());
        const QString online = QStringLiteral("progress 10: online");
        ASSERT_TRUE(first.waitForLine(online, kOnlineMs)) << qPrintable(first.all());
        ASSERT_TRUE(second.waitForLine(online, kOnlineMs)) << qPrintable(second.all());

        const QString kind = QStringLiteral("%1 %2").arg(c.group ? "group" : "single", c.secure ? "secure" : "plain");
        const QString place = c.group ? QStringLiteral(" in ") + group : QString();
        const QString toBruno = QStringLiteral("to Bruno %1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        first.send(toBruno);
        EXPECT_TRUE(second.waitForLine(
            QStringLiteral("received from %1%2 %3: %4").arg(ada, place, kind, toBruno), kDeliveryMs))
            << qPrintable(second.all());
        const QString toAda = QStringLiteral("to Ada %1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        second.send(toAda);
        EXPECT_TRUE(first.waitForLine(
            QStringLiteral("received from %1%2 %3: %4").arg(bruno, place, kind, toAda), kDeliveryMs))
            << qPrintable(first.all());

        first.endInput();
        second.endInput();
        EXPECT_EQ(first.exitCode(), 0) << qPrintable(first.all());
        EXPECT_EQ(second.exitCode(), 0) << qPrintable(second.all());
        EXPECT_TRUE(first.out().contains(QStringLiteral("input ended, 1 sent and confirmed"))) << qPrintable(first.all());
        expectNoSecrets(first, ada);
        expectNoSecrets(second, bruno);
    }
}

// The friend-bundle queries the organisation received from an account
// after row mark, each as the name it asked for.
QStringList bundleQueriesAfter(int mark, const QString &from)
{
    QStringList asked;
    for (const QJsonValue &row : server->rows(QStringLiteral("received"))) {
        const QJsonObject fields = row.toObject();
        const QString stanza = fields.value(QStringLiteral("stanza")).toString();
        if (fields.value(QStringLiteral("n")).toInt() <= mark || !stanza.contains(QStringLiteral("friendkeysbundlequery"))
            || !fields.value(QStringLiteral("sender")).toString().startsWith(from + QLatin1Char('@')))
            continue;
        const QRegularExpressionMatch req = QRegularExpression(QStringLiteral("<req>([^<]*)</req>")).match(stanza);
        const QByteArray request = QByteArray::fromBase64(req.captured(1).toLatin1());
        for (const char *name : {"u1001", "u1002", "u1003", "u2001"})
            if (request.contains(name))
                asked << QString::fromLatin1(name);
    }
    return asked;
}

int lastRow()
{
    int last = 0;
    for (const QJsonValue &row : server->rows(QStringLiteral("received")))
        last = qMax(last, row.toObject().value(QStringLiteral("n")).toInt());
    return last;
}

// u1002 and u1003 are members of the demo group but no contacts: each
// reader starts with no key of the other, fetches it once and reads every
// line.
TEST_F(SessionProbe, MembersWhoAreNoContactsReadEachOthersSecureGroupLines)
{
    const QString bruno = QStringLiteral("u1002");
    const QString chiara = QStringLiteral("u1003");
    const QString group = QStringLiteral("u1001_1");
    ProbeRun second(bruno, passwordOf(bruno), group, true, server->port());
    ProbeRun third(chiara, passwordOf(chiara), group, true, server->port());
    const QString online = QStringLiteral("progress 10: online");
    ASSERT_TRUE(second.waitForLine(online, kOnlineMs)) << qPrintable(second.all());
    ASSERT_TRUE(third.waitForLine(online, kOnlineMs)) << qPrintable(third.all());
    const int mark = lastRow();
    const auto line = [](const char *what) {
        return QStringLiteral("%1 %2").arg(QLatin1String(what), QUuid::createUuid().toString(QUuid::WithoutBraces));
    };
    const auto seen = [&](const QString &from, const QString &text) {
        return QStringLiteral("received from %1 in %2 group secure: %3").arg(from, group, text);
    };
    const QString first = line("first from Chiara");
    const QString second_ = line("second from Chiara");
    third.send(first);
    third.send(second_);
    EXPECT_TRUE(second.waitForLine(seen(chiara, first), kDeliveryMs)) << qPrintable(second.all());
    EXPECT_TRUE(second.waitForLine(seen(chiara, second_), kDeliveryMs)) << qPrintable(second.all());
    const QString back = line("from Bruno");
    second.send(back);
    EXPECT_TRUE(third.waitForLine(seen(bruno, back), kDeliveryMs)) << qPrintable(third.all());
    const QString later = line("later from Chiara");
    third.send(later);
    EXPECT_TRUE(second.waitForLine(seen(chiara, later), kDeliveryMs)) << qPrintable(second.all());

    second.endInput();
    third.endInput();
    EXPECT_EQ(second.exitCode(), 0) << qPrintable(second.all());
    EXPECT_EQ(third.exitCode(), 0) << qPrintable(third.all());
    EXPECT_FALSE(second.out().contains(QStringLiteral("unreadable"))) << qPrintable(second.all());
    // Once each, whatever else the sign-in's own sync asks for its contacts.
    EXPECT_EQ(bundleQueriesAfter(mark, bruno).count(chiara), 1) << qPrintable(bundleQueriesAfter(mark, bruno).join(' '));
    EXPECT_EQ(bundleQueriesAfter(mark, chiara).count(bruno), 1) << qPrintable(bundleQueriesAfter(mark, chiara).join(' '));
    expectNoSecrets(second, bruno);
    expectNoSecrets(third, chiara);
}

// A run keeps its data folder for the next one, which stays signed in after
// its input ends and prints each received message's number.
TEST_F(SessionProbe, AKeptDataFolderIsReusedAndAStayingRunPrintsNumbers)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString ada = QStringLiteral("u1001");
    const QString bruno = QStringLiteral("u1002");
    const QStringList kept = {QStringLiteral("--data"), data.path()};
    {
        ProbeRun first(ada, passwordOf(ada), bruno, false, server->port(), kept);
        first.send(QStringLiteral("kept %1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        first.endInput();
        ASSERT_EQ(first.exitCode(), 0) << qPrintable(first.all());
    }
    const QStringList left = QDir(data.path()).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    EXPECT_TRUE(left.contains(QStringLiteral("DebugLogs"))) << qPrintable(left.join(","));
    EXPECT_GT(left.size(), 1) << qPrintable(left.join(","));

    ProbeRun staying(ada, passwordOf(ada), bruno, false, server->port(), kept + QStringList{"--stay"});
    staying.endInput();
    ASSERT_TRUE(staying.waitForLine(QStringLiteral("progress 10: online"), kOnlineMs)) << qPrintable(staying.all());
    ProbeRun sender(bruno, passwordOf(bruno), ada, false, server->port());
    ASSERT_TRUE(sender.waitForLine(QStringLiteral("progress 10: online"), kOnlineMs)) << qPrintable(sender.all());
    const QString line = QStringLiteral("numbered %1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    sender.send(line);
    sender.endInput();
    const QRegularExpression received(
        QStringLiteral("received from u1002 single plain #([1-9][0-9]*): ") + QRegularExpression::escape(line));
    QElapsedTimer clock;
    clock.start();
    while (!received.match(staying.out()).hasMatch() && clock.elapsed() < kDeliveryMs)
        staying.waitForLine(QStringLiteral("never printed"), 500);
    EXPECT_TRUE(received.match(staying.out()).hasMatch()) << qPrintable(staying.all());
    EXPECT_EQ(sender.exitCode(), 0) << qPrintable(sender.all());
    // Its input ended long ago, and it is still there.
    EXPECT_TRUE(staying.running()) << qPrintable(staying.all());
    EXPECT_TRUE(staying.waitForLine(QStringLiteral("input ended, 0 sent and confirmed; staying"), 1000))
        << qPrintable(staying.all());
}

// Stopped from outside, a run still ends normally and removes its scratch
// folder, which holds the account's databases and log.
TEST_F(SessionProbe, ARunStoppedFromOutsideRemovesItsScratchFolder)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const auto made = [&] {
        return QDir(temporary.path()).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    };
    ProbeRun staying(QStringLiteral("u1001"), passwordOf(QStringLiteral("u1001")), QStringLiteral("u1002"), false,
                     server->port(), {QStringLiteral("--stay")}, temporary.path());
    ASSERT_TRUE(staying.waitForLine(QStringLiteral("progress 10: online"), kOnlineMs)) << qPrintable(staying.all());
    ASSERT_EQ(made().size(), 1) << qPrintable(made().join(","));
    staying.stop();
    EXPECT_EQ(staying.exitCode(), 0) << qPrintable(staying.all());
    EXPECT_TRUE(made().isEmpty()) << qPrintable(made().join(","));
}

TEST_F(SessionProbe, AFailedSignInEndsWithOneLine)
{
    // A port nothing listens on: taken, then given back.
    quint16 closedPort = 0;
    {
        QTcpServer placeholder;
        ASSERT_TRUE(placeholder.listen(QHostAddress::LocalHost));
        closedPort = placeholder.serverPort();
    }
    struct Case
    {
        const char *name;
        QString password;
        quint16 port;
    };
    const Case cases[] = {
        {"wrong password", QStringLiteral("not-the-password"), server->port()},
        {"unreachable server", passwordOf(QStringLiteral("u1001")), closedPort},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProbeRun run(QStringLiteral("u1001"), c.password, QStringLiteral("u1002"), false, c.port);
        run.send(QStringLiteral("never sent"));
        run.endInput();
        EXPECT_EQ(run.exitCode(), 1) << qPrintable(run.all());
        const QStringList lines = run.err().split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << qPrintable(run.all());
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("session-probe: "))) << qPrintable(run.all());
        EXPECT_FALSE(run.all().contains(c.password)) << qPrintable(run.all());
        EXPECT_FALSE(run.out().contains(QStringLiteral("online"))) << qPrintable(run.all());
    }
}

}  // namespace
