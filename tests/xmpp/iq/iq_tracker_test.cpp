// The IQ tracker on the local organisation server: an answer, an IQ error,
// silence with its resends and the time-out after the last, the countdown
// paused while the connection is down, refused parameters, and receivers
// whose owner is gone. The countdown ticks every few milliseconds, each tick
// standing for one second.

#include "xmpp/iq/xmppiq.h"
#include "xmpp/iq/xmppiqmanager.h"
#include "xmpp/iq/xmpppresencemanager.h"

#include "devserver/org_rig.h"
#include "support/log_capture.h"
#include "xmpp/model/addressing.h"

#include "protobuf/velkchat.pb.h"

#include "kxmpp/kxmpppresence.h"

#include <QDomDocument>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString historyPath = QStringLiteral("/protocol/xmpp/iq/sessionmessage");
const int tickMs = 20;

class Outcomes : public Xmpp::XmppCallBack
{
public:
    void onResult(int kind, const KXmppIq &iq)
    {
        kinds << kind;
        types << iq.type();
        resultText = static_cast<const Xmpp::ProtoBufBaseIQ &>(iq).resultText();
    }
    void onPresence(int kind, const QString &id) { presences << qMakePair(kind, id); }
    QVector<int> kinds;
    QVector<QPair<int, QString>> presences;
    QVector<KXmppIq::Type> types;
    QString resultText;
};

class IqTracker : public DemoServerSuite
{
protected:
    void SetUp() override
    {
        Xmpp::setCustomNamespaceBase(server->namespaceBase());
        ada = std::make_unique<OrgRig>(*server, QStringLiteral("u1001"), QStringLiteral("demo-1001"),
                                       QStringLiteral("iq"));
        ASSERT_TRUE(ada->signedIn());
        manager = new Xmpp::XmppIqManager;
        ada->rig.client->addExtension(manager);
        manager->setCountdownIntervalMs(tickMs);
        owner = std::make_unique<Outcomes>();
    }
    void TearDown() override { EXPECT_TRUE(server->clearFaults()) << qPrintable(server->errorString()); }

    static void silence(int count)
    {
        DevServer::IqFault fault;
        fault.path = historyPath;
        fault.kind = DevServer::FaultKind::NoAnswer;
        fault.count = count;
        ASSERT_TRUE(server->setIqFault(fault)) << qPrintable(server->errorString());
    }

    // A history request of the demo conversation, with the id it was given.
    Xmpp::ProtoBufBaseIQ *historyRequest(QString *id)
    {
        ChatSessionMessageGetRequest request;
        request.set_sessionid("u1001_u1002");
        request.set_messageseqno(0);
        request.set_len(5);
        auto *iq = new Xmpp::ProtoBufBaseIQ(KXmppIq::Get);
        iq->setTo(server->domain());
        iq->setElementName(QStringLiteral("sessionmessage"));
        iq->setElementNamespace(Xmpp::customNamespace(historyPath));
        iq->setRequestText(requestText(request));
        *id = iq->id();
        return iq;
    }

    bool send(int timeoutSeconds, int retries, QString *id)
    {
        return manager->send(historyRequest(id), timeoutSeconds, retries,
                             Xmpp::makeOwnedReceiver(owner.get(), &Outcomes::onResult));
    }

    // How often the organisation received the stanza with that id.
    static int timesReceived(const QString &id)
    {
        int count = 0;
        for (const QJsonValue &row : server->rows(QStringLiteral("received")))
            count += row.toObject().value(QStringLiteral("stanza")).toString().contains(id) ? 1 : 0;
        return count;
    }

    bool finished() { return waitUntil([&] { return !owner->kinds.isEmpty(); }, 20000); }

    std::unique_ptr<OrgRig> ada;
    Xmpp::XmppIqManager *manager = nullptr;
    std::unique_ptr<Outcomes> owner;
};

TEST_F(IqTracker, AnAnswerReachesTheReceiverOnceWithItsResultText)
{
    QString id;
    // Long enough for an answer on a busy machine.
    ASSERT_TRUE(send(50, 1, &id));
    ASSERT_TRUE(finished());
    EXPECT_EQ(owner->kinds, QVector<int>{Xmpp::XmppResultSuccess});
    ChatSessionMessageGetResponse response;
    ASSERT_TRUE(response.ParseFromString(QByteArray::fromBase64(owner->resultText.toLatin1()).toStdString()));
    EXPECT_EQ(response.result().return_code(), 0u);
    EXPECT_EQ(manager->waitingCount(), 0);
}

TEST_F(IqTracker, AnIqErrorIsKindOne)
{
    DevServer::IqFault fault;
    fault.path = historyPath;
    fault.count = 1;
    ASSERT_TRUE(server->setIqFault(fault));
    QString id;
    ASSERT_TRUE(send(50, 0, &id));
    ASSERT_TRUE(finished());
    EXPECT_EQ(owner->kinds, QVector<int>{Xmpp::XmppResultError});
    EXPECT_EQ(owner->types, QVector<KXmppIq::Type>{KXmppIq::Error});
}

TEST_F(IqTracker, SilenceIsResentAndAnAnswerToAResendCounts)
{
    silence(2);
    QString id;
    // Each wait long enough for an answer on a busy machine.
    ASSERT_TRUE(send(25, 4, &id));
    ASSERT_TRUE(finished());
    EXPECT_EQ(owner->kinds, QVector<int>{Xmpp::XmppResultSuccess});
    EXPECT_GE(timesReceived(id), 3);
}

TEST_F(IqTracker, SilenceAfterTheLastRetryIsATimeOut)
{
    silence(-1);
    QString id;
    ASSERT_TRUE(send(2, 2, &id));
    ASSERT_TRUE(finished());
    EXPECT_EQ(owner->kinds, QVector<int>{Xmpp::XmppResultTimeout});
    // The receiver gets the request as it was sent.
    EXPECT_EQ(owner->types, QVector<KXmppIq::Type>{KXmppIq::Get});
    EXPECT_TRUE(waitUntil([&] { return timesReceived(id) == 3; }));
}

TEST_F(IqTracker, ThirtySecondsWithOneRetryIsAtMostTwoSends)
{
    silence(-1);
    QString id;
    ASSERT_TRUE(send(30, 1, &id));
    ASSERT_TRUE(finished());
    EXPECT_EQ(owner->kinds, QVector<int>{Xmpp::XmppResultTimeout});
    EXPECT_TRUE(waitUntil([&] { return timesReceived(id) == 2; }));
}

TEST_F(IqTracker, NoTimeOutWithRetriesIsRefusedWithItsLogLine)
{
    LogCapture log;
    QString id;
    EXPECT_FALSE(send(0, 2, &id));
    EXPECT_TRUE(log.contains(QStringLiteral("iq request timeout and retries params invalid.")));
    EXPECT_EQ(manager->waitingCount(), 0);
    EXPECT_FALSE(waitUntil([&] { return !owner->kinds.isEmpty(); }, 300));
}

TEST_F(IqTracker, TheCountdownWaitsWhileDisconnectedAndTheTickResendsAFailedWrite)
{
    ada->rig.client->disconnectFromServer();
    ASSERT_TRUE(waitUntil([&] { return manager->isPaused(); }));

    LogCapture log;
    QString id;
    // Fifty ticks an attempt: long enough for the answer to the resend on a
    // busy machine, short enough that two attempts would have run out below.
    EXPECT_FALSE(send(50, 1, &id));
    EXPECT_TRUE(log.contains(QStringLiteral("low level iq request send failed.")));
    EXPECT_EQ(manager->waitingCount(), 1);
    // Half again the whole time-out of both attempts: nothing runs out while paused.
    EXPECT_FALSE(waitUntil([&] { return !owner->kinds.isEmpty(); }, 150 * tickMs));

    ASSERT_TRUE(ada->rig.signIn(ada->rig.client->configuration()));
    EXPECT_FALSE(manager->isPaused());
    ASSERT_TRUE(finished());
    EXPECT_EQ(owner->kinds, QVector<int>{Xmpp::XmppResultSuccess});
}

TEST_F(IqTracker, AFailedWriteWithoutTimeOutFinishesAtOnceAsAnError)
{
    ada->rig.client->disconnectFromServer();
    ASSERT_TRUE(waitUntil([&] { return manager->isPaused(); }));
    QString id;
    EXPECT_FALSE(send(0, 0, &id));
    EXPECT_EQ(owner->kinds, QVector<int>{Xmpp::XmppResultError});
    EXPECT_EQ(manager->waitingCount(), 0);
}

TEST_F(IqTracker, NoCallOnceTheReceiversOwnerIsGone)
{
    const DevServer::IqFault slow = DevServer::IqFault::slowed(historyPath, 300);
    ASSERT_TRUE(server->setIqFault(slow));
    QString id;
    ASSERT_TRUE(send(10, 0, &id));
    owner.reset();
    EXPECT_TRUE(waitUntil([&] { return manager->waitingCount() == 0; }));
}

TEST_F(IqTracker, AReplyFromAnotherAddressIsNotTaken)
{
    silence(-1);
    QString id;
    ASSERT_TRUE(send(30, 0, &id));
    QDomDocument document;
    ASSERT_TRUE(document.setContent(
        QStringLiteral("<iq type='result' id='%1' from='u1002@%2/x'/>").arg(id, server->domain())));
    EXPECT_FALSE(manager->handleStanza(document.documentElement()));
    EXPECT_EQ(manager->waitingCount(), 1);
    EXPECT_TRUE(owner->kinds.isEmpty());
}

QDomElement receipt(const QString &from, const QString &id)
{
    static QDomDocument document;
    document.setContent(QStringLiteral("<message from='%1'><received xmlns='x' id='%2'/></message>").arg(from, id));
    return document.documentElement();
}

TEST_F(IqTracker, APresenceIsResentUntilTheServersReceiptNamesItAndTimesOutWithoutOne)
{
    auto *presences = new Xmpp::XmppPresenceManager;
    ada->rig.client->addExtension(presences);
    presences->setCountdownIntervalMs(tickMs);
    const auto receiver = Xmpp::makeOwnedReceiver(owner.get(), &Outcomes::onPresence);

    auto *unanswered = new KXmppPresence;
    unanswered->setTo(server->mucDomain());
    ASSERT_TRUE(presences->send(unanswered, 2, 2, receiver));
    // A presence has no id of its own: the tracker gave it one.
    const QString lost = unanswered->id();
    EXPECT_FALSE(lost.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !owner->presences.isEmpty(); }, 20000));
    EXPECT_EQ(owner->presences.value(0), qMakePair(int(Xmpp::XmppResultTimeout), lost));

    auto *confirmed = new KXmppPresence;
    confirmed->setTo(server->mucDomain());
    ASSERT_TRUE(presences->send(confirmed, 30, 6, receiver));
    const QString id = confirmed->id();
    // A receipt a peer forged ends nothing; the receipt service's does, and
    // is left for the other extensions.
    EXPECT_FALSE(presences->handleStanza(receipt(QStringLiteral("u1002@") + server->domain(), id)));
    EXPECT_EQ(presences->waitingCount(), 1);
    EXPECT_FALSE(presences->handleStanza(receipt(QStringLiteral("serverreceipts.") + server->domain(), id)));
    EXPECT_EQ(presences->waitingCount(), 0);
    EXPECT_EQ(owner->presences.value(1), qMakePair(int(Xmpp::XmppResultSuccess), id));
}

}  // namespace
