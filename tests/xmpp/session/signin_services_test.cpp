// What the sign-in asks of the server besides the chain's own steps: the
// cloud notes' capacity once the contacts and groups are announced, and on
// the quorb edition the desktop's push registration, which the sign-in makes
// with the partner's user id and the logout removes; other editions send
// neither, and nothing goes out while disconnected.

#include "signin_fixture.h"

#include "kxmpp/stream/client_rig.h"
#include "xmpp/model/xmppserverinfo.h"

#include "kxmpp/kxmpprostermanager.h"
#include "protobuf/velkchat.pb.h"

#include <QDomDocument>
#include <QJsonArray>
#include <QJsonObject>

namespace {

using Xmpp::XmppManager;

// The JSON texts of every away and push request the server received.
QStringList pushRequests(DevServer &server)
{
    QStringList texts;
    for (const QJsonValue &row : server.rows(QStringLiteral("received"))) {
        QDomDocument document;
        if (!document.setContent(row.toObject().value("stanza").toString(), true))
            continue;
        const QDomElement payload = document.documentElement().firstChildElement(QStringLiteral("sekropush"));
        if (!payload.isNull())
            texts << payload.firstChildElement(QStringLiteral("req")).text();
    }
    return texts;
}

QJsonObject desktopState(DevServer &server)
{
    for (const QJsonValue &row : server.rows(QStringLiteral("desktop_state")))
        if (row.toObject().value("account").toString() == QLatin1String("u1001"))
            return row.toObject();
    return QJsonObject();
}

TEST_F(SignInSuite, OnlyTheQuorbEditionRegistersAndRemovesThePushService)
{
    XmppServerInfo *info = XmppServerInfo::instance();
    info->quorbTokenHost = QStringLiteral("localhost");
    info->quorbTokenPort = server->appPort();
    const QString added = QStringLiteral(R"({"deviceToken":"partner-77","operation":"add","phonetype":"desktop",)"
                                         R"("pushServiceType":"quorb","username":"u1001"})");
    const QString removed = QStringLiteral(R"({"operation":"remove","username":"u1001"})");

    // Through the partner's sign-on, which gives the partner's user id.
    info->tokenLogin = QStringLiteral("quorb");
    {
        SignInRecorder recorder(manager());
        ASSERT_TRUE(manager()->tokenLogin(0, QStringLiteral("t"), QStringLiteral("desk")));
        ASSERT_TRUE(recorder.waitFor(QStringLiteral("loginSucceed")));
    }
    ASSERT_TRUE(waitUntil([&] { return pushRequests(*server).contains(added); }));
    EXPECT_TRUE(waitUntil([&] { return desktopState(*server).value("device_token").toString() == "partner-77"; }));
    EXPECT_EQ(desktopState(*server).value("push_service").toString(), QStringLiteral("quorb"));
    signOut();
    ASSERT_TRUE(waitUntil([&] { return pushRequests(*server).endsWith(removed); }));
    EXPECT_TRUE(waitUntil([&] { return desktopState(*server).value("push_service").toString().isEmpty(); }));
    EXPECT_TRUE(desktopState(*server).value("device_token").toString().isEmpty());

    // Disconnected: nothing goes out.
    EXPECT_TRUE(manager()->registerPush().isEmpty());
    EXPECT_TRUE(manager()->unregisterPush().isEmpty());

    // The edition's name compares exactly: "Quorb" is another edition.
    const int before = pushRequests(*server).size();
    for (const char *edition : {"Quorb", ""}) {
        info->tokenLogin = QLatin1String(edition);
        SignInRecorder recorder(manager());
        ASSERT_TRUE(signInFirstTime(recorder)) << edition;
        signOut();
    }
    info->tokenLogin.clear();
    // A password sign-in and a logout later, the server has seen none.
    SignInRecorder recorder(manager());
    ASSERT_TRUE(signInFirstTime(recorder));
    manager()->setAway();
    ASSERT_TRUE(waitUntil([&] { return pushRequests(*server).size() == before + 1; }));
    EXPECT_TRUE(pushRequests(*server).last().contains(QStringLiteral(R"("operation":"away")")));
}

TEST_F(SignInSuite, TheSessionServicesAskForTheCloudNotesCapacity)
{
    // The session ids of the capacity requests the server received.
    auto asked = [&] {
        QStringList ids;
        for (const QJsonValue &row : server->rows(QStringLiteral("received"))) {
            QDomDocument document;
            if (!document.setContent(row.toObject().value("stanza").toString(), true))
                continue;
            const QDomElement query = document.documentElement().firstChildElement(QStringLiteral("seaweedfscapacity"));
            GetSeaweedfsCapacityRequest request;
            const QByteArray wire = QByteArray::fromBase64(query.firstChildElement(QStringLiteral("req")).text().toLatin1());
            if (!query.isNull() && request.ParseFromArray(wire.constData(), wire.size()))
                ids << QString::fromStdString(request.sessionid());
        }
        return ids;
    };
    const int before = asked().size();
    SignInRecorder recorder(manager());
    ASSERT_TRUE(signInFirstTime(recorder));
    // As the dialog list's load task and the info-sync manager carry it on.
    ASSERT_TRUE(manager()->fetchAllData());
    ASSERT_TRUE(waitUntil([&] { return manager()->client().rosterManager()->isRosterReceived(); }));
    emit manager()->allSyncFetched();
    ASSERT_TRUE(recorder.waitFor(QStringLiteral("peersGroupsFetched")));
    EXPECT_TRUE(waitUntil([&] { return asked().size() == before + 1; }));
    EXPECT_EQ(asked().value(before), QStringLiteral("u1001_u1001"));
}

}  // namespace
