// The messenger's own controller, signed in as u1001 to the local
// organisation server, opens the demo channel article in the built browser
// program on a virtual X screen: the page comes over https from the
// application server ("localhost", whose origin alone may hold the token
// and reach the script bridge), and again from "127.0.0.1", another origin
// of the same server. What the server saw is read back from its request
// table; a screenshot goes to the build folder.
#include "signin_fixture.h"

#include "kxmpp/stream/client_rig.h"
#include "platform/web_browser_start.h"
#include "storage/settingsvalues.h"
#include "style/style_constants.h"
#include "style/style_test_support.h"
#include "support/log_capture.h"
#include "support/runtime_folder.h"
#include "support/test_environment.h"
#include "support/xdotool.h"
#include "webbroswer/browser_session.h"
#include "webbroswer/channel_webbroswer.h"
#include "webbroswer/channel_webbroswer_process.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/peerstore.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <memory>

#include <signal.h>
#include <unistd.h>

namespace {

const char kArticle[] = R"([{"article_id":"a1","channel_inner_id":"c1","title":"Welcome","allow_forwarding":true}])";

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << qPrintable(program) << ": " << process.readAllStandardError().constData();
        return false;
    }
    return true;
}

// One request the application server recorded.
struct Seen {
    QString host;  // the Host header, without the port
    QString path;
    QUrlQuery query;
    QString token;
};

}  // namespace

class BrowserArticle : public SignInSuite {
protected:
    static void SetUpTestSuite() {
        SignInSuite::SetUpTestSuite();
        // A name, not an address: pages of the application server then go
        // over https, and "127.0.0.1" is another origin of the same server.
        XmppServerInfo::instance()->appServerIp = QStringLiteral("localhost");
    }

    void SetUp() override {
        SignInSuite::SetUp();
        ASSERT_TRUE(home.isValid());
        // The messenger at the screen's scale, as the browser program is.
        const bool doubled = tag() == QLatin1String("200");
        startStylesAt(doubled ? k200 : k100);
        const int factor = doubled ? 2 : 1;
        Local::settings().browserWindowGeometry = {40, 40, 760 * factor, 640 * factor, true, false};
        trustServerAuthority();
        // What the started browser program inherits.
        qputenv("HOME", home.path().toUtf8());
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        qputenv("ASAN_OPTIONS", "detect_leaks=0");
        if (geteuid() == 0) {
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        }
        const QString programs = TestEnvironment::binaryDir() + QStringLiteral("/bin");
        process = std::make_unique<ChannelWebBroswerProcess>(programs, [this, programs] {
            browserPid = psStartWebBrowser(false, Platform::systemLauncher(), programs);
            return browserPid;
        });
        process->listen();
        controller = std::make_unique<ChannelWebBroswer>(process.get(), liveBrowserSession());
        using P = ChannelWebBroswerProcess;
        QObject::connect(process.get(), &P::getCurrentUserInfo, [this] { ++userInfoAsked; });
        QObject::connect(process.get(), &P::goToChannel, [this](const QString& id) { channels << id; });
    }
    void TearDown() override {
        // The program ends once its link is gone; a stuck one is killed.
        if (process) {
            process->closeClient();
        }
        if (browserPid > 0 && !waitUntil([this] { return ::kill(pid_t(browserPid), 0) != 0; }, 10000)) {
            ADD_FAILURE() << "the browser program did not end with its link";
            ::kill(pid_t(browserPid), SIGKILL);
        }
        controller.reset();
        process.reset();
        startStylesAt(k100);
        SignInSuite::TearDown();
    }

    // The engine reads the certificate authorities it trusts from the NSS
    // database in HOME; the run's authority goes there, nothing else.
    void trustServerAuthority() {
        const QString nss = home.path() + QStringLiteral("/.pki/nssdb");
        ASSERT_TRUE(QDir().mkpath(nss));
        ASSERT_TRUE(run("certutil", {"-d", "sql:" + nss, "-N", "--empty-password"}));
        ASSERT_TRUE(run("certutil", {"-d", "sql:" + nss, "-A", "-t", "C,,", "-n", "tarnovelix-run-ca", "-i",
                                     server->certificatePath()}));
    }

    static QList<Seen> requests(const QString& host, const QString& path) {
        QList<Seen> found;
        for (const QJsonValue& value : server->rows(QStringLiteral("app_requests"))) {
            const QJsonObject row = value.toObject();
            const QJsonObject headers =
                QJsonDocument::fromJson(row.value(QStringLiteral("headers")).toString().toUtf8()).object();
            const Seen seen{headers.value(QStringLiteral("Host")).toString().section(QLatin1Char(':'), 0, 0),
                            row.value(QStringLiteral("path")).toString(),
                            QUrlQuery(row.value(QStringLiteral("query")).toString()),
                            row.value(QStringLiteral("token")).toString()};
            if (seen.host == host && seen.path == path) {
                found << seen;
            }
        }
        return found;
    }
    static bool requested(const QString& host, const QString& path, int timeoutMs = 60000) {
        return waitUntil([&] { return !requests(host, path).isEmpty(); }, timeoutMs);
    }
    // The tokens that the page's requests from the host held ("" for none).
    static QSet<QString> tokensFrom(const QString& host) {
        QSet<QString> tokens;
        for (const QString& path : {QStringLiteral("/app/show_article"), QStringLiteral("/app/probe"),
                                    QStringLiteral("/app/report")}) {
            const QList<Seen> seen = requests(host, path);
            EXPECT_FALSE(seen.isEmpty()) << qPrintable(host + path);
            for (const Seen& request : seen) {
                tokens << request.token;
            }
        }
        return tokens;
    }
    static QString reportValue(const QString& host, const QString& name) {
        return requests(host, QStringLiteral("/app/report")).first().query.queryItemValue(name, QUrl::FullyDecoded);
    }
    // Clicks the page's channel link where the page reported it: the view
    // sits inside the window's one-pixel border, below its title bar.
    bool clickChannelLink(const QString& host) {
        const QStringList link = reportValue(host, QStringLiteral("link")).split(QLatin1Char(','));
        QProcess search;
        search.start(QStringLiteral("xdotool"), {"search", "--name", "^VelkChat$", "getwindowgeometry", "--shell"});
        if (link.size() != 4 || !search.waitForFinished(10000)) {
            ADD_FAILURE() << "no channel link in the report of " << qPrintable(host + ": " + link.join(','));
            return false;
        }
        const QString shell = QString::fromLatin1(search.readAllStandardOutput());
        const auto value = [&](const char* name) {
            return QRegularExpression(QStringLiteral("%1=(-?\\d+)").arg(QLatin1String(name))).match(shell).captured(1).toInt();
        };
        const QPoint view(value("X") + 2, value("Y") + 1 + int(browserTitleHeight));
        const QPoint at = view + QPoint(link[0].toInt() + link[2].toInt() / 2, link[1].toInt() + link[3].toInt() / 2);
        // Without --sync, which waits for ever when the pointer is there already.
        return xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.2", "click", "1"});
    }
    QString origin(const QString& host) const {
        return QStringLiteral("https://%1:%2").arg(host).arg(server->appPort());
    }
    // The screen's scale in per cent, as its run names it.
    static QString tag() { return qEnvironmentVariable("TVX_SCREEN_TAG", QStringLiteral("100")); }
    void screenshot(const QString& name) {
        const QString path = TestEnvironment::binaryDir() + QStringLiteral("/tests/browser/%1_%2.png").arg(name, tag());
        QDir().mkpath(QFileInfo(path).path());
        run("import", {"-window", "root", path});
    }

    QTemporaryDir home;
    RuntimeFolder runtime;
    std::unique_ptr<ChannelWebBroswerProcess> process;
    std::unique_ptr<ChannelWebBroswer> controller;
    qint64 browserPid = 0;
    int userInfoAsked = 0;
    QStringList channels;
};

TEST_F(BrowserArticle, TheSignedInUserReachesTheArticleAndNoOtherOrigin) {
    SignInRecorder recorder(manager());
    ASSERT_TRUE(signInFirstTime(recorder));
    const QString token = Xmpp::Session::accessToken();
    ASSERT_FALSE(token.isEmpty());
    // The bridge answers from the peer store, which holds the own user
    // once the account's data came, as the window asks for it.
    manager()->fetchAllData();
    ASSERT_TRUE(waitUntil(
        [] {
            const Xmpp::User* self = Xmpp::XmppPeerStorage::instance()->user(QStringLiteral("u1001"));
            return self && !self->nickname().isEmpty();
        },
        20000));
    const QString nickname = Xmpp::XmppPeerStorage::instance()->user(QStringLiteral("u1001"))->nickname();
    LogCapture log;

    controller->openArticle(account(), QStringLiteral("c1"), QStringLiteral("a1"), QString::fromLatin1(kArticle));
    ASSERT_TRUE(requested(QStringLiteral("localhost"), QStringLiteral("/app/report"))) << "the article never reported";
    ASSERT_GT(browserPid, 0);
    const QList<Seen> articles = requests(QStringLiteral("localhost"), QStringLiteral("/app/show_article"));
    ASSERT_FALSE(articles.isEmpty());
    EXPECT_EQ(articles.first().query.queryItemValue(QStringLiteral("article_id")), QStringLiteral("a1"));
    ASSERT_TRUE(requested(QStringLiteral("localhost"), QStringLiteral("/app/probe")));
    EXPECT_EQ(tokensFrom(QStringLiteral("localhost")), QSet<QString>{token});
    // The page decoded the signed-in user that the messenger's bridge gave.
    EXPECT_EQ(reportValue(QStringLiteral("localhost"), QStringLiteral("name")), nickname);
    EXPECT_EQ(reportValue(QStringLiteral("localhost"), QStringLiteral("origin")), origin(QStringLiteral("localhost")));
    EXPECT_GE(userInfoAsked, 1);
    EXPECT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("article ready")); }, 5000));
    waitUntil([] { return false; }, 500);
    ASSERT_TRUE(clickChannelLink(QStringLiteral("localhost")));
    EXPECT_TRUE(waitUntil([&] { return channels == QStringList{QStringLiteral("c1")}; }, 5000));
    screenshot(QStringLiteral("browser_article_signed_in"));

    // The same page from the other origin: no token on any of its
    // requests, and the bridge tells it nothing and passes nothing on.
    const int asked = userInfoAsked;
    controller->openUrl(origin(QStringLiteral("127.0.0.1")) +
                            QStringLiteral("/app/show_article?article_id=a1&username=") +
                            articles.first().query.queryItemValue(QStringLiteral("username")),
                        true);
    ASSERT_TRUE(requested(QStringLiteral("127.0.0.1"), QStringLiteral("/app/report"))) << "the copy never reported";
    ASSERT_TRUE(requested(QStringLiteral("127.0.0.1"), QStringLiteral("/app/probe")));
    EXPECT_EQ(reportValue(QStringLiteral("127.0.0.1"), QStringLiteral("name")), QString());
    EXPECT_EQ(reportValue(QStringLiteral("127.0.0.1"), QStringLiteral("origin")), origin(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(tokensFrom(QStringLiteral("127.0.0.1")), QSet<QString>{QString()});
    waitUntil([] { return false; }, 500);
    screenshot(QStringLiteral("browser_article_other_origin"));
    ASSERT_TRUE(clickChannelLink(QStringLiteral("127.0.0.1")));
    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(userInfoAsked, asked);
    EXPECT_EQ(log.text().count(QStringLiteral("article ready")), 1);
    EXPECT_EQ(channels, QStringList{QStringLiteral("c1")});
}
