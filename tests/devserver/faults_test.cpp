// The fault switches of the local organisation server, each seen through the
// stream layer's client: an error answer arrives as an IQ error, a return
// code in the answer's result head, silence as no answer, a slow answer
// late, a stream error ends the session with its EndSessionInfo, and a
// dropped connection as a disconnect.

#include "org_rig.h"

#include "protobuf/velkchat.pb.h"

#include "kxmpp/kxmppoutgoingclient.h"
#include "kxmpp/kxmpppingiq.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// The path without the namespace base. It has to stay the same as the one OrgRig::requestHistory
// appends to that base, since the IQ faults here are set for it and met by history requests.
const QString historyPath = QStringLiteral("/protocol/xmpp/iq/sessionmessage");

class Faults : public DemoServerSuite
{
protected:
    // The server is shared by the whole suite, so a fault that a failed test never used up would
    // otherwise meet the first history request of the next test.
    void TearDown() override { EXPECT_TRUE(server->clearFaults()) << qPrintable(server->errorString()); }

    // Built for a single request. The caller adds what its kind needs before setIqFault: a
    // condition and text, a return code and description, or a delay; NoAnswer needs nothing more.
    static DevServer::IqFault fault(DevServer::FaultKind kind)
    {
        DevServer::IqFault fault;
        fault.path = historyPath;
        fault.kind = kind;
        fault.count = 1;
        return fault;
    }
};

// Points into rig.iqs, so the result is good only until that list changes; the tests look the
// answer up again after each wait instead of keeping the pointer.
const KXmppIq *iqWithId(const ClientRig &rig, const QString &id)
{
    for (const KXmppIq &iq : rig.iqs) {
        if (iq.id() == id)
            return &iq;
    }
    return nullptr;
}

TEST_F(Faults, AnErrorAnswerArrivesAsAnIqErrorOnce)
{
    OrgRig ada(*server, "u1001", "demo-1001", "err");
    ASSERT_TRUE(ada.signedIn());
    DevServer::IqFault error = fault(DevServer::FaultKind::ErrorAnswer);
    error.condition = QStringLiteral("service-unavailable");
    error.text = QStringLiteral("{\"return_code\":4001,\"description\":\"busy\"}");
    ASSERT_TRUE(server->setIqFault(error)) << qPrintable(server->errorString());

    const QString failed = ada.requestHistory("u1001_u1002", 0, 5);
    ASSERT_TRUE(waitUntil([&] { return iqWithId(ada.rig, failed) != nullptr; }));
    const KXmppIq *answer = iqWithId(ada.rig, failed);
    EXPECT_EQ(answer->type(), KXmppIq::Error);
    EXPECT_EQ(answer->error().condition(), KXmppStanza::Error::ServiceUnavailable);
    EXPECT_EQ(answer->error().text(), error.text);

    // Used up by one request: the next is answered normally.
    const QString next = ada.requestHistory("u1001_u1002", 0, 5);
    ASSERT_TRUE(waitUntil([&] { return iqWithId(ada.rig, next) != nullptr; }));
    EXPECT_EQ(iqWithId(ada.rig, next)->type(), KXmppIq::Result);
}

TEST_F(Faults, AReturnCodeFaultAnswersWithThatResultHead)
{
    OrgRig ada(*server, "u1001", "demo-1001", "code");
    ASSERT_TRUE(ada.signedIn());
    DevServer::IqFault code = fault(DevServer::FaultKind::ReturnCode);
    code.returnCode = 20012;
    code.description = QStringLiteral("session unknown");
    ASSERT_TRUE(server->setIqFault(code));
    ChatSessionMessageGetResponse response;
    // readResult accepts only an IQ of type result, so the assertion also shows that this fault is
    // a normal answer whose head carries the code, unlike ErrorAnswer.
    ASSERT_TRUE(readResult(ada.waitForIq(ada.requestHistory("u1001_u1002", 0, 5)), &response));
    EXPECT_EQ(response.result().return_code(), 20012u);
    EXPECT_EQ(response.result().description(), "session unknown");
}

TEST_F(Faults, SilenceLeavesTheRequestUnansweredAndASlowAnswerComesLate)
{
    OrgRig ada(*server, "u1001", "demo-1001", "quiet");
    ASSERT_TRUE(ada.signedIn());
    ASSERT_TRUE(server->setIqFault(fault(DevServer::FaultKind::NoAnswer)));
    // With a count of 1 the first request takes the fault and the second is answered. Both are
    // sent before any waiting, so the answer to the second shows that the server went on past the
    // first.
    const QString unanswered = ada.requestHistory("u1001_u1002", 0, 5);
    const QString answered = ada.requestHistory("u1001_u1002", 0, 5);
    EXPECT_FALSE(ada.waitForIq(answered).isNull());
    EXPECT_TRUE(ada.waitForIq(unanswered, 2000).isNull());

    DevServer::IqFault slow = fault(DevServer::FaultKind::SlowAnswer);
    slow.delayMs = 1500;
    ASSERT_TRUE(server->setIqFault(slow));
    QElapsedTimer clock;
    clock.start();
    const QString late = ada.requestHistory("u1001_u1002", 0, 5);
    // 700 ms is less than half the delay of 1500, so nothing may have arrived yet; the second wait
    // then gives the same request up to 10 seconds more.
    EXPECT_TRUE(ada.waitForIq(late, 700).isNull());
    EXPECT_FALSE(ada.waitForIq(late, 10000).isNull());
    // The clock started before the request went out, so the full delay lies inside it; 1400 leaves
    // 100 ms for timer inaccuracy.
    EXPECT_GE(clock.elapsed(), 1400);
}

TEST_F(Faults, AStreamErrorEndsTheSessionWithItsReason)
{
    OrgRig bruno(*server, "u1002", "demo-1002", "kicked");
    ASSERT_TRUE(bruno.signedIn());
    QDomElement streamError;
    QObject::connect(bruno.rig.client.get(), &KXmppClient::error,
                     [&](KXmppClient::Error error, const QDomElement &element) {
                         if (error == KXmppClient::XmppStreamError && !element.isNull())
                             streamError = element;
                     });
    ASSERT_TRUE(server->endSessions("u1002", "signed in on another desktop"));
    ASSERT_TRUE(waitUntil([&] { return bruno.rig.disconnectedCount == 1; }));
    EXPECT_TRUE(bruno.rig.errors.contains(KXmppClient::XmppStreamError));
    EXPECT_EQ(bruno.rig.client->stream()->xmppStreamError(), KXmppStanza::Error::Conflict);
    // The third child element carries the reason as base64 text.
    const QDomElement third = streamError.firstChildElement().nextSiblingElement().nextSiblingElement();
    EndSessionInfo info;
    ASSERT_TRUE(info.ParseFromString(QByteArray::fromBase64(third.text().trimmed().toLatin1()).toStdString()));
    EXPECT_EQ(info.description(), "signed in on another desktop");
    EXPECT_EQ(info.sessionendreason(), KICK);
}

TEST_F(Faults, TheConnectionDropsAfterTheGivenNumberOfStanzas)
{
    OrgRig chiara(*server, "u1003", "demo-1003", "fragile");
    ASSERT_TRUE(chiara.signedIn());
    // Counted from here, after sign-in: the first ping is stanza 1 and is still answered, the
    // second is stanza 2 and takes the connection with it.
    ASSERT_TRUE(server->dropAfter("u1003", 2));
    KXmppPingIq first;
    first.setTo(server->domain());
    ASSERT_TRUE(chiara.rig.client->sendPacket(first));
    ASSERT_FALSE(chiara.waitForIq(first.id()).isNull());
    KXmppPingIq second;
    second.setTo(server->domain());
    ASSERT_TRUE(chiara.rig.client->sendPacket(second));
    ASSERT_TRUE(waitUntil([&] { return chiara.rig.disconnectedCount == 1; }));
    EXPECT_TRUE(chiara.waitForIq(second.id(), 500).isNull());
    // Tells a dropped connection from endSessions, which does report a stream error.
    EXPECT_FALSE(chiara.rig.errors.contains(KXmppClient::XmppStreamError));
}

}  // namespace
