// The attention panel offscreen on the real message and peer stores: its
// local pages, the server pages it asks for (answered here by hand), live
// changes, the read confirmations, the top spacer and the slides.
#include "history_fixture.h"

#include "core/qt_printers.h"

#include "app/chat_background.h"
#include "historyUI/attention_message_node.h"
#include "historyUI/attention_model.h"
#include "historyUI/attention_node.h"
#include "historyUI/attention_tree_view.h"
#include "historyUI/attention_widget.h"
#include "historyUI/attention_widget_requests.h"
#include "historyUI/history_widget.h"
#include "storage/settingsvalues.h"
#include "xmpp/model/group.h"
#include "xmpp/store/peerstore.h"

#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

using Xmpp::Message;

const QString kGroupId = QStringLiteral("u2_1");

// Records what the panel asks of the session and answers with numbered ids.
class RecordedRequests : public AttentionRequests {
public:
    QString getGroupAttentionMessages(const QString& group, quint64 startSeqNo, int pageSize) override {
        pages << QStringLiteral("%1@%2/%3").arg(group).arg(startSeqNo).arg(pageSize);
        return connected ? QStringLiteral("page%1").arg(pages.size()) : QString();
    }
    QString confirmGroupTopMessage(const QString& group, const QList<quint64>& seqNos) override {
        QStringList numbers;
        for (quint64 seqNo : seqNos) {
            numbers << QString::number(seqNo);
        }
        confirmations << group + QLatin1Char(':') + numbers.join(QLatin1Char(','));
        return QStringLiteral("confirm");
    }

    bool connected = true;
    QStringList pages;
    QStringList confirmations;
};

class AttentionWidgetTest : public HistoryTest {
protected:
    void SetUp() override {
        HistoryTest::SetUp();
        App::initBackground(App::kDefaultBackgroundId, QImage(), true);
        securityWas_ = Local::settings().securityMode;
        Local::settings().securityMode = true;
        setAttentionRequests(&requests_);
    }
    void TearDown() override {
        delete panel_;
        setAttentionRequests(nullptr);
        Local::settings().securityMode = securityWas_;
        HistoryTest::TearDown();
    }

    // An attention message of the group, one minute after the last one.
    Message* attentionMessage(const QString& id, quint64 seqNo, Message::MessageDir dir = Message::Recv) {
        Message* m = make(id, kGroupId, dir == Message::Send ? QStringLiteral("u1001") : QStringLiteral("u2"),
                          at(5, 8).addSecs(60 * minute_++).toMSecsSinceEpoch(), seqNo, dir);
        m->setState(Message::Success);
        m->setAttention(true);
        messages()->addMessage(kGroupId, m);
        return m;
    }
    // Numbered ones a1..an with sequence numbers 100 + i.
    void attentionMessages(int count) {
        for (int i = 1; i <= count; ++i) {
            attentionMessage(QStringLiteral("a%1").arg(i), 100 + i);
        }
    }

    AttentionWidget* open(int width = 400, int height = 300) {
        panel_ = new AttentionWidget();
        panel_->resize(width, height);
        panel_->show();
        panel_->setGroup(kGroupId);
        settle();
        return panel_;
    }
    // The panel the chat page opens over the group's chat.
    void openOnPage(HistoryWidget& page) {
        page.resize(600, 500);
        page.show();
        page.showHistory(kGroupId, QString());
        page.setAttentionPanelShown(true);
        panel_ = page.findChild<AttentionWidget*>();
        ASSERT_TRUE(panel_);
        settle();
    }
    // Until no local page is pending.
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !panel_->firstPageTask() && !panel_->olderPageTask(); }, 5000));
        QCoreApplication::processEvents();
    }
    QScrollBar* bar() const { return panel_->view()->verticalScrollBar(); }
    // The ids shown, in the list's order.
    QStringList shown() const {
        QStringList ids;
        for (const HistoryItemBase* day : panel_->model()->root()->children()) {
            for (const HistoryItemBase* node : day->children()) {
                ids << node->id();
            }
        }
        return ids;
    }
    // The top of the message's row in the view.
    int rowTop(const QString& id) const {
        return panel_->view()->visualRect(panel_->model()->indexOf(panel_->model()->itemById(id))).top();
    }
    // Empties the group for the next round of a table.
    void dropGroupMessages() {
        delete panel_;
        messages()->removeMessages(kGroupId, {});
        minute_ = 0;
    }

    RecordedRequests requests_;
    QPointer<AttentionWidget> panel_;
    bool securityWas_ = false;
    int minute_ = 0;
};

TEST_F(AttentionWidgetTest, FirstPageShowsTheNewestAtTheBottomAndTheSameGroupDoesNotReload) {
    attentionMessages(3);
    open();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3")}));
    EXPECT_FALSE(panel_->emptyLabel()->isVisibleTo(panel_));
    EXPECT_EQ(bar()->value(), bar()->maximum());
    EXPECT_TRUE(panel_->allLocalLoaded());
    // The local chain ended at once: the server is asked from the oldest.
    EXPECT_EQ(requests_.pages, QStringList{QStringLiteral("u2_1@101/30")});

    panel_->setGroup(kGroupId);
    EXPECT_FALSE(panel_->firstPageTask());
    EXPECT_EQ(shown().size(), 3);

    // Another group empties the list; with nothing stored the empty picture
    // shows, centred once painted.
    panel_->setGroup(QStringLiteral("u3_1"));
    settle();
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(panel_->emptyLabel()->isVisibleTo(panel_));
    panel_->grab();
    const QLabel* empty = panel_->emptyLabel();
    EXPECT_EQ(empty->pos(), QPoint((400 - empty->width()) / 2, (300 - empty->height()) / 2));
}

TEST_F(AttentionWidgetTest, ARowShownLiveBeforeTheFirstPageIsNotCoveredByTheEmptyPicture) {
    // The group's only attention message arrives while the first page is
    // read: shown live, and the page brings nothing new.
    Message* live = attentionMessage(QStringLiteral("live"), 200);
    panel_ = new AttentionWidget();
    panel_->resize(400, 300);
    panel_->show();
    panel_->setGroup(kGroupId);
    ASSERT_TRUE(panel_->firstPageTask());
    panel_->newMessageReceived(live);
    settle();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("live")});
    EXPECT_FALSE(panel_->emptyLabel()->isVisibleTo(panel_));
}

TEST_F(AttentionWidgetTest, LocalPagesOf29EndAndOf30GoOn) {
    for (int stored : {29, 30}) {
        SCOPED_TRACE(stored);
        attentionMessages(stored);
        open();
        EXPECT_EQ(shown().size(), stored);
        EXPECT_EQ(panel_->allLocalLoaded(), stored < 30);
        EXPECT_TRUE(requests_.pages.isEmpty());
        // At the top the rest of the local chain is read (30: the anchor
        // alone comes back), then the server is asked from the oldest.
        bar()->setValue(bar()->minimum());
        settle();
        EXPECT_EQ(shown().size(), stored);
        EXPECT_TRUE(panel_->allLocalLoaded());
        EXPECT_EQ(requests_.pages, QStringList{QStringLiteral("u2_1@101/30")});
        requests_.pages.clear();
        dropGroupMessages();
    }
}

TEST_F(AttentionWidgetTest, OlderPagesComeInOrderAndKeepTheDistanceFromTheBottom) {
    attentionMessages(70);
    open();
    EXPECT_EQ(shown().size(), 30);
    EXPECT_EQ(shown().last(), QStringLiteral("a70"));
    EXPECT_FALSE(panel_->olderPageTask());

    // Scrolled into the top view height: the next 29 before the oldest.
    bar()->setValue(bar()->minimum() + 1);
    const int offset = rowTop(QStringLiteral("a41"));
    settle();
    EXPECT_EQ(shown().size(), 59);
    EXPECT_EQ(shown().at(0), QStringLiteral("a12"));
    // The row that was at the top is still there.
    EXPECT_EQ(rowTop(QStringLiteral("a41")), offset);

    bar()->setValue(bar()->minimum());
    settle();
    EXPECT_EQ(shown().size(), 70);
    EXPECT_TRUE(panel_->allLocalLoaded());
    // The last 11 filled more than a view: the server waits for the top.
    EXPECT_TRUE(requests_.pages.isEmpty());
    bar()->setValue(bar()->minimum());
    EXPECT_EQ(requests_.pages, QStringList{QStringLiteral("u2_1@101/30")});
    EXPECT_EQ(panel_->serverRequest(), QStringLiteral("page1"));
}

TEST_F(AttentionWidgetTest, ServerAnswersByRequestId) {
    attentionMessages(2);
    open();
    ASSERT_EQ(panel_->serverRequest(), QStringLiteral("page1"));

    // A stale id changes nothing.
    panel_->onGetGroupAttentionMsgsReceived(QStringLiteral("page0"), kGroupId, {QStringLiteral("x")}, true);
    panel_->onGetGroupAttentionMsgsFailed(QStringLiteral("page0"));
    EXPECT_EQ(panel_->serverRequest(), QStringLiteral("page1"));
    EXPECT_FALSE(panel_->allServerLoaded());

    // The session stored two older ones; the answer resumes local paging.
    minute_ = -10;
    attentionMessage(QStringLiteral("s1"), 90);
    attentionMessage(QStringLiteral("s2"), 91);
    panel_->onGetGroupAttentionMsgsReceived(QStringLiteral("page1"), kGroupId,
                                            {QStringLiteral("s1"), QStringLiteral("s2")}, false);
    EXPECT_TRUE(panel_->serverRequest().isEmpty() || panel_->olderPageTask());
    settle();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("a1"),
                                    QStringLiteral("a2")}));
    // Once the local chain is read through, the next server page goes from
    // the new oldest.
    EXPECT_EQ(requests_.pages, (QStringList{QStringLiteral("u2_1@101/30"), QStringLiteral("u2_1@90/30")}));

    // A failure ends server paging; nothing more is asked on scrolling.
    panel_->onGetGroupAttentionMsgsFailed(QStringLiteral("page2"));
    EXPECT_TRUE(panel_->allServerLoaded());
    panel_->onScrolled();
    EXPECT_EQ(requests_.pages.size(), 2);
}

TEST_F(AttentionWidgetTest, ServerPagingStopsWhereItMakesNoProgress) {
    attentionMessages(1);
    requests_.connected = false;
    open();
    // Not connected: nothing was sent and the next scroll tries again.
    EXPECT_TRUE(panel_->serverRequest().isEmpty());
    EXPECT_FALSE(panel_->allServerLoaded());
    requests_.connected = true;
    panel_->onScrolled();
    ASSERT_EQ(panel_->serverRequest(), QStringLiteral("page2"));
    // An answer that names only what is shown would ask from the same
    // number again.
    panel_->onGetGroupAttentionMsgsReceived(QStringLiteral("page2"), kGroupId, {QStringLiteral("a1")}, false);
    settle();
    EXPECT_TRUE(panel_->allServerLoaded());
    EXPECT_EQ(requests_.pages.size(), 2);
}

TEST_F(AttentionWidgetTest, BadPagesAndStaleResultsAreSkipped) {
    attentionMessages(2);
    Message* other = make(QStringLiteral("elsewhere"), QStringLiteral("u2"), QStringLiteral("u2"),
                          at(5, 9).toMSecsSinceEpoch(), 5);
    other->setAttention(true);
    messages()->addMessage(QStringLiteral("u2"), other);
    panel_ = new AttentionWidget();
    panel_->resize(400, 300);
    panel_->setGroup(kGroupId);
    const TaskId first = panel_->firstPageTask();
    ASSERT_TRUE(first);
    // Unknown ids and a message of another chat, as if that page came first.
    panel_->onAttentionLoaded(first, {QStringLiteral("missing"), QString(), QStringLiteral("elsewhere")});
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(panel_->emptyLabel()->isVisibleTo(panel_));
    // The real page's result is stale now.
    QTest::qWait(200);
    EXPECT_TRUE(shown().isEmpty());
    panel_->onAttentionLoaded(nullptr, {QStringLiteral("a1")});
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(AttentionWidgetTest, SecurityModeClosedShowsOnlyTheEmptyPicture) {
    attentionMessages(3);
    Local::settings().securityMode = false;
    panel_ = new AttentionWidget();
    panel_->resize(400, 300);
    panel_->show();
    panel_->setGroup(kGroupId);
    EXPECT_TRUE(panel_->loadStarted());
    EXPECT_FALSE(panel_->firstPageTask());
    EXPECT_TRUE(panel_->emptyLabel()->isVisibleTo(panel_));
    panel_->onScrolled();
    panel_->newMessageReceived(attentionMessage(QStringLiteral("live"), 200));
    panel_->onMsgAttentionChanged(kGroupId, QStringLiteral("a1"));
    QTest::qWait(100);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(requests_.pages.isEmpty());
}

TEST_F(AttentionWidgetTest, AttentionSetAndRemovedLive) {
    // Older messages without attention, then enough attention ones to scroll.
    Message* old = make(QStringLiteral("old"), kGroupId, QStringLiteral("u2"), at(4, 8).toMSecsSinceEpoch(), 50);
    messages()->addMessage(kGroupId, old);
    attentionMessages(20);
    open();
    ASSERT_EQ(shown().size(), 20);
    ASSERT_EQ(bar()->value(), bar()->maximum());

    // At the bottom, a new one shows there.
    panel_->newMessageReceived(attentionMessage(QStringLiteral("new"), 300));
    EXPECT_EQ(shown().last(), QStringLiteral("new"));
    EXPECT_EQ(bar()->value(), bar()->maximum());
    // One the chat does not know the sender of stays out.
    Message* stranger = make(QStringLiteral("stranger"), kGroupId, QStringLiteral("u99"),
                             at(5, 20).toMSecsSinceEpoch(), 301);
    stranger->setAttention(true);
    panel_->newMessageReceived(stranger);
    delete stranger;
    EXPECT_FALSE(panel_->model()->hasItem(QStringLiteral("stranger")));

    // Scrolled up: attention set on an older message leaves the rows in view
    // where they were.
    bar()->setValue(bar()->maximum() / 2);
    const int offset = rowTop(QStringLiteral("a10"));
    messages()->setAttention(QStringLiteral("old"));
    panel_->onMsgAttentionChanged(kGroupId, QStringLiteral("old"));
    EXPECT_EQ(shown().at(0), QStringLiteral("old"));
    EXPECT_EQ(rowTop(QStringLiteral("a10")), offset);

    // Another group's change and a cleared mark.
    panel_->onMsgAttentionChanged(QStringLiteral("u3_1"), QStringLiteral("a5"));
    EXPECT_TRUE(panel_->model()->hasItem(QStringLiteral("a5")));
    messages()->clearAttention(QStringLiteral("a5"));
    panel_->onMsgAttentionChanged(kGroupId, QStringLiteral("a5"));
    EXPECT_FALSE(panel_->model()->hasItem(QStringLiteral("a5")));
    EXPECT_EQ(rowTop(QStringLiteral("a10")), offset);
}

TEST_F(AttentionWidgetTest, AMarkOlderThanThePagesLoadedSoFarSkipsNoneOfTheChain) {
    Message* old = make(QStringLiteral("old"), kGroupId, QStringLiteral("u2"), at(4, 8).toMSecsSinceEpoch(), 50);
    messages()->addMessage(kGroupId, old);
    attentionMessages(70);
    open();
    ASSERT_EQ(shown().size(), 30);
    ASSERT_FALSE(panel_->allLocalLoaded());

    // Marked while a41..a70 are shown: the pages still to come bring it.
    messages()->setAttention(QStringLiteral("old"));
    panel_->onMsgAttentionChanged(kGroupId, QStringLiteral("old"));
    panel_->newMessageReceived(old);
    for (int page = 0; page < 4 && shown().size() < 71; ++page) {
        bar()->setValue(bar()->minimum());
        settle();
    }
    EXPECT_EQ(shown().size(), 71);
    EXPECT_EQ(shown().at(0), QStringLiteral("old"));
    EXPECT_EQ(shown().at(1), QStringLiteral("a1"));
}

TEST_F(AttentionWidgetTest, DeletionsBurnsAndRemoteDestroysRemoveTheShownOnes) {
    using Remove = void (AttentionWidget::*)(const QString&, const QStringList&);
    for (Remove remove : {&AttentionWidget::onDeleteLocalMsgReceived, &AttentionWidget::msgBurntReceiptReceived,
                          &AttentionWidget::msgRemoteDestroyReceived}) {
        attentionMessages(3);
        open();
        (panel_->*remove)(QStringLiteral("u3_1"), {QStringLiteral("a1")});
        EXPECT_EQ(shown().size(), 3);
        (panel_->*remove)(kGroupId, {QStringLiteral("missing"), QStringLiteral("a2")});
        EXPECT_EQ(shown(), (QStringList{QStringLiteral("a1"), QStringLiteral("a3")}));
        EXPECT_EQ(bar()->value(), bar()->maximum());
        dropGroupMessages();
    }
    attentionMessages(1);
    open();
    panel_->msgGroupAllBurntReceiptReceived(kGroupId, QStringLiteral("a1"));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(panel_->emptyLabel()->isVisibleTo(panel_));
}

// Deleted or recalled on this device, or the chat cleared: the messages go
// from the store and the chat page hears of it, as after the main widget's
// local removal; no session signal names them.
TEST_F(AttentionWidgetTest, MessagesRemovedOnThisDeviceLeaveThePanelAndPagingGoesOn) {
    attentionMessages(70);
    HistoryWidget page(nullptr);
    ASSERT_NO_FATAL_FAILURE(openOnPage(page));
    ASSERT_EQ(shown().size(), 30);
    ASSERT_EQ(shown().at(0), QStringLiteral("a41"));

    // The oldest shown, which anchors the next page, and one further down.
    messages()->removeMessages(kGroupId, {QStringLiteral("a41"), QStringLiteral("a60")});
    page.peerMessagesRemoved(kGroupId);
    EXPECT_FALSE(panel_->model()->hasItem(QStringLiteral("a41")));
    EXPECT_FALSE(panel_->model()->hasItem(QStringLiteral("a60")));
    EXPECT_EQ(shown().size(), 28);
    bar()->setValue(bar()->minimum());
    settle();
    EXPECT_EQ(shown().size(), 57);
    EXPECT_EQ(shown().at(0), QStringLiteral("a12"));
    EXPECT_TRUE(requests_.pages.isEmpty());

    // The whole chat cleared: nothing is left but the empty picture.
    messages()->removeMessages(kGroupId, {});
    page.peerMessagesRemoved(kGroupId);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(panel_->emptyLabel()->isVisibleTo(panel_));
    page.showHistory(QString(), QString());
}

TEST_F(AttentionWidgetTest, ReceiptsRecomputeTheStatusOfTheShownNode) {
    Message* sent = attentionMessage(QStringLiteral("mine"), 7, Message::Send);
    open();
    auto* node = qobject_cast<HistoryItemMessageBase*>(panel_->model()->itemById(QStringLiteral("mine")));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->statusKind(), HistoryItemMessageBase::GroupSent);
    sent->setReadState(Message::groupSomeoneRead);
    panel_->msgGroupSomeReadReceiptReceived(QStringLiteral("u3_1"), QStringLiteral("mine"));
    EXPECT_EQ(node->statusKind(), HistoryItemMessageBase::GroupSent);
    panel_->msgGroupSomeReadReceiptReceived(kGroupId, QStringLiteral("mine"));
    EXPECT_EQ(node->statusKind(), HistoryItemMessageBase::GroupSomeoneRead);
    sent->setReadState(Message::groupAllRead);
    panel_->msgGroupAllReadReceiptReceived(kGroupId, QStringLiteral("mine"));
    EXPECT_EQ(node->statusKind(), HistoryItemMessageBase::GroupAllRead);
}

TEST_F(AttentionWidgetTest, RowsSeenWithinASecondAreConfirmedOnce) {
    attentionMessages(3);
    attentionMessage(QStringLiteral("own"), 20, Message::Send);
    attentionMessage(QStringLiteral("unsequenced"), 0);
    attentionMessage(QStringLiteral("confirmed"), 21)->setTopIsRead(true);
    open(400, 900);
    panel_->grab();
    EXPECT_TRUE(requests_.confirmations.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !requests_.confirmations.isEmpty(); }, 20000));
    EXPECT_EQ(requests_.confirmations, QStringList{QStringLiteral("u2_1:101,102,103")});

    // Painted again, nothing is new: no second confirmation.
    panel_->grab();
    QTest::qWait(1300);
    EXPECT_EQ(requests_.confirmations.size(), 1);

    // A batch of only left-out rows sends nothing.
    panel_->onItemRead(QStringLiteral("own"));
    panel_->onItemRead(QStringLiteral("unsequenced"));
    panel_->onItemRead(QString());
    QTest::qWait(1300);
    EXPECT_EQ(requests_.confirmations.size(), 1);
}

TEST_F(AttentionWidgetTest, RowsSeenBeforeTheGroupChangesAreConfirmedForTheirOwnGroup) {
    attentionMessages(3);
    open(400, 900);
    panel_->grab();
    panel_->setGroup(QStringLiteral("u3_1"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !requests_.confirmations.isEmpty(); }, 20000));
    EXPECT_EQ(requests_.confirmations, QStringList{QStringLiteral("u2_1:101,102,103")});
}

TEST_F(AttentionWidgetTest, ShortContentIsKeptAtTheBottomByTheTopSpacer) {
    attentionMessages(1);
    open(400, 600);
    panel_->grab();
    QCoreApplication::processEvents();
    HistoryModel* model = panel_->model();
    ASSERT_TRUE(model->topSpace());
    const int rows = model->contentHeight() - model->topSpace()->layoutHeight(-1);
    EXPECT_EQ(model->topSpace()->layoutHeight(-1), bar()->pageStep() - rows);
    EXPECT_GT(model->topSpace()->layoutHeight(-1), 1);

    // Enough rows to scroll: the spacer gives its room back.
    for (int i = 0; i < 30; ++i) {
        panel_->newMessageReceived(attentionMessage(QStringLiteral("more%1").arg(i), 500 + i));
    }
    panel_->grab();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->topSpace()->layoutHeight(-1), 1);
    EXPECT_EQ(bar()->value(), bar()->maximum());
}

TEST_F(AttentionWidgetTest, SlidesDownWhenOpenedAndUpAndAwayWhenClosed) {
    QWidget host;
    host.resize(500, 500);
    host.show();
    panel_ = new AttentionWidget(&host);
    panel_->setGeometry(0, 40, 400, 300);
    panel_->hide();
    panel_->showAnimated();
    EXPECT_TRUE(panel_->isVisible());
    EXPECT_EQ(panel_->y(), 40 - 300);
    ASSERT_TRUE(QTest::qWaitFor([this] { return panel_->y() == 40; }, 20000));

    // The slide is short: a busy machine may run all of it in one pass, so
    // the test follows where the panel stands on every pass until it is gone
    // rather than looking once after a fixed time.
    panel_->hideAnimated();
    auto* slide = panel_->findChild<QPropertyAnimation*>();
    ASSERT_TRUE(slide);
    EXPECT_EQ(slide->endValue(), QVariant(40 - 300));
    QList<int> stood;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!panel_.isNull()) {
                stood << panel_->y();
            }
            return panel_.isNull();
        },
        20000));
    for (int i = 0; i < stood.size(); ++i) {
        EXPECT_LE(stood[i], i ? stood[i - 1] : 40) << "only ever moves up";
        EXPECT_GE(stood[i], 40 - 300);
    }
}

TEST_F(AttentionWidgetTest, ADeletedSessionClosesThePanel) {
    attentionMessages(1);
    open();
    panel_->onDeleteSessionReceived(QStringLiteral("u3_1"));
    QTest::qWait(250);
    ASSERT_FALSE(panel_.isNull());
    panel_->onDeleteSessionReceived(kGroupId);
    EXPECT_TRUE(QTest::qWaitFor([this] { return panel_.isNull(); }, 20000));
}

TEST_F(AttentionWidgetTest, TheChatPageOpensThePanelOverAGroupAndClosesItWithTheChat) {
    attentionMessages(2);
    HistoryWidget page(nullptr);
    page.resize(600, 500);
    page.show();
    page.showHistory(QStringLiteral("u2"), QString());
    page.setAttentionPanelShown(true);
    EXPECT_FALSE(page.attentionPanelShown());

    page.showHistory(kGroupId, QString());
    page.setAttentionPanelShown(true);
    ASSERT_TRUE(page.attentionPanelShown());
    panel_ = page.findChild<AttentionWidget*>();
    ASSERT_TRUE(panel_);
    EXPECT_EQ(panel_->group(), kGroupId);
    ASSERT_TRUE(QTest::qWaitFor([this] { return panel_->y() == 0; }, 20000));
    EXPECT_EQ(panel_->width(), 600);
    settle();
    EXPECT_EQ(shown().size(), 2);

    // Another chat closes it; so does the top bar's other button.
    page.showHistory(QStringLiteral("u2"), QString());
    EXPECT_FALSE(page.attentionPanelShown());
    EXPECT_TRUE(QTest::qWaitFor([this] { return panel_.isNull(); }, 20000));
    page.showHistory(kGroupId, QString());
    page.setAttentionPanelShown(true);
    panel_ = page.findChild<AttentionWidget*>();
    ASSERT_TRUE(panel_);
    page.setAttentionPanelShown(false);
    EXPECT_FALSE(page.attentionPanelShown());
    EXPECT_TRUE(QTest::qWaitFor([this] { return panel_.isNull(); }, 20000));
    page.showHistory(QString(), QString());
}

// A reload of the chat data (the security mode changed) closes the chat and
// then drops every history with the media records; the panel still slides
// away meanwhile, and paints its rows on the way.
TEST_F(AttentionWidgetTest, APanelSlidingAwayAfterTheChatDataWentPaintsNoGoneRecord) {
    Message* voice = attentionMessage(QStringLiteral("v1"), 101);
    voice->setType(Message::Audio);
    Xmpp::Attachment attachment;
    attachment.key = QStringLiteral("v1-key");
    // Too large to be fetched on sight: the row only reads its record.
    attachment.size = 2 * 1024 * 1024;
    attachment.audioLength = 3;
    voice->setAttachment(attachment);
    HistoryWidget page(nullptr);
    ASSERT_NO_FATAL_FAILURE(openOnPage(page));
    ASSERT_EQ(shown(), QStringList{QStringLiteral("v1")});
    panel_->grab();

    page.clear();
    Histories::clear();
    ASSERT_FALSE(panel_.isNull());
    EXPECT_TRUE(shown().isEmpty());
    panel_->grab();
    EXPECT_TRUE(QTest::qWaitFor([this] { return panel_.isNull(); }, 20000));
}

}  // namespace
