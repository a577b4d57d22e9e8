// Control and system messages: every kind makes its session call and is
// acknowledged with its stanza id; forged ones do nothing.
#include "xmpp/messaging/messaging_fixture.h"

#include "xmpp/messaging/messageworker.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"

using namespace Xmpp;

namespace {

// A bare service address. Group receipt kinds are expected to count when they come from here,
// while the same muc_read_receipts sent by kUser gets nothing but its acknowledgement.
const QString kStatus = QStringLiteral("mucmessagestatus.tarnovelix.test");
// A full address with a resource; the expected session calls name just its user part, u1002.
const QString kUser = QStringLiteral("u1002@tarnovelix.test/pc");
// Another device of the account, and the chat it names.
const QString kOwnDevice = QStringLiteral("u1001@tarnovelix.test/phone");
// Passed as message.prop.with when kOwnDevice is the sender, since the account's own address does
// not tell which chat is meant. For a peer's stanza the property can stay out, as the sender is
// the chat.
const QString kChat = QStringLiteral("u1002@tarnovelix.test");

// Builds the stanza as XML and parses it with the worker's own parser, so a case covers the
// reading of properties as well as the dispatch. The fixed values return in the expectations:
// stanza id s1 in the acknowledgement, message id c1 in "attention c1", timestamp 1700 and number
// 12 at the end of "tips s1 u1002 10 u1002 1700 12".
QSharedPointer<ChatMessage> controlStanza(const QString &from, const QString &kind, const QString &body,
                                          const QString &with = QString())
{
    QList<QPair<QString, QString>> props = {{QStringLiteral("message.prop.type"), ChatMessage::kTypeCtrl},
                                            {QStringLiteral("message.prop.ctrl.msgtype"), kind},
                                            {QStringLiteral("message.prop.id"), QStringLiteral("c1")},
                                            {QStringLiteral("message.prop.timestamp"), QStringLiteral("1700")},
                                            {QStringLiteral("message.prop.seqNo"), QStringLiteral("12")}};
    // An empty value leaves the property out altogether, so the default argument stands for a
    // stanza that names no chat.
    if (!with.isEmpty())
        props.append({QStringLiteral("message.prop.with"), with});
    return MessageWorker::parseElementText(
        stanzaXml(QStringLiteral("type=\"chat\" id=\"s1\" from=\"%1\" to=\"u1001@tarnovelix.test/pc\"").arg(from), body, props)
            .toUtf8());
}

class DispatchTest : public MessagingTest
{
protected:
    // Runs one control message through the manager on the calling thread and returns the session
    // calls it caused, without the acknowledgement. The acknowledgement has to be the last call
    // and carry stanza id s1, so each use of this helper checks it too, and an empty result means
    // "acknowledged and nothing else". Taking the last entry relies on at least one call having
    // been recorded.
    QStringList dispatch(const QSharedPointer<ChatMessage> &msg)
    {
        // The recorder keeps calls from earlier messages; without this the returned list would mix
        // cases.
        session.clear();
        manager->handleCtrlMessage(msg);
        QStringList calls = session.calls();
        EXPECT_EQ(calls.takeLast(), QStringLiteral("sendServerReceiptAck s1")) << msg->ctrlMsgType().toStdString();
        return calls;
    }
    // The chat with u1002 holds "theirs", written by the peer, and "mine".
    void storeTheirsAndMine()
    {
        // The source set here is what the ownership checks go by, as both messages lie in the same
        // chat with u1002. They differ in author alone, so a case that takes one and leaves the
        // other can be decided by nothing else.
        stores.addMessage(QStringLiteral("theirs"), QStringLiteral("u1002"), 3)->setSrc(QStringLiteral("u1002"));
        stores.addMessage(QStringLiteral("mine"), QStringLiteral("u1002"), 4)->setSrc(QStringLiteral("u1001"));
    }
};

// One row per control kind, all run against the same manager and stores. The ids m1, m2 and m9 are
// never stored, and the calls are expected all the same: an id the store does not know is passed
// on, while the tests further down show which stored messages are held back.
TEST_F(DispatchTest, EveryKindMakesItsSessionCall)
{
    Group *group = stores.addGroup(QStringLiteral("u1_2"));
    group->setOwner(QStringLiteral("u1001"));
    // Needed by the translate_atten_msg row. The stanza's own message id is c1, and that stored
    // message of u1002 is the one marked, while the session is told the id from the body, m9.
    stores.addMessage(QStringLiteral("c1"), QStringLiteral("u1002"), 3)->setSrc(QStringLiteral("u1002"));
    // Shared by voip_call and voip_kick, which report different parts of it: the call passes on
    // the subject and both switches ("on on"), the kick just the call id, the caller and the
    // callees.
    const QString call = QStringLiteral(R"({"callId":"k","callees":["u1001"],"caller":"u1002","conference":true,"subject":"s","video":true})");
    const QString output = QStringLiteral(R"({"callId":"k","callees":["u1001"],"caller":"u1002","outputswitch":true})");
    const struct
    {
        QString from, kind, body, with;
        // Compared in order. For remote_destroy the receipt to the requester has to come before
        // the destruction is reported, and a group read receipt for a, b and c becomes three calls
        // in that order, whereas the burn receipt for the same ids stays one call with the list.
        QStringList calls;
    } cases[] = {
        {kUser, "recv_receipts", "m1", {}, {"recvReceiptReceived u1002 m1"}},
        {kUser, "read_receipts", "m1", {}, {"readReceiptReceived u1002 m1"}},
        {kUser, "destroy_receipts", "m1", {}, {"burnReceiptReceived u1002 [m1]"}},
        {kStatus, "muc_read_receipts", R"({"messageidlist":["a","b","c"],"mucroom":"u1_2"})", {},
         {"readReceiptReceived u1_2 a", "readReceiptReceived u1_2 b", "readReceiptReceived u1_2 c"}},
        {kStatus, "muc_destroy_receipts", R"({"messageidlist":["a","b","c"],"mucroom":"u1_2"})", {},
         {"burnReceiptReceived u1_2 [a,b,c]"}},
        {kStatus, "muc_someone_read_receipts", R"({"messageid":"a","mucroom":"u1_2"})", {},
         {"groupSomeoneReadReceiptReceived u1_2 a"}},
        {kStatus, "muc_all_read_receipts", R"({"messageid":"a","mucroom":"u1_2"})", {}, {"groupAllReadReceiptReceived u1_2 a"}},
        {kStatus, "muc_someone_destroy_receipts", R"({"messageid":"a","mucroom":"u1_2"})", {},
         {"groupSomeoneBurntReceiptReceived u1_2 a"}},
        {kStatus, "muc_all_destroy_receipts", R"({"messageid":"a","mucroom":"u1_2"})", {},
         {"groupAllBurntReceiptReceived u1_2 a"}},
        {kUser, "remote_destroy", "m1", {}, {"sendRemoteDestroyReceipt u1002 [m1] s1", "remoteDestroyReceived u1002 [m1]"}},
        {kUser, "remote_destroy_receipts", "m1", {}, {"remoteDestroyReceived u1002 [m1]"}},
        {kUser, "bulk_remote_destroy", R"({"destroy_msgs_id_list_key":["m1","m2"]})", {},
         {"sendRemoteDestroyReceipt u1002 [m1,m2] s1", "remoteDestroyReceived u1002 [m1,m2]"}},
        {kUser, "bulk_remote_destroy_receipts", R"({"destroy_msgs_id_list_key":["m1","m2"]})", {},
         {"remoteDestroyReceived u1002 [m1,m2]"}},
        {kUser, "jid_remote_destroy", "u1002@tarnovelix.test", {},
         {"sendPeerRemoteDestroyReceipt u1002 (null) s1", "peerRemoteDestroyReceived u1002 u1002 1700"}},
        {kUser, "jid_destroy_all_receipts", "u1002@tarnovelix.test", {}, {"peerRemoteDestroyReceived u1002 u1001 1700"}},
        {"gremotedestroy.tarnovelix.test", "room_remote_destroy", R"({"mucroom":"u1_2"})", {},
         {"sendPeerRemoteDestroyReceipt u1_2 gremotedestroy.tarnovelix.test s1",
          "peerRemoteDestroyReceived u1_2 gremotedestroy.tarnovelix.test -1"}},
        {kUser, "voip_call", call, "u1001@tarnovelix.test", {"incomingVoipCall u1001 k s u1002 [u1001] on on"}},
        {kUser, "voip_kick", call, "u1001@tarnovelix.test", {"incomingVoipKick u1001 k u1002 [u1001]"}},
        {kUser, "voip_audio_control", output, "u1001@tarnovelix.test", {"incomingVoipAudioCtrl u1001 k u1002 [u1001] on"}},
        {kUser, "voip_video_control", output, "u1001@tarnovelix.test", {"incomingVoipVideoCtrl u1001 k u1002 [u1001] on"}},
        {kUser, "screenshot", "single_chat", {}, {"newMessageReceived s1"}},
        {kUser, "translate_atten_msg", "m9", {}, {"translateAttention u1002 m9"}},
    };
    // The session recorder is emptied for each row, but the stores' record is not, which is why
    // the two store entries can be looked up after the loop.
    for (const auto &c : cases)
        EXPECT_EQ(dispatch(controlStanza(c.from, c.kind, c.body, c.with)), c.calls) << c.kind.toStdString();
    EXPECT_TRUE(stores.recorded().contains(QStringLiteral("attention c1")));
    // The screenshot row leaves a tip in the store: stanza id s1, chat u1002, u1002 as the one who
    // took it, then the stanza's timestamp and number.
    EXPECT_TRUE(stores.recorded().contains(QStringLiteral("tips s1 u1002 10 u1002 1700 12")));

    // The cipher-text destruction notice is answered with a tracked send.
    written.clear();
    // The answer goes out through the stanza writer and not through a session call, so the
    // returned list is empty and the written ids are what shows it.
    EXPECT_TRUE(dispatch(controlStanza(QStringLiteral("ciphertextdestroy.tarnovelix.test"), QStringLiteral("ciphertext_destroy"), QString())).isEmpty());
    // Stops the test here on a miss, because the next lines read the first entry.
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(manager->hasTask(written.first()));
    // Sixty ticks without any confirmation are enough for the answer's attempts to run out, after
    // which its task is gone.
    tick(60);
    EXPECT_FALSE(manager->hasTask(written.first()));
}

// The rows keep to known kinds with a wrong sender, apart from the last one, whose kind is
// unknown. They go through the same helper, so a refused message still has to be acknowledged.
TEST_F(DispatchTest, ForgedAndUnknownControlMessagesOnlyGetTheirAcknowledgement)
{
    stores.addGroup(QStringLiteral("u1_2"));
    // The group's message is really stored, so the three receipts naming g1 are refused for who
    // sent them and not because the id is unknown.
    stores.addMessage(QStringLiteral("g1"), QStringLiteral("u1_2"), 4);
    LogCapture log;
    // Each row spoils one thing. A group's destruction is asked by a user or a member instead of
    // the gremotedestroy service, a jid_remote_destroy from u1002 names the chat of u1003, or the
    // sender belongs to another server.
    const struct
    {
        QString from, kind, body;
    } cases[] = {
        {kUser, "room_remote_destroy", R"({"mucroom":"u1_2"})"},
        {"u1_2@conference.tarnovelix.test/u1002", "room_remote_destroy", R"({"mucroom":"u1_2"})"},
        {kUser, "muc_read_receipts", R"({"messageidlist":["a"],"mucroom":"u1_2"})"},
        {kUser, "jid_remote_destroy", "u1003@tarnovelix.test"},
        {"u9@elsewhere.test/pc", "read_receipts", "m1"},
        // A room member's stanza comes from the room's address, whose user
        // part is the group: it is no peer confirming a destruction.
        {"u1_2@conference.tarnovelix.test/u1002", "remote_destroy_receipts", "g1"},
        {"u1_2@elsewhere.test/pc", "remote_destroy_receipts", "g1"},
        {kUser, "remote_destroy_receipts", "g1"},
        {kUser, "no_such_kind", "x"},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(dispatch(controlStanza(c.from, c.kind, c.body)).isEmpty()) << c.kind.toStdString() << " " << c.from.toStdString();
    // Written for no_such_kind; the capture has to be in place before the loop runs.
    EXPECT_TRUE(log.contains(QStringLiteral("cannot handle ctrl message")));
}

// One destroys only what one wrote: a peer its own messages of the chat,
// another device of the account the account's own.
TEST_F(DispatchTest, ARemoteDestroyTakesOnlyTheRequestersMessages)
{
    storeTheirsAndMine();
    // Ids are filtered one by one. From the peer, [theirs, mine] shrinks to [theirs], and both the
    // receipt and the destruction carry the shortened list. If nothing is left, neither call is
    // made, as in the rows that expect an empty list.
    const struct
    {
        QString from, kind, body, with;
        QStringList calls;
    } cases[] = {
        {kUser, "remote_destroy", "mine", {}, {}},
        {kUser, "bulk_remote_destroy", R"({"destroy_msgs_id_list_key":["mine"]})", {}, {}},
        {kUser, "bulk_remote_destroy", R"({"destroy_msgs_id_list_key":["theirs","mine"]})", {},
         {"sendRemoteDestroyReceipt u1002 [theirs] s1", "remoteDestroyReceived u1002 [theirs]"}},
        {kOwnDevice, "remote_destroy", "theirs", kChat, {}},
        {kOwnDevice, "remote_destroy", "mine", kChat,
         {"sendRemoteDestroyReceipt u1002 [mine] s1", "remoteDestroyReceived u1002 [mine]"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dispatch(controlStanza(c.from, c.kind, c.body, c.with)), c.calls)
            << c.from.toStdString() << " " << c.body.toStdString();
}

// A peer's burn receipt names what it read: only the account's messages it
// was sent. Another device of the account burns what it read there, the
// peer's messages included.
TEST_F(DispatchTest, ABurnReceiptTakesOnlyWhatItsSenderRead)
{
    storeTheirsAndMine();
    // Unlike a remote destroy, a burn receipt whose ids are all filtered out still reaches the
    // session, with an empty list: the peer naming "theirs" gives "burnReceiptReceived u1002 []".
    // That is why each row has exactly one expected call.
    const struct
    {
        QString from, body, with;
        QString call;
    } cases[] = {
        {kUser, "mine", {}, "burnReceiptReceived u1002 [mine]"},
        {kUser, "theirs", {}, "burnReceiptReceived u1002 []"},
        {kOwnDevice, "theirs", kChat, "burnReceiptReceived u1002 [theirs]"},
        {kOwnDevice, "mine", kChat, "burnReceiptReceived u1002 [mine]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dispatch(controlStanza(c.from, QStringLiteral("destroy_receipts"), c.body, c.with)),
                  QStringList{c.call})
            << c.from.toStdString() << " " << c.body.toStdString();
}

// A message turns into an attention message only on the word of its author
// in its own chat, or of a group's owner or manager.
TEST_F(DispatchTest, AnAttentionChangeSpeaksOnlyForTheAuthorOrAGroupsManagers)
{
    // Gives the group rows three ranks: u1001 owns the group, u1005 manages it by being a key of
    // the manager map, and u1003 is a plain member.
    Group *group = stores.addGroup(QStringLiteral("u1_2"));
    group->setOwner(QStringLiteral("u1001"));
    group->setGroupManagers({{QStringLiteral("u1005"), QStringLiteral("manager")}});
    // Lies in the chat with u1003, for the row where u1002 sends a valid stanza id but a body that
    // points into somebody else's chat.
    stores.addMessage(QStringLiteral("m8"), QStringLiteral("u1003"), 4)->setSrc(QStringLiteral("u1003"));
    const QString room = QStringLiteral("u1_2@conference.tarnovelix.test");
    // storedWith and storedSrc say in which chat and by whom c1 is stored for the row; from, with
    // and body describe the stanza. An empty call means the change is refused.
    const struct
    {
        const char *what;
        QString from, with, storedWith, storedSrc, body;
        QString call;
    } cases[] = {
        {"the author in its chat", kUser, {}, "u1002", "u1002", "c1", "translateAttention u1002 c1"},
        {"a third account", "u1003@tarnovelix.test/pc", {}, "u1002", "u1002", "c1", {}},
        {"the peer names the account's own message", kUser, {}, "u1002", "u1001", "c1", {}},
        {"the body names another chat's message", kUser, {}, "u1002", "u1002", "m8", {}},
        {"another device of the account", "u1001@tarnovelix.test/phone", "u1002@tarnovelix.test", "u1002", "u1001",
         "c1", "translateAttention u1002 c1"},
        {"the author in a group", room + "/u1003", {}, "u1_2", "u1003", "c1", "translateAttention u1_2 c1"},
        {"a plain member marks the owner's", room + "/u1003", {}, "u1_2", "u1001", "c1", {}},
        {"a manager marks the owner's", room + "/u1005", {}, "u1_2", "u1001", "c1", "translateAttention u1_2 c1"},
        {"a room of another server", "u1_2@conference.elsewhere.test/u1005", {}, "u1_2", "u1001", "c1", {}},
    };
    for (const auto &c : cases) {
        // Stores c1 afresh for the row, so that the check sees this row's chat and author and not
        // those of the row before.
        stores.addMessage(QStringLiteral("c1"), c.storedWith, 5)->setSrc(c.storedSrc);
        // The stores' record grows over the whole test, so a row is judged by the difference. The
        // manager's row, for example, finds three marks from earlier rows and has to leave four.
        const int marked = stores.recorded().count(QStringLiteral("attention c1"));
        const QStringList calls = dispatch(controlStanza(c.from, QStringLiteral("translate_atten_msg"), c.body, c.with));
        EXPECT_EQ(calls, c.call.isEmpty() ? QStringList() : QStringList{c.call}) << c.what;
        // Checked beside the session call, because a refused change must neither be announced nor
        // touch the stored message.
        EXPECT_EQ(stores.recorded().count(QStringLiteral("attention c1")) - marked, c.call.isEmpty() ? 0 : 1) << c.what;
    }
}

// Covers where a notice is filed, who gets to see it and which senders are believed. The steps
// depend on each other, as the signed-in account's rank in the hidden group changes halfway
// through.
TEST_F(DispatchTest, ScreenshotNoticesGoToTheChatTheyConcern)
{
    Group *hidden = stores.addGroup(QStringLiteral("u1_2"));
    hidden->setMemberHide(true);
    // With u5 as owner and no managers yet, the signed-in u1001 is a plain member, and the first
    // group notice has to stay hidden from it.
    hidden->setOwner(QStringLiteral("u5"));
    const QString room = QStringLiteral("u1_2@conference.tarnovelix.test");
    // By the signed-in account from another device: filed under the other party.
    EXPECT_EQ(dispatch(controlStanza(QStringLiteral("u1001@tarnovelix.test/phone"), QStringLiteral("screenshot"),
                                     QStringLiteral("single_chat"), QStringLiteral("u1003@tarnovelix.test"))),
              QStringList{QStringLiteral("newMessageReceived s1")});
    // The chat is u1003, taken from message.prop.with, and the one who took the screenshot is
    // u1001, taken from the sender.
    EXPECT_TRUE(stores.recorded().contains(QStringLiteral("tips s1 u1003 10 u1001 1700 12")));
    // A hidden group's notice reaches only its owner and managers.
    EXPECT_TRUE(dispatch(controlStanza(room + QStringLiteral("/u7"), QStringLiteral("screenshot"),
                                       QStringLiteral("group_chat"), room)).isEmpty());
    // Makes the signed-in account a manager, so the very same notice now gets through. It also
    // matters for the forged rows below: from here on the hidden group no longer explains a
    // refusal, so theirs must come from the addresses.
    hidden->setGroupManagers({{QStringLiteral("u1001"), QStringLiteral("me")}});
    EXPECT_EQ(dispatch(controlStanza(room + QStringLiteral("/u7"), QStringLiteral("screenshot"),
                                     QStringLiteral("group_chat"), room)),
              QStringList{QStringLiteral("newMessageReceived s1")});
    // The body has to be one of the two known chat kinds; any other text gives no notice.
    EXPECT_TRUE(dispatch(controlStanza(kUser, QStringLiteral("screenshot"), QStringLiteral("other"))).isEmpty());

    // Nobody speaks for a group but through its room, nor for a chat of an
    // address that is no account of the server.
    const struct
    {
        // In turn: a user who is not the room, a member of another room, the room itself with no
        // member named, a room member claiming a single chat, and an account of another server. An
        // empty "with" leaves the property out.
        const char *from, *chat, *with;
    } forged[] = {
        {"u1002@tarnovelix.test/u7", "group_chat", "u1_2@conference.tarnovelix.test"},
        {"u3_4@conference.tarnovelix.test/u7", "group_chat", "u1_2@conference.tarnovelix.test"},
        {"u1_2@conference.tarnovelix.test", "group_chat", "u1_2@conference.tarnovelix.test"},
        {"u1_2@conference.tarnovelix.test/u7", "single_chat", ""},
        {"u1002@elsewhere.test/pc", "single_chat", ""},
    };
    for (const auto &c : forged)
        EXPECT_TRUE(dispatch(controlStanza(QString::fromLatin1(c.from), QStringLiteral("screenshot"),
                                           QString::fromLatin1(c.chat), QString::fromLatin1(c.with)))
                        .isEmpty())
            << c.from << " " << c.chat;
}

// Returns text and not a parsed message, because system messages are tested through handleStanza,
// which takes the element.
QString systemXml(const QString &from, const QString &kind, const QString &body)
{
    return stanzaXml(QStringLiteral("type=\"normal\" id=\"y1\" from=\"%1\" to=\"u1001@tarnovelix.test/pc\"").arg(from), body,
                     {{QStringLiteral("message.prop.type"), ChatMessage::kTypeSys},
                      {QStringLiteral("message.prop.sys.msgtype"), kind}});
}

// Tests the sender check and the reading of the request body together. The calls are compared
// whole, without the dispatch helper, so these rows also show that a system message gets no
// receipt acknowledgement.
TEST_F(DispatchTest, LogCollectionIsAskedOnlyByTheServer)
{
    // Makes a second address count as the server beside the bare domain; its resource, /x in the
    // table, does not matter.
    manager->setSystemServiceAddress(QStringLiteral("sysmsg.tarnovelix.test"));
    const QString request = QStringLiteral(R"({"collect_id":"7","end_time":"2024-05-01 11:00:00:00","start_time":"2024-05-01 10:00:00:00"})");
    // The call gives the id, the start and then the end, though the JSON has the end before the
    // start. The brackets make empty fields visible, as in the "not json" row, where the request
    // is still passed on with all three empty.
    const QString asked = QStringLiteral("logsCollectionCmdReceived [7] [2024-05-01 10:00:00:00] [2024-05-01 11:00:00:00]");
    LogCapture log;
    const struct
    {
        QString from, kind, body;
        // What handleStanza returns. It is true even for the dropped rows: a system message is
        // used up here whoever sent it, and just the session call depends on the sender.
        bool taken;
        QStringList calls;
    } cases[] = {
        {"tarnovelix.test", "collect_log", request, true, {asked}},
        {"sysmsg.tarnovelix.test/x", "collect_log", request, true, {asked}},
        {"tarnovelix.test", "collect_log", "not json", true, {"logsCollectionCmdReceived [] [] []"}},
        {"tarnovelix.test", "other_kind", request, true, {}},
        {"u1002@tarnovelix.test/pc", "collect_log", request, true, {}},
        {"evil.tarnovelix.test", "collect_log", request, true, {}},
    };
    for (const auto &c : cases) {
        session.clear();
        EXPECT_EQ(manager->handleStanza(elementOf(systemXml(c.from, c.kind, c.body))), c.taken) << c.from.toStdString();
        EXPECT_EQ(session.calls(), c.calls) << c.from.toStdString();
    }
    EXPECT_TRUE(log.contains(QStringLiteral("system message from u1002@tarnovelix.test/pc dropped")));
    // A normal message that is no system message is left to others.
    EXPECT_FALSE(manager->handleStanza(elementOf(stanzaXml(QStringLiteral("type=\"normal\" from=\"tarnovelix.test\""), QStringLiteral("x"), {}))));
}

TEST_F(DispatchTest, CipherTextNoticesCountOnlyFromTheirService)
{
    // Carries no type attribute, so handleStanza deals with it directly. The sender is left as a
    // placeholder to be filled in for each try.
    const QString notice = stanzaXml(QStringLiteral("id=\"s1\" from=\"%1\""), QString(),
                                     {{QStringLiteral("message.prop.type"), ChatMessage::kTypeCtrl},
                                      {QStringLiteral("message.prop.ctrl.msgtype"), QStringLiteral("ciphertext_destroy")},
                                      {QStringLiteral("message.prop.id"), QStringLiteral("c1")}});
    EXPECT_TRUE(manager->handleStanza(elementOf(notice.arg(QStringLiteral("ciphertextdestroy.tarnovelix.test")))));
    EXPECT_EQ(written.size(), 1);
    // The service's name as the resource of a user's address does not count, and the stanza is
    // reported as not taken.
    EXPECT_FALSE(manager->handleStanza(elementOf(notice.arg(QStringLiteral("u1002@tarnovelix.test/ciphertextdestroy")))));
    EXPECT_FALSE(manager->handleStanza(elementOf(notice.arg(QStringLiteral("ciphertextdestroy.evil.test")))));
    EXPECT_EQ(written.size(), 1);

    // A chat-typed notice reaches the dispatch through the worker: from the
    // service it is answered as well, from anyone else only acknowledged.
    for (const QString &from : {kUser, QStringLiteral("ciphertextdestroy.evil.test")})
        EXPECT_TRUE(dispatch(controlStanza(from, QStringLiteral("ciphertext_destroy"), QString())).isEmpty());
    EXPECT_EQ(written.size(), 1);
    // The one pending task is still the answer to the first, genuine notice; the two forged ones
    // added none.
    EXPECT_EQ(manager->pendingCount(), 1);
    dispatch(controlStanza(QStringLiteral("ciphertextdestroy.tarnovelix.test"), QStringLiteral("ciphertext_destroy"), QString()));
    // One answer for each genuine notice, whichever way it came in.
    EXPECT_EQ(written.size(), 2);
}

}  // namespace
