// The connecting banner by the session's progress, on a hand-set clock.
#include "window/auto_lock.h"
#include "window/connecting_widget.h"
#include "window_fixture.h"
#include "xmpp/session/xmppmanager.h"

#include <QCoreApplication>

namespace {

using Xmpp::XmppManager;

class BannerTest : public WindowTest {
protected:
    void SetUp() override {
        XmppManager::init();
        WindowTest::SetUp();
        useClock();
    }
    void TearDown() override {
        // The session manager outlives the test, so its progress is reset for the next one.
        XmppManager::instance()->setConnectProgress(XmppManager::ProgressNone);
        WindowTest::TearDown();
    }
    // The banner's wait is measured on the auto lock's clock, so setting now_ moves both. The idle
    // time stays 0.
    void useClock() {
        window_->autoLock()->setSources([this] { return now_; }, [] { return qint64(0); });
    }
    void progress(int value) { XmppManager::instance()->setConnectProgress(value); }
    // The banner's text, or empty when none shows.
    QString banner() const {
        // The widget may be missing or merely hidden; both count as no banner.
        ConnectingWidget *widget = window_->connectingBanner();
        return widget && widget->isVisible() ? widget->text() : QString();
    }

    quint64 now_ = 1000;
};

TEST_F(BannerTest, ShowsOnlyForTheWaitingProgressValues) {
    // With a main page the five second wait does not apply, so texts show although the clock
    // stands at 1000.
    window_->setupMain(false);
    struct Case {
        int progress;
        const char *text;
    };
    for (const Case &c : std::vector<Case>{{0, ""},
                                           {1, "Discoverying..."},
                                           {2, ""},
                                           {3, "Connecting.."},
                                           {4, ""},
                                           {5, "Wait for reconnecting.."},
                                           {6, "Upgrading..."},
                                           {7, ""},
                                           {8, "Fetching message.."},
                                           {9, ""},
                                           {10, ""},
                                           {11, ""},
                                           {-1, ""}}) {
        SCOPED_TRACE(c.progress);
        // Puts a banner up first, so an empty text afterwards means that the value took it down
        // and not that none had been shown.
        progress(3);
        progress(c.progress);
        EXPECT_EQ(banner(), c.text);
    }
}

// Before a main page exists the banner waits for the first 5000 ms; once
// shown, every text change reaches it.
TEST_F(BannerTest, WaitsFiveSecondsWithoutAMainPage) {
    now_ = 5000;
    progress(1);
    // At exactly 5000 the banner still waits; it takes 5001 to show it.
    progress(3);
    EXPECT_EQ(banner(), "");
    now_ = 5001;
    // The same value as before: a repeated progress has to be looked at again, or the banner would
    // not appear once the wait is over.
    progress(3);
    EXPECT_EQ(banner(), "Connecting..");
    // Sets the clock back into the waiting time. A banner that already shows ignores it, but the
    // one asked for after progress 10 has to wait again.
    now_ = 100;
    progress(5);
    EXPECT_EQ(banner(), "Wait for reconnecting..") << "shown already";
    progress(10);
    EXPECT_EQ(window_->connectingBanner(), nullptr);
    progress(3);
    EXPECT_EQ(banner(), "") << "gone again: the wait counts anew";
}

TEST_F(BannerTest, StaysHiddenAfterTheStreamEndedWithAText) {
    window_->setupMain(false);
    progress(5);
    ASSERT_EQ(banner(), "Wait for reconnecting..");
    window_->onXmppStreamError(Xmpp::StreamErrorSessionEnded, "Signed in elsewhere");
    EXPECT_EQ(banner(), "");
    // These are all the values that have a text in the table above, so each would otherwise bring
    // the banner back.
    for (int value : {1, 3, 5, 6, 8}) {
        progress(value);
        EXPECT_EQ(banner(), "") << value;
    }
}

// Bottom left, as wide as the chat list (200 px without one), the shadow's
// height above the 40 px body; it follows the window's size.
TEST_F(BannerTest, SitsAtTheBottomLeft) {
    window_->setupMain(false);
    window_->resize(900, 600);
    progress(3);
    ConnectingWidget *widget = window_->connectingBanner();
    ASSERT_NE(widget, nullptr);
    EXPECT_GE(widget->height(), 40);
    // Without a chat list the width is 200, and the top lies the widget's own height above the
    // window's lower edge at 600.
    EXPECT_EQ(widget->geometry(), QRect(0, 600 - widget->height(), 200, widget->height()));
    window_->resize(1000, 700);
    // QRect::bottom() is the last row inside, so a window 700 high gives 699.
    EXPECT_EQ(widget->geometry().bottom(), 699);
    EXPECT_EQ(widget->text(), "Connecting..");
}

}  // namespace
