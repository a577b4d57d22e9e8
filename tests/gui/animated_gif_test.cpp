// The GIF player on real GIF files made by ImageMagick, stepped by hand.
#include "gui/animated_gif.h"
#include "gui/gui_hooks.h"
#include "gui_test_support.h"
#include "picture_fixtures.h"
#include "style_test_support.h"
#include "support/log_capture.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Stands for the history items; the player only passes their addresses.
HistoryItem *item(int n) {
    static char items[4];
    return reinterpret_cast<HistoryItem *>(&items[n]);
}

class Gif : public ::testing::Test {
protected:
    void SetUp() override {
        startGuiAt(k100);
        GuiHooks &hooks = guiHooks();
        hooks.recountDimensions = [this](HistoryItem *i) { recounted.push_back(i); };
        hooks.mainWidgetExists = [] { return true; };
        hooks.historyItemResized = [this](HistoryItem *i) { resized.push_back(i); };
        hooks.repaintHistoryItem = [this](HistoryItem *) { ++repaints; };
    }
    void TearDown() override {
        player.stop(true);
        guiHooks() = GuiHooks();
    }

    ManualClock clock;
    AnimatedGif player;
    PictureFixtures fixtures;
    std::vector<HistoryItem *> recounted, resized;
    int repaints = 0;
};

TEST_F(Gif, ShortDelaysSkipFramesWhenATickComesLate) {
    // 20 ms frames (the shortest Qt's reader reports; it plays 0 and 10 ms as
    // 100 ms) stepped every 140 ms: seven frames a tick.
    const QString path = fixtures.gif(QStringLiteral("fast.gif"), 16, 16, 40, 2);
    player.start(item(0), path);
    ASSERT_TRUE(player.playing());
    EXPECT_EQ(player.framesRead(), 40);
    clock.tick(140);
    EXPECT_NEAR(player.frame(), 7, 1);
    clock.tick(140);
    EXPECT_NEAR(player.frame(), 14, 1);
    EXPECT_GE(repaints, 2);
    const QPixmap frame = player.current();
    EXPECT_EQ(frame.size(), QSize(16, 16));
    // Another size rebuilds from the decoded frame.
    EXPECT_EQ(player.current(8, 4).size(), QSize(8, 4));
    EXPECT_EQ(player.current(16, 16).size(), QSize(16, 16));
    // Wrapping loops forever.
    for (int i = 0; i < 20; ++i) {
        clock.tick(140);
    }
    EXPECT_LT(player.frame(), 40);
    EXPECT_TRUE(player.playing());
}

TEST_F(Gif, ALongGifPlaysASlidingWindowWithinTheBudget) {
    const QString path = fixtures.gif(QStringLiteral("long.gif"), 640, 360, 300, 2);
    player.start(item(0), path);
    ASSERT_TRUE(player.playing());
    EXPECT_EQ(player.framesCount(), 300);
    EXPECT_LT(player.framesRead(), 300);
    const qint64 frameBytes = 640LL * 360 * 4;
    qint64 most = 0;
    // Two loops at 20 ms a frame.
    for (double ms = 0; ms < 2 * 300 * 20 + 100; ms += 20) {
        player.step(ms);
        most = qMax(most, player.heldBytes());
    }
    EXPECT_EQ(player.framesRead(), 300);
    EXPECT_GE(player.reopenCount(), 1);
    EXPECT_LE(most, AnimatedGif::kBudgetBytes + frameBytes);
    EXPECT_FALSE(player.current().isNull());
}

TEST_F(Gif, ALateStepReadsOneFrameAndThePlayerWaitsForIt) {
    // Frames beyond the budget are read as they come due. A frame whose
    // decoding takes longer than it lasts (a few bytes of 1 x 1 frames on a
    // screen of 4000 x 4000 take about three times their 20 ms) must not
    // have the next step decode more of them, and so on without end.
    const QString path = fixtures.gif(QStringLiteral("late.gif"), 1280, 720, 40, 2);
    player.start(item(0), path);
    ASSERT_TRUE(player.playing());
    const int held = player.framesRead();
    ASSERT_LT(held + 3, 40);
    // Due by now: every frame up to the tenth after those held.
    player.step(20 * (held + 10));
    EXPECT_EQ(player.framesRead(), held + 1);
    EXPECT_EQ(player.frame(), held);
    // From there it plays on at the frames' own pace: the next frame
    // follows at once, for its 20 ms.
    player.step(20 * (held + 10) + 10);
    EXPECT_EQ(player.frame(), held + 1);
    EXPECT_EQ(player.framesRead(), held + 2);
    player.step(20 * (held + 10) + 20);
    EXPECT_EQ(player.frame(), held + 1);
    player.step(20 * (held + 10) + 30);
    EXPECT_EQ(player.frame(), held + 2);
    EXPECT_FALSE(player.current().isNull());
}

TEST_F(Gif, TogglingMovesPlaybackAndDeletionDoesNotCallBack) {
    const QString path = fixtures.gif(QStringLiteral("small.gif"), 10, 10, 3, 10);
    player.start(item(0), path);
    EXPECT_EQ(recounted, std::vector<HistoryItem *>{item(0)});
    player.start(item(1), path); // the first item lays out again, then the second
    EXPECT_EQ(recounted, (std::vector<HistoryItem *>{item(0), item(0), item(1)}));
    EXPECT_EQ(player.item(), item(1));
    player.stop(false); // clicking the playing one stops it
    EXPECT_EQ(recounted.back(), item(1));
    EXPECT_FALSE(player.playing());
    player.start(item(2), path);
    const size_t calls = recounted.size();
    player.stop(true); // the played message is being removed
    EXPECT_EQ(recounted.size(), calls);
    EXPECT_EQ(player.current().isNull(), true);
    EXPECT_EQ(clock.manager().runningCount(), 0);

    // Without a main widget the player tells its own listeners.
    guiHooks().mainWidgetExists = [] { return false; };
    QSignalSpy updated(&player, &AnimatedGif::updated);
    player.start(item(3), path);
    clock.tick(150);
    EXPECT_GE(updated.count(), 1);
}

TEST_F(Gif, BadFilesLeaveThePlayerStoppedWithALogLine) {
    const QString good = fixtures.gif(QStringLiteral("good.gif"), 32, 32, 8, 5);
    const QByteArray bytes = PictureFixtures::read(good);
    QByteArray corrupted = bytes;
    for (int i = 30; i < corrupted.size(); ++i) {
        corrupted[i] = char(0xFF);
    }
    // Small frames on a 6000 x 5000 screen: Qt's reader reports the frames'
    // size, yet decodes every frame onto a canvas of the whole screen.
    QByteArray wideScreen = bytes;
    wideScreen.replace(6, 4, QByteArray::fromHex("7017" "8813"));
    // Named .gif, Qt's reader decodes it as one whatever its signature says.
    const QByteArray unsignedScreen = QByteArray("QQQQQQ") + wideScreen.mid(6);
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"truncated.gif", bytes.left(40)},
        {"corrupted.gif", corrupted},
        {"huge.gif", PictureFixtures::hugeGifHeader()},
        {"wide_screen.gif", wideScreen},
        {"unsigned_screen.gif", unsignedScreen},
        {"empty.gif", QByteArray()},
        {"text.gif", QByteArray("GIF89a, or so it says")},
    };
    for (const Case &c : cases) {
        LogCapture log;
        player.start(item(0), fixtures.write(QString::fromLatin1(c.name), c.bytes));
        EXPECT_FALSE(player.playing()) << c.name;
        EXPECT_TRUE(player.current().isNull()) << c.name;
        player.step(1000); // stepping a stopped player touches nothing
        EXPECT_TRUE(log.text().contains(QStringLiteral("gif"))) << c.name;
    }
    {
        // Asked whether it can read such a file, Qt's reader would already
        // decode it onto the whole screen: its content does not make a GIF.
        const LogCapture unsignedLog;
        player.start(item(0), fixtures.write(QStringLiteral("unsigned_again.gif"), unsignedScreen));
        EXPECT_TRUE(unsignedLog.contains(QStringLiteral("gif not playable")));
    }
    LogCapture log;
    player.start(item(0), fixtures.path(QStringLiteral("absent.gif")));
    EXPECT_FALSE(player.playing());
    const QString still = fixtures.make(QStringLiteral("still.png"), {QStringLiteral("-size"), QStringLiteral("4x4"),
                                                                      QStringLiteral("xc:red")});
    player.start(item(0), still);
    EXPECT_FALSE(player.playing());
    EXPECT_TRUE(log.contains(QStringLiteral("gif not playable")));
}

} // namespace

namespace {

TEST_F(Gif, ZeroDelaysPlayAtTheDelayTheReaderReports) {
    // Qt's reader reports a zero GIF delay as 100 ms, as browsers play it, so
    // the player's own 1 ms floor for a zero delay never comes into play.
    const QString path = fixtures.gif(QStringLiteral("zero.gif"), 16, 16, 8, 0);
    player.start(item(0), path);
    ASSERT_TRUE(player.playing());
    clock.tick(99);
    EXPECT_EQ(player.frame(), 0);
    clock.tick(2);
    EXPECT_EQ(player.frame(), 1);
}

} // namespace

namespace {

TEST_F(Gif, ManyTinyFramesAreNotAllReadAhead) {
    // A frame of one pixel is a few bytes of the file and four of pixels,
    // yet each frame held costs its image and pixmap besides; and each one
    // is decoded onto the whole screen. Neither may let the read-ahead take
    // the whole file at start.
    struct Case {
        const char *name;
        int screen, frames, mostRead;
    };
    const std::vector<Case> cases = {
        {"pixels.gif", 1, 300000, 200000},
        {"pixels_wide.gif", 4000, 40, 3},
    };
    for (const Case &c : cases) {
        player.start(item(0), fixtures.write(QString::fromLatin1(c.name),
                                             PictureFixtures::pixelFramesGif(c.screen, c.screen, c.frames)));
        ASSERT_TRUE(player.playing()) << c.name;
        EXPECT_EQ(player.framesCount(), c.frames) << c.name;
        EXPECT_LE(player.framesRead(), c.mostRead) << c.name;
        EXPECT_GE(player.framesRead(), 1) << c.name;
        player.step(20 * player.framesRead() + 10);
        EXPECT_FALSE(player.current().isNull()) << c.name;
        player.stop();
    }
}

} // namespace

namespace {

TEST_F(Gif, AFileReplacedWhilePlayingIsMeasuredAgainAtTheWrap) {
    // Past the read-ahead the first frame is freed, so the wrap reopens the
    // file: by then another may stand under its name, here small frames on a
    // screen of 6000 x 5000 that decoding would allocate for every frame.
    const QString path = fixtures.gif(QStringLiteral("replaced.gif"), 1280, 720, 40, 2);
    player.start(item(0), path);
    ASSERT_TRUE(player.playing());
    ASSERT_LT(player.framesRead(), 40);
    for (double ms = 20; ms < 40 * 20; ms += 20) {
        player.step(ms);
    }
    ASSERT_EQ(player.reopenCount(), 0);
    QByteArray wideScreen = PictureFixtures::read(fixtures.gif(QStringLiteral("small.gif"), 32, 32, 8, 2));
    wideScreen.replace(6, 4, QByteArray::fromHex("7017" "8813"));
    QFile::remove(path);
    fixtures.write(QStringLiteral("replaced.gif"), wideScreen);
    const LogCapture log;
    // The last frame is read in one step, and the wrap comes due in the next.
    player.step(40 * 20 + 10);
    player.step(40 * 20 + 30);
    EXPECT_TRUE(log.contains(QStringLiteral("above the size limit")));
    EXPECT_FALSE(player.playing());
    EXPECT_TRUE(player.current().isNull());
    EXPECT_EQ(recounted.back(), item(0));
}

} // namespace
