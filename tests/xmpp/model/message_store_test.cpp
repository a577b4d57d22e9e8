#include "model_fixture.h"
#include "test_peer.h"

#include "storage/localdatabase.h"
#include "xmpp/model/message.h"
#include "xmpp/model/messagefactory.h"

#include <QJsonDocument>
#include <QJsonObject>

using Xmpp::Attachment;
using Xmpp::Message;
using Xmpp::PersistentObject;

namespace {

// A message that counts the entries it writes.
class CountingMessage : public Message
{
public:
    using Message::Message;
    QStringList keys;

protected:
    bool write(const QString &key, const QVariant &value) override
    {
        keys.append(key);
        return Message::write(key, value);
    }
};

QVariant messageEntry(const char *key) { return Local::messageDbGet(QLatin1String(key), false); }

}  // namespace

TEST_F(ModelTest, PersistentObjectKeysAndRestore)
{
    {
        TestPeer peer(QStringLiteral("u1001"));
        peer.setNickname(QStringLiteral("Ada"));
        peer.setNickname(QStringLiteral("Ada"));  // written whenever set
        peer.setLabels({QStringLiteral("a"), QStringLiteral("b")});
        peer.setMemberNicks({{QStringLiteral("u5"), QStringLiteral("Bo")}});
        EXPECT_EQ(peer.writes, 4);
        peer.persist = false;
        peer.setNickname(QStringLiteral("not stored"));
        EXPECT_EQ(peer.writes, 4);
    }
    EXPECT_EQ(Local::infoDbGet(QStringLiteral("user:u1001:nickname")).toString(), "Ada");
    EXPECT_FALSE(Local::infoDbGet(QStringLiteral("user:u1001:name")).isValid());
    TestPeer group(QStringLiteral("g1"), QStringLiteral("group:%1:%2"));
    EXPECT_EQ(group.propertyKey(QStringLiteral("memberNicks")), "group:g1:memberNicks");
    EXPECT_EQ(TestPeer(QStringLiteral("u7")).propertyKey(QStringLiteral("velkId")), "user:u7:velkId");

    // Restored through the setters, writing nothing; entries never written
    // (gender, pushState) keep their constructor values.
    TestPeer restored(QStringLiteral("u1001"));
    ASSERT_TRUE(restored.loadAllProperties());
    EXPECT_EQ(restored.writes, 0);
    EXPECT_TRUE(restored.persist);
    EXPECT_EQ(restored.nickname(), "Ada");
    EXPECT_EQ(restored.labels(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(restored.memberNicks().value(QStringLiteral("u5")).toString(), "Bo");
    EXPECT_TRUE(restored.pushState());
    EXPECT_EQ(restored.gender(), TestPeer::Unknown);

    TestPeer unknown(QStringLiteral("u404"));
    unknown.persist = false;
    EXPECT_FALSE(unknown.loadAllProperties());
    EXPECT_EQ(unknown.reads, 1);
    EXPECT_FALSE(unknown.persist);

    PersistentObject::setApplicationExiting();
    TestPeer exiting(QStringLiteral("u1001"));
    EXPECT_FALSE(exiting.loadAllProperties());
    PersistentObject::setApplicationExiting(false);
    EXPECT_EQ(exiting.reads, 0);
    EXPECT_FALSE(exiting.persist);
    exiting.setNickname(QStringLiteral("later"));
    EXPECT_EQ(exiting.writes, 0);

    TestPeer noPrefix(QStringLiteral("u1"), QString());
    EXPECT_FALSE(noPrefix.loadAllProperties());
    EXPECT_FALSE(noPrefix.saveAllProperties());
    EXPECT_FALSE(noPrefix.removeAllProperties());

    TestPeer saved(QStringLiteral("u9"));
    saved.persist = false;
    saved.setGender(TestPeer::Female);
    EXPECT_TRUE(saved.saveAllProperties());
    EXPECT_EQ(Local::infoDbGet(QStringLiteral("user:u9:gender")).toInt(), int(TestPeer::Female));
    EXPECT_TRUE(saved.removeAllProperties());
    EXPECT_FALSE(Local::infoDbGet(QStringLiteral("user:u9:gender")).isValid());
}

TEST_F(ModelTest, MessageEntries)
{
    CountingMessage message(QStringLiteral("m1"));
    EXPECT_EQ(message.state(), Message::Success);
    EXPECT_EQ(message.readState(), Message::Unread);
    EXPECT_EQ(message.dir(), Message::Recv);
    EXPECT_EQ(message.type(), Message::Unknown);
    EXPECT_EQ(message.chatType(), Message::SingleChat);
    EXPECT_EQ(message.localUpdateTime(), -1);
    EXPECT_TRUE(message.keys.isEmpty());
    EXPECT_TRUE(message.toString().startsWith(
        QStringLiteral("Message: uniqueId m1, state Success, readState Unread, with , src , timestamp , type Unknown")));

    message.setTopIsRead(true);
    message.setTopIsRead(true);
    message.setState(Message::Success);
    message.setState(Message::Success);
    EXPECT_EQ(message.keys.count(QStringLiteral("message:m1:topIsRead")), 1);
    EXPECT_EQ(message.keys.count(QStringLiteral("message:m1:state")), 2);

    message.setSeqNo(42);
    EXPECT_FALSE(messageEntry("message:peer::42").isValid());
    message.setWith(QStringLiteral("u7"));
    message.setSeqNo(42);
    EXPECT_EQ(messageEntry("message:m1:seqNo").toULongLong(), 42u);
    EXPECT_EQ(messageEntry("message:peer:u7:42").toString(), "m1");
    message.keys.clear();
    message.setSeqNo(0);
    EXPECT_EQ(message.keys, QStringList{QStringLiteral("message:m1:seqNo")});

    EXPECT_FALSE(Message::cached(QStringLiteral("m1")));
    message.setTimestamp(QStringLiteral("1700000000000"));
    EXPECT_TRUE(Message::cached(QStringLiteral("m1")));
    EXPECT_EQ(Message::valueByIDAndValueName(QStringLiteral("m1"), QStringLiteral("with"), false).toString(), "u7");
}

TEST_F(ModelTest, SequenceNumbersKeepSixtyFourBits)
{
    struct Case {
        const char *what;
        QVariant stored;
        quint64 expected;
    };
    const Case cases[] = {
        {"32-bit maximum, current form", QVariant::fromValue(quint64(4294967295u)), 4294967295u},
        {"beyond 32 bits", QVariant::fromValue(quint64(1) << 40), quint64(1) << 40},
        {"older signed 32-bit form", QVariant(int(-1)), 4294967295u},
        {"older form, small value", QVariant(int(17)), 17},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Local::messageDbPut(QStringLiteral("message:s1:content"), QStringLiteral("x")));
        ASSERT_TRUE(Local::messageDbPut(QStringLiteral("message:s1:seqNo"), c.stored));
        Message restored(QStringLiteral("s1"));
        ASSERT_TRUE(restored.loadFromDatabase());
        EXPECT_EQ(restored.seqNo(), c.expected);
        EXPECT_EQ(restored.localUpdateTime(), 0);
    }
    Message big(QStringLiteral("s2"));
    big.setWith(QStringLiteral("u7"));
    big.setSeqNo(quint64(1) << 40);
    EXPECT_EQ(messageEntry("message:peer:u7:1099511627776").toString(), "s2");
}

TEST(AttachmentTest, JsonForms)
{
    Attachment attachment;
    attachment.key = QStringLiteral("k1");
    attachment.thumbKey = QStringLiteral("t1");
    attachment.width = 40000;  // wider than 16 bits
    attachment.encryptHead = QStringLiteral("state");
    attachment.rMsgEncryptHead = QStringLiteral("quoted");
    const QJsonObject withHeads = QJsonDocument::fromJson(attachment.toJson(true).toUtf8()).object();
    const QJsonObject withoutHeads = QJsonDocument::fromJson(attachment.toJson(false).toUtf8()).object();
    EXPECT_EQ(withHeads.size(), 28);
    EXPECT_EQ(withoutHeads.size(), 26);
    EXPECT_EQ(withHeads.value(QLatin1String("hash")).toString(), "k1");
    EXPECT_EQ(withHeads.value(QLatin1String("thumbHash")).toString(), "t1");
    EXPECT_TRUE(attachment.toJson(false).startsWith(QStringLiteral("{\"aDesc\":\"\",\"aImgUrl\"")));

    Attachment back;
    back.fromJson(attachment.toJson(true), true);
    EXPECT_EQ(back, attachment);

    struct Case {
        const char *json;
        int width, size;
        bool antiShot;
        const char *key;
    };
    const Case cases[] = {
        {R"({"width":"120","antiShot":true,"hash":"h"})", 120, 0, true, ""},
        {R"({"width":"wide","antiShot":"true","key":"k"})", 0, 0, true, "k"},
        {R"({"size":7,"antiShot":"yes"})", 0, 7, false, ""},
        {"not json", 0, 0, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        Attachment read = attachment;
        read.fromJson(QLatin1String(c.json), false);
        EXPECT_EQ(read.width, c.width);
        EXPECT_EQ(read.size, c.size);
        EXPECT_EQ(read.antiShot, c.antiShot);
        EXPECT_EQ(read.key, c.key);
        EXPECT_EQ(read.encryptHead, "state");  // kept without heads
        EXPECT_TRUE(read.rMsgEncryptHead.isEmpty());
    }
}

TEST_F(ModelTest, FactoriesFillTheSenderSide)
{
    EXPECT_EQ(Xmpp::factoryForType(Message::GroupVote), nullptr);
    EXPECT_EQ(Xmpp::factoryForType(Message::Unknown), nullptr);
    EXPECT_EQ(Xmpp::factoryForType(Message::GroupReview), nullptr);

    me_.security = true;
    struct Case {
        const char *with;
        Message::ChatType chatType;
        bool security;
    };
    const Case cases[] = {
        {"u1002", Message::SingleChat, true},         {"u1002_7", Message::GroupChat, true},
        {"customerservice", Message::SingleChat, false}, {"bot_weather", Message::BotChat, false},
        {"news", Message::ChannelChat, false},       {"", Message::ChannelChat, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.with);
        auto factory = Xmpp::factoryForType(Message::Text);
        factory->setWith(QLatin1String(c.with));
        std::unique_ptr<Message> message(factory->create());
        EXPECT_EQ(message->chatType(), c.chatType);
        EXPECT_EQ(message->security(), c.security);
    }

    auto text = Xmpp::factoryForType(Message::Text);
    text->setWith(QStringLiteral("u1002"));
    text->setContent(QStringLiteral("hello"));
    Attachment attachment;
    attachment.key = QStringLiteral("k");
    attachment.encryptHead = QStringLiteral("state");
    text->setAttachment(attachment);
    text->setAttention(true);
    std::unique_ptr<Message> first(text->create());
    std::unique_ptr<Message> second(text->create());
    EXPECT_EQ(first->uniqueId().size(), 36);
    EXPECT_NE(first->uniqueId(), second->uniqueId());
    EXPECT_EQ(first->attachment(), Attachment());
    EXPECT_TRUE(first->attention());
    EXPECT_EQ(first->attentioner(), "u1001@tarnovelix.test");
    EXPECT_TRUE(first->topIsRead());
    EXPECT_EQ(first->dir(), Message::Send);
    EXPECT_EQ(first->state(), Message::Inprogress);
    EXPECT_EQ(first->src(), "u1001");
    const QStringList written = {"content", "src", "with", "chatType", "timestamp", "security",
                                 "burnType", "dir", "state", "type"};
    for (const QString &name : written) {
        EXPECT_TRUE(Message::valueByIDAndValueName(first->uniqueId(), name, false).isValid()) << name.toStdString();
    }

    auto image = Xmpp::factoryForType(Message::Image);
    image->setId(QStringLiteral("img1"));
    image->setAttachment(attachment);
    std::unique_ptr<Message> picture(image->create());
    EXPECT_EQ(picture->uniqueId(), "img1");
    EXPECT_EQ(picture->type(), Message::Image);
    EXPECT_EQ(picture->attachment().encryptHead, "state");
}
