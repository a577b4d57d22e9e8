// The security-key data query: refused before anything is sent while the
// session has no signed-in user or no connection, and every outcome of the
// answer reported with its kind so that the checker decides at once; and
// the checker's passcode check against the key data the local organisation
// server keeps for u1001.

#include "group_test_support.h"

#include "protobuf/serialization.h"
#include "xmpp/e2e/leancloud.h"
#include "xmpp/iq/customiqs.h"

#include "protobuf/velkchat.pb.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Xmpp::XmppManager;

// The arguments of one vskeyOperateReceived signal, kept in the order they were emitted.
struct Report
{
    int result;
    QString id;
    int kind;
    QString response;
};

// Feeds made-up outcomes straight into the manager's result slot and collects what it reports, so
// no server answer is involved.
class KeyData : public SessionCore
{
protected:
    void SetUp() override
    {
        SessionCore::SetUp();
        // The lambda captures this fixture while the manager is a shared instance, so the
        // connection is kept for TearDown to cut; otherwise a later test's signal would write into
        // a destroyed object.
        watch = QObject::connect(&manager(), &XmppManager::vskeyOperateReceived,
                                 [this](Xmpp::XmppResult result, const QString &id, int kind, const QString &text) {
                                     reports.append({result, id, kind, text});
                                 });
    }
    void TearDown() override { QObject::disconnect(watch); }

    XmppManager &manager() { return *XmppManager::instance(); }

    void callSlot(Xmpp::XmppResult result, KXmppStanza *iq)
    {
        // The slot is found by name, and invokeMethod returns false if the name or argument types
        // do not match. The direct connection runs it before returning, so the reports can be read
        // straight after.
        ASSERT_TRUE(QMetaObject::invokeMethod(&manager(), "onVskeyOperateResult", Qt::DirectConnection,
                                              Q_ARG(Xmpp::XmppResult, result), Q_ARG(KXmppStanza *, iq)));
    }

    QList<Report> reports;
    QMetaObject::Connection watch;
};

TEST_F(KeyData, EveryOutcomeReportedWithItsKind)
{
    Xmpp::operateVskeyIq answered(Xmpp::operateVskeyIq::Query);
    OfVskeyDataResponse response;
    response.mutable_result()->set_return_code(0);
    response.mutable_result()->set_description("");
    const QString text = QString::fromLatin1(Protobuf::serializeToByteArray(response));
    QDomDocument document;
    // The final true turns on namespace processing, so the payload element carries its namespace
    // and not just an xmlns attribute.
    document.setContent(QStringLiteral("<iq type='result' id='%1'><queryvskeydata xmlns='%2'><result>%3</result>"
                                       "</queryvskeydata></iq>")
                            .arg(answered.id(), answered.elementNamespace(), text),
                        true);
    answered.parse(document.documentElement());
    callSlot(Xmpp::XmppResultSuccess, &answered);

    Xmpp::operateVskeyIq refused(Xmpp::operateVskeyIq::Query);
    callSlot(Xmpp::XmppResultError, &refused);
    Xmpp::operateVskeyIq lost(Xmpp::operateVskeyIq::Query);
    callSlot(Xmpp::XmppResultTimeout, &lost);
    // With no iq there is no id or kind to pass on, so this call must add no report: four calls,
    // three reports.
    callSlot(Xmpp::XmppResultTimeout, nullptr);

    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports[0].result, Xmpp::XmppResultSuccess);
    EXPECT_EQ(reports[0].kind, Xmpp::operateVskeyIq::Query);
    // The receiver gets the result text as it stood in the stanza, still serialised.
    EXPECT_EQ(reports[0].response, text);
    EXPECT_EQ(reports[1].result, Xmpp::XmppResultError);
    EXPECT_EQ(reports[1].id, refused.id());
    EXPECT_EQ(reports[2].result, Xmpp::XmppResultTimeout);
}

TEST_F(KeyData, NothingSentWithoutASignedInConnection)
{
    signOut();
    // An empty id is how the caller learns that the query was refused.
    EXPECT_TRUE(manager().operateVskeyData(QStringLiteral("u1001")).isEmpty());
}

// The digest the server holds, in lower or upper case hexadecimal.
void seedPasscode(DevServer &server, const QByteArray &passcode, bool upperCase)
{
    QByteArray digest = QCryptographicHash::hash(passcode, QCryptographicHash::Md5).toHex();
    if (upperCase)
        digest = digest.toUpper();
    // A failed assertion leaves only this helper; the calling test runs on.
    ASSERT_TRUE(server.seed(QJsonObject{
        {"security_keys", QJsonObject{{"u1001", QJsonObject{{"sn", "SN-1"}, {"passcode", QString::fromLatin1(digest)}}}}}}));
}

// Counts over everything the server has recorded, so callers compare with an earlier count. The
// trailing space in the pattern matches the opening tag with its attributes and not the closing
// tag.
int keyDataQueries(DevServer &server)
{
    int count = 0;
    for (const QJsonValue &row : server.rows(QStringLiteral("received")))
        count += row[QStringLiteral("stanza")].toString().contains(QStringLiteral("<queryvskeydata ")) ? 1 : 0;
    return count;
}

// Runs signed in, since the key data query is refused without a user and a connection.
class PasscodeCheck : public SignedInSession
{
protected:
    Xmpp::LeanCloud &checker() { return *Xmpp::LeanCloud::instance(); }
    QString jid() const { return account() + QLatin1Char('@') + server->domain(); }
};

TEST_F(PasscodeCheck, OnlyTheLowerCaseDigestOfTheTypedTextOpens)
{
    QSignalSpy succeeded(&checker(), &Xmpp::LeanCloud::authSucceed);
    QSignalSpy failed(&checker(), &Xmpp::LeanCloud::authFailed);
    const struct {
        bool upperCase;
        const char *typed;
        bool opens;
    } cases[] = {{false, "2468", true}, {false, "2469", false}, {true, "2468", false}};
    // Each round seeds its own digest and empties both spies, so the counts below belong to this
    // check alone. The third case types the right passcode against an upper-case digest and must
    // still fail.
    for (const auto &c : cases) {
        seedPasscode(*server, "2468", c.upperCase);
        succeeded.clear();
        failed.clear();
        const QString id = checker().requestKeyData(jid(), QString::fromLatin1(c.typed));
        ASSERT_FALSE(id.isEmpty());
        // Waiting for either signal lets a wrong verdict fail at once on the counts below and not
        // after the full timeout.
        ASSERT_TRUE(waitUntil([&] { return succeeded.count() + failed.count() > 0; }, 15000)) << c.typed;
        if (c.opens) {
            EXPECT_EQ(succeeded.count(), 1) << c.typed;
            EXPECT_EQ(succeeded.at(0).at(0).toString(), id);
        } else {
            ASSERT_EQ(failed.count(), 1) << c.typed << c.upperCase;
            EXPECT_EQ(failed.at(0).at(1).toInt(), 0) << "a wrong passcode, not a failed query";
        }
    }
}

TEST_F(PasscodeCheck, TheSameCheckWithinASecondIsOneQuery)
{
    seedPasscode(*server, "1357", false);
    // The four-second delay keeps the first query unanswered while the later checks are made, at
    // about 0.5 and 1.5 seconds.
    const DevServer::IqFault slow = DevServer::IqFault::slowed(QStringLiteral("/protocol/xmpp/iq/queryvskeydata"), 4000);
    ASSERT_TRUE(server->setIqFault(slow));
    QSignalSpy succeeded(&checker(), &Xmpp::LeanCloud::authSucceed);
    const int before = keyDataQueries(*server);

    QElapsedTimer clock;
    clock.start();
    const QString first = checker().requestKeyData(jid(), QStringLiteral("1357"));
    // The condition is never true, so this simply waits half a second, staying within the
    // one-second window.
    waitUntil([] { return false; }, 500);
    EXPECT_EQ(checker().requestKeyData(jid(), QStringLiteral("1357")), first);
    // Two calls so far, but just one query may have reached the server.
    ASSERT_TRUE(waitUntil([&] { return keyDataQueries(*server) == before + 1; }, 5000));
    // The clock started before the first request, so the wait runs until 1.5 seconds after it,
    // past the window in which a repeat is merged.
    waitUntil([&] { return clock.elapsed() >= 1500; }, 2000);
    ASSERT_LT(clock.elapsed(), 4000) << "the first answer must still be pending";
    const QString second = checker().requestKeyData(jid(), QStringLiteral("1357"));
    EXPECT_NE(second, first);
    ASSERT_TRUE(waitUntil([&] { return succeeded.count() > 0; }, 15000));
    // The first success signalled must carry the second id: once a newer check has begun, an
    // answer to the older query does not settle it.
    EXPECT_EQ(succeeded.at(0).at(0).toString(), second);
    // Three calls made two queries in all, the merged repeat adding none.
    EXPECT_EQ(keyDataQueries(*server), before + 2);
}

}  // namespace
