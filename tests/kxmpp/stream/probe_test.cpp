// kxmpp-probe against prosody: one line and exit 0 once bound, one line and
// exit 1 on each kind of failure, options that cannot sign in included (the
// sign-in options every probe shares).

#include "support/dev_server.h"

#include "support/test_environment.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// exitCode stays -1 when the probe had to be killed, so a time-out matches neither the 0 nor the 1
// the tests expect.
struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The host option and its value must stay the first two entries: the test of refused options
// erases exactly those two to get a command line without a host.
QStringList signIn(int port, const QString &password, const QString &caPath)
{
    return {"--host", "127.0.0.1", "--port", QString::number(port), "--domain", "localhost", "--user", "u3001",
            "--password", password, "--ca", caPath, "--server-key", "test-server-key"};
}

Outcome runProbe(const QStringList &arguments, const QByteArray &input = QByteArray())
{
    QProcess probe;
    probe.start(TestEnvironment::builtProgram(QStringLiteral("kxmpp-probe")), arguments);
    probe.write(input);
    // Closing the channel after the input gives the probe an end of file, so reading its standard
    // input cannot wait for more.
    probe.closeWriteChannel();
    Outcome outcome;
    if (!probe.waitForFinished(40000)) {
        // The second wait lets the killed process be collected before QProcess is destroyed. What
        // it printed is dropped and the default Outcome is returned.
        probe.kill();
        probe.waitForFinished(2000);
        return outcome;
    }
    outcome.exitCode = probe.exitCode();
    outcome.out = QString::fromUtf8(probe.readAllStandardOutput());
    outcome.err = QString::fromUtf8(probe.readAllStandardError());
    return outcome;
}

Outcome runProbe(const DevServer &server, const QString &password, const QString &caPath)
{
    return runProbe(signIn(server.port(), password, caPath));
}

// One account, the one signIn() names. The flag decides whether the server offers the messenger's
// own SASL mechanisms.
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
    // The reason printed for a refused sign-in must not repeat the password that was tried.
    EXPECT_FALSE(wrongPassword.err.contains("not-the-secret"));

    // The password is right here; only the authority file differs from the server's, so the
    // refusal comes from the certificate check.
    const QString otherCa = server.otherCertificatePath();
    const Outcome untrusted = runProbe(server, "probe-secret", otherCa);
    EXPECT_EQ(untrusted.exitCode, 1);
    EXPECT_TRUE(untrusted.err.startsWith("kxmpp-probe: the server certificate does not verify")) << qPrintable(untrusted.err);
    // One newline means one line: the reason may not spread over several.
    EXPECT_EQ(untrusted.err.count('\n'), 1);
    EXPECT_TRUE(untrusted.out.isEmpty());
}

// "-" takes the first input line as the password, which keeps it out of the
// process list; what follows it is no part of it.
TEST(Probe, ThePasswordCanComeFromTheFirstInputLine)
{
    DevServer server(options(true));
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    const Outcome outcome =
        runProbe(signIn(server.port(), "-", server.certificatePath()), "probe-secret\nnext line\n");
    // Had "next line" or the line break been taken into the password, the server would have
    // refused it.
    EXPECT_EQ(outcome.exitCode, 0) << qPrintable(outcome.err);
    EXPECT_EQ(outcome.out, QStringLiteral("connected as u3001@localhost/probe\n"));
}

// Options that cannot make a sign-in are refused before any connection.
TEST(Probe, OptionsThatCannotSignInAreRefusedWithTheReason)
{
    QStringList withoutHost = signIn(5222, "x", "/dev/null");
    withoutHost.erase(withoutHost.begin(), withoutHost.begin() + 2);
    const QString certificate = TestEnvironment::sourceDir() + QStringLiteral("/no-such-ca.pem");
    // 0 and 65536 lie just outside the allowed range of 1 to 65535. Both are paired with a
    // certificate path that does not exist and still expect the port message, so the port has to
    // be checked before the certificate is read.
    const struct
    {
        QStringList arguments;
        QString error;
    } cases[] = {
        {withoutHost, "kxmpp-probe: --host is required\n"},
        {signIn(0, "x", certificate), "kxmpp-probe: --port must be a number from 1 to 65535\n"},
        {signIn(65536, "x", certificate), "kxmpp-probe: --port must be a number from 1 to 65535\n"},
        {signIn(5222, "x", certificate), "kxmpp-probe: no certificate could be read from " + certificate + "\n"},
    };
    for (const auto &refused : cases) {
        const Outcome outcome = runProbe(refused.arguments);
        EXPECT_EQ(outcome.exitCode, 1) << qPrintable(refused.error);
        EXPECT_EQ(outcome.err, refused.error);
        EXPECT_TRUE(outcome.out.isEmpty());
    }
}

// The account and password are valid, but without the own mechanisms the probe finds nothing it
// can sign in with and must say so instead of falling back to a standard one.
TEST(Probe, ServerWithoutTheOwnMechanisms)
{
    DevServer server(options(false));
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    const Outcome outcome = runProbe(server, "probe-secret", server.certificatePath());
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, QStringLiteral("kxmpp-probe: No supported SASL Authentication mechanism available\n"));
}

}  // namespace
