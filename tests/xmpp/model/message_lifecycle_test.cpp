/*
 * Messages are built through a factory, turned into a stanza by dump(), rendered as XML and read
 * back, mostly under a second account, and the results are compared with what was sent. The secure
 * path runs from the session's keys through dump(), which encrypts and stores the sender's copy,
 * to receive(), which decrypts, and parse(), which fills and stores a Message. Signed-in session
 * and open database are shared state, so a test that changes sides has to switch both before it
 * reads. Other tests feed hand-written XML to reach input that dump() would not produce, and check
 * the security outcome and the log lines left behind.
 */
#include "model_fixture.h"

#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"
#include "core/log_format.h"
#include "storage/localdatabase.h"
#include "xmpp/e2e/datablockcipher.h"
#include "xmpp/e2e/e2eheadcipher.h"
#include "xmpp/e2e/e2emessagecipher.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/message.h"
#include "xmpp/model/messagefactory.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <limits>
#include <memory>
#include <vector>

using Xmpp::Attachment;
using Xmpp::ChatMessage;
using Xmpp::Message;

namespace {

// Every opening in this test passes the same key, so entries written before a switch of accounts
// can be read again after it.
const QByteArray kHeadKey(32, '\x5a');

// Holds the two ends of a conversation: the inherited me_, which is u1001, and peer_, which is
// u1002. Tests start on the side of me_ and cross over with deliver(), or with switchAccount()
// followed by signIn().
class MessageLifeTest : public ModelTest
{
protected:
    void SetUp() override
    {
        // The base fixture runs first, so the settings below are applied on top of the session it
        // prepares.
        ModelTest::SetUp();
        // Messages made while this session is signed in take their security from here, not from a
        // call on the factory. The tests for plain messages set it back to false.
        me_.security = true;
        // The first test expects the stanza's Velk value to be "ukey", the part of this id before
        // the underscore.
        me_.bindingId = QStringLiteral("ukey_123");
        // Both directions are published, since one side seals and the other has to open. An
        // account left out of this exchange, such as u1003 in the failure test, cannot be
        // encrypted to.
        me_.publishTo(peer_);
        peer_.publishTo(me_);
    }

    // The stanza as the server hands it to the other account, whose
    // databases are then open and who is signed in.
    QSharedPointer<ChatMessage> deliver(ChatMessage &sent, const QString &from, const QString &to)
    {
        // The addresses and the sequence number are written after dump() has encrypted the body,
        // so a secure body has to open without depending on them. The 42 reappears in the peer
        // index and in the restored message.
        sent.setFrom(from);
        sent.setTo(to);
        sent.setSeqNo(QStringLiteral("42"));
        // Nothing but this text crosses to the other account, so whatever the receiver knows about
        // the message was carried by the XML or by its own keys.
        const QString xml = xmlOf(sent);
        switchAccount(QStringLiteral("u1002@tarnovelix.test"));
        signIn(peer_);
        return receive(xml);
    }

    void switchAccount(const QString &account)
    {
        // The Local functions work on one open set of databases at a time, so the current one is
        // closed before the next is opened.
        Local::closeDb();
        // ASSERT_TRUE needs a function returning void and leaves just this helper when it fails.
        // The failure is recorded, but the calling test runs on.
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
    // The quoted message gets a key state of its own, apart from the one dump() uses for the
    // reply. The assertion after it guards the premise: with an index other than 0 the head would
    // no longer exercise the zero bytes.
    ASSERT_TRUE(e2eNewMessageState(*me_.store, me_.address(), peer_.address(), &quoted));
    ASSERT_EQ(quoted.otkIndex, 0);

    auto factory = Xmpp::factoryForType(Message::Text);
    factory->setWith(QStringLiteral("u1002"));
    factory->setContent(QStringLiteral("hello, 世界"));
    std::unique_ptr<Message> sent(factory->create());
    // The reply is described after create(), on the finished message. The flag marks it as a
    // reply, and the attachment carries the quoted text, its type, its author, its id and its key
    // state as JSON.
    sent->setReplyInfo(true);
    sent->setReplyAttachment(QStringLiteral("the original"), Message::Image, QStringLiteral("u1001"),
                             QStringLiteral("q1"), quoted.toJson());
    // Names the account that will receive the message, which is why mentionsSelf() is expected to
    // be true there.
    sent->setAtNames({QStringLiteral("u1002")});
    ASSERT_TRUE(sent->security());
    // This id ties the whole test together: it must be the stanza id, the id after parse() and the
    // key under which both accounts restore their copies.
    const QString id = sent->uniqueId();

    // Encryption happens here. The ciphertext goes into the stanza, while the message object keeps
    // its readable content, so the two are expected to differ.
    std::unique_ptr<ChatMessage> stanza = sent->dump();
    ASSERT_NE(stanza, nullptr);
    EXPECT_NE(stanza->body(), sent->content());
    // The quoted text is encrypted as well, so the search covers the complete XML and not the body
    // alone.
    EXPECT_FALSE(xmlOf(*stanza).contains(QStringLiteral("the original")));
    EXPECT_EQ(stanza->id(), id);
    EXPECT_EQ(stanza->security(), "encryption");
    EXPECT_EQ(stanza->encryptVer(), "1");
    EXPECT_EQ(stanza->with(), "u1002@tarnovelix.test");
    EXPECT_EQ(stanza->value(ChatMessage::Velk), "ukey");
    EXPECT_EQ(stanza->sourceDevice(), "pc-1");
    // The type of the quoted message stays readable on the stanza, although the quoted text does
    // not.
    EXPECT_EQ(stanza->refOriginalMsgType(), Message::Image);

    // Capturing starts after dump(), so the checks on this log cover the receiving side.
    LogCapture log;
    const auto received = deliver(*stanza, QStringLiteral("u1001@tarnovelix.test/pc-1"),
                                  QStringLiteral("u1002@tarnovelix.test"));
    EXPECT_EQ(received->body(), "hello, 世界");
    EXPECT_EQ(received->refBody(), "the original");
    E2ERatchetState quotedThere;
    // The quoted head arrives as JSON that can be turned back into a state. The indexes and the
    // key must match the sender's, while the direction is now that of a received message.
    ASSERT_TRUE(quotedThere.fromJson(received->refOriginalMsgHead()));
    EXPECT_FALSE(quotedThere.isSent);
    // Self still names u1001 although u1002 is reading: the pair describes the chain from its
    // sender's side, and isSent tells which side this account is on.
    EXPECT_EQ(quotedThere.self, "u1001@tarnovelix.test");
    EXPECT_EQ(quotedThere.other, "u1002@tarnovelix.test");
    EXPECT_EQ(quotedThere.otkIndex, quoted.otkIndex);
    EXPECT_EQ(quotedThere.ratchetCount, quoted.ratchetCount);
    EXPECT_EQ(quotedThere.messageMF, quoted.messageMF);
    // No key material reaches the log.
    EXPECT_FALSE(log.text().contains(QString::fromLatin1(quoted.messageMF.toBase64())));
    EXPECT_FALSE(log.text().contains(QStringLiteral("msgHead.messageMF")));

    {
        // The enclosing block destroys this object before the databases are reopened, so the
        // restored message cannot lean on it. It starts with an empty id because parse() takes the
        // id from the stanza.
        Message message(QString{});
        ASSERT_TRUE(message.parse(received.data()));
        EXPECT_EQ(message.uniqueId(), id);
        EXPECT_EQ(message.dir(), Message::Recv);
        EXPECT_EQ(message.state(), Message::Success);
        EXPECT_TRUE(message.mentionsSelf());
        // A received message is also indexed by partner and sequence number. Partner u1001 and
        // number 42 give the key message:peer:u1001:42, whose value is the message id.
        EXPECT_EQ(Local::messageDbGet(QStringLiteral("message:peer:u1001:42")).toString(), id);
    }
    // The store restarts: the message comes back from its entries alone.
    switchAccount(QStringLiteral("u1002@tarnovelix.test"));
    // Only the id is handed over, so every field checked below must have been written to the
    // database while the stanza was parsed.
    Message restored(id);
    ASSERT_TRUE(restored.loadFromDatabase());
    EXPECT_EQ(restored.content(), "hello, 世界");
    EXPECT_EQ(restored.src(), "u1001");
    EXPECT_EQ(restored.with(), "u1001");
    EXPECT_EQ(restored.type(), Message::Text);
    EXPECT_EQ(restored.chatType(), Message::SingleChat);
    EXPECT_TRUE(restored.security());
    EXPECT_TRUE(restored.replyInfo());
    // The stanza carried the sequence number as the text "42"; the message holds it as an unsigned
    // number.
    EXPECT_EQ(restored.seqNo(), 42u);
    EXPECT_EQ(restored.sourceDevice(), "pc-1");
    EXPECT_EQ(restored.attachment().rMsgUid, "q1");
    // The receiver stores the quoted head in the form it got from the stanza, whereas the sender's
    // copy, checked at the end, keeps the JSON it was given.
    EXPECT_EQ(restored.attachment().rMsgEncryptHead, received->refOriginalMsgHead());

    // And the sender's own copy in the sender's databases.
    switchAccount(QStringLiteral("u1001@tarnovelix.test"));
    // The sender's copy was stored without any parse(), by building and dumping the message.
    Message own(id);
    ASSERT_TRUE(own.loadFromDatabase());
    EXPECT_EQ(own.dir(), Message::Send);
    // Nothing in this test confirms the sending to u1001, so its copy stays in progress even
    // though u1002 has already read the message.
    EXPECT_EQ(own.state(), Message::Inprogress);
    EXPECT_EQ(own.with(), "u1002");
    EXPECT_EQ(own.attachment().rMsgEncryptHead, quoted.toJson());
}

// An account also receives what it sent from another of its devices. No switch of accounts takes
// place here: the same session that encrypted the text has to decrypt it, although it was sealed
// for u1002.
TEST_F(MessageLifeTest, OwnEchoFromAnotherDeviceReadsThroughTheSentChain)
{
    auto factory = Xmpp::factoryForType(Message::Text);
    factory->setWith(QStringLiteral("u1002"));
    factory->setContent(QStringLiteral("sent elsewhere"));
    std::unique_ptr<Message> sent(factory->create());
    std::unique_ptr<ChatMessage> stanza = sent->dump();
    ASSERT_NE(stanza, nullptr);
    // The account before the slash is the reader's own, which makes this an own message; the
    // device after it differs from the pc-1 used elsewhere.
    stanza->setFrom(QStringLiteral("u1001@tarnovelix.test/phone"));
    stanza->setTo(QStringLiteral("u1001@tarnovelix.test"));
    const auto echo = receive(xmlOf(*stanza));
    EXPECT_EQ(echo->body(), "sent elsewhere");
    Message message(QString{});
    ASSERT_TRUE(message.parse(echo.data()));
    EXPECT_EQ(message.dir(), Message::Send);
    // The stanza is addressed to u1001 itself, so the partner cannot be taken from its to address.
    // Mistaking the two would file the message under a conversation with oneself.
    EXPECT_EQ(message.with(), "u1002");
    EXPECT_TRUE(message.topIsRead());
}

// Two things are encrypted here: the file, under a key state made for it, and the message body,
// which carries that state inside the attachment. The receiver needs the second to open the first.
TEST_F(MessageLifeTest, SecureImageCarriesTheKeyStateOfItsFile)
{
    E2ERatchetState state;
    ASSERT_TRUE(e2eNewMessageState(*me_.store, me_.address(), peer_.address(), &state));
    const QByteArray file = "picture bytes";
    const QByteArray cipherFile = e2eFileEncrypt(*me_.store, state, file);
    Attachment attachment;
    attachment.key = QStringLiteral("obj-1");
    attachment.width = 640;
    // The state travels as JSON in the attachment. It is the sole link between the message and the
    // encrypted file, which never passes through the stanza.
    attachment.encryptHead = state.toJson();
    auto factory = Xmpp::factoryForType(Message::Image);
    factory->setWith(QStringLiteral("u1002"));
    factory->setAttachment(attachment);
    std::unique_ptr<Message> sent(factory->create());
    std::unique_ptr<ChatMessage> stanza = sent->dump();
    ASSERT_NE(stanza, nullptr);
    // The name of the stored object belongs to the encrypted part, so it must not show in the
    // body.
    EXPECT_FALSE(stanza->body().contains(QStringLiteral("obj-1")));

    const auto received = deliver(*stanza, QStringLiteral("u1001@tarnovelix.test/pc-1"),
                                  QStringLiteral("u1002@tarnovelix.test"));
    ASSERT_TRUE(received->isFileMessage());
    const Attachment there = received->attachment();
    EXPECT_EQ(there.key, "obj-1");
    EXPECT_EQ(there.width, 640);
    E2ERatchetState stateThere;
    ASSERT_TRUE(stateThere.fromJson(there.encryptHead));
    // Decrypting with the peer's store and the state rebuilt from the message shows that nothing
    // else from the sender is needed.
    EXPECT_EQ(e2eFileDecrypt(*peer_.store, stateThere, cipherFile), file);

    Message message(QString{});
    ASSERT_TRUE(message.parse(received.data()));
    EXPECT_EQ(message.type(), Message::Image);
    // An image ends in Downloading where a text ends in Success, because the stanza brings a
    // reference to the file and not its bytes.
    EXPECT_EQ(message.state(), Message::Downloading);
    EXPECT_EQ(message.attachment().encryptHead, there.encryptHead);

    // The sender's picture has no text, and still comes back after a restart.
    switchAccount(QStringLiteral("u1001@tarnovelix.test"));
    Message own(sent->uniqueId());
    ASSERT_TRUE(own.loadFromDatabase());
    EXPECT_EQ(own.type(), Message::Image);
    // Compares the whole attachment, so the sender's copy must keep the width and the key state
    // exactly as they were set.
    EXPECT_EQ(own.attachment(), attachment);
}

TEST_F(MessageLifeTest, SecureGroupMessageUsesTheGroupChain)
{
    // Both members need the group's keys before anything is sent, as the group chain replaces the
    // pairwise one used in the tests above.
    TestSession::shareGroup(QStringLiteral("u1_7"), me_, peer_);
    auto factory = Xmpp::factoryForType(Message::Text);
    factory->setWith(QStringLiteral("u1_7"));
    factory->setContent(QStringLiteral("to the group"));
    std::unique_ptr<Message> sent(factory->create());
    std::unique_ptr<ChatMessage> stanza = sent->dump();
    ASSERT_NE(stanza, nullptr);
    // No call on the factory names the kind of chat; the target u1_7 alone leads to the group type
    // and to the conference address.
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

// Each kind of content must arrive unchanged when the session does not encrypt. The table pairs it
// with the state after parse(): shares and articles wait in Downloading, texts and cards are
// complete at once.
TEST_F(MessageLifeTest, PlainMessagesOfEveryKind)
{
    me_.security = false;
    struct Case {
        Message::ChatMessageType type;
        const char *content;
        Message::MessageStatus receivedState;
    };
    // The contents are compared as exact strings, so the keys stand in alphabetical order, the
    // order in which QJsonObject writes them. The second article has empty fields and a zero time,
    // which must be kept and not dropped.
    const Case cases[] = {
        {Message::Text, "plain text", Message::Success},
        {Message::Card, R"({"card":"u5"})", Message::Success},
        {Message::Share, R"({"vk_share_app_icon":"i","vk_share_app_id":"a","vk_share_app_name":"n","vk_share_content_type":"webpage","vk_share_web_des":"d","vk_share_web_thumb":"t","vk_share_web_title":"T","vk_share_web_url":"U"})", Message::Downloading},
        {Message::ChannelArticle, R"([{"allow_forwarding":false,"article_id":"a1","channel_inner_id":"c","channel_name":"N","digest":"d","title":"t","title_img_key":"k","update_time":5},{"article_id":"a2","channel_inner_id":"c","channel_name":"","digest":"","title":"","title_img_key":"","update_time":0}])", Message::Downloading},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type));
        // deliver() leaves u1002 signed in with its databases open, so each round first goes back
        // to the sender.
        switchAccount(QStringLiteral("u1001@tarnovelix.test"));
        signIn(me_);
        auto factory = Xmpp::factoryForType(c.type);
        factory->setWith(QStringLiteral("u1002"));
        factory->setContent(QLatin1String(c.content));
        std::unique_ptr<Message> sent(factory->create());
        std::unique_ptr<ChatMessage> stanza = sent->dump();
        ASSERT_NE(stanza, nullptr);
        // A plain stanza says so explicitly and carries no encryption version, which the receiver
        // would otherwise take as a sign of ciphertext.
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
    // Tips and votes cannot be sent by a client, and dump() answers null for them instead of
    // building an empty stanza. Callers therefore have to check the result before using it.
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
    // The last argument is empty because a plain original has no key state. The stanza must then
    // leave the head property out altogether, not carry it with an empty value.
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
    // The attachment holds the type of the quoted message as a plain int, hence the cast.
    EXPECT_EQ(message.attachment().rMsgType, int(Message::Text));
}

TEST_F(MessageLifeTest, FailedEncryptionSendsNothing)
{
    // One capture spans all rounds, so the expected line is searched together with the message id;
    // without it, a line from an earlier round would satisfy a later one.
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
        // A null stanza gives the caller nothing to send, and the Error state lets the failure
        // show on the message itself.
        EXPECT_EQ(message->dump(), nullptr);
        EXPECT_EQ(message->state(), Message::Error);
        EXPECT_TRUE(log.text().contains(QStringLiteral("Velk::messageEncryption failed._content:") + message->uniqueId()));
    }
    // Failure lines identify a message by its id, so the text that could not be encrypted must not
    // turn up in the log.
    EXPECT_FALSE(log.text().contains(QStringLiteral("secret words")));

    // A file whose key state is missing fails the same way.
    auto image = Xmpp::factoryForType(Message::Image);
    // Keys for u1002 are known, so the failure comes from the attachment, which was never set and
    // holds no key state.
    image->setWith(QStringLiteral("u1002"));
    std::unique_ptr<Message> picture(image->create());
    EXPECT_EQ(picture->dump(), nullptr);
    EXPECT_EQ(picture->state(), Message::Error);
}

namespace {

// Builds a control stanza from the room by hand, since dump() produces none for votes. The three
// arguments are filled in one pass, so a percent sign in the body is not taken for a placeholder.
// Nothing is escaped: callers pass text that is already valid XML. The destroy property is fixed
// to burn_after_read, which the vote test relies on.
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

// The server describes votes in a serialized record, and parse() turns it into the short JSON that
// the client stores as content.
TEST_F(ModelTest, VotesAndReviewsFromTheServer)
{
    MucVoteMessageInfo vote;
    vote.set_muc_vote_id(77);
    vote.set_subject("lunch?");
    // Three options are added but the expected JSON has vote_option1 and vote_option2 only: the
    // content is a preview, so "salad" is left out.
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
    // The middle case has an unreadable body. It still parses successfully and gives id 0, an
    // empty subject and no option keys, so a vote always has valid JSON as its content.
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
        // The position in the table makes the ids v0, v1 and v2, so no case meets entries stored
        // for another. The subtraction needs c to be a reference into the array; a copy would have
        // an unrelated address.
        const QString id = QStringLiteral("<property><name>message.prop.id</name><value>v%1</value></property>")
                               .arg(&c - cases);
        ASSERT_TRUE(message.parse(receive(ctrlStanza(c.kind, c.body, id)).data()));
        EXPECT_EQ(message.type(), c.type);
        EXPECT_EQ(message.content(), c.content);
        EXPECT_EQ(message.state(), Message::Success);
        // The stanza asked for burn_after_read, but votes and their like are kept regardless of
        // it.
        EXPECT_EQ(message.burnType(), Message::BurnNever);
    }
}

// Each body fails at a different stage: its type, its required fields, and the opening of its
// head. In all cases the receiver must end up with an empty body and attachment, and the log must
// say which stage refused it.
TEST_F(ModelTest, SecureBodiesThatCannotBeRead)
{
    LogCapture log;
    // Head and content are both present here, so the type is the only reason to refuse this one.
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
        // The kind is "file", so a body that did open would fill the attachment; comparing with a
        // default one shows that nothing half-read is left in it.
        const auto stanza = receive(ctrlStanza(QStringLiteral("file"),
                                               QString::fromLatin1(Protobuf::serializeToByteArray(body)), secure));
        EXPECT_TRUE(stanza->body().isEmpty());
        EXPECT_EQ(stanza->attachment(), Attachment());
        EXPECT_TRUE(log.text().contains(QLatin1String(line)));
    }
}

namespace {

// A secure text from u1001 to u1002, as it arrives, with its XML.
QString sentSecureText(std::unique_ptr<Message> &sent, bool reply)
{
    auto factory = Xmpp::factoryForType(Message::Text);
    factory->setWith(QStringLiteral("u1002"));
    factory->setContent(QStringLiteral("meet at noon"));
    sent.reset(factory->create());
    // A fixed time gives the timestamp property a known text, which the tests replace to imitate a
    // copy stamped by the server.
    sent->setTimestamp(QStringLiteral("1700000000000"));
    // Appears in the XML as burn_after_read, the value the tests later change to never_burn.
    sent->setBurnType(Message::BurnShould);
    if (reply) {
        sent->setReplyInfo(true);
        sent->setReplyAttachment(QStringLiteral("quoted words"), Message::Text, QStringLiteral("u1002"),
                                 QStringLiteral("q9"), QString());
    }
    std::unique_ptr<ChatMessage> stanza = sent->dump();
    // The addresses are set after encryption, as in deliver(), but the accounts are not switched:
    // the caller may want to send more before changing sides.
    stanza->setFrom(QStringLiteral("u1001@tarnovelix.test/pc-1"));
    stanza->setTo(QStringLiteral("u1002@tarnovelix.test"));
    return xmlOf(*stanza);
}

QString property(const char *name, const QString &value)
{
    // Must match the rendered XML character for character, including the type attribute and the
    // missing gap between the tags, because it serves as a search text for replacements.
    return QStringLiteral("<name>%1</name><value type=\"string\">%2</value>").arg(QLatin1String(name), value);
}

int encryptionLines(const QString &log)
{
    // Counts lines by the tag of the encryption category, so a test can tell one reported failure
    // from two without depending on the wording.
    return log.count(LogFormat::categoryTag(LogCategory::DataEncrypt));
}

}  // namespace

// The encrypted body is bound to properties that travel in the clear beside it. Changing one of
// them must make decryption fail, although the ciphertext itself is untouched.
TEST_F(MessageLifeTest, EveryBoundPropertyChangedFailsTheBody)
{
    std::unique_ptr<Message> sent;
    const QString xml = sentSecureText(sent, true);
    const QString id = sent->uniqueId();
    // The body fails on each; a new message id also fails the quoted field
    // bound to it.
    const struct {
        QString from, to;
        int lines;
    } flips[] = {
        {property("message.prop.destroy", "burn_after_read"), property("message.prop.destroy", "never_burn"), 1},
        {property("message.prop.id", id), property("message.prop.id", id + "x"), 2},
        {property("message.prop.ref_uid", "q9"), property("message.prop.ref_uid", "q8"), 1},
        {property("message.prop.ref_src", "u1002"), property("message.prop.ref_src", "u1001"), 1},
        {property("message.prop.ref_original_msg_type", "text"), property("message.prop.ref_original_msg_type", "image"), 1},
    };
    switchAccount(QStringLiteral("u1002@tarnovelix.test"));
    signIn(peer_);
    for (const auto &flip : flips) {
        SCOPED_TRACE(flip.to.toStdString());
        // A search text that does not occur would make replace() do nothing, and the unchanged
        // message would open; this stops the test before that can confuse the result.
        ASSERT_TRUE(xml.contains(flip.from));
        LogCapture log;
        // Works on a copy, because replace() changes the string in place and the original XML is
        // needed for every flip and for the last reading.
        const auto stanza = receive(QString(xml).replace(flip.from, flip.to));
        EXPECT_TRUE(stanza->body().isEmpty());
        EXPECT_EQ(stanza->secureOutcome(), Xmpp::SecureOutcome::Failed);
        Message message(QString{});
        ASSERT_TRUE(message.parse(stanza.data()));
        // parse() still accepts the stanza, so the message appears in the conversation; it merely
        // is not marked secure.
        EXPECT_FALSE(message.security());
        EXPECT_EQ(encryptionLines(log.text()), flip.lines);
    }
    // A quoted field moved from another message does not open here.
    std::unique_ptr<Message> other;
    switchAccount(QStringLiteral("u1001@tarnovelix.test"));
    signIn(me_);
    // Same text, same quote and same quoted ids as the first message, but another message id. The
    // binding to that id is what keeps the two encrypted quotes from being exchanged.
    const QString otherXml = sentSecureText(other, true);
    // The quoted field is rendered in lowercase hex, and the group captures the digits alone so
    // that they can be swapped without touching the tags.
    const QRegularExpression refBody(QStringLiteral("<name>message.prop.ref_body</name><value type=\"string\">([0-9a-f]+)</value>"));
    const QString moved = refBody.match(otherXml).captured(1);
    ASSERT_FALSE(moved.isEmpty());
    switchAccount(QStringLiteral("u1002@tarnovelix.test"));
    signIn(peer_);
    const auto withMovedQuote = receive(QString(xml).replace(refBody.match(xml).captured(1), moved));
    EXPECT_TRUE(withMovedQuote->refBody().isEmpty());
    // The body's own ciphertext was left as it was, so its failure shows that it is bound to the
    // quoted field too.
    EXPECT_TRUE(withMovedQuote->body().isEmpty());

    // The server writes its own time stamp into the copy it delivers: that
    // copy is the genuine one.
    const auto genuine = receive(QString(xml).replace(property("message.prop.timestamp", "1700000000000"),
                                                      property("message.prop.timestamp", "1700000004321")));
    // This copy is read after all the altered ones, so its success also shows that failed attempts
    // do not use up the single opening the chain allows.
    EXPECT_EQ(genuine->body(), "meet at noon");
    EXPECT_EQ(genuine->refBody(), "quoted words");
    EXPECT_EQ(genuine->secureOutcome(), Xmpp::SecureOutcome::Verified);
    Message message(QString{});
    ASSERT_TRUE(message.parse(genuine.data()));
    EXPECT_TRUE(message.security());
    EXPECT_EQ(message.secureOutcome(), Xmpp::SecureOutcome::Verified);
}

// The security property is only the sender's claim. A message counts as secure when its body was
// verified, and each of the three other ways a marked stanza can turn out must leave security()
// false.
TEST_F(MessageLifeTest, TheSecureMarkMeansVerified)
{
    // The block cipher works with one fixed key and start value, set here so that the test can
    // produce a body the receiver is able to decipher.
    setDataBlockKey(QByteArray(32, 'k'), QByteArray(16, 'i'));
    QByteArray blockCipher;
    ASSERT_TRUE(dataBlockEncrypt("x", blockCipher));  // a whole chunk deciphers as text with fill
    const QString blockBody = QString::fromLatin1(QByteArray(blockCipher).toBase64());
    // The first placeholder takes the body and the second takes further properties. The encryption
    // mark is part of the fixed text, so all cases claim to be secure.
    const QString plainText = QStringLiteral(
        "<message xmlns=\"jabber:client\" type=\"chat\" from=\"u1001@tarnovelix.test/pc-1\" to=\"u1002@tarnovelix.test\">"
        "<body>%1</body><properties xmlns=\"http://www.jivesoftware.com/xmlns/xmpp/properties\">"
        "<property><name>message.prop.type</name><value>message.prop.type.chat</value></property>"
        "<property><name>message.prop.chattype</name><value>single</value></property>"
        "<property><name>message.prop.with</name><value>u1002@tarnovelix.test</value></property>"
        "<property><name>message.prop.id</name><value>m-1</value></property>"
        "<property><name>message.prop.security</name><value>encryption</value></property>%2"
        "</properties></message>");
    const QString version1 = QStringLiteral(
        "<property><name>message.prop.encryptVer</name><value>1</value></property>");
    // Without an encryption version, a readable body counts as Plain and a deciphered one as
    // BlockCipher. With version 1 a body that does not open is Failed, and is not treated as plain
    // text instead.
    const struct {
        QString xml;
        Xmpp::SecureOutcome outcome;
    } cases[] = {
        {plainText.arg(QStringLiteral("in the clear"), QString()), Xmpp::SecureOutcome::Plain},
        {plainText.arg(blockBody, QString()), Xmpp::SecureOutcome::BlockCipher},
        {plainText.arg(QStringLiteral("bm90IGEgbWVzc2FnZQ=="), version1), Xmpp::SecureOutcome::Failed},
    };
    switchAccount(QStringLiteral("u1002@tarnovelix.test"));
    signIn(peer_);
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.outcome));
        const auto stanza = receive(c.xml);
        // The stanza goes on reporting the mark as it was received; the verdict is kept apart in
        // secureOutcome(), which parse() passes on to the message.
        EXPECT_EQ(stanza->security(), "encryption");
        EXPECT_EQ(stanza->secureOutcome(), c.outcome);
        Message message(QString{});
        ASSERT_TRUE(message.parse(stanza.data()));
        EXPECT_FALSE(message.security());
        EXPECT_EQ(message.secureOutcome(), c.outcome);
    }
}

TEST_F(MessageLifeTest, HeadFieldsBeyondThirtyTwoBitsAreRefused)
{
    // The fields are 64 bits wide on the wire. Cut to 32 bits, 4294967296 would become the valid
    // index 0 and 2147483648 would become a negative number, so the range is checked before
    // narrowing. The -1 would fit, but is refused as negative.
    for (const qint64 bad : {qint64(1) << 32, qint64(-1), qint64(std::numeric_limits<qint32>::max()) + 1}) {
        SCOPED_TRACE(bad);
        E2EMessageHead head;
        head.set_otkindex(bad);
        head.set_ratchetcount(0);
        // The remaining fields get filler values of fixed length, leaving the index as the field
        // under test.
        head.set_message_mf(std::string(16, 'm'));
        head.set_message_signature("");
        head.set_message_hmac(std::string(32, 'h'));
        // The head is sealed with the sender's real keys, so it opens on the other side and the
        // reader gets as far as the range check. A made-up head would be refused earlier, with a
        // different log line.
        const QByteArray sealed = e2eMessageHeadEncryption(*me_.store, me_.address(), peer_.address(),
                                                           Protobuf::serializeToBytes(head));
        E2EMessage body;
        body.set_type(E2E_GM);
        body.set_head(sealed.toStdString());
        body.set_messagecontent(std::string(32, 'c'));
        const QString xml = QStringLiteral(
            "<message xmlns=\"jabber:client\" type=\"chat\" from=\"u1001@tarnovelix.test/pc-1\" to=\"u1002@tarnovelix.test\">"
            "<body>%1</body><properties xmlns=\"http://www.jivesoftware.com/xmlns/xmpp/properties\">"
            "<property><name>message.prop.type</name><value>message.prop.type.chat</value></property>"
            "<property><name>message.prop.chattype</name><value>single</value></property>"
            "<property><name>message.prop.with</name><value>u1002@tarnovelix.test</value></property>"
            "<property><name>message.prop.security</name><value>encryption</value></property>"
            "<property><name>message.prop.encryptVer</name><value>1</value></property>"
            "</properties></message>").arg(QString::fromLatin1(Protobuf::serializeToByteArray(body)));
        signIn(peer_);
        LogCapture log;
        const auto stanza = receive(xml);
        EXPECT_TRUE(stanza->body().isEmpty());
        EXPECT_TRUE(log.text().contains(QStringLiteral("message head fields out of range")));
        // Sealing in the next round needs the sender's session again.
        signIn(me_);
    }
}

// A group's relay names the author in the nick, which the text of the stanza alone does not prove.
// The same ciphertext is shown under three nicks and may open only under that of its real author.
TEST_F(MessageLifeTest, AGroupMemberCannotSpeakUnderAnotherMembersNick)
{
    const QString group = QStringLiteral("u1_7");
    TestSession third(QStringLiteral("u1003"));
    third.security = true;
    // All three stores hold this one bundle, so possession of the group's keys says nothing about
    // which member wrote a message.
    const PrivateKeyBundle groupKeys = generatePrivateKeyBundle(2);
    for (TestSession *member : {&me_, &peer_, &third}) {
        ASSERT_TRUE(member->store->setPrivateKeyBundle(group, groupKeys));
        // Every member publishes to the two others, so the reader knows the keys of the real
        // author and of the claimed one. The failure below is then not due to an unknown key.
        for (TestSession *other : {&me_, &peer_, &third}) {
            if (other != member)
                member->publishTo(*other);
        }
    }
    // u1003, a member (or a former one), writes; the room relays it under
    // his nick, or under one he claims.
    signIn(third);
    auto factory = Xmpp::factoryForType(Message::Text);
    factory->setWith(group);
    factory->setContent(QStringLiteral("from u1003"));
    std::unique_ptr<Message> sent(factory->create());
    std::unique_ptr<ChatMessage> stanza = sent->dump();
    ASSERT_NE(stanza, nullptr);
    stanza->setTo(QStringLiteral("u1001@tarnovelix.test"));
    // Changes just the from address of the one stanza and renders it anew, so the ciphertext is
    // identical under each nick.
    const auto relayedAs = [&](const char *nick) {
        stanza->setFrom(QStringLiteral("u1_7@conference.tarnovelix.test/") + QLatin1String(nick));
        return xmlOf(*stanza);
    };
    signIn(me_);
    SMKeysStore::Chain ownChain;
    // The own chain is looked up before the forged stanzas are read, so that its step counter can
    // be checked afterwards.
    ASSERT_TRUE(me_.store->sendingChain(group, group, -1, &ownChain, me_.address()));
    // The second nick is the reader's own. Such a stanza looks like an echo from another device,
    // which leads to the reader's own sending chain, hence the check of its steps after the loop.
    for (const char *victim : {"u1002", "u1001"}) {
        SCOPED_TRACE(victim);
        LogCapture log;
        const auto forged = receive(relayedAs(victim));
        EXPECT_TRUE(forged->body().isEmpty());
        EXPECT_EQ(forged->secureOutcome(), Xmpp::SecureOutcome::Failed);
        EXPECT_EQ(encryptionLines(log.text()), 1);
    }
    // The own steps did not move for a message under the own nick.
    EXPECT_EQ(me_.store->reserveSendCount(ownChain.id), 0);
    // Read after both refusals, so those must not have spoiled the author's chain or marked his
    // step as used.
    const auto genuine = receive(relayedAs("u1003"));
    EXPECT_EQ(genuine->body(), "from u1003");
    EXPECT_EQ(genuine->secureOutcome(), Xmpp::SecureOutcome::Verified);
}

// The chain's replay window takes a body once: a second parse of the same
// stanza and the server's later copy of it read what the first read, while a
// copy whose bound fields differ is still deciphered, and fails.
TEST_F(MessageLifeTest, ASecureStanzaOpensOnceAndItsCopiesReadTheSame)
{
    std::unique_ptr<Message> sent;
    const QString xml = sentSecureText(sent, true);
    switchAccount(QStringLiteral("u1002@tarnovelix.test"));
    signIn(peer_);
    // The timestamp is not among the bound properties, so this copy counts as the same message;
    // the assertion after it makes sure the replacement took place.
    const QString pulledXml = QString(xml).replace(property("message.prop.timestamp", "1700000000000"),
                                                   property("message.prop.timestamp", "1700000009999"));
    ASSERT_NE(pulledXml, xml);
    // The first pass opens the body, the second repeats the identical stanza, and the third has a
    // different time. All must give the same text, quote and outcome.
    for (const QString &copy : {xml, xml, pulledXml}) {
        const auto stanza = receive(copy);
        EXPECT_EQ(stanza->body(), "meet at noon");
        EXPECT_EQ(stanza->refBody(), "quoted words");
        EXPECT_EQ(stanza->secureOutcome(), Xmpp::SecureOutcome::Verified);
    }
    LogCapture log;
    // The destroy property is bound, so this copy may not be answered with the remembered text of
    // the first reading, although id and ciphertext are the same.
    const auto unbound = receive(QString(xml).replace(property("message.prop.destroy", "burn_after_read"),
                                                      property("message.prop.destroy", "never_burn")));
    EXPECT_TRUE(unbound->body().isEmpty());
    EXPECT_EQ(unbound->secureOutcome(), Xmpp::SecureOutcome::Failed);
}

// Read on several threads at once, as the worker's parsers read them: the
// copies of one stanza read together still open once and read the same, and
// the messages of one chain read whatever order their steps come in.
TEST_F(MessageLifeTest, SecureStanzasReadOnSeveralThreadsAtOnce)
{
    std::unique_ptr<Message> sent;
    QStringList texts;
    // Twelve messages on one chain, those with an even index carrying a quote. Only the last stays
    // in sent; the XML texts are all the test needs.
    for (int i = 0; i < 12; ++i)
        texts.append(sentSecureText(sent, i % 2 == 0));
    switchAccount(QStringLiteral("u1002@tarnovelix.test"));
    signIn(peer_);
    // Four copies of each, the later steps first.
    QStringList copies;
    // Reversed order makes the reader skip ahead to step 12 first and then accept the earlier
    // ones. Copies of a message lie next to each other, so that several threads are likely to have
    // the same one in hand. In all there are 12 times 4, or 48, entries.
    for (int i = texts.size() - 1; i >= 0; --i) {
        for (int copy = 0; copy < 4; ++copy)
            copies.append(texts.at(i));
    }
    // Sized before the threads start, so that none of them makes it grow. Each element is written
    // by one thread alone.
    QVector<QSharedPointer<ChatMessage>> read(copies.size());
    // Hands out the indexes. The increment is atomic, so no two threads get the same one; each
    // thread stops at its first index of 48 or more.
    std::atomic<int> next{0};
    std::vector<std::unique_ptr<QThread>> readers;
    for (int thread = 0; thread < 4; ++thread) {
        // QThread::create() leaves ownership with the caller, which is why the threads are kept in
        // unique pointers. They capture local variables by reference and must end before this
        // function does.
        readers.emplace_back(QThread::create([&] {
            for (int i = next++; i < copies.size(); i = next++)
                read[i] = receive(copies.at(i));
        }));
        readers.back()->start();
    }
    // The results are read only after all threads have ended, which also makes their writes
    // visible here.
    for (const auto &reader : readers)
        reader->wait();
    for (int i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i]->body(), "meet at noon") << i;
        EXPECT_EQ(read[i]->secureOutcome(), Xmpp::SecureOutcome::Verified) << i;
    }
}

// The organisation's server stamps the first copy of what it writes; a
// sender's further copy of a stamped property is never taken for it.
TEST_F(ModelTest, ARepeatedPropertyKeepsItsFirstCopy)
{
    // The stanza repeats properties on purpose: seqNo is given as 7, 999999 and 0, the timestamp
    // as 1700000000000 and 1. The first of each must win, whatever the later values are.
    const QString stanza = QStringLiteral(
        "<message xmlns=\"jabber:client\" type=\"chat\" id=\"twice-1\" from=\"u1002@tarnovelix.test/pc\" "
        "to=\"u1001@tarnovelix.test\"><body>hi</body>"
        "<properties xmlns=\"http://www.jivesoftware.com/xmlns/xmpp/properties\">%1</properties></message>");
    const auto prop = [](const char *name, const char *value) {
        return QStringLiteral("<property><name>%1</name><value type=\"string\">%2</value></property>")
            .arg(QLatin1String(name), QLatin1String(value));
    };
    const QString props = prop("message.prop.type", "message.prop.type.chat") + prop("message.prop.chattype", "single")
                          + prop("message.prop.id", "twice-1") + prop("message.prop.seqNo", "7")
                          + prop("message.prop.timestamp", "1700000000000") + prop("message.prop.seqNo", "999999")
                          + prop("message.prop.timestamp", "1") + prop("message.prop.seqNo", "0");
    LogCapture log;
    const auto received = receive(stanza.arg(props));
    EXPECT_EQ(received->seqNo(), "7");
    EXPECT_EQ(received->timestamp(), "1700000000000");
    // Three surplus copies give a single line that names each repeated property once, so a stanza
    // full of repeats cannot flood the log.
    EXPECT_EQ(log.text().count(QStringLiteral("more than once")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("message.prop.seqNo, message.prop.timestamp")));
}

// The history orders messages by the time in milliseconds read once from
// the timestamp text; a text that is no number counts as 0, as it always
// has, and a restored message reads the same time.
TEST_F(ModelTest, TheTimeInMillisecondsFollowsTheTimestampText)
{
    // The text must be a number as a whole: "17000x" gives 0 and not 17000. A negative number is
    // kept, and twenty nines exceed the range of qint64, so they count as 0 as well.
    const struct {
        const char *text;
        qint64 ms;
    } cases[] = {{"1700000000123", 1700000000123}, {"", 0}, {"17000x", 0}, {"-5", -5}, {"99999999999999999999", 0}};
    for (const auto &c : cases) {
        // The text is part of the id, so each case has its own database entries; the empty text
        // gives "time-".
        const QString id = QStringLiteral("time-%1").arg(QLatin1String(c.text));
        {
            Message message(id);
            message.setContent(QStringLiteral("stored"));
            // A valid time is set first, so a text that is no number must reset the value to 0 and
            // not leave the earlier 1 standing.
            message.setTimestamp(QStringLiteral("1"));
            message.setTimestamp(QLatin1String(c.text));
            EXPECT_EQ(message.timeMs(), c.ms) << c.text;
        }
        // Nothing above saves the message explicitly, and the object is gone by now, so the time
        // has to come from what was stored along the way.
        Message restored(id);
        ASSERT_TRUE(restored.loadFromDatabase()) << c.text;
        EXPECT_EQ(restored.timeMs(), c.ms) << c.text;
    }
}
