// Custom IQ classes sent through the tracker to the local organisation
// server: the receiver gets back the request's own object with the answer
// parsed into it, the values it kept untouched.
#include "xmpp/iq/customiqs.h"
#include "xmpp/iq/xmppiqmanager.h"

#include "devserver/org_rig.h"
#include "xmpp/model/addressing.h"

#include "protobuf/velkchat.pb.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The tracker disposes of the request once its receiver returns: what a
// test looks at is read during the call.
class Answers : public Xmpp::XmppCallBack
{
public:
    // Stores the kind before calling read, so the kind is kept even when a check inside read
    // fails. read must be set before an answer can arrive, since calling an empty std::function
    // throws; exchange sets it before it sends.
    void onResult(int kind, const KXmppIq &iq)
    {
        kinds << kind;
        read(iq);
    }
    QVector<int> kinds;
    std::function<void(const KXmppIq &)> read;
};

class CustomIqsOnTheServer : public DemoServerSuite
{
protected:
    // Runs before each test: the namespace base has to match the server's before a request is sent
    // to it. If the sign-in assertion fails, the test body is skipped and manager stays null, but
    // TearDown still runs.
    void SetUp() override
    {
        Xmpp::setCustomNamespaceBase(server->namespaceBase());
        ada = std::make_unique<OrgRig>(*server, QStringLiteral("u1001"), QStringLiteral("demo-1001"),
                                       QStringLiteral("iqclasses"));
        ASSERT_TRUE(ada->signedIn());
        manager = new Xmpp::XmppIqManager;
        ada->rig.client->addExtension(manager);
        answers = std::make_unique<Answers>();
    }
    void TearDown() override
    {
        // The server is shared between the tests, so a fault that no request used up would
        // otherwise refuse a request of a later test. The namespace base outlives the fixture in
        // the same way and is put back as well.
        EXPECT_TRUE(server->clearFaults()) << qPrintable(server->errorString());
        Xmpp::setCustomNamespaceBase(QStringLiteral("http://im.tarnovelix.com"));
    }

    // Sends the IQ to the domain and waits (bounded) for its one outcome,
    // handing the answered request, still of its class, to the check.
    template <typename Iq>
    void exchange(Iq *iq, const std::function<void(const Iq &)> &check)
    {
        // Stays false if no answer came or the cast below failed: an ASSERT inside the lambda
        // leaves only the lambda, so the last expectation is what shows that the check really ran.
        bool checked = false;
        answers->read = [&](const KXmppIq &answered) {
            const Iq *same = dynamic_cast<const Iq *>(&answered);
            ASSERT_NE(same, nullptr);
            check(*same);
            checked = true;
        };
        iq->setTo(server->domain());
        // With 0 retries the stanza is not resent, so a fault with a count of 1 is enough to cover
        // the whole exchange.
        ASSERT_TRUE(manager->send(iq, 20, 0, Xmpp::makeOwnedReceiver(answers.get(), &Answers::onResult)));
        // kinds is never cleared, so a test can call exchange only once: a second call would find
        // the first outcome here and return without waiting.
        ASSERT_TRUE(waitUntil([&] { return !answers->kinds.isEmpty(); }, 20000));
        EXPECT_EQ(answers->kinds.size(), 1);
        EXPECT_TRUE(checked);
    }

    // Makes the server answer the next IQ of that path with an error carrying the text. Call it
    // before exchange, or the request gets its normal answer.
    static void refuse(const QString &path, const QString &text)
    {
        DevServer::IqFault fault;
        fault.path = path;
        fault.condition = QStringLiteral("not-acceptable");
        fault.text = text;
        fault.count = 1;
        ASSERT_TRUE(server->setIqFault(fault)) << qPrintable(server->errorString());
    }

    std::unique_ptr<OrgRig> ada;
    Xmpp::XmppIqManager *manager = nullptr;
    std::unique_ptr<Answers> answers;
};

TEST_F(CustomIqsOnTheServer, AHistoryPageComesBackWithItsPurposeAndTheServersMessages)
{
    // Waiting for the receipt makes sure the server has taken the message before its history is
    // requested.
    const QString sent = ada->sendText(QStringLiteral("single"), QStringLiteral("u1002"),
                                       QStringLiteral("history for the page"));
    ASSERT_FALSE(ada->waitForReceipt(sent).isNull());
    ChatSessionMessageGetRequest request;
    request.set_sessionid("u1001_u1002");
    request.set_messageseqno(0);
    request.set_len(5);
    auto *iq = new Xmpp::ChatMsgReqeustIq(requestText(request));
    iq->setPurpose(2);
    // Declared outside the check because the answered request is gone once the receiver returns;
    // the parsed copy can still be examined afterwards.
    ChatSessionMessageGetResponse response;
    exchange<Xmpp::ChatMsgReqeustIq>(iq, [&](const Xmpp::ChatMsgReqeustIq &answered) {
        EXPECT_EQ(answered.purpose(), 2);
        EXPECT_TRUE(
            response.ParseFromString(QByteArray::fromBase64(answered.resultText().toLatin1()).toStdString()));
    });
    EXPECT_EQ(answers->kinds, QVector<int>{Xmpp::XmppResultSuccess});
    EXPECT_EQ(response.result().return_code(), 0u);
    // Must stop the test when the page is empty: the next line would otherwise ask for index -1.
    ASSERT_GT(response.msgs_size(), 0);
    EXPECT_NE(response.msgs(response.msgs_size() - 1).content().find("history for the page"), std::string::npos);
}

TEST_F(CustomIqsOnTheServer, TheServersRefusalOfAPublicIdArrivesAsDescriptionAndCode)
{
    // The refusal text is itself JSON, which this class splits: description becomes
    // errorDescription() and return_code becomes the number 409.
    refuse(Xmpp::VelkIDSetMessage::path(),
           QStringLiteral(R"({"description":"velk id taken","return_code":409})"));
    UserPublicSetRequest request;
    request.set_velkid("ada");
    auto *iq = new Xmpp::VelkIDSetMessage;
    iq->setRequestText(requestText(request));
    exchange<Xmpp::VelkIDSetMessage>(iq, [](const Xmpp::VelkIDSetMessage &answered) {
        EXPECT_EQ(answered.errorDescription(), QStringLiteral("velk id taken"));
        EXPECT_EQ(answered.errorReturnCode(), 409);
    });
    EXPECT_EQ(answers->kinds, QVector<int>{Xmpp::XmppResultError});
}

TEST_F(CustomIqsOnTheServer, AnIqErrorLeavesTheRequestsKeptValuesAndNoResult)
{
    // The message deletion keeps the peer for its result slot.
    refuse(Xmpp::DeleteSessionMsgsIq::path(), QStringLiteral("not now"));
    auto *iq = new Xmpp::DeleteSessionMsgsIq(QStringLiteral("CgA="), QStringLiteral("u1002"));
    exchange<Xmpp::DeleteSessionMsgsIq>(iq, [](const Xmpp::DeleteSessionMsgsIq &answered) {
        // The peer name comes from the constructor's second argument, not from the answer, so it
        // must survive the parsing of an error.
        EXPECT_EQ(answered.peerName(), QStringLiteral("u1002"));
        EXPECT_TRUE(answered.resultText().isEmpty());
    });
    EXPECT_EQ(answers->kinds, QVector<int>{Xmpp::XmppResultError});
}

TEST_F(CustomIqsOnTheServer, TheCategoryCreationReadsTheTextOfTheServersRefusal)
{
    refuse(Xmpp::VelkCloudCreateCategory::path(), QStringLiteral("a category of that name exists"));
    auto *iq = new Xmpp::VelkCloudCreateCategory(QStringLiteral("Receipts"), 0);
    iq->setRequestText(QStringLiteral("CghSZWNlaXB0cw=="));
    exchange<Xmpp::VelkCloudCreateCategory>(iq, [](const Xmpp::VelkCloudCreateCategory &answered) {
        // Unlike the public id request, this class hands over the refusal text whole, without
        // reading it as JSON.
        EXPECT_EQ(answered.errorText(), QStringLiteral("a category of that name exists"));
        EXPECT_EQ(answered.name(), QStringLiteral("Receipts"));
    });
    EXPECT_EQ(answers->kinds, QVector<int>{Xmpp::XmppResultError});
}

}  // namespace
