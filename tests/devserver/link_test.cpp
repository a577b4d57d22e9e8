// The organisation program's link to prosody: cut, or gone with a prosody
// that was restarted or killed, it is made again by itself, the server says
// so on its output, and requests are answered again within seconds.

#include "org_rig.h"

#include "protobuf/velkchat.pb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int answeredAgainWithinMs = 10000;

int settingsPort(const DevServer &server, const QString &name)
{
    QFile settings(server.folder() + QStringLiteral("/settings.json"));
    if (!settings.open(QIODevice::ReadOnly))
        return 0;
    return QJsonDocument::fromJson(settings.readAll()).object().value("ports").toObject().value(name).toInt();
}

// The prosody process of this run (its configuration lies in the run folder).
pid_t prosodyOf(const DevServer &server)
{
    const QByteArray config = (server.folder() + QStringLiteral("/")).toUtf8();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        // prosody is a script: its interpreter comes first
        const QList<QByteArray> words = cmdline.readAll().split('\0');
        const int at = words.indexOf("--config");
        if (at > 0 && at + 1 < words.size() && words[at - 1].endsWith("prosody") && words[at + 1].startsWith(config))
            return pid_t(entry.toInt());
    }
    return 0;
}

// Asks for a history stretch until one is answered; the time it took, or -1.
qint64 msUntilAnswered(DevServer &server)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < answeredAgainWithinMs) {
        // A new client each time: prosody's restart ends the old connections.
        OrgRig ada(server, "u1001", "demo-1001", "desk");
        if (ada.signedIn()) {
            ChatSessionMessageGetResponse response;
            const QDomElement answer = ada.waitForIq(ada.requestHistory("u1001_u1002", 0, 20), 2000);
            if (readResult(answer, &response) && response.result().return_code() == 0)
                return clock.elapsed();
        }
    }
    return -1;
}

class Link : public DemoServerSuite
{
};

TEST_F(Link, ACutLinkIsToldAndMadeAgain)
{
    ASSERT_GE(msUntilAnswered(*server), 0);
    const int component = settingsPort(*server, "component");
    ASSERT_GT(component, 0);
    // The kernel ends the program's connection to prosody's component port.
    ASSERT_EQ(QProcess::execute("ss", {"-K", "dst", "127.0.0.1", "dport", "=", QStringLiteral(":%1").arg(component)}),
              0);
    EXPECT_TRUE(server->waitForNews("the organisation program lost its link to prosody", 10000));
    EXPECT_TRUE(server->waitForNews("the organisation program is linked to prosody again", 10000));
    EXPECT_GE(msUntilAnswered(*server), 0);
}

TEST_F(Link, ARestartedOrKilledProsodyIsFollowed)
{
    ASSERT_TRUE(server->restartProsody()) << qPrintable(server->errorString());
    EXPECT_GE(msUntilAnswered(*server), 0) << "after a restart";

    const pid_t prosody = prosodyOf(*server);
    ASSERT_GT(prosody, 0);
    ASSERT_EQ(::kill(prosody, SIGKILL), 0);
    EXPECT_TRUE(server->waitForNews("prosody stopped by itself; starting it again", 10000));
    EXPECT_TRUE(server->waitForNews("prosody is back", 30000));
    EXPECT_TRUE(server->waitForNews("the organisation program is linked to prosody again", 10000));
    EXPECT_GE(msUntilAnswered(*server), 0) << "after prosody was killed";
}

}  // namespace
