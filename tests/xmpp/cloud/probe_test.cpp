// cloud-probe against the local server and both of its stores: "same
// bytes" and exit 0, or one line why not and exit 1.

#include "../session/key_bundle_records.h"
#include "support/dev_server.h"
#include "support/test_environment.h"

#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What one run of the probe left behind. A run killed for taking too long returns these defaults,
// and -1 matches neither the 0 nor the 1 that the tests expect, so a hang cannot pass for a
// result.
struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

// One server, started once, serves every test of the suite, while the scratch folder belongs to
// the fixture object and so is new for each test.
class CloudProbe : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        DevServer::Options options;
        options.demo = true;
        server = new DevServer(options);
        ASSERT_TRUE(server->start()) << qPrintable(server->errorString());
        // Only u1001 and u1002 get a key bundle. OneLineWhyNot relies on u1003 having none.
        ASSERT_TRUE(server->seed(QJsonObject{
            {"key_bundles", QJsonObject{{"u1001", QString::fromLatin1(privateBundleRecord().toHex())},
                                        {"u1002", QString::fromLatin1(privateBundleRecord().toHex())}}}}));
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    Outcome run(const QStringList &arguments)
    {
        QProcess probe;
        // The caller's arguments, a file and a peer and perhaps some options, go in front of the
        // connection options that every run shares.
        QStringList all = arguments;
        all << QStringList{"--host", "127.0.0.1", "--port", QString::number(server->port()), "--domain",
                           server->domain(), "--user", "u1001", "--password", "-", "--ca",
                           server->certificatePath(), "--chunk-store",
                           QStringLiteral("127.0.0.1:%1").arg(server->chunkPort()), "--bucket-url",
                           QStringLiteral("https://127.0.0.1:%1/upload").arg(server->bucketPort()), "--bucket-base",
                           QStringLiteral("https://127.0.0.1:%1/%2").arg(server->bucketPort()).arg(server->bucketName()),
                           "--bucket-name", server->bucketName(), "--timeout", "90"};
        probe.start(TestEnvironment::builtProgram(QStringLiteral("cloud-probe")), all);
        // The password goes in on standard input, to match the "-" given for --password, so it
        // never stands on the command line.
        probe.write("demo-1001\n");
        // Closing the channel gives the program an end of input after that one line, so a read to
        // the end cannot wait for more.
        probe.closeWriteChannel();
        Outcome outcome;
        if (!probe.waitForFinished(120000)) {
            probe.kill();
            probe.waitForFinished(2000);
            return outcome;
        }
        outcome.exitCode = probe.exitCode();
        outcome.out = QString::fromUtf8(probe.readAllStandardOutput());
        outcome.err = QString::fromUtf8(probe.readAllStandardError());
        return outcome;
    }

    // The size is part of the name, so two calls for one size in the same test write the same file
    // again with the same content.
    QString fileOf(int size)
    {
        const QString path = scratch.filePath(QStringLiteral("probe-%1.bin").arg(size));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray bytes(size, '\0');
        // The i / 7 term breaks the repeat that i * 31 alone would have every 256 bytes: byte 0 is
        // 0, but byte 256 is 7936 + 36, which leaves 36. Blocks swapped or shifted by 256 bytes
        // therefore show up.
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 31 + i / 7);
        file.write(bytes);
        return path;
    }

    static DevServer *server;
    QTemporaryDir scratch;
};

DevServer *CloudProbe::server = nullptr;

TEST_F(CloudProbe, SameBytesThroughEitherStorePlainAndSecure)
{
    struct Case
    {
        const char *store;
        bool secure;
        int size;
    };
    // 5 MiB is more than the 4 MiB that the transfer tests take as the chunk size, and a single
    // byte is the other extreme, sent as a secure file.
    const Case cases[] = {{"chunk", false, 5 * 1024 * 1024}, {"bucket", false, 70000}, {"chunk", true, 70000},
                          {"bucket", true, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.store).arg(c.secure).toStdString());
        QStringList arguments = {fileOf(c.size), "u1002", "--store", c.store};
        if (c.secure)
            arguments << "--secure";
        const Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.exitCode, 0) << qPrintable(outcome.err + outcome.out);
        // The verdict has to be the last line of the output. The address and the rate may stand
        // anywhere before it.
        EXPECT_TRUE(outcome.out.endsWith(QStringLiteral("same bytes\n"))) << qPrintable(outcome.out);
        EXPECT_TRUE(outcome.out.contains(QStringLiteral("address https://127.0.0.1:"))) << qPrintable(outcome.out);
        EXPECT_TRUE(outcome.out.contains(QStringLiteral(" MB/s"))) << qPrintable(outcome.out);
        // The password never shows.
        EXPECT_FALSE((outcome.out + outcome.err).contains(QStringLiteral("demo-1001")));
    }
}

TEST_F(CloudProbe, OneLineWhyNot)
{
    struct Case
    {
        QStringList arguments;
        QString reason;
    };
    // Each row breaks one thing and names a fragment of the reason expected: the file, the option,
    // the chat, then the peer's keys.
    const Case cases[] = {
        {{scratch.filePath("absent"), "u1002"}, QStringLiteral("cannot be read")},
        {{fileOf(10), "u1002", "--store", "elsewhere"}, QStringLiteral("--store is chunk or bucket")},
        // A chat the account does not belong to: the server gives no ids.
        {{fileOf(10), "u1001_99"}, QStringLiteral("upload failed")},
        // A secure file to a peer without a key bundle.
        {{fileOf(10), "u1003", "--secure"}, QStringLiteral("no key bundle of u1003")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.exitCode, 1);
        // One line of its own (the toolkit may say something before it).
        const QStringList lines = outcome.err.split('\n').filter(QRegularExpression(QStringLiteral("^cloud-probe: ")));
        // An assertion rather than an expectation, because first() below needs a line to be there.
        ASSERT_EQ(lines.size(), 1) << qPrintable(outcome.err);
        EXPECT_TRUE(lines.first().contains(c.reason)) << qPrintable(outcome.err);
    }
}

}  // namespace
