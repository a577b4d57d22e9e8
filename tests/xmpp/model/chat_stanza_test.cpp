/*
 * Checks both directions of the chat stanza: what setters and Message::dump write as XML, and what
 * parsing a received element yields. Received stanzas are put together as text by prop and
 * received, and then go through receive to a ChatMessage and in some tests on to Message::parse.
 * Written stanzas are compared as whole XML texts or by the order of their property names, so a
 * change in spelling or order shows. The tests that file a message use the ModelTest fixture,
 * whose own user is u1001.
 */
#include "model_fixture.h"

#include "xmpp/model/chatmessage.h"
#include "xmpp/model/contentmessages.h"
#include "xmpp/model/message.h"

#include <QRegularExpression>

#include <ctime>

using Xmpp::ChatMessage;
using Xmpp::Message;

namespace {

// Only the opening tag; whoever uses it appends the properties and the closing tags.
const QString kProps = QStringLiteral("<properties xmlns=\"http://www.jivesoftware.com/xmlns/xmpp/properties\">");

QString prop(const char *name, const char *value)
{
    // The value goes in unescaped, so a caller must pass it as it stands in XML, as the at list
    // further down does with &quot;. Both places are filled in one call, so a percent sign in a
    // name or value is not taken for a place.
    return QStringLiteral("<property><name>%1</name><value type=\"string\">%2</value></property>")
        .arg(QLatin1String(name), QLatin1String(value));
}

// The property names in wire order.
QStringList wireNames(const ChatMessage &stanza)
{
    QStringList names;
    QRegularExpression name(QStringLiteral("<name>([^<]*)</name>"));
    // Matches run from the start of the text to its end, so the list has the order of the wire.
    auto it = name.globalMatch(xmlOf(stanza));
    while (it.hasNext())
        names.append(it.next().captured(1));
    return names;
}

QString received(const QString &attributes, const QString &properties, const QString &body = QString())
{
    // An empty body leaves the element out altogether. The attributes are inserted as given, so
    // the caller supplies the quotes.
    return QStringLiteral("<message xmlns=\"jabber:client\" %1>%2%3%4</properties></message>")
        .arg(attributes, body.isEmpty() ? QString() : QStringLiteral("<body>%1</body>").arg(body), kProps, properties);
}

}  // namespace

TEST(ChatStanzaTest, BuiltStanzasOnTheWire)
{
    // Only what was set is written: one property, with the type chat as the default.
    ChatMessage idOnly;
    idOnly.setMsgId(QStringLiteral("m1"));
    EXPECT_EQ(xmlOf(idOnly), QStringLiteral("<message id=\"m1\" type=\"chat\">") + kProps +
                                 prop("message.prop.id", "m1") + QStringLiteral("</properties></message>"));

    ChatMessage cleared;
    cleared.setWith(QStringLiteral("u7@tarnovelix.test"));
    cleared.setTimestamp(QStringLiteral("5"));
    // A null text takes the property away again, instead of leaving an empty one on the wire.
    cleared.setWith(QString());
    EXPECT_EQ(wireNames(cleared), QStringList{QStringLiteral("message.prop.timestamp")});

    // Whatever order the setters run in, the extension lists the keys in one order.
    ChatMessage all;
    // The setters run in exactly the reverse of the expected order, so a stanza that listed
    // properties as they were set would fail. The names are compared letter for letter,
    // with_divice included.
    all.setRefOriginalMsgHead(QStringLiteral("x"));
    all.setEncryptVer(QStringLiteral("x"));
    all.setRefOriginalMsgType(QStringLiteral("x"));
    all.setRefSrc(QStringLiteral("x"));
    all.setRefBody(QStringLiteral("x"));
    all.setRefUid(QStringLiteral("x"));
    all.setStorage(QStringLiteral("x"));
    all.setReceived(QStringLiteral("x"));
    all.setSeqNo(QStringLiteral("x"));
    all.setWithDevice(QStringLiteral("x"));
    all.setSourceDevice(QStringLiteral("x"));
    all.setAt(QStringLiteral("x"));
    all.setAttentionSender(QStringLiteral("x"));
    all.setAttention(QStringLiteral("x"));
    all.setCtrlMsgType(QStringLiteral("x"));
    all.setImMsgType(QStringLiteral("x"));
    all.setVelk(QStringLiteral("x"));
    all.setWith(QStringLiteral("x"));
    all.setDestroy(QStringLiteral("x"));
    all.setSecurity(QStringLiteral("x"));
    all.setMsgId(QStringLiteral("x"));
    all.setChatType(QStringLiteral("x"));
    all.setTimestamp(QStringLiteral("x"));
    all.setTime(QStringLiteral("x"));
    all.setPropType(QStringLiteral("x"));
    EXPECT_EQ(wireNames(all).join(QLatin1Char(' ')),
              "message.prop.type message.prop.time message.prop.timestamp message.prop.chattype "
              "message.prop.id message.prop.security message.prop.destroy message.prop.with "
              "message.prop.velk message.prop.im.msgtype message.prop.ctrl.msgtype "
              "message.prop.attention message.prop.attentionsender message.prop.at "
              "message.prop.source_device message.prop.with_divice message.prop.seqNo "
              "message.prop.received message.prop.storage message.prop.ref_uid message.prop.ref_body "
              "message.prop.ref_src message.prop.ref_original_msg_type message.prop.encryptVer "
              "message.prop.ref_original_msg_head");
}

TEST(ChatStanzaTest, ChatTypeDecidesTheStanzaType)
{
    // Only the exact text group makes a group stanza; Group with a capital and an empty text both
    // fall back to Chat.
    const std::pair<const char *, KXmppMessage::Type> cases[] = {
        {"group", KXmppMessage::GroupChat}, {"Group", KXmppMessage::Chat},
        {"single", KXmppMessage::Chat}, {"", KXmppMessage::Chat},
    };
    for (const auto &[value, type] : cases) {
        ChatMessage stanza;
        stanza.setChatType(QLatin1String(value));
        EXPECT_EQ(stanza.type(), type) << value;
    }
}

TEST(ChatStanzaTest, KindsOfReceivedStanzas)
{
    // The expected kinds depend on two properties together. Under the ctrl type, file, card and
    // webpage are content, and only file is a file as well; recv_receipts is control. Under the
    // chat type the ctrl name is ignored, and a ctrl stanza that names no ctrl type is of no kind.
    struct Case {
        const char *type;
        const char *ctrl;  // null: absent
        bool content, file, control, sys;
    };
    const Case cases[] = {
        {"message.prop.type.ctrl", "file", true, true, false, false},
        {"message.prop.type.ctrl", "card", true, false, false, false},
        {"message.prop.type.ctrl", "webpage", true, false, false, false},
        {"message.prop.type.ctrl", "recv_receipts", false, false, true, false},
        {"message.prop.type.ctrl", nullptr, false, false, false, false},
        {"message.prop.type.chat", "file", false, false, false, false},
        {"message.prop.type.sys", nullptr, false, false, false, true},
    };
    for (const Case &c : cases) {
        // The dash stands in for a null name, which must not be appended to a std::string.
        SCOPED_TRACE(std::string(c.type) + " " + (c.ctrl ? c.ctrl : "-"));
        QString properties = prop("message.prop.type", c.type);
        if (c.ctrl)
            properties += prop("message.prop.ctrl.msgtype", c.ctrl);
        const auto stanza = receive(received(QStringLiteral("from=\"a@b\""), properties));
        EXPECT_EQ(stanza->isContentMessage(), c.content);
        EXPECT_EQ(stanza->isFileMessage(), c.file);
        EXPECT_EQ(stanza->isControlMessage(), c.control);
        EXPECT_EQ(stanza->isSysMessage(), c.sys);
    }
}

TEST(ChatStanzaTest, ReadingReceivedProperties)
{
    const auto stanza = receive(received(
        QStringLiteral("from=\"u7@tarnovelix.test/pc\" id=\"s1\""),
        prop("message.prop.received", "r") + prop("message.prop.sys.msgtype", "collect_log") +
            prop("message.prop.ref_original_msg_type", "muc_review") + prop("message.prop.seqNo", "12")));
    // This property can be set and written, but one that arrives is not taken over.
    EXPECT_FALSE(stanza->has(ChatMessage::Received));
    EXPECT_EQ(stanza->sysMsgType(), "collect_log");
    EXPECT_EQ(stanza->refOriginalMsgType(), Message::GroupReview);
    EXPECT_EQ(stanza->seqNo(), "12");
    // Reads the id attribute straight from the element, without parsing a stanza.
    EXPECT_EQ(ChatMessage::messageElementId(elementOf(received(QStringLiteral("id=\"s1\""), QString()))), "s1");

    // A quoted type with an unknown name or none at all reads as Text.
    const QStringList otherNames = {QStringLiteral("votes"), QString()};
    for (const QString &name : otherNames) {
        ChatMessage quoted;
        quoted.setRefOriginalMsgType(name);
        EXPECT_EQ(quoted.refOriginalMsgType(), Message::Text);
    }

    // A stanza read again keeps nothing of what it read before.
    ChatMessage again;
    // The first element has a sequence number and the second has none; a leftover 12 would be
    // credited to s3.
    again.parse(elementOf(received(QStringLiteral("id=\"s2\""), prop("message.prop.seqNo", "12"))));
    again.parse(elementOf(received(QStringLiteral("id=\"s3\""), prop("message.prop.id", "s3"))));
    EXPECT_FALSE(again.has(ChatMessage::SeqNo));
    EXPECT_EQ(again.msgId(), "s3");

    // The properties must be the first extension.
    const auto late = receive(QStringLiteral("<message xmlns=\"jabber:client\"><x xmlns=\"urn:other\"/>") + kProps +
                              prop("message.prop.id", "m") + QStringLiteral("</properties></message>"));
    // An extension of another kind stands before the properties here, so they are not read and
    // even the id is absent.
    EXPECT_FALSE(late->has(ChatMessage::Id));
}

TEST_F(ModelTest, GroupMessageNamingAnotherRoomIsDropped)
{
    LogCapture log;
    // Shared by all three stanzas below, which name the room u1_9 and differ only in where they
    // come from.
    const QString properties = prop("message.prop.type", "message.prop.type.chat") +
                               prop("message.prop.chattype", "group") + prop("message.prop.id", "g1") +
                               prop("message.prop.with", "u1_9@conference.tarnovelix.test");
    const auto forged = receive(received(
        QStringLiteral("type=\"groupchat\" from=\"u1_2@conference.tarnovelix.test/u5\""), properties, QStringLiteral("hi")));
    EXPECT_TRUE(forged->isRejected());
    // The braces matter: with QString() in their place this line would declare a function.
    Message message(QString{});
    // A rejected stanza must leave no trace: the message keeps its empty peer, and nothing is
    // cached under g1.
    EXPECT_FALSE(message.parse(forged.data()));
    EXPECT_TRUE(message.with().isEmpty());
    EXPECT_FALSE(Message::cached(QStringLiteral("g1")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("group message g1 from u1_2@conference.tarnovelix.test does not come from the room it names")));
    // A user cannot pose as the room.
    EXPECT_TRUE(receive(received(QStringLiteral("type=\"groupchat\" from=\"u1_9@tarnovelix.test/u5\""), properties,
                                 QStringLiteral("hi")))->isRejected());

    const auto genuine = receive(received(
        QStringLiteral("type=\"groupchat\" from=\"u1_9@conference.tarnovelix.test/u5\""), properties, QStringLiteral("hi")));
    // Same id and properties as the rejected one, so this also shows that the refusal did not
    // block the id g1.
    ASSERT_FALSE(genuine->isRejected());
    Message filed(QString{});
    EXPECT_TRUE(filed.parse(genuine.data()));
    // In a group the peer is the room without its domain, and the sender is the part after the
    // slash, not the user part of the address.
    EXPECT_EQ(filed.with(), "u1_9");
    EXPECT_EQ(filed.src(), "u5");
    EXPECT_EQ(filed.chatType(), Message::GroupChat);
    EXPECT_EQ(filed.dir(), Message::Recv);
}

TEST_F(ModelTest, SenderAndPeerOfReceivedMessages)
{
    struct Case {
        const char *chatType;  // null: the property is absent
        const char *from, *to, *with;
        // The sender and the chat the message belongs to. They are the same for a received
        // message, but differ for one the user sent from another device.
        const char *src, *peer;
        Message::MessageDir dir;
    };
    // When the sender is u1001 the message counts as sent and the peer comes from the with
    // property. Otherwise it is received and the peer is the sender, even where with names u1001,
    // as in the first row. The customer-service address has no user part, so its first label is
    // used; mycustomerservice.x has one and keeps it whole, dot included.
    const Case cases[] = {
        {"single", "u7@tarnovelix.test/pc", "u1001@tarnovelix.test", "u1001@tarnovelix.test", "u7", "u7", Message::Recv},
        {"single", "u1001@tarnovelix.test/phone", "u1001@tarnovelix.test", "u7@tarnovelix.test", "u1001", "u7", Message::Send},
        {"single", "customerservice.tarnovelix.test/desk", "u1001@tarnovelix.test", "", "customerservice", "customerservice", Message::Recv},
        // Only the exact customer-service address counts as one.
        {"single", "mycustomerservice.x@tarnovelix.test/pc", "u1001@tarnovelix.test", "", "mycustomerservice.x", "mycustomerservice.x", Message::Recv},
        {"channel", "news@channel.tarnovelix.test", "u1001@tarnovelix.test", "", "news", "news", Message::Recv},
        {"bot", "u1001@tarnovelix.test/pc", "bot_weather@bot.tarnovelix.test", "bot_weather@bot.tarnovelix.test", "u1001", "bot_weather", Message::Send},
        {nullptr, "u7@tarnovelix.test/pc", "u1001@tarnovelix.test", "u7@tarnovelix.test", "before", "before", Message::Recv},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.chatType ? c.chatType : "-") + " from " + c.from);
        // Each its own id: a stored id belongs to its first sender.
        const QByteArray id = QByteArray("m") + QByteArray::number(++number);
        // The with property is present in each row, if only as an empty text.
        QString properties = prop("message.prop.type", "message.prop.type.chat") + prop("message.prop.id", id.constData()) +
                             prop("message.prop.with", c.with);
        if (c.chatType)
            properties += prop("message.prop.chattype", c.chatType);
        const auto stanza = receive(received(QStringLiteral("from=\"%1\" to=\"%2\"").arg(QLatin1String(c.from), QLatin1String(c.to)),
                                             properties, QStringLiteral("x")));
        Message message(QString{});
        // A mark for the last row: without a chat type neither sender nor peer is worked out, so
        // both must still read before.
        message.setSrc(QStringLiteral("before"));
        message.setWith(QStringLiteral("before"));
        ASSERT_TRUE(message.parse(stanza.data()));
        EXPECT_EQ(message.src(), c.src);
        EXPECT_EQ(message.with(), c.peer);
        EXPECT_EQ(message.dir(), c.dir);
    }
}

TEST(ChatStanzaTest, ContentStanzasNameTheirKind)
{
    // Text is the only kind sent under the chat type, with its name in im.msgtype; the others go
    // under ctrl, with the name in ctrl.msgtype. Two wire names differ from the enum:
    // ChannelArticle is articles and Share is webpage.
    const std::pair<Message::ChatMessageType, QString> cases[] = {
        {Message::Text, prop("message.prop.type", "message.prop.type.chat") + prop("message.prop.im.msgtype", "text")},
        {Message::Image, prop("message.prop.type", "message.prop.type.ctrl") + prop("message.prop.ctrl.msgtype", "image")},
        {Message::Audio, prop("message.prop.type", "message.prop.type.ctrl") + prop("message.prop.ctrl.msgtype", "audio")},
        {Message::Video, prop("message.prop.type", "message.prop.type.ctrl") + prop("message.prop.ctrl.msgtype", "video")},
        {Message::File, prop("message.prop.type", "message.prop.type.ctrl") + prop("message.prop.ctrl.msgtype", "file")},
        {Message::Card, prop("message.prop.type", "message.prop.type.ctrl") + prop("message.prop.ctrl.msgtype", "card")},
        {Message::ChannelArticle, prop("message.prop.type", "message.prop.type.ctrl") + prop("message.prop.ctrl.msgtype", "articles")},
        {Message::Share, prop("message.prop.type", "message.prop.type.ctrl") + prop("message.prop.ctrl.msgtype", "webpage")},
    };
    for (const auto &[type, properties] : cases) {
        SCOPED_TRACE(int(type));
        const std::unique_ptr<ChatMessage> stanza = Xmpp::newContentStanza(type);
        // Stops the test here, since the next line dereferences the pointer.
        ASSERT_NE(stanza, nullptr);
        EXPECT_EQ(xmlOf(*stanza), QStringLiteral("<message type=\"chat\">") + kProps + properties +
                                      QStringLiteral("</properties></message>"));
    }
}

// A zone eight hours east of UTC while a test runs.
class EastOfUtc
{
public:
    // The old value is read in the initialisers, before the body overwrites it. had_ is kept
    // beside it because qgetenv gives an empty result both for an unset variable and for an empty
    // one.
    EastOfUtc() : saved_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ"))
    {
        // POSIX counts the offset westward, so a minus sign means east: UTC-8 is eight hours ahead
        // of UTC.
        qputenv("TZ", "UTC-8");
        // Makes the C library read TZ again; changing the variable alone need not affect local
        // times.
        tzset();
    }
    ~EastOfUtc()
    {
        // A variable that was not set is removed again rather than set to empty, which would not
        // mean the system's own zone.
        if (had_)
            qputenv("TZ", saved_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray saved_;
    bool had_;
};

TEST_F(ModelTest, PlainGroupMessageOnTheWire)
{
    // Only the part before the underscore appears in the velk property below: ukey_1 is written as
    // ukey.
    me_.bindingId = QStringLiteral("ukey_1");
    Message message(QStringLiteral("m1"));
    message.setContent(QStringLiteral("hi"));
    message.setSrc(QStringLiteral("u1001"));
    message.setWith(QStringLiteral("u1001_7"));
    message.setChatType(Message::GroupChat);
    message.setType(Message::Text);
    message.setDir(Message::Send);
    // The start of the epoch, so the time text shows just the zone: midnight UTC becomes 08:00:00
    // 000 on the same day.
    message.setTimestamp(QStringLiteral("0"));
    message.setBurnType(Message::BurnShould);
    message.setAttention(true);
    message.setAttentioner(QStringLiteral("u1001@tarnovelix.test"));
    message.setStorage(QStringLiteral("s"));
    message.setAtNames({QStringLiteral("u5"), QStringLiteral("u6")});
    std::unique_ptr<ChatMessage> stanza;
    {
        // Covers only the dump, where the local time text is made; the zone is restored before the
        // checks run.
        EastOfUtc zone;
        stanza = message.dump();
    }
    ASSERT_NE(stanza, nullptr);
    // The peer u1001_7 gains the conference domain because the chat is a group, and the at names
    // become a JSON array whose quotes are escaped for XML. The source device was not set on the
    // message, yet it is written; the sender was set, yet the stanza has no from attribute.
    EXPECT_EQ(xmlOf(*stanza),
              QStringLiteral("<message id=\"m1\" type=\"groupchat\"><body>hi</body>") + kProps +
                  prop("message.prop.type", "message.prop.type.chat") +
                  prop("message.prop.time", "1970-01-01 08:00:00 000") + prop("message.prop.timestamp", "0") +
                  prop("message.prop.chattype", "group") + prop("message.prop.id", "m1") +
                  prop("message.prop.security", "plain") + prop("message.prop.destroy", "burn_after_read") +
                  prop("message.prop.with", "u1001_7@conference.tarnovelix.test") + prop("message.prop.velk", "ukey") +
                  prop("message.prop.im.msgtype", "text") + prop("message.prop.attention", "attention") +
                  prop("message.prop.attentionsender", "u1001@tarnovelix.test") +
                  prop("message.prop.at", "[&quot;u5&quot;,&quot;u6&quot;]") + prop("message.prop.source_device", "pc-1") +
                  prop("message.prop.storage", "s") + QStringLiteral("</properties></message>"));
}
