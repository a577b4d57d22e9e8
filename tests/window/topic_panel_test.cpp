// The topic side panel and its list on the real message store: pages of a
// topic over three days, day separators, removal, a member's messages, late
// pages, geometry, closing, the topic bar and the export file.
#include "history_fixture.h"

#include "app/chat_background.h"
#include "history/history_item.h"
#include "log_capture.h"
#include "style/style_screen.h"
#include "gui/flat_button.h"
#include "gui/image_button.h"
#include "gui/scroll_area.h"
#include "gui/waiting_label.h"
#include "window/topic_bar.h"
#include "window/topic_side_list.h"
#include "window/topic_side_panel.h"

#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The group all the panel's contents come from, except in the late page test, which also binds the
// panel to the contact u2 under the same topic name.
const QString kGroup = QStringLiteral("u2_1");
const QString kTopic = QStringLiteral("#plan");

// Puts a real SideBarWidget into a bare host window and replaces its Shell with recorders, so that
// a test can read what the panel asked of its surroundings: save dialogs in asked_, boxes in
// informed_, focus returns as a count. Messages go into the real store through post(), and the
// tests then drive the panel in the order the main widget would, content first and geometry
// second.
class TopicPanelTest : public HistoryTest {
protected:
    void SetUp() override {
        HistoryTest::SetUp();
        App::initBackground(App::kDefaultBackgroundId, QImage(), true);
        host_.resize(900, 700);
        panel_ = new SideBarWidget(&host_);
        SideBarWidget::Shell shell;
        // Stands in for the save dialog: it notes caption, filter and proposed name as one string
        // joined by bars, then answers with savePath_. An empty savePath_ returns false, which is
        // how a test plays a cancelled dialog.
        shell.askSavePath = [this](QString& path, const QString& caption, const QString& filter,
                                   const QString& proposed) {
            asked_ << caption + QLatin1Char('|') + filter + QLatin1Char('|') + proposed;
            path = savePath_;
            return !savePath_.isEmpty();
        };
        shell.inform = [this](const QString& text) { informed_ << text; };
        shell.returnFocus = [this] { ++focusReturns_; };
        panel_->setShell(shell);
        host_.show();
    }
    void TearDown() override {
        // The panel goes before the base fixture takes its own state down. It is a child of host_,
        // which lives as long as the fixture object, so without this line the panel would outlast
        // HistoryTest::TearDown. Deleting a child also takes it off its parent's list, so host_
        // does not delete it again.
        delete panel_;
        HistoryTest::TearDown();
    }

    // A message of the group from the sender at that time, with its text.
    static void post(const QString& id, const QDateTime& when, const QString& sender, const QString& text) {
        // The last argument but one is the time in milliseconds since the epoch. The text is set
        // before addMessage, so the store never holds the message without its topic.
        Xmpp::Message* message = make(id, kGroup, sender, when.toMSecsSinceEpoch(), 0);
        message->setContent(text);
        messages()->addMessage(kGroup, message);
    }
    // 120 messages of the topic, 40 a day over three days, by two members,
    // each followed by a message of no topic.
    static void postThreeDays() {
        for (int i = 0; i < 120; ++i) {
            // Spreads 40 messages over ten hours, four an hour. For i = 47 the day is 1 + 47 / 40
            // = 2, the hour 8 + 7 / 4 = 9 and the minute 3 * 10 = 30, so p047 is sent on day 2 at
            // 09:30, by u3 since 47 is odd.
            const QDateTime when = at(1 + i / 40, 8 + (i % 40) / 4, (i % 4) * 10);
            const QString sender = i % 2 ? QStringLiteral("u3") : QStringLiteral("u2");
            // Three digits padded with zeros, so the ids sort like the times: p009 comes before
            // p010.
            post(QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')), when, sender,
                 QStringLiteral("#plan step %1").arg(i));
            // One minute after its topic message and nine or more before the next, so the two
            // kinds alternate in the store and a topic page has to skip every second message. Each
            // member ends up with 60 of either kind.
            post(QStringLiteral("o%1").arg(i, 3, 10, QLatin1Char('0')), when.addSecs(60), sender,
                 QStringLiteral("no topic %1").arg(i));
        }
    }
    SideHistoryInner* list() const { return panel_->list(); }
    // What the main widget does: the content, then the chat area.
    void showTopic(const QString& peer = kGroup) {
        // The order matters: the panel's geometry depends on what it shows, and an empty panel
        // ignores setPanelGeometry.
        panel_->showTopic(peer, kTopic);
        panel_->setPanelGeometry(QRect(300, 0, 600, 700), true);
    }
    void showMember(const QString& member) {
        panel_->showGroupMessage(kGroup, member);
        panel_->setPanelGeometry(QRect(300, 0, 600, 700), false);
    }
    // Returns at once when nothing is loading, so it does not prove that a load ever began; tests
    // that care check loading() first. False means that the load was still running after ten
    // seconds.
    bool waitIdle() {
        return QTest::qWaitFor([this] { return !list()->loading(); }, 10000);
    }
    // The list's rows without the day separators, so that page sizes can be compared with message
    // counts.
    QStringList messageRows() const {
        QStringList ids;
        for (const QString& row : list()->rows()) {
            if (!row.startsWith(QLatin1String("day:"))) {
                ids << row;
            }
        }
        return ids;
    }

    QWidget host_;
    SideBarWidget* panel_ = nullptr;
    QString savePath_;
    QStringList asked_, informed_;
    int focusReturns_ = 0;
};

TEST_F(TopicPanelTest, PagesOfFiftyUntilTheTopicEndsWithADayAboveEachDay) {
    postThreeDays();
    showTopic();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(messageRows().size(), 50);
    EXPECT_EQ(messageRows().last(), QStringLiteral("p119"));
    // The newest page came first, so these are older ones: 50 + 50 = 100, then the 20 that remain.
    // The short page is what tells the list that the topic has ended.
    for (int expected : {100, 120}) {
        list()->loadMore();
        // Checked before the event loop runs again: the page must arrive later, not inside
        // loadMore().
        ASSERT_TRUE(list()->loading());
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(messageRows().size(), expected);
    }
    EXPECT_FALSE(list()->hasMore());
    // Past the end a further request must not start a load.
    list()->loadMore();
    EXPECT_FALSE(list()->loading());

    const QStringList rows = list()->rows();
    // Each separator takes a row of its own: day 1 at 0 with messages at 1 to 40, day 2 at 41 with
    // messages at 42 to 81, day 3 at 82. Pages were cut at 50, in the middle of a day, so the
    // total of three also shows that joining pages leaves no second separator for a day.
    EXPECT_EQ(rows.at(0), QStringLiteral("day:2026-03-01"));
    EXPECT_EQ(rows.at(41), QStringLiteral("day:2026-03-02"));
    EXPECT_EQ(rows.at(82), QStringLiteral("day:2026-03-03"));
    EXPECT_EQ(rows.filter(QStringLiteral("day:")).size(), 3);
    EXPECT_EQ(rows.at(1), QStringLiteral("p000"));
    EXPECT_EQ(rows.last(), QStringLiteral("p119"));
}

// A full page cannot tell whether anything lies behind it, so hasMore() stays true after exactly
// 50 messages. It takes one more request, which brings nothing, to end the topic.
TEST_F(TopicPanelTest, ExactlyAPageAsksOnceMoreAndStops) {
    for (int i = 0; i < 50; ++i) {
        post(QStringLiteral("p%1").arg(i), at(4, 9, i), QStringLiteral("u2"), QStringLiteral("#plan %1").arg(i));
    }
    showTopic();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(list()->hasMore());
    list()->loadMore();
    EXPECT_TRUE(list()->loading());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(messageRows().size(), 50);
    EXPECT_FALSE(list()->hasMore());
    list()->loadMore();
    EXPECT_FALSE(list()->loading());
}

TEST_F(TopicPanelTest, RemovingTheOnlyMessageOfADayTakesItsDayAlong) {
    post(QStringLiteral("a1"), at(1, 9), QStringLiteral("u2"), QStringLiteral("#plan a1"));
    post(QStringLiteral("b1"), at(2, 9), QStringLiteral("u2"), QStringLiteral("#plan b1"));
    post(QStringLiteral("b2"), at(2, 10), QStringLiteral("u3"), QStringLiteral("#plan b2"));
    post(QStringLiteral("c1"), at(3, 9), QStringLiteral("u2"), QStringLiteral("#plan c1"));
    const struct {
        const char* removed;
        const char* rows;
    } cases[] = {
        {"a1", "day:2026-03-02 b1 b2 day:2026-03-03 c1"},
        {"b1", "day:2026-03-01 a1 day:2026-03-02 b2 day:2026-03-03 c1"},
        {"b2", "day:2026-03-01 a1 day:2026-03-02 b1 day:2026-03-03 c1"},
        {"c1", "day:2026-03-01 a1 day:2026-03-02 b1 b2"},
        {"gone", "day:2026-03-01 a1 day:2026-03-02 b1 b2 day:2026-03-03 c1"},
    };
    for (const auto& c : cases) {
        // Emptying the panel first forces a fresh load, because showing the same topic again keeps
        // the rows as they are. The store still holds all four messages, so the removal of one
        // case does not carry over to the next.
        panel_->showTopic(QString(), QString());
        showTopic();
        ASSERT_TRUE(waitIdle());
        // Taken once the page is in; a height read during the load would make the comparison below
        // meaningless.
        const int before = list()->contentHeight();
        panel_->removeMessage(QString::fromLatin1(c.removed));
        EXPECT_EQ(list()->rows().join(QLatin1Char(' ')), QString::fromLatin1(c.rows)) << c.removed;
        // The height must shrink for a message that was listed and stay the same for an unknown
        // id.
        EXPECT_EQ(list()->contentHeight() < before, QString::fromLatin1(c.removed) != QLatin1String("gone"));
    }
}

// The chat view and the panel use the same HistoryItem, whose height belongs to one width at a
// time. The panel has to lay it out for its own width and leave the chat's values in place
// afterwards, or the chat view would draw with the wrong height.
TEST_F(TopicPanelTest, SharedItemsKeepTheChatViewsLayout) {
    post(QStringLiteral("long"), at(1, 9), QStringLiteral("u2"),
         QStringLiteral("#plan ") + QStringLiteral("a long line of words that wraps ").repeated(12));
    History* history = Histories::findOrInsert(kGroup, 0);
    history->addNewerSlice({QStringLiteral("long")});
    history->resize(800);
    HistoryItem* item = historyItem(kGroup, QStringLiteral("long"));
    ASSERT_TRUE(item);
    // Kept from the layout at 800 pixels, before the panel touches the item.
    const int chatHeight = item->height;

    panel_->showTopic(kGroup, kTopic);
    panel_->setPanelGeometry(QRect(0, 0, 320, 700), false);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(messageRows(), QStringList{QStringLiteral("long")});
    // Narrower, so the panel's bubble is taller than the chat view's.
    EXPECT_GT(list()->contentHeight(), chatHeight);
    // Rendering is a second occasion on which the panel may lay the item out, so the chat's width
    // and height are compared after it.
    panel_->grab();
    EXPECT_EQ(history->width, 800);
    EXPECT_EQ(item->height, chatHeight);
}

TEST_F(TopicPanelTest, AMembersPanelListsOnlyThatMember) {
    postThreeDays();
    showMember(QStringLiteral("u3"));
    while (list()->hasMore()) {
        list()->loadMore();
        ASSERT_TRUE(waitIdle());
    }
    const QStringList shown = messageRows();
    // u3 sent the messages with an odd number: 60 in the topic and 60 outside it.
    ASSERT_EQ(shown.size(), 120);
    for (const QString& id : shown) {
        EXPECT_EQ(messages()->message(id)->src(), QStringLiteral("u3")) << id.toStdString();
    }
    // Both kinds of the member's messages, topic or none.
    EXPECT_TRUE(shown.contains(QStringLiteral("p119")));
    EXPECT_TRUE(shown.contains(QStringLiteral("o119")));
    // isVisibleTo() asks about the child's own state relative to the panel, so the answer does not
    // depend on the panel being on screen.
    EXPECT_TRUE(panel_->closeButton()->isVisibleTo(panel_));
    EXPECT_FALSE(panel_->topicBar()->isVisibleTo(panel_));
}

TEST_F(TopicPanelTest, APageAskedForEarlierContentNeverShows) {
    postThreeDays();
    post(QStringLiteral("mine"), at(5, 9), QStringLiteral("u1001"), QStringLiteral("#plan from me"));
    Xmpp::Message* other = make(QStringLiteral("c1"), QStringLiteral("u2"), QStringLiteral("u2"), at(5, 9).toMSecsSinceEpoch(), 0);
    other->setContent(QStringLiteral("#plan in the contact's chat"));
    messages()->addMessage(QStringLiteral("u2"), other);

    // Cleared, then bound to a member: the topic's page goes nowhere.
    panel_->showTopic(kGroup, kTopic);
    // Works on the list beneath the panel while the topic's first page is still under way. If that
    // page were accepted, rows of u2 and u3 would stand beside the single message from u1001.
    list()->clear();
    list()->showGroupMessage(kGroup, QStringLiteral("u1001"));
    list()->loadMore();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(messageRows(), QStringList{QStringLiteral("mine")});

    // Bound to another chat while the group's page is on its way.
    panel_->showTopic(kGroup, kTopic);
    // Only the chat differs, the topic name is the same, so a late page has to be told apart by
    // more than its topic.
    panel_->showTopic(QStringLiteral("u2"), kTopic);
    ASSERT_TRUE(waitIdle());
    // The new content may be idle before the group's page arrives; this wait gives the late one
    // time to do harm.
    QTest::qWait(50);
    EXPECT_EQ(messageRows(), QStringList{QStringLiteral("c1")});
}

// In the wide layout a member's panel is 600 pixels wide and sits at the right edge of the area:
// 300 + 800 - 600 = 500. In the other three combinations the panel fills the area.
TEST_F(TopicPanelTest, GeometryByModeAndLayout) {
    post(QStringLiteral("a1"), at(1, 9), QStringLiteral("u2"), QStringLiteral("#plan a1"));
    const QRect area(300, 0, 800, 600);
    const struct {
        bool member;
        bool wide;
        QRect geometry;
    } cases[] = {
        {true, true, QRect(500, 0, 600, 600)},
        {true, false, area},
        {false, true, area},
        {false, false, area},
    };
    for (const auto& c : cases) {
        panel_->showTopic(QString(), QString());
        // Starts from a size that no case expects, so a geometry left over from the previous case
        // cannot pass.
        panel_->setGeometry(0, 0, 10, 10);
        if (c.member) {
            panel_->showGroupMessage(kGroup, QStringLiteral("u2"));
        } else {
            panel_->showTopic(kGroup, kTopic);
        }
        panel_->setPanelGeometry(area, c.wide);
        EXPECT_EQ(panel_->geometry(), c.geometry) << c.member << c.wide;
        // The same request again leaves a moved panel where it is.
        panel_->move(1, 1);
        panel_->setPanelGeometry(area, c.wide);
        EXPECT_EQ(panel_->pos(), QPoint(1, 1));
    }
    // A member's panel becoming a topic's in the same area takes all of it.
    panel_->showGroupMessage(kGroup, QStringLiteral("u2"));
    panel_->setPanelGeometry(area, true);
    // Area and layout are those of the request before; the changed content alone must make the
    // panel work out its geometry again.
    panel_->showTopic(kGroup, kTopic);
    panel_->setPanelGeometry(area, true);
    EXPECT_EQ(panel_->geometry(), area);
    // An empty panel does not move.
    panel_->showTopic(QString(), QString());
    panel_->move(1, 1);
    panel_->setPanelGeometry(QRect(5, 5, 50, 50), true);
    EXPECT_EQ(panel_->pos(), QPoint(1, 1));
}

TEST_F(TopicPanelTest, TheSameTopicAgainNeitherReloadsNorScrolls) {
    postThreeDays();
    showTopic();
    ASSERT_TRUE(waitIdle());
    // Scrolling may itself ask for an older page, hence the second wait: position and rows are
    // recorded only when nothing can change them any more.
    panel_->scrollArea()->scrollToY(700);
    ASSERT_TRUE(waitIdle());
    const int top = panel_->scrollArea()->scrollTop();
    const QStringList rows = list()->rows();
    showTopic();
    EXPECT_FALSE(list()->loading());
    EXPECT_EQ(list()->rows(), rows);
    EXPECT_EQ(panel_->scrollArea()->scrollTop(), top);
    EXPECT_EQ(panel_->topicBar()->title(), kTopic);
}

TEST_F(TopicPanelTest, ClosingSlidesOutThenHidesAndReturnsTheFocus) {
    post(QStringLiteral("a1"), at(1, 9), QStringLiteral("u2"), QStringLiteral("#plan a1"));
    for (bool byBack : {true, false}) {
        if (byBack) {
            panel_->showTopic(kGroup, kTopic);
        } else {
            panel_->showGroupMessage(kGroup, QStringLiteral("u2"));
        }
        panel_->setPanelGeometry(QRect(300, 0, 600, 700), false);
        // Hidden after its geometry is set, so that slideIn() starts from a closed panel and has a
        // final place to reach.
        panel_->hide();
        panel_->slideIn();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !panel_->sliding(); }, 20000));
        EXPECT_EQ(panel_->geometry(), QRect(300, 0, 600, 700));
        // The counter runs on through both rounds, so each round compares with its own start.
        const int returns = focusReturns_;
        if (byBack) {
            // A release without a press is enough for the topic bar's back area; the member's
            // panel has a real button instead, which gets a full click.
            QMouseEvent release(QEvent::MouseButtonRelease, panel_->topicBar()->backArea().center(), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(panel_->topicBar(), &release);
        } else {
            QTest::mouseClick(panel_->closeButton(), Qt::LeftButton);
        }
        // Closing is not immediate: during the slide the panel stays visible and keeps the focus.
        // Only at the end does it hide, give the focus back once and drop its content.
        EXPECT_TRUE(panel_->sliding());
        EXPECT_TRUE(panel_->isVisible());
        EXPECT_EQ(focusReturns_, returns);
        ASSERT_TRUE(QTest::qWaitFor([this] { return panel_->isHidden(); }, 20000));
        EXPECT_EQ(focusReturns_, returns + 1);
        EXPECT_TRUE(panel_->peerName().isEmpty());
        EXPECT_EQ(list()->mode(), SideHistoryInner::Mode::Empty);
    }
}

// The end of a slide out hides and empties the panel. Content requested in the meantime must call
// that off, even when it is the very topic already shown, which otherwise counts as no change.
TEST_F(TopicPanelTest, ContentAskedForWhileSlidingOutSlidesBackIn) {
    post(QStringLiteral("a1"), at(1, 9), QStringLiteral("u2"), QStringLiteral("#plan a1"));
    const QRect area(300, 0, 600, 700);
    for (bool member : {false, true}) {
        panel_->showTopic(kGroup, kTopic);
        panel_->setPanelGeometry(area, false);
        panel_->hide();
        panel_->slideIn();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !panel_->sliding(); }, 20000));
        panel_->onGoBack();
        ASSERT_TRUE(panel_->sliding());
        // What the main widget does for a tag or a member clicked meanwhile.
        if (member) {
            panel_->showGroupMessage(kGroup, QStringLiteral("u2"));
        } else {
            panel_->showTopic(kGroup, kTopic);
        }
        panel_->setPanelGeometry(area, false);
        panel_->slideIn();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !panel_->sliding(); }, 20000));
        // Lets anything still queued from the abandoned slide out run before the state is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(panel_->isVisible()) << member;
        EXPECT_EQ(panel_->geometry(), area) << member;
        EXPECT_EQ(panel_->peerName(), kGroup) << member;
        EXPECT_EQ(list()->mode(), member ? SideHistoryInner::Mode::Member : SideHistoryInner::Mode::Topic);
        panel_->showGroupMessage(QString(), QString());
    }
}

TEST_F(TopicPanelTest, TheBackAreaFollowsTheTitleAndIsMirroredRightToLeft) {
    TopicBar* bar = panel_->topicBar();
    bar->resize(600, bar->height());
    bar->setTitle(QStringLiteral("#a"));
    const QRect shortArea = bar->backArea();
    bar->setTitle(QStringLiteral("#a-much-longer-topic"));
    const QRect longArea = bar->backArea();
    EXPECT_GT(longArea.width(), shortArea.width());
    EXPECT_EQ(longArea.left(), shortArea.left());

    int backs = 0;
    QObject::connect(bar, &TopicBar::goBack, [&] { ++backs; });
    // The first point lies 20 pixels right of the area and must do nothing, the second is its
    // centre, so exactly one goBack is expected.
    for (const QPoint& at : {QPoint(longArea.right() + 20, longArea.center().y()), longArea.center()}) {
        QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &release);
    }
    EXPECT_EQ(backs, 1);

    rtlFlag = true;
    // Setting the same title again makes the bar lay itself out under the changed flag. Both
    // rectangles are copied before the flag, which is global, is put back, so a failed check
    // cannot leave later tests mirrored.
    bar->setTitle(bar->title());
    const QRect title = bar->titleRect();
    const QRect mirroredArea = bar->backArea();
    rtlFlag = false;
    EXPECT_TRUE(QRect(QPoint(), bar->size()).contains(title)) << title.x() << " " << title.width();
    // QRect::right() is the last pixel inside, hence the 1: in a bar 600 wide, an area starting at
    // 10 would end at 589 when mirrored.
    EXPECT_EQ(mirroredArea.right(), bar->width() - 1 - longArea.left());
}

TEST_F(TopicPanelTest, ExportWritesTheTopicOnceAtATime) {
    post(QStringLiteral("a1"), at(1, 9, 5), QStringLiteral("u2"), QString::fromUtf8("#plan 计划 \xF0\x9F\x98\x80 ready"));
    post(QStringLiteral("a2"), at(1, 10), QStringLiteral("u3"), QStringLiteral("#plan second"));
    // Begins with the same letters as the topic but is another one, so it must be missing from the
    // file.
    post(QStringLiteral("n1"), at(1, 11), QStringLiteral("u3"), QStringLiteral("#planning other"));
    showTopic();
    ASSERT_TRUE(waitIdle());

    // A cancelled dialog exports nothing.
    QTest::mouseClick(panel_->topicBar()->exportButton(), Qt::LeftButton);
    // savePath_ is still empty here, so the dialog counts as cancelled.
    ASSERT_EQ(asked_.size(), 1);
    EXPECT_EQ(asked_.first(), QStringLiteral("Save file|Text files (*.txt);;All files (*.*)|#plan.txt"));
    EXPECT_FALSE(list()->exporting());

    QTemporaryDir folder;
    savePath_ = folder.filePath(QStringLiteral("plan.txt"));
    LogCapture log;
    panel_->onExportTopic();
    ASSERT_TRUE(list()->exporting());
    EXPECT_TRUE(panel_->exportLabel()->isVisibleTo(panel_));
    // A second one while the first runs: the box, and no dialog.
    panel_->onExportTopic();
    EXPECT_EQ(informed_, QStringList{QStringLiteral("Exporting topic now, please wait finish.")});
    // One cancelled and one accepted dialog; the refused export adds none.
    EXPECT_EQ(asked_.size(), 2);
    // Goes past the panel's own check: the list refuses a second run as well and says so in the
    // log.
    list()->exportTopic(savePath_);
    EXPECT_TRUE(log.contains(QStringLiteral("export topic busy:")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !list()->exporting(); }, 10000));
    EXPECT_FALSE(panel_->exportLabel()->isVisibleTo(panel_));

    QFile file(savePath_);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString time1 = at(1, 9, 5).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"));
    const QString time2 = at(1, 10).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"));
    // Compared byte by byte: a UTF-8 byte order mark, CRLF line ends, oldest message first and a
    // blank line after each. The emoji needs two UTF-16 units in a QString, so it would show a
    // conversion that handles units one at a time.
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF") +
                                  QString::fromUtf8("nick u2: #plan 计划 \xF0\x9F\x98\x80 ready\r\nTime: %1\r\n\r\n"
                                                    "nick u3: #plan second\r\nTime: %2\r\n\r\n")
                                      .arg(time1, time2)
                                      .toUtf8());
}

}  // namespace
