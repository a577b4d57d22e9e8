// The App registry: accessors, identity texts, security mode, log-out,
// interaction slots, cloud-store requests and quitting.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QRegularExpression>

#include <thread>
#include <vector>

#include "app/app_registry.h"
#include "app/client_identity.h"
#include "app/cloud_store_requests.h"
#include "app/interaction_slots.h"
#include "app/security_mode.h"
#include "running_application.h"

using namespace App;

namespace {

QString md5(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

InterfaceFacts facts(const char* name, const char* address, bool loopback, bool up) {
    InterfaceFacts f;
    f.name = QString::fromLatin1(name);
    f.hardwareAddress = QString::fromLatin1(address);
    f.loopback = loopback;
    f.up = up;
    return f;
}

}  // namespace

TEST(ClientIdentity, ResourceHashesTheFirstLiveInterfaceWithTheWorkingFolder) {
    QList<InterfaceFacts> machine = {facts("lo", "00:00:00:00:00:00", true, true),
                                     facts("eth0", "AA:BB:CC:DD:EE:01", false, false),
                                     facts("eth1", "AA:BB:CC:DD:EE:02", false, true),
                                     facts("eth2", "AA:BB:CC:DD:EE:03", false, true)};
    int walks = 0;
    DeviceIdentity identity([&] {
        ++walks;
        return machine;
    });
    const QString resource = identity.resource(QStringLiteral("/opt/tvx/"));
    EXPECT_EQ(resource, QStringLiteral("desktop.win.") + md5("AA:BB:CC:DD:EE:02/opt/tvx/"));

    // The stored address stays, whatever the interfaces do later; another
    // folder of the same machine is another installation.
    machine = {facts("eth9", "11:22:33:44:55:66", false, true)};
    EXPECT_EQ(identity.resource(QStringLiteral("/opt/tvx/")), resource);
    EXPECT_EQ(identity.resource(QStringLiteral("/home/u/tvx/")),
              QStringLiteral("desktop.win.") + md5("AA:BB:CC:DD:EE:02/home/u/tvx/"));
    EXPECT_EQ(walks, 1);
}

TEST(ClientIdentity, WithoutALiveAddressARandomIdStandsInAndTheNextCallWalksAgain) {
    const struct {
        const char* name;
        QList<InterfaceFacts> interfaces;
    } cases[] = {
        {"loopback only", {facts("lo", "00:00:00:00:00:00", true, true)}},
        // The first live interface decides even without an address.
        {"first live one has no address",
         {facts("tun0", "", false, true), facts("eth0", "AA:BB:CC:DD:EE:01", false, true)}},
    };
    for (const auto& c : cases) {
        int walks = 0;
        DeviceIdentity identity([&] {
            ++walks;
            return c.interfaces;
        });
        const QString first = identity.resource(QStringLiteral("/opt/tvx/"));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^desktop\\.win\\.[0-9a-f]{32}$")).match(first).hasMatch());
        EXPECT_EQ(identity.resource(QStringLiteral("/opt/tvx/")), first) << c.name << ": kept for the process";
        EXPECT_EQ(walks, 2) << c.name;
        // Another process has another random id.
        DeviceIdentity restarted([&] { return c.interfaces; });
        EXPECT_NE(restarted.resource(QStringLiteral("/opt/tvx/")), first) << c.name;
    }
}

TEST(ClientIdentity, LocalAddressIsTheFirstIpv4OtherThanLoopback) {
    const struct {
        QList<QHostAddress> addresses;
        const char* expected;
    } cases[] = {
        {{}, "127.0.0.1"},
        {{QHostAddress(QStringLiteral("127.0.0.1")), QHostAddress(QStringLiteral("::1"))}, "127.0.0.1"},
        {{QHostAddress(QStringLiteral("127.0.0.1")), QHostAddress(QStringLiteral("fe80::1")),
          QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress(QStringLiteral("192.0.2.7"))},
         "127.0.0.2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(firstIpv4Address(c.addresses), QString::fromLatin1(c.expected));
    }
}

TEST(ClientIdentity, LoginKeyIsAnRsa1024PublicKeyInThreeIndentedSegments) {
    const QString key = loginPublicKey();
    ASSERT_EQ(key.size(), 200);
    const QRegularExpression layout(QStringLiteral("^ {4}([A-Za-z0-9+/]{64}) {4}([A-Za-z0-9+/]{64}) {4}([A-Za-z0-9+/]{59}=)$"));
    const QRegularExpressionMatch match = layout.match(key);
    ASSERT_TRUE(match.hasMatch());
    const QByteArray der =
        QByteArray::fromBase64((match.captured(1) + match.captured(2) + match.captured(3)).toLatin1());
    // SEQUENCE { INTEGER modulus (129 bytes with its leading zero), INTEGER 65537 }
    EXPECT_TRUE(der.startsWith(QByteArray::fromHex("30818902818100")));
    EXPECT_TRUE(der.endsWith(QByteArray::fromHex("0203010001")));
    EXPECT_EQ(der.size(), 140);

    setLoginPublicKey(QStringLiteral("other"));
    EXPECT_EQ(loginPublicKey(), QStringLiteral("other"));
    setLoginPublicKey(key);
    EXPECT_EQ(platformString(), QStringLiteral("desktop.win"));
}

TEST(SecurityMode, ServerPermissionCurrentModeAndRequest) {
    const struct {
        bool permitted, current, requested;
        bool value, write, repaintOnly;
    } cases[] = {
        {true, true, true, true, false, false},    {true, true, false, false, true, false},
        {true, false, true, true, true, false},    {true, false, false, false, false, false},
        {false, true, false, true, false, true},   {false, true, true, true, false, true},
        {false, false, false, true, true, false},  {false, false, true, true, true, false},
    };
    for (const auto& c : cases) {
        const SecurityModeChange change = securityModeChange(c.permitted, c.current, c.requested);
        const std::string name = std::to_string(c.permitted) + std::to_string(c.current) + std::to_string(c.requested);
        EXPECT_EQ(change.value, c.value) << name;
        EXPECT_EQ(change.write, c.write) << name;
        EXPECT_EQ(change.repaintOnly, c.repaintOnly) << name;
    }
}

TEST(SecurityMode, SettingTheSameValueTwiceTellsTheMainWidgetOnce) {
    RunningApplication& running = sharedApplication();
    ASSERT_TRUE(securityMode());
    running.services.calls.clear();
    setSecurityMode(false);
    setSecurityMode(false);
    EXPECT_FALSE(securityMode());
    setSecurityMode(true);
    EXPECT_TRUE(securityMode());
    EXPECT_EQ(running.services.calls,
              QStringList({QStringLiteral("widget.securityModeChanged"), QStringLiteral("widget.securityModeChanged")}));
}

TEST(LogOut, RunsEveryStepInOrderAndForgetsTheSavedPassword) {
    RunningApplication& running = sharedApplication();
    running.services.savedAccount = QStringLiteral("u1001");
    ASSERT_NE(uploader(), nullptr);
    setPasscodeLocked(true);
    running.services.calls.clear();

    logOut();
    EXPECT_FALSE(passcodeLocked());
    EXPECT_EQ(running.services.calls, QStringList({
                                          QStringLiteral("window.forgetReloginBoxes"),
                                          QStringLiteral("window.disconnectSession"),
                                          QStringLiteral("browserLink.closeBrowserSocket"),
                                          QStringLiteral("session.logout"),
                                          QStringLiteral("window.startLocalClear ffff"),
                                          QStringLiteral("window.clearNotifications"),
                                          QStringLiteral("window.showLogin 1 0"),
                                          QStringLiteral("widget.resetState"),
                                          QStringLiteral("accounts.setPassword u1001 ''"),
                                          QStringLiteral("accounts.setLastAccount ''"),
                                          QStringLiteral("history.clearAll"),
                                          QStringLiteral("uploader.clear"),
                                          QStringLiteral("window.updateTitleButtons"),
                                          QStringLiteral("conference.shutDownSipAgent"),
                                          QStringLiteral("conference.releaseEngine"),
                                          QStringLiteral("session.clearSessionData"),
                                      }));
    // The uploader survives the log-out, emptied.
    running.services.calls.clear();
    ASSERT_NE(uploader(), nullptr);
    EXPECT_TRUE(running.services.calls.isEmpty());
}

TEST(InteractionSlots, ReplacingAndClearingFollowTheItems) {
    setHoverItemId(QStringLiteral("a"));
    setPressItemId(QStringLiteral("a"));
    setHoverLinkItemId(QStringLiteral("b"));
    setPressLinkItemId(QStringLiteral("a"));
    setContextMessageId(QStringLiteral("c"));
    setMouseItemId(QStringLiteral("a"));
    replaceInteractionItem(QStringLiteral("a"), QStringLiteral("z"));
    EXPECT_EQ(QStringList({hoverItemId(), pressItemId(), hoverLinkItemId(), pressLinkItemId(), contextMessageId(),
                           mouseItemId()}),
              QStringList({"z", "z", "b", "z", "c", "z"}));
    clearInteractionSlotsButMouse();
    EXPECT_EQ(QStringList({hoverItemId(), pressItemId(), hoverLinkItemId(), pressLinkItemId(), contextMessageId(),
                           mouseItemId()}),
              QStringList({"", "", "", "", "", "z"}));
    clearInteractionSlots();
    EXPECT_TRUE(mouseItemId().isEmpty());
}

TEST(CloudStoreRequests, TakeReplaceCancel) {
    EXPECT_EQ(takeCloudStoreRequest(QStringLiteral("m1"), true), -1);
    storeToVelkCloud(QStringLiteral("m1"), 1);
    storeToVelkCloud(QStringLiteral("m1"), 7);
    EXPECT_EQ(takeCloudStoreRequest(QStringLiteral("m1"), false), 7);
    EXPECT_EQ(takeCloudStoreRequest(QStringLiteral("m1"), true), 7);
    EXPECT_EQ(takeCloudStoreRequest(QStringLiteral("m1"), true), -1);
    storeToVelkCloud(QStringLiteral("m2"), 0);
    cancelCloudStoreRequest(QStringLiteral("m2"));
    cancelCloudStoreRequest(QStringLiteral("never"));
    EXPECT_EQ(takeCloudStoreRequest(QStringLiteral("m2"), true), -1);
}

TEST(CloudStoreRequests, FourThreadsEachSeeTheirOwnRequests) {
    const int kPerThread = 2000;
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < kPerThread; ++i) {
                const QString id = QStringLiteral("t%1-%2").arg(t).arg(i);
                storeToVelkCloud(id, i);
                if (i % 3 == 0) {
                    cancelCloudStoreRequest(id);
                }
            }
            for (int i = 0; i < kPerThread; ++i) {
                const qint64 expected = i % 3 == 0 ? -1 : i;
                if (takeCloudStoreRequest(QStringLiteral("t%1-%2").arg(t).arg(i), true) != expected) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}
