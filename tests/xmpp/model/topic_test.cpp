// Topics: the text tests, and the registry's list and records on a real
// message database.
#include "xmpp/model/topicserver.h"

#include "model_fixture.h"
#include "storage/localdatabase.h"

#include <QThread>

#include <memory>
#include <vector>

namespace {

// The subject runs from the sign to the first white space, which must be there: "#travel " gives
// "travel" while "#travel" gives nothing. The sign has to be the very first character, with the
// word directly behind it.
TEST(TopicText, TheSubjectIsTheWordAfterALeadingSign)
{
    // One hundred characters is the longest subject. With 101 the text has no subject at all; it
    // is not cut to fit.
    const QString hundred(100, QLatin1Char('a'));
    const struct
    {
        QString text;
        QString subject;
    } cases[] = {
        {QStringLiteral("#travel plans"), QStringLiteral("travel")},
        {QStringLiteral("#travel\tplans"), QStringLiteral("travel")},
        {QStringLiteral("#travel "), QStringLiteral("travel")},
        {QStringLiteral("#旅行 计划"), QStringLiteral("旅行")},
        {QStringLiteral("#travel"), QString()},
        {QStringLiteral(" #travel plans"), QString()},
        {QStringLiteral("see #travel plans"), QString()},
        {QStringLiteral("# travel"), QString()},
        {QStringLiteral("#"), QString()},
        {QStringLiteral("#") + hundred + QStringLiteral(" x"), hundred},
        {QStringLiteral("#") + hundred + QStringLiteral("a x"), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(topicSubject(c.text), c.subject) << c.text.toStdString();
}

// Here nothing but white space may follow the word, and some must. A leading space does as well as
// the sign, unlike in topicSubject, and the limit of 100 characters holds here too.
TEST(TopicText, TheWholeTextMustHaveTheTopicForm)
{
    const struct
    {
        QString text;
        bool topic;
    } cases[] = {
        {QStringLiteral("#travel "), true},
        {QStringLiteral(" travel  "), true},
        {QStringLiteral("#travel"), false},
        {QStringLiteral("#travel plans"), false},
        {QStringLiteral("#") + QString(101, QLatin1Char('a')) + QStringLiteral(" "), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isTopicText(c.text), c.topic) << c.text.toStdString();
}

// The registry is one object for the whole process, so each test empties it before and after
// itself. clear() also forgets the owner, which is why setOwner has to follow it in SetUp.
class TopicServerTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        server()->clear();
        server()->setOwner(QStringLiteral("u1001"));
    }
    void TearDown() override
    {
        // The registry is emptied before the base class takes its own fixture down.
        server()->clear();
        ModelTest::TearDown();
    }
    static TopicServer *server() { return TopicServer::instance(); }
    // Reads the database entry directly, so a test can tell the stored list from the one the
    // registry holds in memory.
    static QStringList storedList(const QString &owner = QStringLiteral("u1001"))
    {
        return Local::messageDbGet(QStringLiteral("topic:list:owner:") + owner, false).toStringList();
    }
    // Changes the stored list behind the registry's back, for the owner u1001 only.
    static void storeList(const QStringList &ids)
    {
        Local::messageDbPut(QStringLiteral("topic:list:owner:u1001"), ids);
    }
};

TEST_F(TopicServerTest, TheIdIsTheMd5OfTheSubjectsUtf8)
{
    EXPECT_EQ(server()->addTopic(QStringLiteral("旅行"), true), QStringLiteral("87483408cfa62006f530473e57323a26"));
    EXPECT_EQ(server()->addTopicFromText(QStringLiteral("#travel soon"), true),
              QStringLiteral("69266c67e75c946ef9b4144b0554326d"));
    // The subject is hashed as written, with no case folding, so "Travel" and "travel" are two
    // topics and the list comes to three.
    const QString upper = server()->addTopic(QStringLiteral("Travel"), true);
    EXPECT_NE(upper, QStringLiteral("69266c67e75c946ef9b4144b0554326d"));
    EXPECT_EQ(server()->idList().size(), 3);
    // A text without a subject gives an empty id.
    EXPECT_TRUE(server()->addTopicFromText(QStringLiteral("no topic here"), true).isEmpty());
}

TEST_F(TopicServerTest, ToFrontMovesTheTopicFirstAndStoresTheListOnlyWhenItChanges)
{
    const QString a = server()->addTopic(QStringLiteral("a"), true);
    const QString b = server()->addTopic(QStringLiteral("b"), true);
    // Each topic went to the front as it was added, so the later one leads.
    EXPECT_EQ(server()->idList(), (QStringList{b, a}));
    EXPECT_EQ(storedList(), (QStringList{b, a}));

    // Already first: nothing is written, so a marker in the stored list stays.
    storeList({QStringLiteral("marker")});
    EXPECT_EQ(server()->addTopic(QStringLiteral("b"), true), b);
    EXPECT_EQ(storedList(), QStringList{QStringLiteral("marker")});

    // This time the order changes, so the whole list is written from memory and the marker is
    // replaced.
    EXPECT_EQ(server()->addTopic(QStringLiteral("a"), true), a);
    EXPECT_EQ(server()->idList(), (QStringList{a, b}));
    EXPECT_EQ(storedList(), (QStringList{a, b}));
}

TEST_F(TopicServerTest, WithoutToFrontAKnownTopicKeepsItsPlaceAndANewOneGoesLast)
{
    const QString a = server()->addTopic(QStringLiteral("a"), true);
    const QString b = server()->addTopic(QStringLiteral("b"), true);
    // Adding a known topic without toFront still returns its id; the list stays at b, a until the
    // new c is appended.
    EXPECT_EQ(server()->addTopic(QStringLiteral("a"), false), a);
    const QString c = server()->addTopic(QStringLiteral("c"), false);
    EXPECT_EQ(server()->idList(), (QStringList{b, a, c}));
    EXPECT_EQ(storedList(), (QStringList{b, a, c}));
}

TEST_F(TopicServerTest, NothingIsAddedWithoutAnOwnerOrSubject)
{
    // The owner is set here, so the empty subject alone is the reason for the refusal. After
    // clear() the missing owner is.
    EXPECT_TRUE(server()->addTopic(QString(), true).isEmpty());
    server()->clear();
    EXPECT_TRUE(server()->addTopic(QStringLiteral("a"), true).isEmpty());
    EXPECT_TRUE(server()->idList().isEmpty());
}

TEST_F(TopicServerTest, TopicsAreStoredAndReadBack)
{
    const QString id = server()->addTopic(QStringLiteral("travel"), true);
    QSharedPointer<Topic> topic = server()->topic(id);
    ASSERT_TRUE(topic);
    topic->setLastMsgUid(QStringLiteral("m-1"));
    topic->setLastWith(QStringLiteral("u1002"));

    // Forgetting everything and naming the owner again forces the list and the record to come from
    // the database.
    server()->clear();
    server()->setOwner(QStringLiteral("u1001"));
    EXPECT_EQ(server()->idList(), QStringList{id});
    QSharedPointer<Topic> again = server()->topic(id);
    ASSERT_TRUE(again);
    // The first object is still held, so its address cannot have been reused and a different
    // pointer proves a new object.
    EXPECT_NE(again, topic);
    EXPECT_EQ(again->toString(),
              QStringLiteral("topicID:%1, subject:travel, lastMsgUid:m-1, firstWith:u1002").arg(id));
}

TEST_F(TopicServerTest, ATopicNeverStoredIsNull)
{
    EXPECT_FALSE(server()->topic(QString()));
    EXPECT_FALSE(server()->topic(Topic::idOf(QStringLiteral("never"))));
    // The second request checks that a miss is answered the same way when repeated. Asking for a
    // topic does not put it in the list either.
    EXPECT_FALSE(server()->topic(Topic::idOf(QStringLiteral("never"))));
    EXPECT_TRUE(server()->idList().isEmpty());
}

TEST_F(TopicServerTest, OwnersKeepTheirOwnTopics)
{
    const QString a = server()->addTopic(QStringLiteral("a"), true);
    // Held so that the lookup after the second setOwner can be compared with the same object.
    QSharedPointer<Topic> loaded = server()->topic(a);

    // The same user again keeps the records and reads the list again.
    storeList({QStringLiteral("x"), a});
    // Naming the same owner rereads the list, so the foreign entry x appears although no topic was
    // added for it, while the loaded record stays the same object.
    server()->setOwner(QStringLiteral("u1001"));
    EXPECT_EQ(server()->topic(a), loaded);
    EXPECT_EQ(server()->idList(), (QStringList{QStringLiteral("x"), a}));

    // Another owner starts with its own list, here empty, and adding to it leaves the stored list
    // of u1001 untouched.
    server()->setOwner(QStringLiteral("u1002"));
    EXPECT_TRUE(server()->idList().isEmpty());
    const QString b = server()->addTopic(QStringLiteral("b"), true);
    EXPECT_EQ(storedList(QStringLiteral("u1002")), QStringList{b});
    EXPECT_EQ(storedList(), (QStringList{QStringLiteral("x"), a}));
}

TEST_F(TopicServerTest, ThreadsAddWhileTheListIsRead)
{
    std::vector<std::unique_ptr<QThread>> threads;
    // Four threads add 50 subjects each, all different, for 200 in total. Even numbers go to the
    // front and odd ones to the end, so both kinds of insertion compete.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(QThread::create([t] {
            for (int i = 0; i < 50; ++i)
                TopicServer::instance()->addTopic(QStringLiteral("t%1-%2").arg(t).arg(i), i % 2 == 0);
        }));
        threads.back()->start();
    }
    int reads = 0;
    // Reads without pause for as long as some thread runs, so that reading and adding overlap.
    while (std::any_of(threads.begin(), threads.end(), [](const auto &t) { return t->isRunning(); })) {
        server()->idList();
        ++reads;
    }
    for (auto &thread : threads)
        thread->wait();
    EXPECT_GT(reads, 0);
    // A lost update would leave fewer than 200. The stored list is counted as well, since an older
    // list written last would show only there.
    EXPECT_EQ(server()->idList().size(), 200);
    EXPECT_EQ(storedList().size(), 200);
}

}  // namespace
