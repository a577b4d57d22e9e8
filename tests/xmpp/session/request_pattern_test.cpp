// The request and result patterns on a sample request, sent by the session
// manager to a second signed-in account whose client answers as each case
// asks: an answer, an IQ error, nothing, an answer without its result head,
// one that does not parse, one with a non-zero return code; and a result
// slot given a stanza of another class.

#include "session_fixture.h"

#include "support/log_capture.h"
#include "xmpp/iq/xmppiq.h"
#include "xmpp/iq/xmpppresencemanager.h"
#include "xmpp/model/addressing.h"
#include "xmpp/session/resultreading.h"

#include "lang/langfill.h"
#include "protobuf/serialization.h"

#include "protobuf/velkchat.pb.h"

#include <QDomElement>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Xmpp::XmppManager;

// The sample's element and namespace, as a request class holds them.
struct SampleName
{
    QString element() const { return QStringLiteral("sessionmessage"); }
    QString ns() const { return Xmpp::customNamespace(QStringLiteral("/protocol/xmpp/iq/sessionmessage")); }
} const sampleName;

const Xmpp::ResultLines sampleLines = {
    {"sample request failed! resultIq null", LogLevel::Warning},
    {"%1 sample request failed(%2)", LogLevel::Warning},
    {"%1 sample request failed timeout(%2)", LogLevel::Warning},
    {" sample request failed !res.has_result()", LogLevel::Error},
    {" sample request failed.", LogLevel::Error},
    true,
};

// How the answering account replies to the sample request.
enum class Reply { Answer, Error, ErrorWithoutText, Silence, NoResultHead, Corrupt, ReturnCode };

QString base64Of(const google::protobuf::MessageLite &message)
{
    return QString::fromLatin1(Protobuf::serializeToByteArray(message));
}

// The second account's client: answers every sample request it receives.
class Answerer : public KXmppClientExtension
{
public:
    Reply reply = Reply::Answer;
    int requests = 0;
    // Presences of the session's presence tracker that reached this account.
    int trackedPresences = 0;

    bool handleStanza(const QDomElement &element) override
    {
        if (element.tagName() == QLatin1String("presence")
            && element.attribute(QStringLiteral("id")).startsWith(QLatin1String("tracked-")))
            ++trackedPresences;
        const QDomElement payload = element.firstChildElement(sampleName.element());
        if (element.tagName() != QLatin1String("iq") || payload.namespaceURI() != sampleName.ns())
            return false;
        ++requests;
        if (reply == Reply::Silence)
            return true;
        ChatSessionMessageGetResponse response;
        QString result;
        switch (reply) {
        case Reply::Answer:
            response.mutable_result()->set_return_code(0);
            response.mutable_result()->set_description("");
            response.add_msgs()->set_id("m1");
            result = base64Of(response);
            break;
        case Reply::NoResultHead:
            response.add_msgs()->set_id("m1");
            result = base64Of(response);
            break;
        case Reply::Corrupt:
            // A field that announces more bytes than follow.
            result = QString::fromLatin1(QByteArray("\x0a\x7f\x08", 3).toBase64());
            break;
        case Reply::ReturnCode:
            response.mutable_result()->set_return_code(7);
            response.mutable_result()->set_description("session busy");
            result = base64Of(response);
            break;
        default:
            break;
        }
        const bool error = reply == Reply::Error || reply == Reply::ErrorWithoutText;
        const QString body =
            error ? QStringLiteral("<error type='cancel'>"
                                   "<item-not-found xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>%1</error>")
                        .arg(reply == Reply::Error ? QStringLiteral("<text xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'>"
                                                                    "no such session</text>")
                                                   : QString())
                  : QStringLiteral("<%1 xmlns='%2'><result>%3</result></%1>")
                        .arg(sampleName.element(), sampleName.ns(), result);
        RawIq answer(error ? KXmppIq::Error : KXmppIq::Result, body);
        answer.setId(element.attribute(QStringLiteral("id")));
        answer.setTo(element.attribute(QStringLiteral("from")));
        client()->sendPacket(answer);
        return true;
    }
};

// The sample's result slot and what it emitted.
class SampleOwner : public Xmpp::XmppCallBack
{
public:
    struct Emission
    {
        QString id;
        bool ok = false;
        int code = 0;
        QString description;
        int messages = 0;
    };
    QVector<Emission> emissions;

    void onSampleResult(Xmpp::XmppResult result, KXmppStanza *stanza)
    {
        auto *iq = Xmpp::resultIqOf<Xmpp::ProtoBufBaseIQ>(stanza, sampleLines);
        if (!iq)
            return;
        ChatSessionMessageGetResponse response;
        const Xmpp::ResultOutcome outcome = Xmpp::readResult(result, *iq, &response, sampleLines);
        emissions << Emission{iq->id(), outcome.ok, outcome.code, outcome.description,
                              outcome.ok ? response.msgs_size() : 0};
    }
};

// The sample request: the pattern's steps with a history request.
QString sampleRequest(XmppManager &manager, const QString &to, int timeoutSeconds, int retries, SampleOwner *owner)
{
    if (!manager.ensureConnected("sample request failed! xmpp disconnect"))
        return QString();
    auto *iq = new Xmpp::ProtoBufBaseIQ(KXmppIq::Get);
    iq->setTo(to);
    iq->setElementName(sampleName.element());
    iq->setElementNamespace(sampleName.ns());
    ChatSessionMessageGetRequest request;
    request.set_sessionid("u1001_u1002");
    request.set_messageseqno(0);
    request.set_len(5);
    iq->setRequestText(base64Of(request));
    return manager.sendRequest(iq, timeoutSeconds, retries,
                               Xmpp::makeResultHandler(owner, &SampleOwner::onSampleResult));
}

class SamplePattern : public SessionCore
{
protected:
    void SetUp() override
    {
        SessionCore::SetUp();
        ASSERT_TRUE(signIn());
        manager = XmppManager::instance();
        manager->iqManager().setCountdownIntervalMs(20);
        bruno = std::make_unique<OrgRig>(*server, QStringLiteral("u1002"), QStringLiteral("demo-1002"),
                                         QStringLiteral("answers"));
        ASSERT_TRUE(bruno->signedIn());
        answerer = new Answerer;
        bruno->rig.client->insertExtension(0, answerer);
    }

    void TearDown() override
    {
        manager->iqManager().setCountdownIntervalMs(1000);
        manager->presenceManager().setCountdownIntervalMs(1000);
    }

    bool finished() { return waitUntil([&] { return !owner.emissions.isEmpty(); }, 20000); }

    XmppManager *manager = nullptr;
    std::unique_ptr<OrgRig> bruno;
    Answerer *answerer = nullptr;
    SampleOwner owner;
};

TEST_F(SamplePattern, EachOutcomeReachesItsFormAndLogLine)
{
    struct Case
    {
        const char *name;
        Reply reply;
        bool ok;
        int code;
        QString description;
        QString line;  // %1: the request id
        int messages;
    };
    const Case cases[] = {
        {"answer", Reply::Answer, true, 0, QString(), QString(), 1},
        {"iq error with its text", Reply::Error, false, -1, QStringLiteral("no such session"),
         QStringLiteral("%1 sample request failed(1)"), 0},
        {"iq error without text", Reply::ErrorWithoutText, false, -1, serverErrorText(-1, -1),
         QStringLiteral("%1 sample request failed(1)"), 0},
        {"silence", Reply::Silence, false, -2, serverErrorText(-2, -1),
         QStringLiteral("%1 sample request failed timeout(2)"), 0},
        {"no result head", Reply::NoResultHead, false, -1, serverErrorText(-1, -1),
         QStringLiteral(" sample request failed !res.has_result()"), 0},
        {"bytes that do not parse", Reply::Corrupt, false, -1, serverErrorText(-1, -1),
         QStringLiteral(" sample request failed !res.has_result()"), 0},
        {"non-zero return code", Reply::ReturnCode, false, 7, QStringLiteral("session busy"),
         QStringLiteral(" sample request failed."), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        owner.emissions.clear();
        answerer->reply = c.reply;
        LogCapture log;
        // Ticks of 20 ms: an answered case gets a second and more, so a busy
        // machine does not turn its answer into a time-out.
        const int ticks = c.reply == Reply::Silence ? 2 : 60;
        const QString id = sampleRequest(*manager, bruno->jid(), ticks, 1, &owner);
        ASSERT_FALSE(id.isEmpty());
        ASSERT_TRUE(finished());
        ASSERT_EQ(owner.emissions.size(), 1);
        const SampleOwner::Emission &e = owner.emissions.first();
        EXPECT_EQ(e.id, id);
        EXPECT_EQ(e.ok, c.ok);
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.description, c.description);
        EXPECT_EQ(e.messages, c.messages);
        if (!c.line.isEmpty())
            EXPECT_TRUE(log.contains(c.line.contains(QLatin1String("%1")) ? c.line.arg(id) : c.line))
                << qPrintable(log.text());
    }
    // Silence: the first send and its one retry.
    EXPECT_GE(answerer->requests, int(sizeof(cases) / sizeof(cases[0])) + 1);

    // Without the debugging setting the traffic log shows the requests but
    // not what they carried.
    QFile traffic(manager->client().logger()->logFilePath());
    ASSERT_TRUE(traffic.open(QIODevice::ReadOnly));
    const QByteArray text = traffic.readAll();
    EXPECT_TRUE(text.contains("<sessionmessage"));
    EXPECT_FALSE(text.contains("<req>C"));
    EXPECT_FALSE(text.contains("session busy"));
}

TEST_F(SamplePattern, AStanzaOfAnotherClassIsLoggedAndEmitsNothing)
{
    LogCapture log;
    KXmppIq foreign(KXmppIq::Result);
    owner.onSampleResult(Xmpp::XmppResultSuccess, &foreign);
    EXPECT_TRUE(owner.emissions.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("sample request failed! resultIq null")));
}

TEST_F(SamplePattern, ARefusedRequestGivesNoIdAndNoResult)
{
    LogCapture log;
    auto *iq = new Xmpp::ProtoBufBaseIQ(KXmppIq::Get);
    EXPECT_TRUE(manager->sendRequest(iq, 0, 2, Xmpp::makeResultHandler(&owner, &SampleOwner::onSampleResult))
                    .isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("iq request timeout and retries params invalid.")));
    EXPECT_FALSE(waitUntil([&] { return !owner.emissions.isEmpty(); }, 200));
}

TEST_F(SamplePattern, WhileDisconnectedTheConnectedOnlyRequestSendsNothing)
{
    signOut();
    LogCapture log;
    const int before = answerer->requests;
    // The sign-in's own requests may still wait for their time-out.
    const int waiting = manager->iqManager().waitingCount();
    EXPECT_TRUE(sampleRequest(*manager, bruno->jid(), 2, 1, &owner).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("sample request failed! xmpp disconnect")));
    EXPECT_EQ(manager->iqManager().waitingCount(), waiting);
    EXPECT_EQ(answerer->requests, before);
}

TEST_F(SamplePattern, ARequestWhoseFirstWriteFailedKeepsItsIdAndIsResent)
{
    signOut();
    // Taken by the tracker though not written: the caller gets the id the
    // answer will carry, and the tick sends it once the stream is back.
    // Each try waits 100 ticks of 20 ms: the sign-in's own requests come
    // first, and a busy machine answers slowly; one of them may still have
    // been waiting when the stream went.
    const int waiting = manager->iqManager().waitingCount();
    auto *iq = new Xmpp::ProtoBufBaseIQ(KXmppIq::Get);
    iq->setTo(bruno->jid());
    iq->setElementName(sampleName.element());
    iq->setElementNamespace(sampleName.ns());
    const QString id = manager->sendRequest(iq, 100, 3, Xmpp::makeResultHandler(&owner, &SampleOwner::onSampleResult));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(manager->iqManager().waitingCount(), waiting + 1);
    answerer->reply = Reply::Answer;
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(finished());
    EXPECT_EQ(owner.emissions.first().id, id);
    EXPECT_TRUE(owner.emissions.first().ok);
}

TEST_F(SamplePattern, ARequestNobodyWaitsForIsSentAndAnswered)
{
    auto *iq = new Xmpp::ProtoBufBaseIQ(KXmppIq::Set);
    iq->setTo(bruno->jid());
    iq->setElementName(sampleName.element());
    iq->setElementNamespace(sampleName.ns());
    const int before = answerer->requests;
    EXPECT_FALSE(manager->sendRequest(iq, 10, 6, nullptr).isEmpty());
    EXPECT_TRUE(waitUntil([&] { return manager->iqManager().waitingCount() == 0; }, 10000));
    EXPECT_EQ(answerer->requests, before + 1);
}

TEST_F(SamplePattern, NoResultReachesAnOwnerThatIsGone)
{
    answerer->reply = Reply::Silence;
    auto gone = std::make_unique<SampleOwner>();
    const QString id = sampleRequest(*manager, bruno->jid(), 1, 0, gone.get());
    ASSERT_FALSE(id.isEmpty());
    gone.reset();
    // The time-out arrives for nobody (ASan would see a call into freed memory).
    EXPECT_TRUE(waitUntil([&] { return manager->iqManager().waitingCount() == 0; }, 10000));
}

// A sign-out (an account switch) leaves the account's waiting requests
// behind: neither an IQ nor a tracked presence still waiting for its answer
// is written again once the next account's stream is up, where it would go
// out under that account's name, and no result reaches its owner.
TEST_F(SamplePattern, ASignOutDropsTheAccountsWaitingRequests)
{
    answerer->reply = Reply::Silence;
    manager->presenceManager().setCountdownIntervalMs(20);
    const int iqsBefore = answerer->requests;
    ASSERT_FALSE(sampleRequest(*manager, bruno->jid(), 50, 3, &owner).isEmpty());
    auto *presence = new KXmppPresence;
    presence->setId(QStringLiteral("tracked-1"));
    presence->setTo(bruno->jid());
    ASSERT_TRUE(manager->presenceManager().send(presence, 50, 3));
    ASSERT_TRUE(waitUntil([&] { return answerer->requests == iqsBefore + 1 && answerer->trackedPresences == 1; },
                          10000));

    manager->logout();
    ASSERT_TRUE(waitUntil([&] { return manager->connectState() == XmppManager::NotConnected; }, 10000));
    XmppManager::clearSessionData();
    EXPECT_EQ(manager->iqManager().waitingCount(), 0);
    EXPECT_EQ(manager->presenceManager().waitingCount(), 0);

    KXmppConfiguration next = ClientRig::configuration(server->port(), QStringLiteral("u1003"),
                                                       QStringLiteral("demo-1003"), server->certificate(),
                                                       QStringLiteral("core"));
    next.setDomain(server->domain());
    manager->client().connectToServer(next);
    ASSERT_TRUE(waitUntil([&] { return manager->connectState() == XmppManager::Connected; }, 20000));
    // Each try waits 50 ticks of 20 ms: three of them would have gone by.
    waitUntil([] { return false; }, 3500);
    EXPECT_EQ(answerer->requests, iqsBefore + 1);
    EXPECT_EQ(answerer->trackedPresences, 1);
    EXPECT_TRUE(owner.emissions.isEmpty());
    // The next case signs in as its own account again.
    signOut();
}

}  // namespace
