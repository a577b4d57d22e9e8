/*
 * Feeds hand-built XMPP stanzas into messages and checks that a sender can change only what
 * belongs to its own conversation. One helper writes the stanza, another parses it into a Message,
 * and the result is judged by the return value, by the stored entries and by the captured log. The
 * tests cover reused and oddly formed ids, addresses at other domains, control stanzas naming
 * foreign messages, and huge ids in the log. One further test pins down that a message is saved in
 * a single commit and that a failed save is reported. The server's domain and the databases are
 * shared state, so a test that alters them puts them back at its end.
 */
#include "model_fixture.h"

#include "storage/localdatabase.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/message.h"
#include "xmpp/model/remotedestroymessages.h"
#include "xmpp/model/xmppserverinfo.h"

using Xmpp::ChatMessage;
using Xmpp::Message;

// What a peer controls in a received message (its id, its address, its
// text) reaches no message but the one it sends.
namespace {

// Builds a chat stanza with the properties the parser reads. A null id leaves the id property out,
// while an empty one writes it with an empty value; the tests need both cases.
QString chatStanza(const QString &from, const QString &id, const QString &body,
                   const QString &chatType = QStringLiteral("single"),
                   const QString &with = QStringLiteral("u1001@tarnovelix.test"))
{
    QString properties = QStringLiteral("<property><name>message.prop.type</name><value>message.prop.type.chat</value></property>"
                                        "<property><name>message.prop.chattype</name><value>%1</value></property>"
                                        "<property><name>message.prop.with</name><value>%2</value></property>"
                                        "<property><name>message.prop.timestamp</name><value>1700</value></property>")
                             .arg(chatType, with.toHtmlEscaped());
    if (!id.isNull())
        properties += QStringLiteral("<property><name>message.prop.id</name><value>%1</value></property>").arg(id.toHtmlEscaped());
    // All three texts go in through one arg() call, which fills the places in a single pass. A %1
    // or %2 inside a sender, a body or an id therefore stays plain text.
    return QStringLiteral("<message xmlns=\"jabber:client\" type=\"chat\" from=\"%1\" to=\"u1001@tarnovelix.test\">"
                          "<body>%2</body><properties xmlns=\"http://www.jivesoftware.com/xmlns/xmpp/properties\">%3"
                          "</properties></message>")
        .arg(from.toHtmlEscaped(), body.toHtmlEscaped(), properties);
}

bool parseInto(Message &message, const QString &xml)
{
    // The shared pointer keeps the stanza alive until parse() has returned, since parse() gets
    // only the raw pointer.
    const QSharedPointer<ChatMessage> stanza = receive(xml);
    return message.parse(stanza.data());
}

QString storedContent(const QString &id)
{
    // Looks the text up by id alone, so a test sees what stands under that id whichever object
    // wrote it.
    return Message::valueByIDAndValueName(id, QStringLiteral("content"), false).toString();
}

// A message that counts its commits and the entries in them.
class CommitCountingMessage : public Message
{
public:
    using Message::Message;
    // Counts attempts: it goes up before the base class runs, so a commit that fails is counted
    // too.
    int commits = 0;
    int entries = 0;

protected:
    bool commit(const Local::DbBatch &batch) override
    {
        ++commits;
        entries += batch.entries().size();
        return Message::commit(batch);
    }
};

}  // namespace

TEST_F(ModelTest, PeerChosenIdsReachNoOtherMessage)
{
    // The braces matter: with QString() in their place the line would declare a function instead
    // of a message. The null id is filled from the stanza.
    Message original(QString{});
    ASSERT_TRUE(parseInto(original, chatStanza(QStringLiteral("u7@tarnovelix.test/pc"), QStringLiteral("m1"),
                                               QStringLiteral("from u7"))));
    // The id xcontent is picked to collide. If a key were made by filling first the id and then
    // the name into message:%1:%2, the id x%2 would end up as message:xcontent:content, which is
    // this message's entry.
    Message neighbour(QString{});
    ASSERT_TRUE(parseInto(neighbour, chatStanza(QStringLiteral("u7@tarnovelix.test/pc"), QStringLiteral("xcontent"),
                                                QStringLiteral("neighbour"))));
    // Capturing starts after the two accepted messages, so the count of refusals below belongs to
    // the three cases alone.
    LogCapture log;

    struct Case {
        const char *what;
        QString from, id;
    };
    const Case cases[] = {
        {"the id reused by another sender", QStringLiteral("u1002@tarnovelix.test/pc"), QStringLiteral("m1")},
        {"an empty id", QStringLiteral("u1002@tarnovelix.test/pc"), QString("")},
        {"no id at all", QStringLiteral("u1002@tarnovelix.test/pc"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Message forged(QString{});
        EXPECT_FALSE(parseInto(forged, chatStanza(c.from, c.id, QStringLiteral("forged"))));
    }
    EXPECT_EQ(storedContent(QStringLiteral("m1")), "from u7");
    EXPECT_EQ(Message::valueByIDAndValueName(QStringLiteral("m1"), QStringLiteral("src"), false).toString(), "u7");
    // An empty id would write to this key, where all messages without an id would meet.
    EXPECT_FALSE(Local::messageDbGet(QStringLiteral("message::content")).isValid());
    EXPECT_EQ(log.text().count(QStringLiteral("refused")), int(std::size(cases)));

    // Its own sender may deliver it again.
    Message again(QString{});
    // The check binds an id to its sender, not to its first delivery: u7 may send m1 again, and
    // the new text replaces the old.
    EXPECT_TRUE(parseInto(again, chatStanza(QStringLiteral("u7@tarnovelix.test/pc"), QStringLiteral("m1"),
                                            QStringLiteral("edited"))));
    EXPECT_EQ(storedContent(QStringLiteral("m1")), "edited");

    // Placeholders and separators in an id stay in that id's own entries.
    for (const QString &id : {QStringLiteral("x%2"), QStringLiteral("x%1"), QStringLiteral("m1:content")}) {
        SCOPED_TRACE(id.toStdString());
        Message odd(QString{});
        ASSERT_TRUE(parseInto(odd, chatStanza(QStringLiteral("u1002@tarnovelix.test/pc"), id, QStringLiteral("odd"))));
        EXPECT_EQ(storedContent(id), "odd");
        // A fresh object reads the entries back by id, which shows that writing and loading escape
        // the id in the same way.
        Message restored(id);
        ASSERT_TRUE(restored.loadFromDatabase());
        EXPECT_EQ(restored.content(), "odd");
    }
    EXPECT_EQ(storedContent(QStringLiteral("xcontent")), "neighbour");
    EXPECT_EQ(storedContent(QStringLiteral("m1")), "edited");
    // Percent sign and colon are escaped within the id, so a colon in a key only ever separates
    // its parts: a%b:c becomes a%25b%3Ac.
    EXPECT_EQ(Message(QStringLiteral("a%b:c")).propertyKey(QStringLiteral("src")), "message:a%25b%3Ac:src");
    EXPECT_EQ(Message::sequenceIndexKey(QStringLiteral("g:1%"), QStringLiteral("42")), "message:peer:g%3A1%25:42");
    // Without a sequence number the last part is empty, but its colon stays.
    EXPECT_EQ(Message::sequenceIndexKey(QStringLiteral("u2"), QString()), "message:peer:u2:");
    // Ordinary ids keep the keys stored files already hold.
    EXPECT_TRUE(Local::messageDbGet(QStringLiteral("message:m1:content")).isValid());
}

// The sender's domain must fit the chat type: single chats come from the server's own domain,
// groups from its conference domain and channels from its channel domain. A well-known name at any
// other address is not enough.
TEST_F(ModelTest, ForgedSendersOfChatMessagesAreRefused)
{
    LogCapture log;
    struct Case {
        const char *what;
        QString from, chatType, with;
    };
    const Case cases[] = {
        {"a user's name at another domain", QStringLiteral("u1002@evil.test/pc"), QStringLiteral("single"), QStringLiteral("u1001@tarnovelix.test")},
        {"a room occupant named like a user", QStringLiteral("u1002@conference.tarnovelix.test/x"), QStringLiteral("single"), QStringLiteral("u1001@tarnovelix.test")},
        {"the customer service at another domain", QStringLiteral("customerservice.evil.test/desk"), QStringLiteral("single"), QStringLiteral("u1001@tarnovelix.test")},
        {"a channel at another domain", QStringLiteral("news@channel.evil.test"), QStringLiteral("channel"), QStringLiteral("u1001@tarnovelix.test")},
        {"a channel from a user's address", QStringLiteral("news@tarnovelix.test/pc"), QStringLiteral("channel"), QStringLiteral("u1001@tarnovelix.test")},
        {"a room at another domain", QStringLiteral("u1_2@conference.evil.test/u5"), QStringLiteral("group"), QStringLiteral("u1_2@conference.evil.test")},
        {"a room from a user's address", QStringLiteral("u1_2@tarnovelix.test/u5"), QStringLiteral("group"), QStringLiteral("u1_2@conference.tarnovelix.test")},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Message message(QString{});
        // Every case gets an unused id, f1 to f7, so a refusal can't be due to an id that is
        // already taken.
        const QString id = QStringLiteral("f%1").arg(++number);
        EXPECT_FALSE(parseInto(message, chatStanza(c.from, id, QStringLiteral("forged"), c.chatType, c.with)));
        // A refused message must not stay reachable by its id in memory either.
        EXPECT_FALSE(Message::cached(id));
    }
    // The refusals are worded in two ways, depending on the case, so both words are counted;
    // together they must give one for each of the seven cases.
    EXPECT_EQ(log.text().count(QStringLiteral("refused")) + log.text().count(QStringLiteral("dropped")),
              int(std::size(cases)));

    // While the server's domain is unknown nobody can be checked, so
    // nobody is heard.
    XmppServerInfo::instance()->xmppDomain.clear();
    // Both addresses are ordinary ones at the server's domain. They fail here only because there
    // is no domain to compare them with.
    for (const auto &[from, chatType] : {std::pair{"u7@tarnovelix.test/pc", "single"},
                                         std::pair{"u1_2@conference.tarnovelix.test/u5", "group"}}) {
        SCOPED_TRACE(from);
        Message message(QString{});
        EXPECT_FALSE(parseInto(message, chatStanza(QLatin1String(from), QStringLiteral("d1"), QStringLiteral("x"),
                                                   QLatin1String(chatType), QStringLiteral("u1_2@conference.tarnovelix.test"))));
    }
    // The same holds for control stanzas: this one names its own sender's conversation and is
    // still not accepted.
    const Xmpp::JidRemoteDestroyMessage wipe(receive(QStringLiteral(
        "<message xmlns=\"jabber:client\" type=\"chat\" from=\"u7@tarnovelix.test/pc\"><body>u7@tarnovelix.test</body>"
        "<properties xmlns=\"http://www.jivesoftware.com/xmlns/xmpp/properties\">"
        "<property><name>message.prop.type</name><value>message.prop.type.ctrl</value></property>"
        "<property><name>message.prop.ctrl.msgtype</name><value>jid_remote_destroy</value></property>"
        "</properties></message>")));
    EXPECT_FALSE(wipe.isAccepted());
    // The server info is one shared instance. Left empty, the domain would make later checks of
    // senders fail.
    XmppServerInfo::instance()->xmppDomain = QStringLiteral("tarnovelix.test");
}

TEST_F(ModelTest, ControlStanzasActOnlyOnTheirOwnConversation)
{
    Message fromU7(QString{});
    ASSERT_TRUE(parseInto(fromU7, chatStanza(QStringLiteral("u7@tarnovelix.test/pc"), QStringLiteral("m7"), QStringLiteral("x"))));
    LogCapture log;
    // Asks for the destruction of m7 and of an id that no message here has, in the name of the
    // given sender.
    const auto destroy = [](const QString &from) {
        return Xmpp::BulkRemoteDestroyMessage(receive(QStringLiteral(
            "<message xmlns=\"jabber:client\" type=\"chat\" from=\"%1\"><body>{\"destroy_msgs_id_list_key\":[\"m7\",\"unknown\"]}</body>"
            "<properties xmlns=\"http://www.jivesoftware.com/xmlns/xmpp/properties\">"
            "<property><name>message.prop.type</name><value>message.prop.type.ctrl</value></property>"
            "<property><name>message.prop.ctrl.msgtype</name><value>bulk_remote_destroy</value></property>"
            "</properties></message>").arg(from)));
    };
    const Xmpp::BulkRemoteDestroyMessage other = destroy(QStringLiteral("u1002@tarnovelix.test/pc"));
    EXPECT_TRUE(other.isAccepted());
    // The stanza as a whole is accepted and filtered id by id. m7 is dropped because it belongs to
    // the conversation with u7, while an id that matches no stored message stays in the list.
    EXPECT_EQ(other.messageIds(), QStringList{QStringLiteral("unknown")});
    EXPECT_TRUE(log.contains(QStringLiteral("of another conversation")));
    const Xmpp::BulkRemoteDestroyMessage own = destroy(QStringLiteral("u7@tarnovelix.test/pc"));
    EXPECT_EQ(own.messageIds(), (QStringList{QStringLiteral("m7"), QStringLiteral("unknown")}));
}

TEST_F(ModelTest, SavesAreOneCommitThatReportsItsResult)
{
    CommitCountingMessage received(QString{});
    ASSERT_TRUE(parseInto(received, chatStanza(QStringLiteral("u7@tarnovelix.test/pc"), QStringLiteral("s1"), QStringLiteral("x"))));
    EXPECT_EQ(received.commits, 1);
    // All properties must travel in the one batch; a single commit with few entries would mean
    // that some are written elsewhere.
    EXPECT_GT(received.entries, 10);

    CommitCountingMessage message(QStringLiteral("s2"));
    // With persist off the setters write nothing, so the one commit counted below is that of
    // saveAllProperties().
    message.persist = false;
    message.setWith(QStringLiteral("u7"));
    message.setSeqNo(41);
    message.setContent(QStringLiteral("y"));
    ASSERT_TRUE(message.saveAllProperties());
    EXPECT_EQ(message.commits, 1);
    // The sequence index is written with the properties.
    EXPECT_EQ(Local::messageDbGet(QStringLiteral("message:peer:u7:41")).toString(), "s2");
    ASSERT_TRUE(message.removeAllProperties());
    EXPECT_EQ(message.commits, 2);
    EXPECT_FALSE(Message::cached(QStringLiteral("s2")));

    Local::closeDb();
    EXPECT_FALSE(message.saveAllProperties());
    EXPECT_FALSE(message.removeAllProperties());
    // Stanza and sender are in order; parse() returns false only because the closed database can't
    // take the message.
    Message late(QString{});
    EXPECT_FALSE(parseInto(late, chatStanza(QStringLiteral("u7@tarnovelix.test/pc"), QStringLiteral("s3"), QStringLiteral("x"))));
    reopenDatabases();
}

TEST_F(ModelTest, AHugePeerIdMakesOneShortEscapedLogLine)
{
    LogCapture log;
    // The id is 14 characters and a line break's worth of trouble: logged raw, its second half
    // would look like a log line of its own. With the 102400 letters it is 102414 characters long.
    const QString id = QStringLiteral("line\nW forged ") + QString(100 * 1024, QLatin1Char('a'));
    Message message(QString{});
    // The foreign domain causes the refusal, and with it the log line under test.
    EXPECT_FALSE(parseInto(message, chatStanza(QStringLiteral("u7@evil.test/pc"), id, QStringLiteral("x"))));
    const QStringList lines = log.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_LT(lines.first().size(), 700);
    // The line break must appear as a backslash and an n, so the text after it stays on the same
    // line.
    EXPECT_TRUE(lines.first().contains(QStringLiteral("line\\nW forged aaa")));
    // The id is cut in the log, so its full length, 102414, is given as a number.
    EXPECT_TRUE(lines.first().contains(QString::number(id.size())));
}
