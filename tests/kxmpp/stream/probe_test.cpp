// kxmpp-probe against prosody: one line and exit 0 once bound, one line and
// exit 1 on each kind of failure.

#include "support/dev_server.h"

#include "support/test_environment.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

Outcome runProbe(const DevServer &server, const QString &password, const QString &caPath)
{
    QProcess probe;
    probe.start(TestEnvironment::builtProgram(QStringLiteral("kxmpp-probe")),
                {"--host", "127.0.0.1", "--port", QString::number(server.port()), "--domain", "localhost", "--user",
                 "u3001", "--password", password, "--ca", caPath, "--server-key", "test-server-key"});
    Outcome outcome;
    if (!probe.waitForFinished(40000)) {
        probe.kill();
        probe.waitForFinished(2000);
        return outcome;
    }
    outcome.exitCode = probe.exitCode();
    outcome.out = QString::fromUtf8(probe.readAllStandardOutput());
    outcome.err = QString::fromUtf8(probe.readAllStandardError());
    return outcome;
}

DevServer::Options options(bool ownMechanisms)
{
    DevServer::Options result;
    result.accounts = {{"u3001", "probe-secret"}};
    result.ownMechanisms = ownMechanisms;
    // The stream layer's tests need a standard server on the domain they name.
    result.domain = QStringLiteral("localhost");
    result.organisation = false;
    return result;
}

TEST(Probe, PrintsTheBoundJidOrOneLineWhyNot)
{
    DevServer server(options(true));
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());

    const Outcome ok = runProbe(server, "probe-secret", server.certificatePath());
    EXPECT_EQ(ok.exitCode, 0) << qPrintable(ok.err);
    EXPECT_EQ(ok.out, QStringLiteral("connected as u3001@localhost/probe\n"));

    const Outcome wrongPassword = runProbe(server, "not-the-secret", server.certificatePath());
    EXPECT_EQ(wrongPassword.exitCode, 1);
    EXPECT_EQ(wrongPassword.err, QStringLiteral("kxmpp-probe: sign-in refused: not-authorized\n"));
    EXPECT_FALSE(wrongPassword.err.contains("not-the-secret"));

    const QString otherCa = server.otherCertificatePath();
    const Outcome untrusted = runProbe(server, "probe-secret", otherCa);
    EXPECT_EQ(untrusted.exitCode, 1);
    EXPECT_TRUE(untrusted.err.startsWith("kxmpp-probe: the server certificate does not verify")) << qPrintable(untrusted.err);
    EXPECT_EQ(untrusted.err.count('\n'), 1);
    EXPECT_TRUE(untrusted.out.isEmpty());
}

TEST(Probe, ServerWithoutTheOwnMechanisms)
{
    DevServer server(options(false));
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    const Outcome outcome = runProbe(server, "probe-secret", server.certificatePath());
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, QStringLiteral("kxmpp-probe: No supported SASL Authentication mechanism available\n"));
}

}  // namespace
