/*
 * Checks that two threads racing for the server record get the same object, then which values a
 * new record starts with and which of them reset() puts back.
 */
#include "model_fixture.h"

#include "xmpp/model/xmppserverinfo.h"

#include <QThread>

#include <atomic>
#include <thread>

TEST(ServerInfoTest, OneRecordWithTheValuesOfANewOne)
{
    LogCapture log;
    std::atomic<XmppServerInfo *> seen[2] = {};
    std::thread first([&] { seen[0] = XmppServerInfo::instance(); });
    std::thread second([&] { seen[1] = XmppServerInfo::instance(); });
    first.join();
    second.join();
    EXPECT_EQ(seen[0].load(), seen[1].load());
    EXPECT_EQ(seen[0].load(), XmppServerInfo::instance());
    // At most one and not exactly one, because the instance may already exist when this test
    // starts.
    EXPECT_LE(log.text().count(QStringLiteral("server init")), 1);

    XmppServerInfo record;
    EXPECT_TRUE(record.smsMessage);
    EXPECT_TRUE(record.pushMessage);
    EXPECT_TRUE(record.userRegistration);
    EXPECT_FALSE(record.videoConference || record.conferenceByOpenMcu || record.conferenceByThree ||
                 record.topArticle || record.directoryLogin);
    EXPECT_FALSE(record.globalSwitches[0] || record.globalSwitches[1] || record.globalSwitches[3]);
    EXPECT_TRUE(record.globalSwitches[XmppServerInfo::kAllowLeaveSecurityMode]);
    EXPECT_EQ(record.xmppPort, 0);
    EXPECT_EQ(record.quorbPlatform, "quorb");

    record.xmppDomain = QStringLiteral("x");
    record.quorbPlatform = QStringLiteral("changed");
    // The reset empties the domain but leaves quorbPlatform as it was changed, so it is not the
    // same as building a new record.
    record.reset();
    EXPECT_TRUE(record.xmppDomain.isEmpty());
    EXPECT_EQ(record.quorbPlatform, "changed");
}
