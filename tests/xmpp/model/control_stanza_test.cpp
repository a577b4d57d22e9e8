/*
 * Checks that control messages are written correctly for sending and that received ones are read,
 * or refused, correctly. Outgoing messages are constructed from plain arguments and compared field
 * by field. For incoming ones, control() builds the XML with prop(), receive() turns it into a
 * ChatMessage, and the message class under test is constructed from that and queried through its
 * accessors. A refused stanza shows up as isAccepted() being false, an empty peer, no message ids
 * and a line in the log. The signed-in account throughout is u1001, to which control() addresses
 * its stanzas.
 */
#include "model_fixture.h"

#include "xmpp/model/ackmessage.h"
#include "xmpp/model/receiptmessages.h"
#include "xmpp/model/remotedestroymessages.h"
#include "xmpp/model/voipmessages.h"

#include <functional>

using namespace Xmpp;

namespace {

// Only the value is escaped, so name has to be plain XML text. Both arguments go into one arg()
// call, which fills the places in a single pass: a "%1" inside the value stays literal.
QString prop(const QString &name, const QString &value)
{
    return QStringLiteral("<property><name>%1</name><value>%2</value></property>").arg(name, value.toHtmlEscaped());
}

// A control stanza as the server relays it.
QSharedPointer<ChatMessage> control(const QString &from, const QString &kind, const QString &body,
                                    const QString &with = QString())
{
    // These four properties are in each stanza built here. Tests below rely on the fixed values:
    // c1 comes back as the stanza's own id and 1700 as its destroy time.
    QString properties = prop(QStringLiteral("message.prop.type"), QStringLiteral("message.prop.type.ctrl")) +
                         prop(QStringLiteral("message.prop.ctrl.msgtype"), kind) +
                         prop(QStringLiteral("message.prop.id"), QStringLiteral("c1")) +
                         prop(QStringLiteral("message.prop.timestamp"), QStringLiteral("1700"));
    // An empty with leaves the property out altogether instead of writing an empty one, so calls
    // that omit the argument test a stanza that names no chat.
    if (!with.isEmpty())
        properties += prop(QStringLiteral("message.prop.with"), with);
    // The body is escaped because tests pass JSON with quotes and SIP names with angle brackets.
    // The properties are already XML and must not be escaped a second time, and from goes into an
    // attribute as it is, so it may not hold a quote.
    return receive(QStringLiteral("<message xmlns=\"jabber:client\" type=\"chat\" from=\"%1\" to=\"u1001@tarnovelix.test\">"
                                  "<body>%2</body><properties xmlns=\"http://www.jivesoftware.com/xmlns/xmpp/properties\">%3"
                                  "</properties></message>")
                       .arg(from, body.toHtmlEscaped(), properties));
}

}  // namespace

// Builds each outgoing message from a table row and compares address, body, kind and properties,
// then looks at the ids of a few messages by themselves.
TEST_F(ModelTest, OutgoingControlStanzas)
{
    // Registers a device under m1, the id that the receipt near the end of the test acknowledges.
    // It has to be there before withDevice() is checked, or that check has nothing to find.
    me_.devices.insert(QStringLiteral("m1"), QStringLiteral("phone-7"));
    // One expected outgoing message. The strings are compared with QString, for which null and
    // empty are equal, so "" in with or received matches an absent value as well as an empty one.
    // hasTime tells whether the Time property is set; timestamp() must be filled in either case.
    struct Case {
        const char *what;
        // Returns a new object that the caller owns. Nothing is built until the loop calls it.
        std::function<CtrlMessage *()> build;
        const char *to, *body, *kind, *with, *received;
        bool hasTime;
    };
    // Declared before the table because some rows capture it by reference; it has to live until
    // the loop has run them.
    const QStringList ab = {QStringLiteral("a"), QStringLiteral("b")};
    // Bodies are compared as whole strings, so key order and spacing count: the call row passes
    // subject before caller, yet its JSON runs callId, callees, caller. Empty and false values are
    // written too, as "callees":[] and "outputswitch":false show. In the destroy rows the stanza
    // goes to a service address while with still names the chat, as with u1 at the server's plain
    // domain. Group messages go to a service without a user part and name the room in the body;
    // their destroy requests also carry it in with, while their receipts leave with empty.
    const Case cases[] = {
        {"receive receipt", [] { return new RecvReceiptMessage(QStringLiteral("u1002"), QStringLiteral("m1")); },
         "u1002@tarnovelix.test", "m1", "recv_receipts", "u1002@tarnovelix.test", "", true},
        {"read receipt to customer service", [] { return new ReadReceiptMessage(QStringLiteral("customerservice"), QStringLiteral("m2")); },
         "customerservice.tarnovelix.test", "m2", "read_receipts", "customerservice.tarnovelix.test", "", true},
        {"group read receipt", [&] { return new GroupReadReceiptMessage(QStringLiteral("r"), ab); },
         "mucmessagestatus.tarnovelix.test", R"({"messageidlist":["a","b"],"mucroom":"r"})", "muc_read_receipts", "", "", true},
        {"call", [] { return new VoipCallMessage(QStringLiteral("u1"), QStringLiteral("c"), QStringLiteral("s"), QStringLiteral("u0"),
                                                 {QStringLiteral("u1"), QStringLiteral("u2")}, true, true); },
         "u1@tarnovelix.test", R"({"callId":"c","callees":["u1","u2"],"caller":"u0","conference":true,"subject":"s","video":true})",
         "voip_call", "u1@tarnovelix.test", "", false},
        {"kick", [] { return new VoipKickMessage(QStringLiteral("u1"), QStringLiteral("c"), QStringLiteral("u0"), {QStringLiteral("u2")}); },
         "u1@tarnovelix.test", R"({"callId":"c","callees":["u2"],"caller":"u0"})", "voip_kick", "u1@tarnovelix.test", "", false},
        {"audio control", [] { return new VoipAudioCtrlMessage(QStringLiteral("u1"), QStringLiteral("c"), QStringLiteral("u0"), {}, false); },
         "u1@tarnovelix.test", R"({"callId":"c","callees":[],"caller":"u0","outputswitch":false})", "voip_audio_control", "u1@tarnovelix.test", "", false},
        {"remote destroy", [] { return new RemoteDestroyMessage(QStringLiteral("u1"), QStringLiteral("m")); },
         "u1@remotedestroy.tarnovelix.test", "m", "remote_destroy", "u1@tarnovelix.test", "", true},
        {"destroy all", [] { return new JidRemoteDestroyMessage(QStringLiteral("u1")); },
         "u1@remotedestroy.tarnovelix.test", "u1001@tarnovelix.test", "jid_remote_destroy", "u1@tarnovelix.test", "", true},
        {"bulk destroy", [&] { return new BulkRemoteDestroyMessage(QStringLiteral("u1"), ab); },
         "u1@remotedestroy.tarnovelix.test", R"({"destroy_msgs_id_list_key":["a","b"]})", "bulk_remote_destroy", "u1@tarnovelix.test", "", true},
        {"group destroy", [&] { return new GroupRemoteDestroyMessage(QStringLiteral("r"), ab); },
         "gremotedestroy.tarnovelix.test", R"({"messageidlist":["a","b"],"mucroom":"r"})", "bulk_remote_destroy", "r@conference.tarnovelix.test", "", true},
        {"room destroy", [] { return new RoomRemoteDestroyMessage(QStringLiteral("r")); },
         "gremotedestroy.tarnovelix.test", R"({"mucroom":"r"})", "room_remote_destroy", "r@conference.tarnovelix.test", "", true},
        {"destroy receipt", [] { return new DestroyReceiptMessage(QStringLiteral("u1"), QStringLiteral("m"), QStringLiteral("x")); },
         "u1@remotedestroy.tarnovelix.test", "m", "remote_destroy_receipts", "u1@tarnovelix.test", "x", true},
        {"bulk destroy receipt", [&] { return new BulkDestroyReceiptsMessage(QStringLiteral("u1"), ab, QStringLiteral("x")); },
         "u1@remotedestroy.tarnovelix.test", R"({"destroy_msgs_id_list_key":["a","b"]})", "bulk_remote_destroy_receipts", "u1@tarnovelix.test", "x", true},
        {"group destroy receipt", [] { return new GroupDestroyReceiptMessage(QStringLiteral("r"), QStringLiteral("m"), QStringLiteral("x")); },
         "gremotedestroy.tarnovelix.test", R"({"messageid":"m","mucroom":"r"})", "muc_remote_destroy_receipts", "", "x", true},
        {"room destroy receipt", [] { return new RoomDestroyReceiptMessage(QStringLiteral("r"), QStringLiteral("u5"), QStringLiteral("x")); },
         "gremotedestroy.tarnovelix.test", R"({"mucroom":"r","sender":"u5"})", "room_remote_destroy_receipts", "", "x", true},
    };
    for (const Case &c : cases) {
        // Adds the row's name to a failure message, since the checks below share the same lines
        // for all rows.
        SCOPED_TRACE(c.what);
        // Takes over the object that build() allocated, so it is freed at the end of each pass
        // even when a check fails.
        std::unique_ptr<CtrlMessage> stanza(c.build());
        EXPECT_EQ(stanza->type(), KXmppMessage::Chat);
        EXPECT_EQ(stanza->to(), c.to);
        EXPECT_EQ(stanza->body(), c.body);
        EXPECT_EQ(stanza->value(ChatMessage::PropType), "message.prop.type.ctrl");
        EXPECT_EQ(stanza->ctrlMsgType(), c.kind);
        EXPECT_EQ(stanza->with(), c.with);
        EXPECT_EQ(stanza->value(ChatMessage::Received), c.received);
        EXPECT_EQ(stanza->has(ChatMessage::Time), c.hasTime);
        EXPECT_FALSE(stanza->timestamp().isEmpty());
        const QString xml = xmlOf(*stanza);
        // The checks above ask the object; this one makes sure the property also reaches the
        // serialized text.
        EXPECT_TRUE(xml.contains(QStringLiteral("<name>message.prop.ctrl.msgtype</name>"))) << xml.toStdString();
    }

    RecvReceiptMessage receipt(QStringLiteral("u1002"), QStringLiteral("m1"));
    // The receipt was given only the message id m1, so the device comes from the entry made at the
    // start of the test.
    EXPECT_EQ(receipt.withDevice(), "phone-7");
    // A destruction request keeps the message id apart from its fresh stanza id.
    RemoteDestroyMessage destroy(QStringLiteral("u1"), QStringLiteral("m"));
    // The id passed in is the message to destroy, and msgId() returns that one rather than the id
    // of the request carrying it.
    EXPECT_EQ(destroy.msgId(), "m");
    // The id is new for each request, so only its length can be compared.
    EXPECT_EQ(destroy.id().size(), 36);
    // A receive receipt sets no Id property of its own; the id it acknowledges travels in the
    // body, as the first table row shows.
    EXPECT_FALSE(RecvReceiptMessage(QStringLiteral("u1"), QStringLiteral("m")).has(ChatMessage::Id));
}

// Shows where each class finds its peer: in the sender, in the with property or in the JSON body.
// The stanzas here are genuine, apart from bodies that are broken or incomplete on purpose.
TEST_F(ModelTest, IncomingControlStanzasReadTheirSender)
{
    const RecvReceiptMessage recv(control(QStringLiteral("u1002@tarnovelix.test/pc"), QStringLiteral("recv_receipts"), QStringLiteral("m1")));
    EXPECT_TRUE(recv.isAccepted());
    // The user part of the sender is the peer: the domain and the resource "pc" are dropped.
    EXPECT_EQ(recv.peer(), "u1002");
    EXPECT_EQ(recv.messageIds(), QStringList{QStringLiteral("m1")});
    // Two ids must not be mixed up. The body's m1 is the message being acknowledged, while c1 is
    // the receipt's own id from its properties.
    EXPECT_EQ(recv.msgId(), "c1");
    EXPECT_EQ(recv.id(), "c1");

    // Another device of the signed-in account speaks for the chat it names.
    const ReadReceiptMessage own(control(QStringLiteral("u1001@tarnovelix.test/phone"), QStringLiteral("read_receipts"),
                                         QStringLiteral("m2"), QStringLiteral("u1003@tarnovelix.test")));
    // Sender and receiver are both u1001 here, so the sender cannot tell which chat was read;
    // u1003 comes from the with property.
    EXPECT_EQ(own.peer(), "u1003");

    // The sender is a service without a user part, so the room has to come from mucroom in the
    // body. The single messageid becomes a list of one, which lets callers treat it like the
    // receipts that carry a messageidlist.
    const GroupSomeoneReadReceiptMessage someone(control(QStringLiteral("mucmessagestatus.tarnovelix.test"),
        QStringLiteral("muc_someone_read_receipts"), QStringLiteral(R"({"messageid":"m","mucroom":"r"})")));
    EXPECT_TRUE(someone.isAccepted());
    EXPECT_EQ(someone.peer(), "r");
    EXPECT_EQ(someone.messageIds(), QStringList{QStringLiteral("m")});

    // A body that is not JSON must leave both values empty instead of failing. Whether such a
    // stanza counts as accepted is not checked.
    const GroupReadReceiptMessage notJson(control(QStringLiteral("mucmessagestatus.tarnovelix.test"),
        QStringLiteral("muc_read_receipts"), QStringLiteral("garbage")));
    EXPECT_TRUE(notJson.peer().isEmpty());
    EXPECT_TRUE(notJson.messageIds().isEmpty());
    // The fields are read independently: a missing list gives no ids, but the room is still known.
    const GroupBurnReceiptMessage noList(control(QStringLiteral("mucmessagestatus.tarnovelix.test"),
        QStringLiteral("muc_destroy_receipts"), QStringLiteral(R"({"mucroom":"r"})")));
    EXPECT_EQ(noList.peer(), "r");
    EXPECT_TRUE(noList.messageIds().isEmpty());

    // The caller u0 equals the user part of the sender, which is what gets the stanza accepted.
    // Without an outputswitch key the switch reads as false.
    const VoipAudioCtrlMessage audio(control(QStringLiteral("u0@tarnovelix.test/pc"), QStringLiteral("voip_audio_control"),
        QStringLiteral(R"({"callId":"c","caller":"u0"})"), QStringLiteral("u1001@tarnovelix.test")));
    EXPECT_TRUE(audio.isAccepted());
    EXPECT_FALSE(audio.outputSwitch());
    // For call messages the peer is the chat named by with, here u1001, and not the sender u0.
    EXPECT_EQ(audio.peer(), "u1001");

    // This stanza has no with property, which is why peer() is expected to be empty below although
    // sender and caller are both known.
    const VoipCallMessage call(control(QStringLiteral("u0@tarnovelix.test/pc"), QStringLiteral("voip_call"),
        QStringLiteral(R"({"callId":"c","callees":["u1001","u2"],"caller":"u0","conference":true,"subject":"s","video":false})")));
    EXPECT_EQ(call.callees(), (QStringList{QStringLiteral("u1001"), QStringLiteral("u2")}));
    EXPECT_TRUE(call.isConference());
    EXPECT_FALSE(call.isVideo());
    EXPECT_EQ(call.subject(), "s");
    EXPECT_TRUE(call.peer().isEmpty());

    // On the SIP path the caller is the sender's SIP account, which stands
    // for its user; it is kept as given.
    const QString sipCaller = QStringLiteral(R"("Bruno Keller" <sip:1002@10.0.0.5:5060>)");
    // The inner quotes are escaped for JSON here and control() escapes the body again for XML.
    // After both are undone the caller has to equal sipCaller character for character. The SIP
    // user 1002 is matched with the sender u1002, and the SIP host, which differs from the
    // server's domain, does not lead to a refusal.
    const VoipCallMessage sipCall(control(QStringLiteral("u1002@tarnovelix.test/pc"), QStringLiteral("voip_call"),
        QStringLiteral(R"({"callId":"c","caller":"\"Bruno Keller\" <sip:1002@10.0.0.5:5060>","video":true})"),
        QStringLiteral("u1001@tarnovelix.test")));
    EXPECT_TRUE(sipCall.isAccepted());
    EXPECT_EQ(sipCall.caller(), sipCaller);
    EXPECT_EQ(sipCall.peer(), "u1001");
    // The SIP user may also be written with its leading u: both 1002 and u1002 fit the sender
    // u1002.
    const VoipKickMessage sipKick(control(QStringLiteral("u1002@tarnovelix.test/pc"), QStringLiteral("voip_kick"),
        QStringLiteral(R"({"callId":"c","caller":"sip:u1002@10.0.0.5","callees":["u1001"]})")));
    EXPECT_TRUE(sipKick.isAccepted());

    // The body names the account whose messages are to go and has to agree with the sender; both
    // are u7 here.
    const JidRemoteDestroyMessage all(control(QStringLiteral("u7@tarnovelix.test/pc"), QStringLiteral("jid_remote_destroy"),
                                              QStringLiteral("u7@tarnovelix.test")));
    EXPECT_TRUE(all.isAccepted());
    EXPECT_EQ(all.peer(), "u7");
    // The destroy time is the timestamp property that control() writes.
    EXPECT_EQ(all.destroyTime(), "1700");

    // An empty body must give an empty list, not a list holding one empty id. The peer does not
    // depend on the body.
    const BulkDestroyReceiptsMessage emptyBulk(control(QStringLiteral("u7@tarnovelix.test/pc"),
        QStringLiteral("bulk_remote_destroy_receipts"), QString()));
    EXPECT_TRUE(emptyBulk.messageIds().isEmpty());
    EXPECT_EQ(emptyBulk.peer(), "u7");

    // The room id contains an underscore and has to come back whole, as u1_2.
    const RoomRemoteDestroyMessage room(control(QStringLiteral("gremotedestroy.tarnovelix.test"),
        QStringLiteral("room_remote_destroy"), QStringLiteral(R"({"mucroom":"u1_2"})")));
    EXPECT_TRUE(room.isAccepted());
    EXPECT_EQ(room.peer(), "u1_2");

    // Constructing this class from a received request yields the answer to it: receiver and sender
    // change places, the body becomes the request's id c1, and the kind turns into the receipt.
    // Unlike the outgoing messages in the first test, its type is Normal.
    const CipherTextDestroyMessage answer(control(QStringLiteral("ciphertextdestroy.tarnovelix.test"),
        QStringLiteral("ciphertext_destroy"), QString()));
    EXPECT_EQ(answer.type(), KXmppMessage::Normal);
    EXPECT_EQ(answer.to(), "ciphertextdestroy.tarnovelix.test");
    EXPECT_EQ(answer.from(), "u1001@tarnovelix.test");
    EXPECT_EQ(answer.body(), "c1");
    EXPECT_EQ(answer.ctrlMsgType(), "ciphertext_destroy_receipts");
    EXPECT_FALSE(answer.has(ChatMessage::Time));
}

// Each row is a stanza whose sender has no right to what it says. The constructor must refuse it,
// keep peer and ids empty and log the refusal.
TEST_F(ModelTest, ForgedControlStanzasAreRefused)
{
    // Must exist before the first row is read, because the refusals logged in the loop are counted
    // after it.
    LogCapture log;
    struct Case {
        const char *what;
        // The stanza is built and read only when the loop calls this, and the caller owns the
        // result.
        std::function<CtrlMessage *()> read;
    };
    // The rows break different rules. A group receipt or room destruction must come from its own
    // service, not from a user, a room or a similar host name. A name in the body must match the
    // sender: caller u1002 sent by u666 is refused, also when written as SIP user 1002. A matching
    // name is not enough either: u1002 at another domain or as a room occupant is refused. The
    // rows with an empty body or no caller come from a bare domain, where the sender's user part
    // is empty too, so two empty names must not count as a match.
    const Case cases[] = {
        {"a group receipt from a user", [] { return new GroupAllReadReceiptMessage(control(
             QStringLiteral("u666@tarnovelix.test/pc"), QStringLiteral("muc_all_read_receipts"), QStringLiteral(R"({"messageid":"m","mucroom":"r"})"))); }},
        {"a group receipt from a look-alike service", [] { return new GroupBurnReceiptMessage(control(
             QStringLiteral("mucmessagestatus.evil.test"), QStringLiteral("muc_destroy_receipts"), QStringLiteral(R"({"messageidlist":["m"],"mucroom":"r"})"))); }},
        {"destroy-all naming another peer", [] { return new JidRemoteDestroyMessage(control(
             QStringLiteral("u666@tarnovelix.test/pc"), QStringLiteral("jid_remote_destroy"), QStringLiteral("u1002@tarnovelix.test"))); }},
        {"destroy-all receipt naming another peer", [] { return new JidDestroyReceiptsMessage(control(
             QStringLiteral("u666@tarnovelix.test/pc"), QStringLiteral("jid_destroy_all_receipts"), QStringLiteral("u1002@tarnovelix.test"))); }},
        {"room destruction from a room the sender is not in", [] { return new RoomRemoteDestroyMessage(control(
             QStringLiteral("u1_3@conference.tarnovelix.test/u666"), QStringLiteral("room_remote_destroy"), QStringLiteral(R"({"mucroom":"u1_2"})"))); }},
        {"room destruction from a user", [] { return new RoomRemoteDestroyMessage(control(
             QStringLiteral("u666@tarnovelix.test/pc"), QStringLiteral("room_remote_destroy"), QStringLiteral(R"({"mucroom":"u1_2"})"))); }},
        {"a call in another caller's name", [] { return new VoipCallMessage(control(
             QStringLiteral("u666@tarnovelix.test/pc"), QStringLiteral("voip_call"), QStringLiteral(R"({"callId":"c","caller":"u1002"})"))); }},
        {"a call in another caller's SIP account", [] { return new VoipCallMessage(control(
             QStringLiteral("u666@tarnovelix.test/pc"), QStringLiteral("voip_call"),
             QStringLiteral(R"({"callId":"c","caller":"\"u666\" <sip:1002@10.0.0.5:5060>"})"))); }},
        {"a kick in another caller's name", [] { return new VoipKickMessage(control(
             QStringLiteral("u666@tarnovelix.test/pc"), QStringLiteral("voip_kick"), QStringLiteral(R"({"callId":"c","caller":"u1002","callees":["u1001"]})"))); }},
        // The user part alone names nobody: the whole bare sender must be
        // the user at the server's own domain.
        {"destroy-all from the user's name at another domain", [] { return new JidRemoteDestroyMessage(control(
             QStringLiteral("u1002@evil.test/pc"), QStringLiteral("jid_remote_destroy"), QStringLiteral("u1002@evil.test"))); }},
        {"destroy-all from a room occupant named like the user", [] { return new JidRemoteDestroyMessage(control(
             QStringLiteral("u1002@conference.tarnovelix.test/x"), QStringLiteral("jid_remote_destroy"), QStringLiteral("u1002@tarnovelix.test"))); }},
        {"destroy-all with an empty body from another domain", [] { return new JidRemoteDestroyMessage(control(
             QStringLiteral("evil.test"), QStringLiteral("jid_remote_destroy"), QString())); }},
        {"destroy-all receipt from another domain", [] { return new JidDestroyReceiptsMessage(control(
             QStringLiteral("u1002@evil.test/pc"), QStringLiteral("jid_destroy_all_receipts"), QStringLiteral("u1002@tarnovelix.test"))); }},
        {"a destruction from another domain", [] { return new RemoteDestroyMessage(control(
             QStringLiteral("u1002@evil.test/pc"), QStringLiteral("remote_destroy"), QStringLiteral("m"))); }},
        {"a bulk destruction from another domain", [] { return new BulkRemoteDestroyMessage(control(
             QStringLiteral("u1002@evil.test/pc"), QStringLiteral("bulk_remote_destroy"), QStringLiteral(R"({"destroy_msgs_id_list_key":["m"]})"))); }},
        {"a call in the user's name from another domain", [] { return new VoipCallMessage(control(
             QStringLiteral("u1002@evil.test/pc"), QStringLiteral("voip_call"), QStringLiteral(R"({"callId":"c","caller":"u1002"})"))); }},
        {"a call in the user's name from a room occupant", [] { return new VoipCallMessage(control(
             QStringLiteral("u1002@conference.tarnovelix.test/x"), QStringLiteral("voip_call"), QStringLiteral(R"({"callId":"c","caller":"u1002"})"))); }},
        {"a call without caller from another domain", [] { return new VoipCallMessage(control(
             QStringLiteral("evil.test"), QStringLiteral("voip_call"), QStringLiteral(R"({"callId":"c"})"))); }},
        {"a receipt from the customer-service name at another domain", [] { return new ReadReceiptMessage(control(
             QStringLiteral("customerservice.evil.test/desk"), QStringLiteral("read_receipts"), QStringLiteral("m"))); }},
        {"room destruction from any occupant of the room", [] { return new RoomRemoteDestroyMessage(control(
             QStringLiteral("u1_2@conference.tarnovelix.test/u5"), QStringLiteral("room_remote_destroy"), QStringLiteral(R"({"mucroom":"u1_2"})"))); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CtrlMessage> stanza(c.read());
        EXPECT_FALSE(stanza->isAccepted());
        // Peer and ids are checked besides the flag, so that code which reads them without asking
        // isAccepted() first gets nothing to act on. Several bodies do hold a room or an id.
        EXPECT_TRUE(stanza->peer().isEmpty());
        EXPECT_TRUE(stanza->messageIds().isEmpty());
    }
    // One refusal per row is expected in total, so a constructor that logs the word twice for a
    // stanza fails here as well. The cast keeps the comparison between signed numbers.
    EXPECT_EQ(log.text().count(QStringLiteral("refused")), int(std::size(cases)));
    // The genuine service is heard.
    EXPECT_TRUE(GroupAllReadReceiptMessage(control(QStringLiteral("mucmessagestatus.tarnovelix.test"),
        QStringLiteral("muc_all_read_receipts"), QStringLiteral(R"({"messageid":"m","mucroom":"r"})"))).isAccepted());
    // The resource after the service's address does not matter. The same body sent from the room's
    // own address was refused above.
    EXPECT_TRUE(RoomRemoteDestroyMessage(control(QStringLiteral("gremotedestroy.tarnovelix.test/u5"),
        QStringLiteral("room_remote_destroy"), QStringLiteral(R"({"mucroom":"u1_2"})"))).isAccepted());
}

// Covers the receipt that acknowledges a stanza to the server, first as written and then as
// parsed.
TEST_F(ModelTest, ServerReceipts)
{
    AckMessage ack;
    ack.setReceiptId(QStringLiteral("r"));
    const QString xml = xmlOf(ack);
    const QDomElement written = elementOf(xml);
    // The id is made while writing: the object itself still has none afterwards, as the check of
    // ack.id() below shows.
    EXPECT_EQ(written.attribute(QStringLiteral("id")).size(), 36);
    EXPECT_EQ(written.attribute(QStringLiteral("to")), "serverreceipts.tarnovelix.test");
    // Only id and to are present, so neither a type nor a from is written.
    EXPECT_EQ(written.attributes().count(), 2);
    const QDomElement receivedElement = written.firstChildElement();
    EXPECT_EQ(receivedElement.tagName(), "received");
    EXPECT_EQ(receivedElement.namespaceURI(), "http://im.tarnovelix.com/protocol/xmpp/extend/server-receipts");
    EXPECT_EQ(receivedElement.attribute(QStringLiteral("id")), "r");
    // The acknowledged id is carried by the attribute alone; the element has no content.
    EXPECT_TRUE(receivedElement.firstChild().isNull());
    EXPECT_TRUE(ack.id().isEmpty());

    const QDomElement incoming = elementOf(QStringLiteral(
        "<message xmlns=\"jabber:client\" from=\"serverreceipts.tarnovelix.test\"><received xmlns=\"urn:any\" id=\"x\" timestamp=\"t\"/></message>"));
    // The namespace here is not the one used for writing, so recognition must not depend on it.
    EXPECT_TRUE(AckMessage::isServerReceipt(incoming));
    AckMessage parsed;
    parsed.parse(incoming);
    EXPECT_EQ(parsed.receiptId(), "x");
    EXPECT_EQ(parsed.receiptTimestamp(), "t");
    AckMessage bare;
    // A received element without attributes parses to an empty id instead of failing.
    bare.parse(elementOf(QStringLiteral("<message xmlns=\"jabber:client\"><received/></message>")));
    EXPECT_TRUE(bare.receiptId().isEmpty());
    // An ordinary message, with neither a received child nor the service as its sender, is not
    // taken for a receipt.
    EXPECT_FALSE(AckMessage::isServerReceipt(elementOf(QStringLiteral("<message xmlns=\"jabber:client\"><body>x</body></message>"))));
}
