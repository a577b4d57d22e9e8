// What ends a signed-in session from the server's side, against a scripted
// server that signs anyone in: keep-alives that are never answered, and a
// "not-authorized" stream error. Both are reported as a failed connection;
// the second names the password.

#include "signin_fixture.h"

#include "kxmpp/stream/client_rig.h"
#include "kxmpp/stream/scripted_peer.h"
#include "lang/langtext.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/deploymentsettings.h"

#include <functional>

namespace {

TEST_F(SignInSuite, AfterSignInASilentServerAndANotAuthorizedStreamErrorEndTheSession)
{
    ScriptedPeer peer;
    ASSERT_TRUE(peer.start());
    XmppServerInfo *info = XmppServerInfo::instance();
    const XmppServerInfo saved = *info;
    info->xmppPort = peer.port();
    info->xmppDomain = QStringLiteral("localhost");
    Xmpp::deploymentSettings().caCertificates = {peer.certificate()};
    KXmppConfiguration &configuration = manager()->client().configuration();
    const int interval = configuration.keepAliveInterval(), timeout = configuration.keepAliveTimeout();

    const QString failed = QStringLiteral("loginFailed %1 ").arg(int(Xmpp::AuthFailConnection));
    const struct
    {
        const char *what;
        int keepAlive;  // seconds between pings and for their answer
        std::function<void()> fault;
        QString reported;
    } cases[] = {
        {"a not-authorized stream error", interval,
         [&] {
             peer.send("<stream:error><not-authorized xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error>");
         },
         failed + langText(lng_bad_password)},
        {"pings the server never answers", 1, [] {}, failed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        configuration.setKeepAliveInterval(c.keepAlive);
        configuration.setKeepAliveTimeout(c.keepAlive == interval ? timeout : c.keepAlive);
        SignInRecorder recorder(manager());
        ASSERT_TRUE(manager()->passwordLogin(account(), password(), QStringLiteral("desk"), true));
        // Signed in: the access token came and the session goes on.
        ASSERT_TRUE(recorder.waitFor(QStringLiteral("p4"))) << qPrintable(recorder.events.join(", "));
        ASSERT_TRUE(waitUntil([&] { return peer.sessionUp; }));
        c.fault();
        ASSERT_TRUE(recorder.waitFor(QStringLiteral("loginFailed"), 10000)) << qPrintable(recorder.events.join(", "));
        EXPECT_EQ(recorder.events.at(recorder.indexOf(QStringLiteral("loginFailed"))), c.reported);
        signOut();
    }
    configuration.setKeepAliveInterval(interval);
    configuration.setKeepAliveTimeout(timeout);
    *info = saved;
}

}  // namespace
