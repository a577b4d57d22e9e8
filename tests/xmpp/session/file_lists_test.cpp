// The file messages of a chat as the server lists them from its stored
// history, and who of a group has read a message, against the local
// organisation server: u1002 and u1003 (and u2001, who then leaves) are real
// peers of the manager's account u1001 in a group of their own.

#include "group_test_support.h"

#include "xmpp/model/receiptmessages.h"
#include "xmpp/session/pagemessages.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Xmpp::Message;
using Xmpp::XmppManager;

const QString kGroup = QStringLiteral("u1001_7");
// The content kind passed to querySessionFiles. With it the list holds the "file" messages and
// leaves out the image and the text, as the first test shows.
constexpr int kFileContent = 4;

// What one list signal carried, copied out so that the checks do not depend on the vector after
// the slot has returned. The ids keep the order of delivery.
struct FileList
{
    QStringList ids;
    qulonglong total = 0;
    QString filter;
};

class ServerLists : public SignedInSession
{
protected:
    static void SetUpTestSuite()
    {
        // The base goes first, because the seeding below needs the server. The group has to exist
        // before a peer sends to it or leaves it.
        SignedInSession::SetUpTestSuite();
        ASSERT_TRUE(server->seed(QJsonObject{
            {"groups", QJsonObject{{kGroup, QJsonObject{{"name", "Files"}, {"owner", "u1001"},
                                                        {"members", QJsonArray{"u1002", "u1003", "u2001"}}}}}}}));
    }

    void SetUp() override
    {
        SignedInSession::SetUp();
        // The two signals fill separate lists, so a test can tell which query was answered and
        // that the other signal stayed silent.
        watches << QObject::connect(&manager(), &XmppManager::sessionFileQueryReceived,
                                    [this](QVector<Message *> *messages, qulonglong total, const QString &filter) {
                                        sessionLists.append(listOf(*messages, total, filter));
                                    });
        watches << QObject::connect(&manager(), &XmppManager::singleFileQueryReceived,
                                    [this](QVector<Message *> *messages, qulonglong total, const QString &filter) {
                                        singleLists.append(listOf(*messages, total, filter));
                                    });
    }
    void TearDown() override
    {
        // The watches are cut last, while the lists they append to still exist. They must be cut,
        // as the lambdas hold this and each test has its own fixture object.
        SignedInSession::TearDown();
        for (const QMetaObject::Connection &watch : qAsConst(watches))
            QObject::disconnect(watch);
    }

    static FileList listOf(const QVector<Message *> &messages, qulonglong total, const QString &filter)
    {
        FileList list{{}, total, filter};
        for (const Message *message : messages)
            list.ids << message->uniqueId();
        return list;
    }

    std::unique_ptr<OrgRig> peer(const QString &account)
    {
        // The password follows from the account without its first letter: u1002 signs in with
        // demo-1002.
        auto rig = std::make_unique<OrgRig>(*server, account, QStringLiteral("demo-") + account.mid(1),
                                            QStringLiteral("desktop_1"));
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one. A rig that failed to sign in is still handed back.
        EXPECT_TRUE(rig->signedIn()) << qPrintable(account);
        return rig;
    }

    // A message of the kind ("file", "image", "text") whose body names its
    // size, stored by the server before this returns.
    QString send(OrgRig &rig, const QString &chatType, const QString &peerName, const QString &kind, int size)
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // A group is addressed at the server's group chat domain, an account at its plain domain;
        // chatType alone decides, not the look of the name.
        const QString to = peerName + QLatin1Char('@')
                           + (chatType == QLatin1String("group") ? server->mucDomain() : server->domain());
        // For kind "file" and size 500 the body is {"name":"file.bin","size":500}.
        Xmpp::ChatMessage message = textMessage(to, chatType, id,
                                                QString::fromUtf8(QJsonDocument(QJsonObject{
                                                    {"name", kind + QStringLiteral(".bin")}, {"size", size}})
                                                                      .toJson(QJsonDocument::Compact)));
        message.setSecurity(QStringLiteral("plain"));
        message.setWith(to);
        message.setImMsgType(kind);
        // The same value on every message, so it cannot tell which one is newer.
        message.setTimestamp(QStringLiteral("1"));
        rig.rig.client->sendPacket(message);
        // Waiting for the receipt also keeps successive sends in order, which the newest-first
        // check relies on.
        EXPECT_FALSE(rig.waitForReceipt(id).isNull()) << qPrintable(kind);
        return id;
    }

    QList<FileList> sessionLists;
    QList<FileList> singleLists;
    QList<QMetaObject::Connection> watches;
};

TEST_F(ServerLists, SingleChatFilesByKindNewestFirstAndBySizeLargestFirst)
{
    auto bruno = peer(QStringLiteral("u1002"));
    const QString image = send(*bruno, QStringLiteral("single"), account(), QStringLiteral("image"), 300);
    const QString small = send(*bruno, QStringLiteral("single"), account(), QStringLiteral("file"), 10);
    // The largest size of all: if text counted as a file, this message would lead the list sorted
    // by size.
    send(*bruno, QStringLiteral("single"), account(), QStringLiteral("text"), 900);
    const QString large = send(*bruno, QStringLiteral("single"), account(), QStringLiteral("file"), 500);

    // The server answers only a session id that names u1001 and then u1002.
    ASSERT_TRUE(manager().querySessionFiles(QStringLiteral("u1002"), kFileContent, 0, 30, QStringLiteral("bin")));
    ASSERT_TRUE(waitUntil([&] { return !sessionLists.isEmpty(); }, 15000));
    // Newest first: large was sent after small. The image and the text are of other kinds, hence a
    // total of 2.
    EXPECT_EQ(sessionLists[0].ids, (QStringList{large, small}));
    EXPECT_EQ(sessionLists[0].total, 2u);
    EXPECT_EQ(sessionLists[0].filter, QStringLiteral("bin"));
    // A listed message is also put into the message store, with the bare account name as its
    // source.
    const Message *stored = Xmpp::XmppMessageStorage::instance()->message(large);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->src(), QStringLiteral("u1002"));

    ASSERT_TRUE(manager().querySingleFile(QStringLiteral("u1002"), 0, 30, QString()));
    ASSERT_TRUE(waitUntil([&] { return !singleLists.isEmpty(); }, 15000));
    // By size 500, 300, 10. Newest first would have given large, small, image, so this order tells
    // the two queries apart.
    EXPECT_EQ(singleLists[0].ids, (QStringList{large, image, small}));
    EXPECT_EQ(singleLists[0].total, 3u);
    EXPECT_TRUE(sessionLists.size() == 1);

    // A refused list hands nothing on.
    DevServer::IqFault refusal;
    // The fault applies to one request only. The query still returns true, because the refusal
    // arrives after the call.
    refusal.path = QStringLiteral("/protocol/xmpp/iq/capacitymanagement");
    refusal.count = 1;
    ASSERT_TRUE(server->setIqFault(refusal));
    ASSERT_TRUE(manager().querySingleFile(QStringLiteral("u1002"), 0, 30, QString()));
    // The condition is never met, so this waits the full 1.5 s, time enough for a list that should
    // not come to show itself.
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(singleLists.size(), 1);
}

TEST_F(ServerLists, GroupFilesAreAskedForAsAGroupChat)
{
    auto bruno = peer(QStringLiteral("u1002"));
    const QString file = send(*bruno, QStringLiteral("group"), kGroup, QStringLiteral("file"), 40);
    // The server refuses a chat type that does not fit the name.
    ASSERT_TRUE(manager().querySessionFiles(kGroup, kFileContent, 0, 30, QString()));
    ASSERT_TRUE(waitUntil([&] { return !sessionLists.isEmpty(); }, 15000));
    EXPECT_EQ(sessionLists[0].ids, QStringList{file});
    EXPECT_EQ(sessionLists[0].total, 1u);
}

TEST_F(ServerLists, AMalformedEntryCostsOnlyItselfAndAStoredMessageIsKept)
{
    // The id goes in twice, as the stanza's attribute and as the message.prop.id property; arg
    // replaces both places.
    auto stanza = [](const QString &id) {
        return QStringLiteral("<message xmlns='jabber:client' type='chat' id='%1'><body>b</body><properties "
                              "xmlns='http://www.jivesoftware.com/xmlns/xmpp/properties'><property><name>"
                              "message.prop.id</name><value>%1</value></property></properties></message>")
            .arg(id)
            .toStdString();
    };
    auto *kept = new Message(QStringLiteral("page-kept"));
    // Differs from the body "b" that the stanza for the same id carries, so overwriting the stored
    // message would be noticed.
    kept->setContent(QStringLiteral("edited here"));
    Xmpp::XmppMessageStorage::instance()->insert(kept->uniqueId(), kept);

    // The cut-off entry stands in the middle, so the test also shows that the entries after a bad
    // one are still read.
    google::protobuf::RepeatedPtrField<std::string> texts;
    *texts.Add() = stanza(QStringLiteral("page-new"));
    *texts.Add() = "<message xmlns='jabber:client'><body>cut";
    *texts.Add() = stanza(QStringLiteral("page-kept"));
    const QVector<Message *> messages = Xmpp::storedPageMessages(texts);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0]->uniqueId(), QStringLiteral("page-new"));
    // The same object, not an equal copy: for an id already in the store, the stored message is
    // returned and the page's version is dropped.
    EXPECT_EQ(messages[1], kept);
    EXPECT_EQ(kept->content(), QStringLiteral("edited here"));
    EXPECT_EQ(Xmpp::XmppMessageStorage::instance()->message(QStringLiteral("page-new")), messages[0]);
}

TEST_F(ServerLists, ReadStatusLeavesOutMembersWhoHaveLeft)
{
    struct Status
    {
        QString id;
        QString group;
        QStringList unread;
        QStringList read;
    };
    QList<Status> statuses;
    watches << QObject::connect(&manager(), &XmppManager::groupMessageStatusFetched,
                                [&](const QString &id, const QString &group, int, const QStringList &unread,
                                    const QStringList &read) { statuses.append({id, group, unread, read}); });

    auto bruno = peer(QStringLiteral("u1002"));
    auto chiara = peer(QStringLiteral("u1003"));
    auto dmitri = peer(QStringLiteral("u2001"));
    const QString message = send(*bruno, QStringLiteral("group"), kGroup, QStringLiteral("text"), 1);
    // Both read the message while they are members. Each receipt is confirmed before going on, so
    // the server has counted the readers before the status is asked for.
    for (OrgRig *reader : {chiara.get(), dmitri.get()}) {
        Xmpp::GroupReadReceiptMessage receipt(kGroup, {message});
        reader->rig.client->sendPacket(receipt);
        EXPECT_FALSE(reader->waitForReceipt(receipt.id()).isNull());
    }
    const QString quit = dmitri->sendIq(
        QStringLiteral("set"), QStringLiteral("<quit xmlns='%1/protocol/xmpp/iq/mucroom#quit'><req>{\"name\":\"%2\"}"
                                              "</req></quit>")
                                   .arg(server->namespaceBase(), kGroup));
    // The quit must be confirmed first, otherwise u2001 could still be a member when the status is
    // fetched.
    ASSERT_EQ(dmitri->waitForIq(quit).attribute(QStringLiteral("type")), QStringLiteral("result"));

    // Without a group or without a message the call returns an empty id.
    EXPECT_TRUE(manager().fetchGroupMessageStatus(QString(), message).isEmpty());
    EXPECT_TRUE(manager().fetchGroupMessageStatus(kGroup, QString()).isEmpty());

    // Not known here yet: no status to show.
    const QString unknown = manager().fetchGroupMessageStatus(kGroup, message);
    // An id comes back even for a group that is not in the store; only the signal stays away.
    ASSERT_FALSE(unknown.isEmpty());
    waitUntil([] { return false; }, 1500);
    EXPECT_TRUE(statuses.isEmpty());

    // Known with the members after u2001 left; the server still counts
    // u2001 among the readers.
    Xmpp::Group record(kGroup);
    record.setMembers({"u1001", "u1002", "u1003"});
    Xmpp::XmppPeerStorage::instance()->addGroup(record, false);
    const QString id = manager().fetchGroupMessageStatus(kGroup, message);
    ASSERT_TRUE(waitUntil([&] { return !statuses.isEmpty(); }, 15000));
    // Ties the status to this second request and not to a late answer to the first.
    EXPECT_EQ(statuses[0].id, id);
    EXPECT_EQ(statuses[0].group, kGroup);
    // The readers are u1003 and u2001; u2001 is not among the stored members and drops out.
    EXPECT_EQ(statuses[0].read, QStringList{"u1003"});
    // Of the members u1001, u1002 and u1003, one has read the message and u1002 sent it, which
    // leaves u1001.
    EXPECT_EQ(statuses[0].unread, QStringList{"u1001"});
}

}  // namespace
