// Call control from the session manager, signed in as u1001, to u1002 and
// u1003 on the local organisation server: what each peer receives, read
// back through the message manager's own control dispatch, and the
// conference invitations the server keeps.

#include "org_session.h"

#include "xmpp/messaging/messaging_fixture.h"

#include "support/log_capture.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/xmppserverinfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

using Xmpp::ChatMessage;
using Xmpp::XmppManager;

// The nickname differs from the name (u1002, U1002), so an event that listed nicknames would not
// match the expected [u1001,u1002].
QVariantList members(const QStringList &names)
{
    QVariantList list;
    for (const QString &name : names)
        list << QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("nickname"), name.toUpper()}};
    return list;
}

// A fresh id for each call lets a test pick its own messages out of all that the rigs have
// collected.
QString newCallId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The three rigs live as long as the suite and their received elements pile up across tests, so
// checks go by call id, never by position or total. To show that something was not delivered, a
// test sends it, calls flush() and then expects dispatched() to be empty for its id.
class CallControl : public OrgSession
{
protected:
    static void SetUpTestSuite()
    {
        // Has to come first: the domain and the rigs below are taken from the server.
        SessionCore::SetUpTestSuite();
        XmppServerInfo::instance()->xmppDomain = server->domain();
        bruno = new OrgRig(*server, QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("pc"));
        chiara = new OrgRig(*server, QStringLiteral("u1003"), QStringLiteral("demo-1003"), QStringLiteral("pc"));
        phone = new OrgRig(*server, account(), password(), QStringLiteral("phone"));
        ASSERT_TRUE(bruno->signedIn() && chiara->signedIn() && phone->signedIn());
    }
    static void TearDownTestSuite()
    {
        // The rigs were built on the server, so they go before the base class takes the suite
        // down.
        delete bruno;
        delete chiara;
        delete phone;
        XmppServerInfo::instance()->xmppDomain.clear();
        SessionCore::TearDownTestSuite();
    }
    void TearDown() override
    {
        // The writers set by tests capture local variables by reference. A failed ASSERT leaves a
        // test before its own reset, so the writer is dropped here before anything else can call
        // it.
        manager->messageManager().setStanzaWriter({});
        OrgSession::TearDown();
    }

    static QString callIdOf(const QDomElement &element)
    {
        // A missing body, or one that is not JSON, ends as an empty string, which matches no call
        // id made by newCallId().
        const QString body = element.firstChildElement(QStringLiteral("body")).text();
        return QJsonDocument::fromJson(body.toUtf8()).object().value(QLatin1String("callId")).toString();
    }

    // What the rig's own control dispatch makes of the call messages of
    // that call it has received so far, one line per message.
    static QStringList dispatched(OrgRig &rig, const QString &callId)
    {
        // A new recorder and dispatcher for each query, so asking twice gives the same events
        // twice over nothing left behind, and the signed-in manager is not involved.
        RecordingSession session;
        Xmpp::XmppMessageManager dispatch;
        dispatch.setSession(&session);
        for (const QDomElement &element : qAsConst(rig.elements)) {
            if (element.tagName() != QLatin1String("message") || callIdOf(element) != callId)
                continue;
            auto message = QSharedPointer<ChatMessage>::create();
            message->parse(element);
            dispatch.handleCtrlMessage(message);
        }
        QStringList events;
        // The second word of a recorded line is dropped, so "incomingVoipCall A B C" becomes
        // "incomingVoipCall B C"; the expected texts in the tests are written in that shorter
        // form.
        for (const QString &line : session.calls())
            if (line.startsWith(QLatin1String("incomingVoip")))
                events << line.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') + line.section(QLatin1Char(' '), 2);
        return events;
    }

    static bool arrived(OrgRig &rig, const QString &callId, int count = 1)
    {
        // Counts at least that many messages, so an extra one goes unnoticed here; the tests catch
        // it by comparing the exact list or size from dispatched().
        return waitUntil([&] {
            int seen = 0;
            for (const QDomElement &element : qAsConst(rig.elements))
                seen += element.tagName() == QLatin1String("message") && callIdOf(element) == callId;
            return seen >= count;
        });
    }

    // A call that reaches both rigs: whatever was sent before it has arrived.
    void flush()
    {
        // The marker takes the same way as the calls before it, so once it is there, they are too.
        // An ASSERT that fails in here ends only this helper, not the test that called it.
        const QString marker = newCallId();
        ASSERT_TRUE(manager->voipCall(marker, account(), QString(), members({"u1002", "u1003"}), false, false));
        ASSERT_TRUE(arrived(*bruno, marker) && arrived(*chiara, marker));
    }

    static OrgRig *bruno;
    static OrgRig *chiara;
    // The account's other device, which would see what goes to the account.
    static OrgRig *phone;
};

OrgRig *CallControl::bruno = nullptr;
OrgRig *CallControl::chiara = nullptr;
OrgRig *CallControl::phone = nullptr;

TEST_F(CallControl, InvitationsReachEveryOtherMemberNamingAllOfThem)
{
    const QString call = newCallId();
    const QVariantList three = members({"u1001", "u1002", "u1003"});
    ASSERT_TRUE(manager->voipCall(call, account(), QStringLiteral("Daily"), three, true, true));
    ASSERT_TRUE(arrived(*bruno, call) && arrived(*chiara, call));
    // The last two words are the two flags in the order they are passed: true, true gives "on on"
    // here, and false, true gives "off on" for the later call.
    const QString expected = QStringLiteral("incomingVoipCall %1 Daily u1001 [u1001,u1002,u1003] on on").arg(call);
    // Waits past the first arrival, so that a second copy of the invitation would be in the list
    // and break the comparison.
    flush();
    EXPECT_EQ(dispatched(*bruno, call), QStringList{expected});
    EXPECT_EQ(dispatched(*chiara, call), QStringList{expected});

    // Only the own account: nothing to send, and that is no failure. The
    // own account is never invited.
    const QString alone = newCallId();
    // The result alone cannot show that nothing was sent; the empty lists after the next flush do.
    EXPECT_TRUE(manager->voipCall(alone, account(), QString(), members({"u1001"}), false, false));
    // During a running call only the recipients are invited, each message
    // still listing every member.
    const QString during = newCallId();
    // The member list and the recipients differ on purpose: u1002 is a member but no recipient and
    // must get nothing, while u1003 must still see all three names. The own account among the
    // recipients is passed over.
    EXPECT_TRUE(manager->voipCallDuringVideo(during, account(), QStringLiteral("Later"), three,
                                             members({"u1001", "u1003"}), false, true));
    // Addressees that are no user id are skipped; the others still get theirs.
    LogCapture log;
    // The first name begins with a real user id, so the empty list for u1003 further down shows
    // that it is skipped whole and not shortened to "u1003".
    const QString odd = newCallId();
    EXPECT_TRUE(manager->voipCall(odd, account(), QString(), members({"u1003@evil.test", "u1 002", "u1002"}), false,
                                  false));
    EXPECT_TRUE(log.contains(QStringLiteral("voipCall skips the addressee \"u1003@evil.test\": not a user id")));
    EXPECT_TRUE(log.contains(QStringLiteral("voipCall skips the addressee \"u1 002\": not a user id")));
    // One flush serves the three calls above, since all of them were sent before it.
    flush();
    EXPECT_TRUE(dispatched(*bruno, alone).isEmpty());
    EXPECT_TRUE(dispatched(*chiara, alone).isEmpty());
    // The other device sees copies of what went to others, none meant for
    // the account itself.
    for (const QDomElement &element : qAsConst(phone->elements)) {
        ChatMessage copy;
        copy.parse(element);
        if (callIdOf(element) == call || callIdOf(element) == alone || callIdOf(element) == during)
            EXPECT_NE(Xmpp::jidUserPart(copy.with()), account());
    }
    EXPECT_TRUE(dispatched(*bruno, during).isEmpty());
    EXPECT_EQ(dispatched(*chiara, during),
              QStringList{QStringLiteral("incomingVoipCall %1 Later u1001 [u1001,u1002,u1003] off on").arg(during)});
    EXPECT_EQ(dispatched(*bruno, odd).size(), 1);
    EXPECT_TRUE(dispatched(*chiara, odd).isEmpty());

    // On the SIP path the caller is the SIP account of the signed-in user,
    // which the members take for the account.
    const QString sip = newCallId();
    const QString ownSipAccount = QStringLiteral(R"("Ann Weber" <sip:1001@127.0.0.1:5060>)");
    EXPECT_TRUE(manager->voipCall(sip, ownSipAccount, QString(), three, true, false));
    EXPECT_TRUE(manager->voipKick(sip, QString(), QStringLiteral("u1003"), ownSipAccount, three));
    // u1003 is waited for with a count of 2, as it gets both the invitation and the kick, while
    // u1002 gets the invitation alone.
    ASSERT_TRUE(arrived(*bruno, sip) && arrived(*chiara, sip, 2));
    // The empty subject leaves two spaces between the call id and the caller, and the caller
    // arrives as the full SIP text, not as u1001.
    EXPECT_EQ(dispatched(*bruno, sip),
              QStringList{QStringLiteral("incomingVoipCall %1  %2 [u1001,u1002,u1003] on off").arg(sip, ownSipAccount)});
    EXPECT_EQ(dispatched(*chiara, sip).size(), 2);
}

TEST_F(CallControl, KickAndOutputSwitchesGoToTheOnePeer)
{
    const QString call = newCallId();
    const QVariantList two = members({"u1001", "u1002"});
    // The second argument of the kick and the switches must not travel to the peer. It carries a
    // text that can be searched for in the received bodies below.
    EXPECT_TRUE(manager->voipKick(call, QStringLiteral("not sent"), QStringLiteral("u1002"), account(), two));
    EXPECT_TRUE(manager->voipAudioCtrl(call, QStringLiteral("not sent"), QStringLiteral("u1002"), account(), two,
                                       true));
    EXPECT_TRUE(manager->voipVideoCtrl(call, QString(), QStringLiteral("u1002"), account(), two, false));
    ASSERT_TRUE(arrived(*bruno, call, 3));
    // Compared as a list, so the three messages must also be dispatched in the order they were
    // sent. A kick has no on or off at its end.
    EXPECT_EQ(dispatched(*bruno, call), (QStringList{
                                            QStringLiteral("incomingVoipKick %1 u1001 [u1001,u1002]").arg(call),
                                            QStringLiteral("incomingVoipAudioCtrl %1 u1001 [u1001,u1002] on").arg(call),
                                            QStringLiteral("incomingVoipVideoCtrl %1 u1001 [u1001,u1002] off").arg(call),
                                        }));
    for (const QDomElement &element : qAsConst(bruno->elements))
        if (callIdOf(element) == call)
            EXPECT_FALSE(element.firstChildElement(QStringLiteral("body")).text().contains(QLatin1String("not sent")));

    // Someone else as caller, or a peer that would point the stanza elsewhere.
    LogCapture log;
    // The refused calls share one id, so a single look at each rig covers them all. They try
    // another user as caller, an empty caller, a peer with a resource and an empty peer.
    const QString refused = newCallId();
    EXPECT_FALSE(manager->voipCall(refused, QStringLiteral("u1002"), QString(), two, false, false));
    EXPECT_TRUE(log.contains(QStringLiteral("voipCall refused: the caller \"u1002\" is not the signed-in user")));
    EXPECT_FALSE(manager->voipKick(refused, QString(), QStringLiteral("u1003"), QString(), two));
    EXPECT_FALSE(manager->voipAudioCtrl(refused, QString(), QStringLiteral("u1002/pc"), account(), two, true));
    EXPECT_FALSE(manager->voipVideoCtrl(refused, QString(), QString(), account(), two, true));
    flush();
    EXPECT_TRUE(dispatched(*bruno, refused).isEmpty());
    EXPECT_TRUE(dispatched(*chiara, refused).isEmpty());
}

TEST_F(CallControl, ARefusedInvitationEndsTheRound)
{
    const QString call = newCallId();
    QStringList written;
    // Stands in for the normal writer: it notes the user part of each invitation's addressee,
    // fails the second one and hands everything else to the client. Without the type check, other
    // stanzas of the session would be counted and could shift which one fails.
    manager->messageManager().setStanzaWriter([&](const KXmppStanza &stanza) {
        const auto *message = dynamic_cast<const ChatMessage *>(&stanza);
        if (message && message->ctrlMsgType() == QLatin1String("voip_call")) {
            written << message->to().section(QLatin1Char('@'), 0, 0);
            if (written.size() == 2)
                return false;
        }
        return manager->client().sendPacket(stanza);
    });
    LogCapture log;
    EXPECT_FALSE(manager->voipCall(call, account(), QString(), members({"u1002", "u1003", "u2001"}), false, false));
    // u1002 is written, u1003 is refused, and u2001 is never tried: the round stops at the first
    // failure instead of going on to the rest.
    EXPECT_EQ(written, (QStringList{"u1002", "u1003"}));
    EXPECT_TRUE(log.contains(QStringLiteral("failed send video call command")));
    // Taken out before flush(), whose marker is itself a voip_call and would otherwise be noted as
    // well.
    manager->messageManager().setStanzaWriter({});
    flush();
    // The invitation that went out before the failure is not taken back, so u1002 still has it.
    EXPECT_EQ(dispatched(*bruno, call).size(), 1);
}

TEST_F(CallControl, NothingGoesOutWhileDisconnected)
{
    signOut();
    int written = 0;
    // Counts attempts and not successes: a count of 0 shows that the methods stop before writing,
    // where a false result alone could also come from a failed write.
    manager->messageManager().setStanzaWriter([&](const KXmppStanza &) {
        ++written;
        return false;
    });
    LogCapture log;
    const QVariantList two = members({"u1001", "u1002"});
    EXPECT_FALSE(manager->voipCall("c", account(), QString(), two, false, false));
    EXPECT_FALSE(manager->voipCallDuringVideo("c", account(), QString(), two, two, false, false));
    EXPECT_FALSE(manager->voipKick("c", QString(), "u1002", account(), two));
    EXPECT_FALSE(manager->voipAudioCtrl("c", QString(), "u1002", account(), two, true));
    EXPECT_FALSE(manager->voipVideoCtrl("c", QString(), "u1002", account(), two, true));
    // This method answers with a request id instead of a bool, so an empty string is its sign of
    // failure.
    EXPECT_TRUE(manager->voipVideoInviteRequest("c", QString(), {"u1001", "u1002"}, {"u1002"}).isEmpty());
    for (const char *method : {"voipCall", "voipCallDuringVideo", "voipKick", "voipAudioCtrl", "voipVideoCtrl",
                               "voipVideoInviteRequest"})
        EXPECT_TRUE(log.contains(QStringLiteral("%1 failed! xmpp disconnect").arg(QLatin1String(method)))) << method;
    EXPECT_EQ(written, 0);
    // The writer refuses every stanza, so it has to go before the session signs in again. The
    // sign-in leaves the session as the test found it.
    manager->messageManager().setStanzaWriter({});
    ASSERT_TRUE(signIn());
}

TEST_F(CallControl, ConferenceInvitationsTheServerKeeps)
{
    // Turns each stored row into one line of account, call id, subject, members and notified
    // accounts, joined by spaces. It asks the server anew on each call, so it can be polled.
    auto invites = [&] {
        QStringList kept;
        for (const QJsonValue &value : server->rows(QStringLiteral("conference_invites"))) {
            const QJsonObject row = value.toObject();
            kept << QStringList{row.value("account").toString(), row.value("call_id").toString(),
                                row.value("subject").toString(), row.value("members").toString(),
                                row.value("notified").toString()}
                        .join(QLatin1Char(' '));
        }
        return kept;
    };
    // One request and the row it should leave behind. In the kept text %1 stands for the call id,
    // which is made anew for each case.
    struct Case
    {
        const char *name;
        QStringList members;
        QStringList pushList;
        const char *kept;  // null: not sent
    };
    // In the second case u1001 and u1002 are to be notified, but the kept row names only u1002. In
    // the last case the own account is the only one to notify, and no request is sent.
    const Case cases[] = {
        {"the others notified", {"u1001", "u1002", "u1003"}, {"u1002", "u1003"},
         R"(u1001 %1 Weekly ["u1001", "u1002", "u1003"] ["u1002", "u1003"])"},
        {"the own name left out of the notified", {"u1001", "u1002"}, {"u1001", "u1002"},
         R"(u1001 %1 Weekly ["u1001", "u1002"] ["u1002"])"},
        {"no members", {}, {"u1002"}, nullptr},
        {"nobody to notify", {"u1001", "u1002"}, {}, nullptr},
        {"only the own account", {"u1001"}, {"u1001"}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString call = newCallId();
        const QString id = manager->voipVideoInviteRequest(call, QStringLiteral("Weekly"), c.members, c.pushList);
        if (!c.kept) {
            EXPECT_TRUE(id.isEmpty());
            continue;
        }
        ASSERT_FALSE(id.isEmpty());
        // A non-empty id shows only that the request went out; the row appears once the server has
        // handled it, hence the wait.
        EXPECT_TRUE(waitUntil([&] { return invites().contains(QString::fromLatin1(c.kept).arg(call)); }));
    }

    // The server invites only for a member, and only to accounts it knows;
    // a later invitation shows the refused ones were handled.
    const int before = invites().size();
    // Both requests get an id, so it is the server that turns them down: the first does not list
    // u1001, who sends it, among the members, and the second is for u9999.
    EXPECT_FALSE(manager->voipVideoInviteRequest("x1", "S", {"u1002", "u1003"}, {"u1002"}).isEmpty());
    EXPECT_FALSE(manager->voipVideoInviteRequest("x2", "S", {"u1001", "u9999"}, {"u9999"}).isEmpty());
    const QString last = newCallId();
    EXPECT_FALSE(manager->voipVideoInviteRequest(last, "S", {"u1001", "u1002"}, {"u1002"}).isEmpty());
    // With 2 rows before, exactly 3 are expected. If the server had kept "x1", the third row would
    // be that one and the check of the last row would fail, or a fourth would come and the count
    // would not fit.
    ASSERT_TRUE(waitUntil([&] { return invites().size() == before + 1; }));
    EXPECT_TRUE(invites().last().contains(last));
}

}  // namespace
