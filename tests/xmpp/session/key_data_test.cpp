// The security-key data query: refused before anything is sent while the
// session has no signed-in user or no connection, and every outcome of the
// answer reported with its kind so that the checker decides at once.

#include "session_fixture.h"

#include "protobuf/serialization.h"
#include "xmpp/iq/customiqs.h"

#include "protobuf/velkchat.pb.h"

#include <QDomDocument>

#include <gtest/gtest.h>

namespace {

using Xmpp::XmppManager;

struct Report
{
    int result;
    QString id;
    int kind;
    QString response;
};

class KeyData : public SessionCore
{
protected:
    void SetUp() override
    {
        SessionCore::SetUp();
        watch = QObject::connect(&manager(), &XmppManager::vskeyOperateReceived,
                                 [this](Xmpp::XmppResult result, const QString &id, int kind, const QString &text) {
                                     reports.append({result, id, kind, text});
                                 });
    }
    void TearDown() override { QObject::disconnect(watch); }

    XmppManager &manager() { return *XmppManager::instance(); }

    void callSlot(Xmpp::XmppResult result, KXmppStanza *iq)
    {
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
    callSlot(Xmpp::XmppResultTimeout, nullptr);

    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports[0].result, Xmpp::XmppResultSuccess);
    EXPECT_EQ(reports[0].kind, Xmpp::operateVskeyIq::Query);
    EXPECT_EQ(reports[0].response, text);
    EXPECT_EQ(reports[1].result, Xmpp::XmppResultError);
    EXPECT_EQ(reports[1].id, refused.id());
    EXPECT_EQ(reports[2].result, Xmpp::XmppResultTimeout);
}

TEST_F(KeyData, NothingSentWithoutASignedInConnection)
{
    signOut();
    EXPECT_TRUE(manager().operateVskeyData(QStringLiteral("u1001")).isEmpty());
}

}  // namespace
