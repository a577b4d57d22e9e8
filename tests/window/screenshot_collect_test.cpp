// A shot collected by the signed-in messenger on a real X screen, plain and
// in the security mode: its photo reaches the account's own chat on the
// local organisation server, through the object store, and the server files
// it under category 1 of the cloud notebook.
#include "app/cloud_files.h"
#include "app/cloud_store_requests.h"
#include "app/media_setup.h"
#include "historyUI/history_widget.h"
#include "kxmpp/stream/client_rig.h"
#include "main_widget_fixture.h"
#include "storage/settingsvalues.h"
#include "support/log_capture.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "window/screenshot_bar.h"
#include "window/screenshot_part.h"
#include "xmpp/cloud/cloudfilemanager.h"
#include "xmpp/cloud/local_stores.h"
#include "xmpp/model/message.h"
#include "xmpp/model/peer.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {

Xmpp::XmppMessageStorage* messages() {
    return Xmpp::XmppMessageStorage::instance();
}

}  // namespace

// Runs once for each value of the parameter, which switches the security mode. The messenger is
// signed in by the base fixture, and its cloud files go to the local stores.
class ScreenShotCollectTest : public MainWidgetTest, public ::testing::WithParamInterface<bool> {
protected:
    // This hides the base class's function of the same name, and the test library calls only this
    // one, so the base set-up has to be called by hand and first.
    static void SetUpTestSuite() {
        MainWidgetTest::SetUpTestSuite();
        HistoryUI::installChatPage();
        App::fillCloudFileHooks();
        // The toolbar's pictures, as the program's media set-up loads them.
        App::initMedia();
    }
    void SetUp() override {
        MainWidgetTest::SetUp();
        // A failed ASSERT in the base set-up returns only from that function, so the failure is
        // looked for here before the server is used.
        if (HasFatalFailure()) {
            return;
        }
        // Kept before it is overwritten: the settings outlive the test, and TearDown() puts the
        // old value back.
        securityWas_ = Local::settings().securityMode;
        Local::settings().securityMode = GetParam();
        pointAtLocalStores(*server, cloudFile::StoreKind::Bucket);
        CloudFileManager::instance()->init();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    }
    void TearDown() override {
        Local::settings().securityMode = securityWas_;
        MainWidgetTest::TearDown();
    }

    bool securityWas_ = false;
};

TEST_P(ScreenShotCollectTest, TheCollectedPhotoReachesTheOwnChatFiledUnderCategoryOne) {
    const QString self = Xmpp::XmppManager::currentUsername();
    ASSERT_FALSE(self.isEmpty());
    LogCapture log;
    mainWidget()->showScreenShot(false);
    ASSERT_FALSE(ScreenShot::captureWindows.isEmpty());
    ScreenShotPart* part = ScreenShot::captureWindows.first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(part));
    ASSERT_FALSE(part->screenGrab().isNull());
    QTest::mousePress(part, Qt::LeftButton, {}, QPoint(80, 90));
    // Five steps of (60, 40) lead from (80, 90) to (380, 290), the point of release.
    for (int step = 1; step <= 5; ++step) {
        QTest::mouseMove(part, QPoint(80 + step * 60, 90 + step * 40));
    }
    QTest::mouseRelease(part, Qt::LeftButton, {}, QPoint(380, 290));
    ASSERT_TRUE(part->regionChosen());
    ASSERT_TRUE(part->bar()->collectButton()->isEnabled());
    QTest::mouseClick(part->bar()->collectButton(), Qt::LeftButton, {}, part->bar()->collectButton()->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([] { return ScreenShot::captureWindows.isEmpty(); }, 5000));

    Xmpp::Peer* own = Xmpp::XmppPeerStorage::instance()->peer(self);
    ASSERT_NE(own, nullptr);
    // The collected photo is the newest message in the account's own chat, so that chat's last id
    // is the one to follow.
    const QString id = own->lastMessage();
    ASSERT_FALSE(id.isEmpty());
    // The message is looked up anew on each try, and a missing one just means waiting on. Any
    // state but Inprogress ends the wait, so a failed upload shows at once in the check below,
    // with the log.
    ASSERT_TRUE(waitUntil(
        [&] {
            Xmpp::Message* message = messages()->message(id);
            return message && message->state() != Xmpp::Message::Inprogress;
        },
        90000));
    Xmpp::Message* message = messages()->message(id);
    EXPECT_EQ(message->state(), Xmpp::Message::Success) << qPrintable(log.text());
    EXPECT_EQ(message->type(), Xmpp::Message::Image);
    EXPECT_EQ(message->security(), GetParam());

    // -1 stands for "not on the server yet", and 0 already counts as found. The lambda keeps the
    // number it found, and the category check below looks for that same message.
    qint64 seq = -1;
    ASSERT_TRUE(waitUntil([&] { return (seq = serverSeqOf(*server, id)) >= 0; }, 20000))
        << "the server holds no " << qPrintable(id);
    EXPECT_TRUE(waitUntil([&] { return filedInCloudCategory(*server, self, App::kCollectedCloudCategory, seq); }, 20000));
}

// Bool() gives false and then true; the function names the runs Plain and Secure instead of by
// number.
INSTANTIATE_TEST_SUITE_P(PlainAndSecure, ScreenShotCollectTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Secure" : "Plain"; });
