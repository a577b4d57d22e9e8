/*
 * Checks how stored chats are read back: dialog lists, history pages, searches, unread and
 * attention chains, topic pages and the topic export. Messages are filed through the fixture's
 * add(), then read either by direct calls to the message store or by load tasks that QueueRun puts
 * on a real queue, with Owner recording what its receivers get. Histories are linked from the
 * newest message to older ones, so page results are expected newest first. The session's name and
 * security flag are shared state that decides what a load shows, so a test sets them before it
 * loads.
 */
#include "message_fixture.h"

#include "storage/storage_fixture.h"
#include "storage/taskqueue.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/store/dialogloading.h"
#include "xmpp/store/messageloading.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/topicmessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

#include <memory>

using Xmpp::Message;

namespace {

Xmpp::XmppPeerStorage *peers() { return Xmpp::XmppPeerStorage::instance(); }

QStringList listOf(const QVector<QString> &ids) { return QStringList(ids.begin(), ids.end()); }

QStringList idsOf(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *id : list)
        out << QString::fromLatin1(id);
    return out;
}

// Runs tasks on a real queue and waits, bounded, for their finish steps.
struct QueueRun {
    TaskQueue queue{nullptr, 100};
    // Stops the queue while the member still exists, before its own destructor runs.
    ~QueueRun() { queue.stop(); }
    // The finish steps arrive through the calling thread's event loop, so this pumps events and
    // asks done() between rounds. After 30 seconds it returns without reporting a failure; the
    // caller has to check the result itself afterwards.
    void run(const TaskPtr &task, const std::function<bool()> &done)
    {
        queue.addTask(task);
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

// Receives the results of load tasks. Each callback stores its arguments and raises calls last, so
// a test can wait for the count and then read the stored values.
class Owner : public Xmpp::XmppCallBack
{
public:
    void onDialogs(const Xmpp::DialogMap &map) { dialogs = map; ++calls; }
    void onPage(const QString &peer, const QVector<QString> &ids) { pagePeer = peer; page = listOf(ids); ++calls; }
    void onSearch(bool first, int total, const QVector<Xmpp::MessagePtr> &found)
    {
        firstPage = first;
        this->total = total;
        results = found;
        ++calls;
    }
    Xmpp::DialogMap dialogs;
    QString pagePeer;
    QStringList page;
    bool firstPage = false;
    // Starts at -1 so that a delivered total of 0, as later search pages give, differs from no
    // delivery.
    int total = -1;
    QVector<Xmpp::MessagePtr> results;
    int calls = 0;
};

class LoaderTest : public MessageStoreTest
{
protected:
    // The customer service chat is the one the tests expect in the dialog list outside security
    // mode, so its user is added for every test here.
    void SetUp() override
    {
        MessageStoreTest::SetUp();
        Xmpp::User service(QStringLiteral("customerservice"));
        service.setNickname(QStringLiteral("Service"));
        peers()->addUser(service, false);
    }
};

TEST_F(LoaderTest, DialogsListChatsWithAStoredLastMessage)
{
    // Four messages at times 10 to 40, of which cs1 alone is not a security message. Outside
    // security mode the dialog must therefore go back past cs4, cs3 and cs2 and show cs1 with time
    // 10.
    for (int i = 1; i <= 4; ++i) {
        Message *message = add(QStringLiteral("cs%1").arg(i), QStringLiteral("customerservice"), i * 10, quint64(i),
                               QStringLiteral("customerservice"));
        message->setSecurity(i > 1);
    }
    add(QStringLiteral("c1"), QStringLiteral("u2"), 5, 1);
    // This group has no last message, and neither list below names it.
    peers()->addGroup(*std::unique_ptr<Xmpp::Group>([] {
        auto *empty = new Xmpp::Group(QStringLiteral("u2_2"));
        empty->setMembers({QStringLiteral("u1001")});
        return empty;
    }()), false);
    // A chat whose newest message is gone.
    peers()->user(QStringLiteral("u3"))->setLastMessage(QStringLiteral("gone"));
    // Being a contact is not enough for an entry: u3's last message id leads to no stored message,
    // so the chat stays out of both lists.
    peers()->addContactId(QStringLiteral("u3"), false);

    const Xmpp::DialogMap open = messages()->loadDialogs(false);
    EXPECT_EQ(open.keys(), (QStringList{QStringLiteral("customerservice")}));
    EXPECT_EQ(open.value(QStringLiteral("customerservice"))->lastMessageId, QStringLiteral("cs1"));
    EXPECT_EQ(open.value(QStringLiteral("customerservice"))->lastTimestamp, 10);

    const Xmpp::DialogMap secure = messages()->loadDialogs(true);
    // In security mode customer service is left out, and the own chat u1001 is listed although
    // nothing was filed in it, with an empty last message id.
    EXPECT_EQ(secure.keys(), (QStringList{QStringLiteral("u1001"), QStringLiteral("u2")}));
    EXPECT_TRUE(secure.value(QStringLiteral("u1001"))->lastMessageId.isEmpty());
    EXPECT_EQ(secure.value(QStringLiteral("u2"))->lastMessageId, QStringLiteral("c1"));
    EXPECT_EQ(secure.value(QStringLiteral("u2"))->firstUnreadId, QStringLiteral("c1"));

    // Sequence summaries: u2's newest numbered message, the own chat at 0.
    add(QStringLiteral("c2"), QStringLiteral("u2"), 6, 0);
    // The newest message c2 has the number 0, so the summary for u2 must go back to c1 and its
    // number 1. The list is compared in order, with u2 before u1001, unlike the sorted keys of the
    // dialog map.
    QStringList summary;
    for (const auto &info : messages()->sessionSeqInfos())
        summary << QStringLiteral("%1=%2").arg(info->peerName).arg(info->lastLocalSeqNo);
    EXPECT_EQ(summary, (QStringList{QStringLiteral("u2=1"), QStringLiteral("u1001=0")}));
}

TEST_F(LoaderTest, ADialogWhoseSecurityMessagesLinkBackGetsNoEntry)
{
    // Outside security mode the walk passes security messages; a damaged
    // chain that leads back among them ends it instead of holding the list.
    for (int i = 1; i <= 3; ++i)
        add(QStringLiteral("cs%1").arg(i), QStringLiteral("customerservice"), i * 10, quint64(i),
            QStringLiteral("customerservice"))
            ->setSecurity(true);
    // The links now run from cs3 to cs2 and back to cs3, with cs1 out of reach. No message on that
    // ring may be shown, so a walk without an end condition would go round for ever.
    messages()->message(QStringLiteral("cs2"))->setPrev(QStringLiteral("cs3"));
    EXPECT_FALSE(messages()->loadDialogs(false).contains(QStringLiteral("customerservice")));
}

TEST_F(LoaderTest, DialogTaskRunsWithoutReceiverAndReachesOnlyALivingOwner)
{
    QueueRun run;
    // An empty receiver must not keep the task from its work: the local load and the fetch are
    // still counted, and the fetch count is what the wait goes by.
    auto orphan = QSharedPointer<Xmpp::DialogLoadTask>::create(true, Xmpp::DialogReceiver());
    run.run(orphan, [this] { return session_.fetches.load() == 1; });
    EXPECT_EQ(session_.localLoads.load(), 1);
    EXPECT_EQ(session_.fetches.load(), 1);

    add(QStringLiteral("d1"), QStringLiteral("u2"), 5, 1);
    // The chat u2 is listed in security mode, not outside it, so the flag has to be set before the
    // task runs.
    session_.security = true;
    auto owner = std::make_unique<Owner>();
    // Created with false, this task asks for no fetch: the count stands at 1 before it and reaches
    // 2 with the next task, which is created with true.
    run.run(QSharedPointer<Xmpp::DialogLoadTask>::create(false, Xmpp::makeOwnedReceiver(owner.get(), &Owner::onDialogs)),
            [&] { return owner->calls == 1; });
    EXPECT_TRUE(owner->dialogs.contains(QStringLiteral("u2")));

    // The owner dies before the finish step: nothing reaches it.
    Owner *gone = new Owner;
    // The receiver is made while the owner lives and the owner is deleted before the task is
    // queued. As no call will come, the wait goes by the fetch count; a call that did come would
    // reach a deleted object.
    auto late = QSharedPointer<Xmpp::DialogLoadTask>::create(true, Xmpp::makeOwnedReceiver(gone, &Owner::onDialogs));
    delete gone;
    run.run(late, [this] { return session_.fetches.load() == 2; });
    EXPECT_EQ(session_.fetches.load(), 2);
}

TEST_F(LoaderTest, PagesWalkOlderMessagesAndRespectSecurityAndHiddenTips)
{
    for (int i = 1; i <= 5; ++i)
        add(QStringLiteral("p%1").arg(i), QStringLiteral("u2"), i * 10, quint64(i));
    // The offset counts from the start message: 0 includes p5 itself, while 2 skips p5 and p4 and,
    // with a limit of 2, gives p3 and p2.
    EXPECT_EQ(listOf(messages()->loadMessages(QStringLiteral("u2"), QStringLiteral("p5"), 0, 20, true)),
              idsOf({"p5", "p4", "p3", "p2", "p1"}));
    EXPECT_EQ(listOf(messages()->loadMessages(QStringLiteral("u2"), QStringLiteral("p5"), 2, 2, true)),
              idsOf({"p3", "p2"}));
    // A negative offset goes towards newer messages and stops at the newest: p1 has four newer
    // ones, so -9 ends at p5.
    EXPECT_EQ(listOf(messages()->loadMessages(QStringLiteral("u2"), QStringLiteral("p1"), -9, 1, true)),
              idsOf({"p5"}));
    messages()->message(QStringLiteral("p3"))->setSecurity(true);
    // A security message ends the page here instead of being skipped: p2 and p1 are ordinary, yet
    // nothing after p3 is returned. The dialog list differs, as it walks past such messages.
    EXPECT_EQ(listOf(messages()->loadMessages(QStringLiteral("u2"), QStringLiteral("p5"), 0, 20, false)),
              idsOf({"p5", "p4"}));
    // An empty start and an id that is not stored both give an empty page.
    EXPECT_TRUE(messages()->loadMessages(QStringLiteral("u2"), QString(), 0, 20, true).isEmpty());
    EXPECT_TRUE(messages()->loadMessages(QStringLiteral("u2"), QStringLiteral("none"), 0, 20, true).isEmpty());

    // A group that hides its members: ordinary members see no tips.
    Xmpp::Group *group = peers()->group(QStringLiteral("u2_1"));
    group->setMemberHide(true);
    // Tips and ordinary messages alternate, and the newest, with i = 29, is a tip. A page of 10
    // for an ordinary member must still be full, so hidden tips may not count towards the limit;
    // it has to reach through about twenty messages to find ten.
    for (int i = 0; i < 30; ++i) {
        const QString id = QStringLiteral("h%1").arg(i);
        if (i % 2)
            messages()->createTipsMessage(QStringLiteral("u2_1"), 3, id, {}, {}, {}, {}, false, {},
                                          QString::number(100 + i), QString::number(i + 1));
        else
            add(id, QStringLiteral("u2_1"), 100 + i, quint64(i) + 1, QStringLiteral("u3"));
    }
    const QString newest = group->lastMessage();
    EXPECT_EQ(messages()->loadMessages(QStringLiteral("u2_1"), newest, 0, 10, true).size(), 10);
    for (const QString &id : messages()->loadMessages(QStringLiteral("u2_1"), newest, 0, 10, true))
        EXPECT_NE(messages()->message(id)->type(), Message::Tips);
    // Who the session's user is decides whether tips are shown. For the owner the same start gives
    // the tip itself as the first message.
    session_.name = QStringLiteral("u2");  // the owner
    const QVector<QString> ownerPage = messages()->loadMessages(QStringLiteral("u2_1"), newest, 0, 10, true);
    EXPECT_EQ(messages()->message(ownerPage.first())->type(), Message::Tips);
    session_.name = QStringLiteral("u1001");
}

// Held 1 to 3, then 8 and 9 after a far jump; an unnumbered note between
// 9 and 8 is no gap of its own.
TEST_F(LoaderTest, APageEndsAtAGapUntilTheServerAnsweredBelowIt)
{
    for (int i : {1, 2, 3, 8, 9})
        add(QStringLiteral("g%1").arg(i), QStringLiteral("u2"), i * 10, quint64(i));
    add(QStringLiteral("note"), QStringLiteral("u2"), 85, 0);
    const QString u2 = QStringLiteral("u2");
    // The note is filed last and has the number 0. It heads the history although its time 85 is
    // below g9's 90, so pages that start at g9 do not meet it.
    EXPECT_EQ(history(u2), idsOf({"note", "g9", "g8", "g3", "g2", "g1"}));
    // The numbers 4 to 7 are missing between g8 and g3, so the page stops after g8 although older
    // messages are stored.
    EXPECT_EQ(listOf(messages()->loadMessages(u2, QStringLiteral("g9"), 0, 20, true)), idsOf({"g9", "g8"}));
    EXPECT_EQ(listOf(messages()->loadMessages(u2, QStringLiteral("g8"), 0, 20, true)), idsOf({"g8"}));
    // The page after the oldest shown one crosses nothing.
    EXPECT_TRUE(messages()->loadMessages(u2, QStringLiteral("g8"), 1, 20, true).isEmpty());
    // A page that starts below the gap has only consecutive numbers ahead of it and runs to the
    // oldest message.
    EXPECT_EQ(listOf(messages()->loadMessages(u2, QStringLiteral("g3"), 0, 20, true)), idsOf({"g3", "g2", "g1"}));
    // Newer pages are not held up.
    EXPECT_EQ(listOf(messages()->loadMessages(u2, QStringLiteral("g1"), -3, 1, true)), idsOf({"g8"}));

    // An answer for another chat, other numbers or only the upper part of
    // the gap changes nothing here; the next page is asked for below that part.
    messages()->markStretchAnswered(QStringLiteral("u2_1"), 4, 7);
    // The stretch 10 to 12 lies above the held messages and does not touch the gap from 4 to 7.
    messages()->markStretchAnswered(u2, 10, 12);
    messages()->markStretchAnswered(u2, 6, 7);
    EXPECT_TRUE(messages()->loadMessages(u2, QStringLiteral("g8"), 1, 20, true).isEmpty());
    // Going down from 8, the numbers 7 and 6 are answered and 5 is not, so the result is 6. From 9
    // the next number, 8, lies in no answered stretch, and 9 itself comes back. The other chat
    // keeps its own stretches: 4 to 7 gives 4 there.
    EXPECT_EQ(messages()->answeredDownTo(u2, 8), 6u);
    EXPECT_EQ(messages()->answeredDownTo(u2, 9), 9u);
    EXPECT_EQ(messages()->answeredDownTo(QStringLiteral("u2_1"), 8), 4u);
    // The server answered the rest, 4 and 5, and sent nothing of 4 to 7: the
    // gap is passed, in both page forms.
    messages()->markStretchAnswered(u2, 4, 5);
    // The stretches 4 to 5 and 6 to 7 were marked separately and have to count as one, or the
    // result would stay at 6 and the page would still end at g8.
    EXPECT_EQ(messages()->answeredDownTo(u2, 8), 4u);
    EXPECT_EQ(listOf(messages()->loadMessages(u2, QStringLiteral("g8"), 1, 20, true)), idsOf({"g3", "g2", "g1"}));
    EXPECT_EQ(listOf(messages()->loadMessages(u2, QStringLiteral("g9"), 0, 20, true)),
              idsOf({"g9", "g8", "g3", "g2", "g1"}));
}

TEST_F(LoaderTest, SearchPagesHoldFiftyAndTheFirstCountsAll)
{
    // The numbers are padded to three digits, s000 to s129. The first 120 messages hold the word
    // with a capital letter, the last ten in lower case, so a search that ignored case would count
    // 130.
    for (int i = 0; i < 130; ++i) {
        Message *message = add(QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("u2"), 1000 + i,
                               quint64(i) + 1);
        message->setContent(i < 120 ? QStringLiteral("about Apples %1").arg(i) : QStringLiteral("about apples"));
    }
    QueueRun run;
    Owner owner;
    // The spaces around the word must be dropped before the search, as no content holds it with
    // two spaces in front.
    run.run(QSharedPointer<Xmpp::MessageSearchTask>::create(QStringLiteral("  Apples "), QStringLiteral("u2"), QString(),
                                                            Xmpp::makeOwnedReceiver(&owner, &Owner::onSearch)),
            [&] { return owner.calls == 1; });
    ASSERT_EQ(owner.results.size(), 50);
    EXPECT_TRUE(owner.firstPage);
    EXPECT_EQ(owner.total, 120);
    EXPECT_EQ(owner.results.first()->uniqueId(), QStringLiteral("s119"));
    // The first page runs from s119 to s070. The cursor s070 is not repeated, so the second page
    // starts at s069.
    const QString cursor = owner.results.last()->uniqueId();

    run.run(QSharedPointer<Xmpp::MessageSearchTask>::create(QStringLiteral("Apples"), QStringLiteral("u2"), cursor,
                                                            Xmpp::makeOwnedReceiver(&owner, &Owner::onSearch)),
            [&] { return owner.calls == 2; });
    ASSERT_EQ(owner.results.size(), 50);
    EXPECT_FALSE(owner.firstPage);
    // The total comes with the first page; a page asked for with a cursor reports 0.
    EXPECT_EQ(owner.total, 0);
    EXPECT_EQ(owner.results.first()->uniqueId(), QStringLiteral("s069"));

    // Over every loaded message, newest first.
    int counted = 0;
    // An empty peer name searches across chats. In lower case the word matches just s120 to s129,
    // which gives the count of 10.
    const QVector<Xmpp::MessagePtr> all = messages()->searchMessages(QStringLiteral("apples"), QString(), QString(), 50,
                                                                     counted, true);
    EXPECT_EQ(counted, 10);
    EXPECT_EQ(all.first()->uniqueId(), QStringLiteral("s129"));
}

TEST_F(LoaderTest, ReadStateAndAttentionFollowTheirChains)
{
    add(QStringLiteral("r1"), QStringLiteral("u2"), 10, 1);
    add(QStringLiteral("r2"), QStringLiteral("u2"), 20, 2);
    add(QStringLiteral("r3"), QStringLiteral("u2"), 30, 3);
    Message *sent = make(QStringLiteral("r4"), QStringLiteral("u2"), QStringLiteral("u1001"), 40, 4, Message::Send);
    messages()->addMessage(QStringLiteral("u2"), sent);
    // The result runs from the oldest to the newest and leaves out r4, which was sent. A time of 0
    // sets no bound; 20 includes the message stamped 20, and 5 lies before the first one.
    EXPECT_EQ(messages()->unreadMessages(QStringLiteral("u2"), 0), idsOf({"r1", "r2", "r3"}));
    EXPECT_EQ(messages()->unreadMessages(QStringLiteral("u2"), 20), idsOf({"r1", "r2"}));
    EXPECT_TRUE(messages()->unreadMessages(QStringLiteral("u2"), 5).isEmpty());

    // Confirming a sent message must leave its state as it is. Confirming r1 then marks that
    // message alone, and r2 and r3 stay unread.
    messages()->confirmRead(QStringLiteral("u2"), QStringLiteral("r4"));
    EXPECT_EQ(sent->readState(), Message::Sent);
    messages()->confirmRead(QStringLiteral("u2"), QStringLiteral("r1"));
    EXPECT_EQ(messages()->message(QStringLiteral("r1"))->readState(), Message::Read);
    EXPECT_EQ(messages()->unreadMessages(QStringLiteral("u2"), 0), idsOf({"r2", "r3"}));
    // Where the counted ones start: from the newest end, by the peer's count.
    Xmpp::Peer *u2 = Xmpp::XmppPeerStorage::instance()->peer(QStringLiteral("u2"));
    // With r2 and r3 unread, a count of 1 starts at r3 and 2 at r2. A count of 5 is more than
    // there are and stays at the oldest unread one, r2; 0 gives no id.
    for (const auto &[count, first] : std::vector<std::pair<int, const char *>>{{0, ""}, {1, "r3"}, {2, "r2"}, {5, "r2"}}) {
        u2->setUnreadCount(count);
        EXPECT_EQ(messages()->firstCountedUnread(QStringLiteral("u2")), QString::fromLatin1(first)) << count;
    }
    u2->setUnreadCount(0);

    add(QStringLiteral("g1"), QStringLiteral("u2_1"), 10, 0, QStringLiteral("u3"));
    add(QStringLiteral("g2"), QStringLiteral("u2_1"), 20, 6, QStringLiteral("u3"));
    messages()->setAttention(QStringLiteral("g1"));
    messages()->setAttention(QStringLiteral("g2"));
    // The attention is recorded under the full address of the message's sender.
    EXPECT_EQ(messages()->message(QStringLiteral("g1"))->attentioner(), QStringLiteral("u3@tarnovelix.test"));
    EXPECT_EQ(messages()->loadAttentionMessages(QStringLiteral("u2_1"), QString(), 5), idsOf({"g2", "g1"}));
    // Looks for an attention message with a number: g1 has 0, g2 has 6. With false the search goes
    // to newer messages and finds g2; with true it goes to older ones, and there are none.
    EXPECT_EQ(messages()->nearestSequencedAttention(QStringLiteral("g1"), false), QStringLiteral("g2"));
    EXPECT_TRUE(messages()->nearestSequencedAttention(QStringLiteral("g1"), true).isEmpty());
    messages()->clearAttention(QStringLiteral("g2"));
    EXPECT_EQ(messages()->loadAttentionMessages(QStringLiteral("u2_1"), QString(), 5), idsOf({"g1"}));
    EXPECT_TRUE(messages()->loadAttentionMessages(QStringLiteral("u9_9"), QString(), 5).isEmpty());

    Xmpp::AttentionMessageLoader loader;
    // The spy has to be connected before the task is queued, or the signal the wait depends on
    // could be missed.
    QSignalSpy loaded(&loader, &Xmpp::AttentionMessageLoader::loaded);
    QueueRun run;
    run.run(QSharedPointer<Xmpp::AttentionMessageLoadTask>::create(QStringLiteral("u2_1"), QString(), 5, &loader),
            [&] { return loaded.count() == 1; });
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded.first().at(1).toStringList(), idsOf({"g1"}));
}

TEST_F(LoaderTest, TopicPagesAndTheExportFile)
{
    // The export writes local time, so the zone is fixed before anything is exported; tzset makes
    // the C library take up the changed variable.
    qputenv("TZ", "UTC");
    tzset();
    add(QStringLiteral("t1"), QStringLiteral("u2_1"), 1700000000123, 1, QStringLiteral("u3"))->setContent(QStringLiteral("#plans first"));
    add(QStringLiteral("t2"), QStringLiteral("u2_1"), 1700000001000, 2, QStringLiteral("u2"))->setContent(QStringLiteral("#Plans other case"));
    add(QStringLiteral("t3"), QStringLiteral("u2_1"), 1700000002000, 3, QStringLiteral("u3"))->setContent(QStringLiteral("#plans"));
    // A member the peer store holds no user for.
    peers()->group(QStringLiteral("u2_1"))->setMembers({QStringLiteral("u2"), QStringLiteral("u1001"), QStringLiteral("u3"), QStringLiteral("u9")});
    add(QStringLiteral("t4"), QStringLiteral("u2_1"), 1700000003000, 4, QStringLiteral("u9"))->setContent(QStringLiteral("#plans from a stranger"));
    add(QStringLiteral("t5"), QStringLiteral("u2_1"), 1700000004000, 5, QStringLiteral("u2"))->setContent(QString::fromUtf8("#plans 计划 \xF0\x9F\x98\x80\tline"));

    // The topic is matched by case, which leaves out t2, and it needs text after it, which leaves
    // out t3. The search for one sender with an empty topic further down does return t3.
    EXPECT_EQ(listOf(messages()->loadTopicMessages(QStringLiteral("plans"), QStringLiteral("t5"), 10)), idsOf({"t5", "t4", "t1"}));
    EXPECT_EQ(listOf(messages()->loadTopicMessages(QStringLiteral("plans"), QStringLiteral("t5"), 1)), idsOf({"t5"}));
    EXPECT_TRUE(messages()->loadTopicMessages(QStringLiteral("plans"), QString(), 10).isEmpty());
    // One sender's messages whatever their topic.
    EXPECT_EQ(listOf(messages()->loadTopicMessages(QString(), QStringLiteral("t5"), 10, QStringLiteral("u3"))),
              idsOf({"t3", "t1"}));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("plans.txt"));
    QString exported;
    QueueRun run;
    // The wait ends when a path arrives. A failed export gives an empty string, so it would use up
    // the whole waiting time and then fail the comparison with the path.
    run.run(QSharedPointer<Xmpp::TopicMessageExportTask>::create(QStringLiteral("u2_1"), QStringLiteral("plans"), path,
                                                                 [&](const QString &result) { exported = result; }),
            [&] { return !exported.isEmpty(); });
    EXPECT_EQ(exported, path);
    // The export runs from the oldest message to the newest, t1 before t5, and leaves out t4,
    // whose sender has no stored user. The last three digits of a timestamp become the
    // milliseconds: 1700000000123 ends in 20:123. The tab and the characters outside Latin-1 are
    // kept as they are.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // UTF-8 with a byte order mark, whatever the system's code page.
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBFnick u3: #plans first\r\nTime: 2023-11-14 22:13:20:123\r\n\r\n"
                                         "nick u2: #plans \xE8\xAE\xA1\xE5\x88\x92 \xF0\x9F\x98\x80\tline\r\n"
                                         "Time: 2023-11-14 22:13:24:000\r\n\r\n"));
    file.close();

    // A topic without messages is still a success: the path is returned, and the earlier export
    // there is replaced by a file of 0 bytes, without even the byte order mark.
    EXPECT_EQ(messages()->exportTopic(QStringLiteral("u2_1"), QStringLiteral("nothing"), path), path);
    EXPECT_EQ(QFile(path).size(), 0);
    // Three failures that return an empty string: no topic, an unknown group, and a target path
    // that is a folder.
    EXPECT_TRUE(messages()->exportTopic(QStringLiteral("u2_1"), QString(), path).isEmpty());
    EXPECT_TRUE(messages()->exportTopic(QStringLiteral("u9_9"), QStringLiteral("plans"), path).isEmpty());
    EXPECT_TRUE(messages()->exportTopic(QStringLiteral("u2_1"), QStringLiteral("plans"), folder.path()).isEmpty());

    // A full disk: the export is a failure, not the path, and the file it
    // would have replaced is left as it was, alone in its folder.
    QTemporaryDir fullFolder;
    const QString kept = fullFolder.filePath(QStringLiteral("kept.txt"));
    {
        // The earlier file is closed at the end of this scope, so its content is on disk before
        // the size limit starts.
        QFile earlier(kept);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier export");
    }
    QString result;
    {
        // The byte order mark and the first entry take 59 bytes, so a limit of 64 is reached
        // within the second entry, after part of the text could be written. The scope ends the
        // limit before the checks.
        const FileSizeLimit full(64);
        result = messages()->exportTopic(QStringLiteral("u2_1"), QStringLiteral("plans"), kept);
    }
    EXPECT_TRUE(result.isEmpty());
    QFile earlier(kept);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier export"));
    // Hidden files are listed too, so a temporary file left behind by the failed export would show
    // up here.
    EXPECT_EQ(QDir(fullFolder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.txt")});
}

}  // namespace
