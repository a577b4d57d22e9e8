// Which deployment the program discovers, and the discovery itself against
// the local organisation server's application server.

#include "signin_fixture.h"

#include "kxmpp/stream/client_rig.h"
#include "storage/mapfile.h"
#include "xmpp/iq/serverdiscovery.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/deploymentsettings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

using Xmpp::XmppManager;

TEST(LocalServerName, TheStoredSelectionWinsThenAPlainNameFromTheFileThenTvx)
{
    struct Case
    {
        // Printed when a row fails, since all rows share the same two checks.
        const char *label;
        QString stored;
        // null: no file
        QByteArray file;
        QString name;
        // Expected value of the out flag: true only in the rows whose name was taken from the
        // file, false for the stored selection and for the fallback tvx.
        bool store;
    };
    // 250 blanks and 10 letters make 260 bytes. The first 256 hold the blanks and six letters, so
    // the result is abcdef. Trimming before the cut would let all ten letters through.
    const QByteArray longName = QByteArray(250, ' ') + "abcdefghij";
    // The zero byte row gives its length, 5 + 1 + 5 = 11, because a plain literal would end at the
    // zero and south would never reach the file.
    const Case cases[] = {
        {"stored", "chosen", "from-file", "chosen", false},
        {"no file", "", QByteArray(), "tvx", false},
        {"trimmed", "", "  tarno.test\r\n", "tarno.test", true},
        {"cut at 256 bytes", "", longName, "abcdef", true},
        {"up to a zero byte", "", QByteArray("north\0south", 11), "north", true},
        {"blanks only", "", " \n\t ", "tvx", false},
        {"a path", "", "../../etc", "tvx", false},
        {"a query", "", "x&server=y", "tvx", false},
        {"inner blank", "", "two words", "tvx", false},
        {"not ASCII", "", "s\xc3\xa9rver", "tvx", false},
    };
    for (const Case &c : cases) {
        // A folder for each row, so that no row finds the file an earlier one wrote.
        QTemporaryDir folder;
        if (!c.file.isNull()) {
            // The file closes at the end of this block, which puts its bytes on disk before
            // localServerName looks for them.
            QFile file(folder.filePath("server_host"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.file);
        }
        // Starts as the opposite of the expected value, so a call that leaves the flag untouched
        // fails the row.
        bool store = !c.store;
        EXPECT_EQ(XmppManager::localServerName(c.stored, folder.path(), &store), c.name) << c.label;
        EXPECT_EQ(store, c.store) << c.label;
    }
}

TEST(ServerInformation, TheReplyRefillsTheRecordAndABadOneLeavesIt)
{
    XmppServerInfo record;
    // A marker value: it must survive the two refused replies and be gone after the accepted one.
    record.tokenLogin = QStringLiteral("old");
    // Well-formed JSON with an address but no domain is refused just like text that is not JSON.
    EXPECT_FALSE(Xmpp::fillServerInformation(record, "{\"xmpp\":{\"ip\":\"10.0.0.1\"}}"));
    EXPECT_FALSE(Xmpp::fillServerInformation(record, "not json"));
    EXPECT_EQ(record.tokenLogin, "old");

    // The reply mixes types on purpose: one port is a string and the others are numbers, and one
    // switch is the string "true" beside a real boolean.
    ASSERT_TRUE(Xmpp::fillServerInformation(
        record, R"({"xmpp":{"ip":"10.0.0.1","port":"5222","domain":"d.test"},
                    "appserver":{"ip":"app.test","port":443,"http_port":70000},
                    "functioninfo":{"videomcu":true,"videomcu_provider":"OpenMCU","ldap":"true"},
                    "mcu":{"ip":"10.0.0.9","port":-4},"korvandis":{"host":"k.test","port":8443}})"));
    EXPECT_EQ(record.xmppIp, "10.0.0.1");
    EXPECT_EQ(record.xmppPort, 5222);
    EXPECT_EQ(record.xmppDomain, "d.test");
    EXPECT_EQ(record.appServerPort, 443);
    // 70000 is above 65535, the highest port. It becomes 0 and is not wrapped to 70000 - 65536 =
    // 4464; the negative port below also ends as 0.
    EXPECT_EQ(record.appServerHttpPort, 0);
    EXPECT_EQ(record.mcuPort, 0);
    EXPECT_TRUE(record.conferenceByOpenMcu);
    EXPECT_FALSE(record.conferenceByThree);
    EXPECT_TRUE(record.directoryLogin);
    // The reply does not mention this one, so true is what the reset leaves; the same goes for
    // quorbPlatform below.
    EXPECT_TRUE(record.smsMessage);
    EXPECT_EQ(record.korvandisPort, 8443);
    // Reset first: nothing of the earlier server stays.
    EXPECT_TRUE(record.tokenLogin.isEmpty());
    EXPECT_EQ(record.quorbPlatform, "quorb");
}

TEST(ServerInformation, PredicatesOfTheRecord)
{
    for (const char *literal : {"127.0.0.1", "0.0.0.0", "255.255.255.255", "10.1.2.3"})
        EXPECT_TRUE(XmppServerInfo::isIpv4Address(literal)) << literal;
    // Near misses: a part above 255, too few or too many parts, a trailing dot, a leading blank,
    // an IPv6 address and the empty string.
    for (const char *name : {"tarno.test", "256.1.1.1", "1.2.3", "1.2.3.4.", "1.2.3.4.5", "", "::1", " 1.2.3.4"})
        EXPECT_TRUE(XmppServerInfo::isNotIpv4Address(name)) << name;
    XmppServerInfo record;
    for (const char *edition : {"korvandis", "mersalo", "quorb"}) {
        record.tokenLogin = edition;
        EXPECT_TRUE(record.isPartnerPlatform()) << edition;
    }
    // The comparison is case-sensitive, so a capital letter is enough to miss.
    record.tokenLogin = QStringLiteral("Quorb");
    EXPECT_FALSE(record.isPartnerPlatform());
}

TEST_F(SignInSuite, DiscoveryOfAKnownAndAnUnknownDeployment)
{
    Xmpp::deploymentSettings().discoveryHost = QStringLiteral("127.0.0.1:%1").arg(server->appPort());
    struct Case
    {
        QString selection;
        const char *outcome;
    };
    for (const Case &c : {Case{"tvx", "serverDiscoverSucceed"}, Case{"elsewhere", "serverDiscoverFailed"}}) {
        Local::setServerSelection(c.selection, false);
        // Emptied in each round, so that the wait after the loop is not met by the domain the
        // first round filled in.
        XmppServerInfo::instance()->xmppDomain.clear();
        QStringList events;
        // Context object of the connections: it is destroyed before events at the end of the
        // round, and the lambdas that refer to events are disconnected with it.
        QObject watcher;
        QObject::connect(manager(), &XmppManager::velkConnectStateChanged, &watcher,
                         [&] { events << QStringLiteral("p%1").arg(manager()->connectProgress); });
        QObject::connect(manager(), &XmppManager::serverDiscoverSucceed, &watcher,
                         [&] { events << "serverDiscoverSucceed"; });
        QObject::connect(manager(), &XmppManager::serverDiscoverFailed, &watcher,
                         [&] { events << "serverDiscoverFailed"; });
        XmppManager::discoverLocalServer();
        // Two progress steps and one outcome make three events. Comparing the whole list then
        // checks their order too, and that the other outcome did not come.
        ASSERT_TRUE(waitUntil([&] { return events.size() >= 3; })) << qPrintable(events.join(", "));
        EXPECT_EQ(events, QStringList({"p3", "p4", c.outcome}));
    }
    // The known one filled the record the sign-ins use.
    Local::setServerSelection(QString(), false);
    XmppManager::discoverLocalServer();
    ASSERT_TRUE(waitUntil([] { return !XmppServerInfo::instance()->xmppDomain.isEmpty(); }));
    EXPECT_EQ(XmppServerInfo::instance()->xmppDomain, server->domain());
    EXPECT_EQ(XmppServerInfo::instance()->xmppPort, server->port());
    EXPECT_EQ(XmppServerInfo::instance()->appServerPort, server->appPort());
    // An authority the server's certificate does not lead to fails it.
    Xmpp::deploymentSettings().caCertificates = {server->otherCertificate()};
    bool failed = false;
    QObject watcher;
    QObject::connect(manager(), &XmppManager::serverDiscoverFailed, &watcher, [&] { failed = true; });
    XmppManager::discoverLocalServer();
    // The signal has to tell here: the record still holds the domain from the discovery before, so
    // waiting on it would prove nothing.
    EXPECT_TRUE(waitUntil([&] { return failed; }));
}

// At start-up the program discovers once, and the login page again when no
// answer is in yet, both before the event loop first runs: by then the first
// request's network thread has made its handshake and waits for this thread
// to take the news. The second request starts at once, and its answer counts.
TEST_F(SignInSuite, ADiscoveryWhileTheLastWaitsOnThisThreadStartsAtOnce)
{
    Xmpp::deploymentSettings().discoveryHost = QStringLiteral("127.0.0.1:%1").arg(server->appPort());
    Local::setServerSelection(QString(), false);
    XmppServerInfo::instance()->xmppDomain.clear();
    int succeeded = 0;
    int failed = 0;
    QObject watcher;
    QObject::connect(manager(), &XmppManager::serverDiscoverSucceed, &watcher, [&] { ++succeeded; });
    QObject::connect(manager(), &XmppManager::serverDiscoverFailed, &watcher, [&] { ++failed; });
    XmppManager::discoverLocalServer();
    // Long enough for the handshake on the network thread; no events here.
    QThread::msleep(1500);
    QElapsedTimer clock;
    clock.start();
    XmppManager::discoverLocalServer();
    // Ending the last request's thread at once would wait 5 s for it.
    EXPECT_LT(clock.elapsed(), 2500);
    // Either outcome ends the wait, so a failure shows up in the counts below and not as a
    // timeout.
    ASSERT_TRUE(waitUntil([&] { return succeeded + failed > 0; }));
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(XmppServerInfo::instance()->xmppDomain, server->domain());
}

}  // namespace
