// The connecting banner of a signed-in window while the local organisation
// server restarts, on a real X screen under a window manager: the stream
// drops, the banner tells of the reconnection (its picture goes to the
// build folder, screenshots/banner-<scale>.png) and goes once the session
// is back online; the same when the link breaks while the server stays up.
#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include "app/media_setup.h"
#include "kxmpp/stream/client_rig.h"
#include "main_widget_fixture.h"
#include "window/connecting_widget.h"
#include "window/kwindow.h"
#include "xmpp/session/xmppmanager.h"

namespace {

using Xmpp::XmppManager;

// The banner's texts as the session goes through them, while it lives (the
// window outlasts each test).
class BannerTexts : public QStringList {
public:
    explicit BannerTexts(KWindow* window) {
        connection_ = QObject::connect(XmppManager::instance(), &XmppManager::velkConnectStateChanged, [this, window] {
            if (ConnectingWidget* banner = window->connectingBanner()) {
                if (isEmpty() || last() != banner->text()) {
                    append(banner->text());
                }
            }
        });
    }
    ~BannerTexts() { QObject::disconnect(connection_); }

private:
    QMetaObject::Connection connection_;
};

class BannerScreenTest : public MainWidgetTest {
protected:
    static void SetUpTestSuite() {
        MainWidgetTest::SetUpTestSuite();
        // The interface pictures, the banner's icon among them, as the
        // program loads them at start.
        App::initMedia();
    }
};

TEST_F(BannerScreenTest, TheBannerTellsOfTheReconnectionAndGoesOnceOnline) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    XmppManager* session = XmppManager::instance();
    ASSERT_TRUE(waitUntil([&] { return session->connectProgress == XmppManager::ProgressOnline; }, 30000));
    ASSERT_EQ(window()->connectingBanner(), nullptr);

    // The banner's texts as the session goes through them.
    BannerTexts seen(window());
    server->stop();
    ASSERT_TRUE(waitUntil([] { return window()->connectingBanner() != nullptr; }, 20000));
    ConnectingWidget* banner = window()->connectingBanner();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->geometry().bottom(), window()->height() - 1);
    EXPECT_EQ(banner->x(), 0);
    settle(400);
    const QString folder = qEnvironmentVariable("TVX_BINARY_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString scale = qEnvironmentVariable("TVX_SCREEN_SCALE", QStringLiteral("100"));
    EXPECT_TRUE(window()->grab().save(QStringLiteral("%1/banner-%2.png").arg(folder, scale)));

    ASSERT_TRUE(server->start()) << qPrintable(server->errorString());
    EXPECT_TRUE(waitUntil([&] { return session->connectProgress == XmppManager::ProgressOnline; }, 60000));
    EXPECT_TRUE(waitUntil([] { return window()->connectingBanner() == nullptr; }, 5000));
    EXPECT_TRUE(seen.contains(QStringLiteral("Wait for reconnecting.."))) << seen.join(" | ").toStdString();
}

// The link to the server breaks without a stream end while the server stays
// up (the server drops the account's connection at its next stanza): the
// banner tells of the reconnection and goes once the session is online
// again.
TEST_F(BannerScreenTest, ABrokenLinkShowsTheBannerUntilTheSessionIsBack) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    XmppManager* session = XmppManager::instance();
    ASSERT_TRUE(waitUntil([&] { return session->connectProgress == XmppManager::ProgressOnline; }, 30000));
    ASSERT_EQ(window()->connectingBanner(), nullptr);
    BannerTexts seen(window());
    ASSERT_TRUE(server->dropAfter(QStringLiteral("u1001"), 1));
    session->fetchAllData();
    ASSERT_TRUE(waitUntil([&] { return !seen.isEmpty(); }, 20000));
    EXPECT_TRUE(waitUntil([&] { return session->connectProgress == XmppManager::ProgressOnline; }, 60000));
    EXPECT_TRUE(waitUntil([] { return window()->connectingBanner() == nullptr; }, 5000));
    EXPECT_FALSE(seen.filter(QRegularExpression(QStringLiteral("^(Wait for reconnecting|Connecting)"))).isEmpty())
        << seen.join(" | ").toStdString();
}

}  // namespace
