#include "model_fixture.h"

#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"
#include "storage/localdatabase.h"
#include "xmpp/e2e/e2emessagecipher.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/message.h"
#include "xmpp/model/messagefactory.h"

#include <QJsonDocument>
#include <QJsonObject>

using Xmpp::Attachment;
using Xmpp::ChatMessage;
using Xmpp::Message;

namespace {

const QByteArray kHeadKey(32, '\x5a');

class MessageLifeTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        me_.security = true;
        me_.bindingId = QStringLiteral("ukey_123");
        me_.publishTo(peer_);
        peer_.publishTo(me_);
    }

    // The stanza as the server hands it to the other account, whose
    // databases are then open and who is signed in.
    QSharedPointer<ChatMessage> deliver(ChatMessage &sent, const QString &from, const QString &to)
    {
        sent.setFrom(from);
        sent.setTo(to);
        sent.setSeqNo(QStringLiteral("42"));
        const QString xml = xmlOf(sent);
        switchAccount(QStringLiteral("u1002@tarnovelix.test"));
        signIn(peer_);
        return receive(xml);
    }

    void switchAccount(const QString &account)
    {
        Local::closeDb();
        ASSERT_TRUE(Local::openDb(account, kHeadKey));
    }

    TestSession peer_{QStringLiteral("u1002")};
};

}  // namespace

TEST_F(MessageLifeTest, SecureTextWithAQuotedMessageFromFactoryToRestore)
{
    // The quoted message's key state: its head holds zero bytes (index 0),
    // which must travel whole.
    E2ERatchetState quoted;
    ASSERT_TRUE(e2eNewMessageState(*me_.store, QStringLiteral("u1001"), QStringLiteral("u1002"), &quoted));
    ASSERT_EQ(quoted.otkIndex, 0);

    auto factory = Xmpp::factoryForType(Message::Text);
    factory->setWith(QStringLiteral("u1002"));
    factory->setContent(QStringLiteral("hello, 世界"));
    std::unique_ptr<Message> sent(factory->create());
    sent->setReplyInfo(true);
    sent->setReplyAttachment(QStringLiteral("the original"), Message::Image, QStringLiteral("u1001"),
                             QStringLiteral("q1"), quoted.toJson());
    sent->setAtNames({QStringLiteral("u1002")});
    ASSERT_TRUE(sent->security());
    const QString id = sent->uniqueId();

    std::unique_ptr<ChatMessage> stanza = sent->dump();
    ASSERT_NE(stanza, nullptr);
    EXPECT_NE(stanza->body(), sent->content());
    EXPECT_FALSE(xmlOf(*stanza).contains(QStringLiteral("the original")));
    EXPECT_EQ(stanza->id(), id);
    EXPECT_EQ(stanza->security(), "encryption");
    EXPECT_EQ(stanza->encryptVer(), "1");
    EXPECT_EQ(stanza->with(), "u1002@tarnovelix.test");
    EXPECT_EQ(stanza->value(ChatMessage::Velk), "ukey");
    EXPECT_EQ(stanza->sourceDevice(), "pc-1");
    EXPECT_EQ(stanza->refOriginalMsgType(), Message::Image);

    LogCapture log;
    const auto received = deliver(*stanza, QStringLiteral("u1001@tarnovelix.test/pc-1"),
                                  QStringLiteral("u1002@tarnovelix.test"));
    EXPECT_EQ(received->body(), "hello, 世界");
    EXPECT_EQ(received->refBody(), "the original");
    E2ERatchetState quotedThere;
    ASSERT_TRUE(quotedThere.fromJson(received->refOriginalMsgHead()));
    EXPECT_FALSE(quotedThere.isSent);
    EXPECT_EQ(quotedThere.self, "u1001");
    EXPECT_EQ(quotedThere.other, "u1002");
    EXPECT_EQ(quotedThere.otkIndex, quoted.otkIndex);
    EXPECT_EQ(quotedThere.ratchetCount, quoted.ratchetCount);
    EXPECT_EQ(quotedThere.messageMF, quoted.messageMF);
    // No key material reaches the log.
    EXPECT_FALSE(log.text().contains(QString::fromLatin1(quoted.messageMF.toBase64())));
    EXPECT_FALSE(log.text().contains(QStringLiteral("msgHead.messageMF")));

    {
        Message message(QString{});
        ASSERT_TRUE(message.parse(received.data()));
        EXPECT_EQ(message.uniqueId(), id);
        EXPECT_EQ(message.dir(), Message::Recv);
        EXPECT_EQ(message.state(), Message::Success);
        EXPECT_TRUE(message.mentionsSelf());
        EXPECT_EQ(Local::messageDbGet(QStringLiteral("message:peer:u1001:42")).toString(), id);
    }
    // The store restarts: the message comes back from its entries alone.
    switchAccount(QStringLiteral("u1002@tarnovelix.test"));
    Message restored(id);
    ASSERT_TRUE(restored.loadFromDatabase());
    EXPECT_EQ(restored.content(), "hello, 世界");
    EXPECT_EQ(restored.src(), "u1001");
    EXPECT_EQ(restored.with(), "u1001");
    EXPECT_EQ(restored.type(), Message::Text);
    EXPECT_EQ(restored.chatType(), Message::SingleChat);
    EXPECT_TRUE(restored.security());
    EXPECT_TRUE(restored.replyInfo());
    EXPECT_EQ(restored.seqNo(), 42u);
    EXPECT_EQ(restored.sourceDevice(), "pc-1");
    EXPECT_EQ(restored.attachment().rMsgUid, "q1");
    EXPECT_EQ(restored.attachment().rMsgEncryptHead, received->refOriginalMsgHead());

    // And the sender's own copy in the sender's databases.
    switchAccount(QStringLiteral("u1001@tarnovelix.test"));
    Message own(id);
    ASSERT_TRUE(own.loadFromDatabase());
    EXPECT_EQ(own.dir(), Message::Send);
    EXPECT_EQ(own.state(), Message::Inprogress);
    EXPECT_EQ(own.with(), "u1002");
    EXPECT_EQ(own.attachment().rMsgEncryptHead, quoted.toJson());
}

TEST_F(MessageLifeTest, OwnEchoFromAnotherDeviceReadsThroughTheSentChain)
{
    auto factory = Xmpp::factoryForType(Message::Text);
    factory->setWith(QStringLiteral("u1002"));
    factory->setContent(QStringLiteral("sent elsewhere"));
    std::unique_ptr<Message> sent(factory->create());
    std::unique_ptr<ChatMessage> stanza = sent->dump();
    ASSERT_NE(stanza, nullptr);
    stanza->setFrom(QStringLiteral("u1001@tarnovelix.test/phone"));
    stanza->setTo(QStringLiteral("u1001@tarnovelix.test"));
    const auto echo = receive(xmlOf(*stanza));
    EXPECT_EQ(echo->body(), "sent elsewhere");
    Message message(QString{});
    ASSERT_TRUE(message.parse(echo.data()));
    EXPECT_EQ(message.dir(), Message::Send);
    EXPECT_EQ(message.with(), "u1002");
    EXPECT_TRUE(message.topIsRead());
}

TEST_F(MessageLifeTest, SecureImageCarriesTheKeyStateOfItsFile)
{
    E2ERatchetState state;
    ASSERT_TRUE(e2eNewMessageState(*me_.store, QStringLiteral("u1001"), QStringLiteral("u1002"), &state));
    const QByteArray file = "picture bytes";
    const QByteArray cipherFile = e2eFileEncrypt(*me_.store, state, file);
    Attachment attachment;
    attachment.key = QStringLiteral("obj-1");
    attachment.width = 640;
    attachment.encryptHead = state.toJson();
    auto factory = Xmpp::factoryForType(Message::Image);
    factory->setWith(QStringLiteral("u1002"));
    factory->setAttachment(attachment);
    std::unique_ptr<Message> sent(factory->create());
    std::unique_ptr<ChatMessage> stanza = sent->dump();
    ASSERT_NE(stanza, nullptr);
    EXPECT_FALSE(stanza->body().contains(QStringLiteral("obj-1")));

    const auto received = deliver(*stanza, QStringLiteral("u1001@tarnovelix.test/pc-1"),
                                  QStringLiteral("u1002@tarnovelix.test"));
    ASSERT_TRUE(received->isFileMessage());
    const Attachment there = received->attachment();
    EXPECT_EQ(there.key, "obj-1");
    EXPECT_EQ(there.width, 640);
    E2ERatchetState stateThere;
    ASSERT_TRUE(stateThere.fromJson(there.encryptHead));
    EXPECT_EQ(e2eFileDecrypt(*peer_.store, stateThere, cipherFile), file);

    Message message(QString{});
    ASSERT_TRUE(message.parse(received.data()));
    EXPECT_EQ(message.type(), Message::Image);
    EXPECT_EQ(message.state(), Message::Downloading);
    EXPECT_EQ(message.attachment().encryptHead, there.encryptHead);

    // The sender's picture has no text, and still comes back after a restart.
    switchAccount(QStringLiteral("u1001@tarnovelix.test"));
    Message own(sent->uniqueId());
    ASSERT_TRUE(own.loadFromDatabase());
    EXPECT_EQ(own.type(), Message::Image);
    EXPECT_EQ(own.attachment(), attachment);
}

TEST_F(MessageLifeTest, SecureGroupMessageUsesTheGroupChain)
{
    TestSession::shareGroup(QStringLiteral("u1_7"), me_, peer_);
    auto factory = Xmpp::factoryForType(Message::Text);
    factory->setWith(QStringLiteral("u1_7"));
    factory->setContent(QStringLiteral("to the group"));
    std::unique_ptr<Message> sent(factory->create());
    std::unique_ptr<ChatMessage> stanza = sent->dump();
    ASSERT_NE(stanza, nullptr);
    EXPECT_EQ(stanza->type(), KXmppMessage::GroupChat);
    EXPECT_EQ(stanza->with(), "u1_7@conference.tarnovelix.test");
    const auto received = deliver(*stanza, QStringLiteral("u1_7@conference.tarnovelix.test/u1001"),
                                  QStringLiteral("u1002@tarnovelix.test"));
    EXPECT_EQ(received->body(), "to the group");
    Message message(QString{});
    ASSERT_TRUE(message.parse(received.data()));
    EXPECT_EQ(message.src(), "u1001");
    EXPECT_EQ(message.with(), "u1_7");
}

TEST_F(MessageLifeTest, PlainMessagesOfEveryKind)
{
    me_.security = false;
    struct Case {
        Message::ChatMessageType type;
        const char *content;
        Message::MessageStatus receivedState;
    };
    const Case cases[] = {
        {Message::Text, "plain text", Message::Success},
        {Message::Card, R"({"card":"u5"})", Message::Success},
        {Message::Share, R"({"vk_share_app_icon":"i","vk_share_app_id":"a","vk_share_app_name":"n","vk_share_content_type":"webpage","vk_share_web_des":"d","vk_share_web_thumb":"t","vk_share_web_title":"T","vk_share_web_url":"U"})", Message::Downloading},
        {Message::ChannelArticle, R"([{"allow_forwarding":false,"article_id":"a1","channel_inner_id":"c","channel_name":"N","digest":"d","title":"t","title_img_key":"k","update_time":5},{"article_id":"a2","channel_inner_id":"c","channel_name":"","digest":"","title":"","title_img_key":"","update_time":0}])", Message::Downloading},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type));
        switchAccount(QStringLiteral("u1001@tarnovelix.test"));
        signIn(me_);
        auto factory = Xmpp::factoryForType(c.type);
        factory->setWith(QStringLiteral("u1002"));
        factory->setContent(QLatin1String(c.content));
        std::unique_ptr<Message> sent(factory->create());
        std::unique_ptr<ChatMessage> stanza = sent->dump();
        ASSERT_NE(stanza, nullptr);
        EXPECT_EQ(stanza->security(), "plain");
        EXPECT_FALSE(stanza->has(ChatMessage::EncryptVer));
        const auto received = deliver(*stanza, QStringLiteral("u1001@tarnovelix.test/pc-1"),
                                      QStringLiteral("u1002@tarnovelix.test"));
        Message message(QString{});
        ASSERT_TRUE(message.parse(received.data()));
        EXPECT_EQ(message.type(), c.type);
        EXPECT_EQ(message.content(), c.content);
        EXPECT_EQ(message.state(), c.receivedState);
        EXPECT_FALSE(message.security());
    }
    Message tips(QStringLiteral("t1"));
    tips.setType(Message::Tips);
    EXPECT_EQ(tips.dump(), nullptr);
    Message vote(QStringLiteral("v1"));
    vote.setType(Message::GroupVote);
    EXPECT_EQ(vote.dump(), nullptr);
}

TEST_F(MessageLifeTest, PlainReplyQuotesTheOriginalAsItStands)
{
    me_.security = false;
    auto factory = Xmpp::factoryForType(Message::Text);
    factory->setWith(QStringLiteral("u1002"));
    factory->setContent(QStringLiteral("agreed"));
    std::unique_ptr<Message> sent(factory->create());
    sent->setReplyInfo(true);
    sent->setReplyAttachment(QStringLiteral("shall we?"), Message::Text, QStringLiteral("u1002"),
                             QStringLiteral("q9"), QString());
    std::unique_ptr<ChatMessage> stanza = sent->dump();
    ASSERT_NE(stanza, nullptr);
    EXPECT_EQ(stanza->refBody(), "shall we?");
    EXPECT_FALSE(stanza->has(ChatMessage::RefOriginalMsgHead));
    const auto received = deliver(*stanza, QStringLiteral("u1001@tarnovelix.test/pc-1"),
                                  QStringLiteral("u1002@tarnovelix.test"));
    Message message(QString{});
    ASSERT_TRUE(message.parse(received.data()));
    EXPECT_TRUE(message.replyInfo());
    EXPECT_EQ(message.attachment().rMsgContent, "shall we?");
    EXPECT_EQ(message.attachment().rMsgUid, "q9");
    EXPECT_EQ(message.attachment().rMsgType, int(Message::Text));
}

TEST_F(MessageLifeTest, FailedEncryptionSendsNothing)
{
    LogCapture log;
    // Cards, articles and shares go the same way as text: none leaves empty
    // and unmarked in place of its ciphertext.
    for (Message::ChatMessageType type : {Message::Text, Message::Card, Message::ChannelArticle, Message::Share}) {
        SCOPED_TRACE(int(type));
        auto factory = Xmpp::factoryForType(type);
        factory->setWith(QStringLiteral("u1003"));  // no key bundle known
        factory->setContent(QStringLiteral("secret words"));
        std::unique_ptr<Message> message(factory->create());
        ASSERT_TRUE(message->security());
        EXPECT_EQ(message->dump(), nullptr);
        EXPECT_EQ(message->state(), Message::Error);
        EXPECT_TRUE(log.text().contains(QStringLiteral("Velk::messageEncryption failed._content:") + message->uniqueId()));
    }
    EXPECT_FALSE(log.text().contains(QStringLiteral("secret words")));

    // A file whose key state is missing fails the same way.
    auto image = Xmpp::factoryForType(Message::Image);
    image->setWith(QStringLiteral("u1002"));
    std::unique_ptr<Message> picture(image->create());
    EXPECT_EQ(picture->dump(), nullptr);
    EXPECT_EQ(picture->state(), Message::Error);
}

namespace {

QString ctrlStanza(const QString &kind, const QString &body, const QString &extra = QString())
{
    return QStringLiteral("<message xmlns=\"jabber:client\" type=\"groupchat\" from=\"u1_7@conference.tarnovelix.test/u5\">"
                          "<body>%1</body><properties xmlns=\"http://www.jivesoftware.com/xmlns/xmpp/properties\">"
                          "<property><name>message.prop.type</name><value>message.prop.type.ctrl</value></property>"
                          "<property><name>message.prop.ctrl.msgtype</name><value>%2</value></property>"
                          "<property><name>message.prop.chattype</name><value>group</value></property>"
                          "<property><name>message.prop.with</name><value>u1_7@conference.tarnovelix.test</value></property>"
                          "<property><name>message.prop.destroy</name><value>burn_after_read</value></property>%3"
                          "</properties></message>")
        .arg(body, kind, extra);
}

}  // namespace

TEST_F(ModelTest, VotesAndReviewsFromTheServer)
{
    MucVoteMessageInfo vote;
    vote.set_muc_vote_id(77);
    vote.set_subject("lunch?");
    for (const char *option : {"pizza", "soup", "salad"})
        vote.add_option_list(option);
    vote.set_max_user_option_count(1);
    MucReviewMessageInfo review;
    review.set_muc_review_id(5);
    review.set_subject("q3");
    struct Case {
        QString kind, body;
        Message::ChatMessageType type;
        const char *content;
    };
    const Case cases[] = {
        {QStringLiteral("muc_vote"), QString::fromLatin1(Protobuf::serializeToByteArray(vote)), Message::GroupVote,
         R"({"vote_id":77,"vote_option1":"pizza","vote_option2":"soup","vote_subject":"lunch?"})"},
        {QStringLiteral("muc_vote"), QStringLiteral("not base64!"), Message::GroupVote, R"({"vote_id":0,"vote_subject":""})"},
        {QStringLiteral("muc_review"), QString::fromLatin1(Protobuf::serializeToByteArray(review)), Message::GroupReview,
         R"({"review_id":5,"review_subject":"q3"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content);
        Message message(QString{});
        const QString id = QStringLiteral("<property><name>message.prop.id</name><value>v%1</value></property>")
                               .arg(&c - cases);
        ASSERT_TRUE(message.parse(receive(ctrlStanza(c.kind, c.body, id)).data()));
        EXPECT_EQ(message.type(), c.type);
        EXPECT_EQ(message.content(), c.content);
        EXPECT_EQ(message.state(), Message::Success);
        EXPECT_EQ(message.burnType(), Message::BurnNever);
    }
}

TEST_F(ModelTest, SecureBodiesThatCannotBeRead)
{
    LogCapture log;
    E2EMessage openssl;
    openssl.set_type(E2E_OPENSSL);
    openssl.set_head("h");
    openssl.set_messagecontent("c");
    E2EMessage headless;
    headless.set_messagecontent("c");
    E2EMessage wrongHead;
    wrongHead.set_head("not a sealed head");
    wrongHead.set_messagecontent("c");
    const QString secure = QStringLiteral(
        "<property><name>message.prop.security</name><value>encryption</value></property>"
        "<property><name>message.prop.encryptVer</name><value>1</value></property>");
    const std::pair<E2EMessage, const char *> cases[] = {
        {openssl, "e2emsg type not E2E_GM"},
        {headless, "not has_head or not has_messagecontent"},
        {wrongHead, "Velk::messageHeadDecryption failed. head length:17"},
    };
    for (const auto &[body, line] : cases) {
        SCOPED_TRACE(line);
        const auto stanza = receive(ctrlStanza(QStringLiteral("file"),
                                               QString::fromLatin1(Protobuf::serializeToByteArray(body)), secure));
        EXPECT_TRUE(stanza->body().isEmpty());
        EXPECT_EQ(stanza->attachment(), Attachment());
        EXPECT_TRUE(log.text().contains(QLatin1String(line)));
    }
}
