/*
 * Drives the controller of the separate browser window from both ends. The fixture plays the
 * browser program on a local socket and reads the records sent to it, while scripted objects stand
 * in for the signed-in session and the main window and note what they were asked. A test opens an
 * article or an address, collects the records up to a known name and compares names, values and
 * order. Records stay in the stream until they are read, so a test reads those of one step before
 * it looks at the next.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QScreen>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

#include "app/cloud_store_requests.h"
#include "lang/langtext.h"
#include "storage/settingsvalues.h"
#include "style/style_test_support.h"
#include "support/log_capture.h"
#include "support/runtime_folder.h"
#include "webbroswer/link_test_support.h"
#include "webbroswer/browser_window_steps.h"
#include "webbroswer/channel_webbroswer.h"
#include "webbroswer/channel_webbroswer_process.h"
#include "webbroswer/link/link_records.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/deploymentsettings.h"

// googletest finds these printers through the namespace of the argument, and Qt's types are in the
// global one. They must therefore stay outside the unnamed namespace below.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '[' << texts.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace {

// The signed-in session as the controller reads it.
struct ScriptedSession : BrowserSession {
    QString currentUsername() override { return QStringLiteral("u1001"); }
    QString accessToken() override { return QStringLiteral("token-1001"); }
    // The ids count up from search-1, so a test can answer a chosen search by its number.
    QString searchChannel(const QString& channelId) override {
        searches << channelId;
        return QStringLiteral("search-%1").arg(searches.size());
    }
    bool channelStored(const QString& channelId) override { return stored.contains(channelId); }
    std::optional<User> user(const QString& id) override {
        if (id != QLatin1String("u1001") || !known) {
            return std::nullopt;
        }
        // The number 1 comes out as "female" in the answer checked in
        // CurrentUserInformationAndPageLogs.
        return User{id, QString::fromUtf8("Li Wei"), 1, QStringLiteral("Sales"), QStringLiteral("https://a/t.png")};
    }
    QStringList searches;
    QStringList stored;
    bool known = true;
};

// The main window's side, recording what it was asked.
struct RecordingSteps : BrowserWindowSteps {
    bool hasMainWidget() override { return mainWidget; }
    QString buildOutgoingMessage(const QString& peer, const QString& text) override {
        calls << QStringLiteral("message %1 %2").arg(peer, text);
        return QStringLiteral("m1");
    }
    QStringList storeArticleMessages(const QString& peer, const QString& record) override {
        calls << QStringLiteral("articles %1 %2").arg(peer, record);
        // The empty id in the middle is deliberate: the test of storing expects requests for a1
        // and a2 on both sides of it.
        return {QStringLiteral("a1"), QString(), QStringLiteral("a2")};
    }
    void showForwardText(const QString& text) override { calls << QStringLiteral("forward ") + text; }
    void showShareArticle(const QString& record) override { calls << QStringLiteral("share ") + record; }
    void showPeerProfile(const QString& peer) override { calls << QStringLiteral("profile ") + peer; }
    void raiseMainWindow() override { calls << QStringLiteral("raise"); }
    QRect workArea() override { return area; }
    bool mainWidget = true;
    QRect area = QRect(0, 0, 1920, 1040);
    QStringList calls;
};

// Says nothing about forwarding, which counts as allowed.
const char kArticle[] = R"([{"article_id":"a1","channel_inner_id":"c9","title":"T"}])";

class BrowserController : public ::testing::Test {
protected:
    void SetUp() override {
        startStylesAt(k100);
        // The settings outlive a test, and a position saved by an earlier one would replace the
        // default rectangle.
        Local::settings().browserWindowGeometry = {};
        XmppServerInfo* server = XmppServerInfo::instance();
        server->appServerIp = QStringLiteral("localhost");
        server->appServerPort = 4443;
        server->appServerHttpPort = 8080;
        // In place of starting a program, the callback returns the id of this very process; the
        // test then connects to the socket itself.
        process = std::make_unique<ChannelWebBroswerProcess>(appFolder.path(),
                                                             [] { return QCoreApplication::applicationPid(); });
        process->listen();
        auto scripted = std::make_unique<ScriptedSession>();
        // Kept as a plain pointer because the controller takes over the session below. It is valid
        // as long as the controller lives.
        session = scripted.get();
        controller = std::make_unique<ChannelWebBroswer>(process.get(), std::move(scripted));
        controller->setOpenExternal([this](const QUrl& url) { opened << url.toString(); });
        setBrowserWindowSteps(&steps);
    }
    void TearDown() override {
        // The steps are declared after the controller and so destroyed before it; taking them away
        // here keeps the controller from calling an object that is gone.
        setBrowserWindowSteps(nullptr);
        XmppServerInfo::instance()->reset();
        startStylesAt(k100);
    }

    // Starts and connects a browser program while no page is set, and reads
    // the settings it is sent.
    void connectIdle() {
        process->activateOrStart();
        connectBrowser();
        // With no page set no showUrl follows, so the wait is for infoBoxMargin, the last of the
        // common settings.
        records("infoBoxMargin");
    }

    // Connects the browser program the controller started.
    void connectBrowser() {
        browser.connectToServer(process->socketPath());
        ASSERT_TRUE(browser.waitForConnected(5000));
        // The socket being connected on this side does not mean that the process object has
        // accepted it yet, so both are waited for.
        ASSERT_TRUE(waitFor([this] { return process->isConnected(); }));
    }

    // The records received since the last call, as "kind:name value".
    QStringList records(const QByteArray& last = "showUrl") {
        // The name is looked for in the raw bytes. The result is not checked: if the name does not
        // come, the caller's comparison fails on the missing lines.
        waitFor([&] {
            received += browser.readAll();
            return received.contains(last);
        });
        // The wait ends as soon as the name has arrived; the short pause lets the rest of that
        // record and any later ones come in.
        settle(20);
        received += browser.readAll();
        QStringList lines;
        const QList<BrowserLink::RecordText> texts = reader.feed(received);
        // These bytes now belong to the reader, and the next call must not feed them a second
        // time.
        received.clear();
        for (const BrowserLink::RecordText& text : texts) {
            const BrowserLink::Record record = BrowserLink::parseRecord(text);
            // The space is added even when there is no payload, so a bare event reads
            // "event:active " with a space at its end.
            lines << QString::fromLatin1(record.kind + ':' + record.name + ' ') + record.payloadText();
        }
        return lines;
    }

    static QString valueOf(const QStringList& lines, const QString& kindAndName) {
        for (const QString& line : lines) {
            // The added space keeps "config:title" from matching "config:titleHeight". The first
            // match wins.
            if (line.startsWith(kindAndName + ' ')) {
                return line.mid(kindAndName.size() + 1);
            }
        }
        // Lets a test tell a record that was not sent from one sent with an empty value.
        return QStringLiteral("<none>");
    }

    static QStringList names(const QStringList& lines) {
        QStringList result;
        for (const QString& line : lines) {
            result << line.section(' ', 0, 0);
        }
        return result;
    }

    RuntimeFolder runtime;
    QTemporaryDir appFolder;
    std::unique_ptr<ChannelWebBroswerProcess> process;
    ScriptedSession* session = nullptr;
    std::unique_ptr<ChannelWebBroswer> controller;
    RecordingSteps steps;
    QLocalSocket browser;
    QByteArray received;
    BrowserLink::RecordReader reader;
    QStringList opened;
};

// These 29 settings are expected in this order on each opening. The tests also count on it by
// index: windowsRect is entry 21, or 22 when "event:active" comes first.
const QStringList kCommonNames = {
    "config:titleBackgroundColor", "config:title", "config:titleHeight", "config:titleLeft",
    "config:titleRight", "config:refreshText", "config:collectText", "config:shareText",
    "config:channelText", "config:openoutsideText", "config:webFileText", "config:webFileEmptyText",
    "config:webFileSuccessText", "config:webFileFailedText", "config:webFileOpenInFolderText",
    "config:webFileBackText", "config:webFileRedownloadText", "config:webFileMissedText",
    "config:webFileRemoveAllText", "config:webFileRemoveTipsText", "config:webFileRemoveAllTipsText",
    "config:windowsRect", "config:miniWidth", "config:infoBoxOk", "config:infoBoxCancel",
    "config:infoBoxDelete", "config:infoBoxClean", "config:infoBoxSize", "config:infoBoxMargin"};

TEST_F(BrowserController, AnArticleOnANewConnection) {
    // The page is opened before any browser is connected, so the controller has to hold its
    // records until the connection is there.
    controller->openArticle(QStringLiteral("abc"), QStringLiteral("c9"), QStringLiteral("a1"), kArticle);
    connectBrowser();
    const QStringList lines = records();
    // The full list is compared, so a record that is missing, doubled or out of place fails the
    // test. For an article updateOpenOutside comes before updateCheckChannel; for a plain address
    // it is the other way round.
    EXPECT_EQ(names(lines), (kCommonNames + QStringList{"config:appServerOrigin", "config:accessToken",
                                                        "event:updateOpenOutside", "event:updateCheckChannel",
                                                        "event:updateStoreToVelk", "event:updateShareToFriend",
                                                        "event:showUrl"}));
    EXPECT_EQ(lines.mid(0, 5), (QStringList{"config:titleBackgroundColor 244,76,76,255",
                                             "config:title " + langText(lng_app_title), "config:titleHeight 39",
                                             "config:titleLeft 10", "config:titleRight 6"}));
    EXPECT_EQ(valueOf(lines, "config:collectText"), langText(lng_channel_webbroswer_title_favor));
    EXPECT_EQ(valueOf(lines, "config:webFileOpenInFolderText"), langText(lng_msg_doc_open_dir));
    // The window is centred in the 1920 x 1040 work area: (1920 - 540) / 2 = 690 and (1040 - 850)
    // / 2 = 95.
    EXPECT_EQ(lines.mid(21), (QStringList{
                                  "config:windowsRect 690,95,540,850,0",
                                  "config:miniWidth 540",
                                  "config:infoBoxOk " + langText(lng_box_ok),
                                  "config:infoBoxCancel " + langText(lng_cancel),
                                  "config:infoBoxDelete " + langText(lng_box_delete),
                                  "config:infoBoxClean " + langText(lng_box_clean),
                                  "config:infoBoxSize 300,100",
                                  "config:infoBoxMargin 20,20,22,16",
                                  "config:appServerOrigin https://localhost:4443",
                                  "config:accessToken token-1001",
                                  "event:updateOpenOutside false",
                                  "event:updateCheckChannel true",
                                  "event:updateStoreToVelk true",
                                  "event:updateShareToFriend true",
                                  "event:showUrl https://localhost:4443/app/show_article?article_id=a1&username=59574a6a",
                              }));
}

TEST_F(BrowserController, APlainAddressOnAnExistingConnectionAt200Percent) {
    // The scale has to be set before the page is opened, because the sizes are worked out when the
    // settings are sent. TearDown goes back to 100 percent.
    startStylesAt(k200);
    controller->openUrl(QStringLiteral("https://example.org/page"), false);
    connectBrowser();
    records();
    // Already connected: "active" first, then everything again.
    controller->openUrl(QStringLiteral("https://localhost:8080/work?x=1"), true);
    const QStringList lines = records();
    EXPECT_EQ(names(lines), (QStringList{"event:active"} + kCommonNames +
                             QStringList{"config:appServerOrigin", "config:accessToken", "event:updateCheckChannel",
                                         "event:updateOpenOutside", "event:updateStoreToVelk",
                                         "event:updateShareToFriend", "event:showUrl"}));
    // These sizes are twice those of the article test at 100 percent: 39 becomes 78 and 540
    // becomes 1080.
    EXPECT_EQ(valueOf(lines, "config:titleHeight"), "78");
    EXPECT_EQ(valueOf(lines, "config:titleLeft"), "20");
    EXPECT_EQ(valueOf(lines, "config:titleRight"), "12");
    EXPECT_EQ(valueOf(lines, "config:miniWidth"), "1080");
    EXPECT_EQ(valueOf(lines, "config:infoBoxSize"), "600,200");
    EXPECT_EQ(valueOf(lines, "config:infoBoxMargin"), "40,40,44,32");
    // 1700 high does not fit 1040 with 40 above and below.
    EXPECT_EQ(valueOf(lines, "config:windowsRect"), "420,40,1080,960,0");
    // One "active" and 29 common records come first, hence 30. The page is https on the server's
    // host and asks for the token, so it gets it, and the origin names port 8080 as the page's
    // address does.
    EXPECT_EQ(lines.mid(30), (QStringList{"config:appServerOrigin https://localhost:8080",
                                           "config:accessToken token-1001", "event:updateCheckChannel false",
                                           "event:updateOpenOutside true", "event:updateStoreToVelk true",
                                           "event:updateShareToFriend true",
                                           "event:showUrl https://localhost:8080/work?x=1"}));
}

TEST_F(BrowserController, TheTokenGoesOnlyToHttpsPagesOfTheApplicationServer) {
    connectIdle();
    struct Case {
        const char* what;
        // Kept as a function so that the pages are opened one by one in the loop, all on the same
        // connection.
        std::function<void()> open;
        QString origin, token, page;
    } cases[] = {
        {"a plain address elsewhere asking for the token",
         [&] { controller->openUrl(QStringLiteral("https://elsewhere.test/x"), true); },
         "https://localhost:4443", "", "https://elsewhere.test/x"},
        {"plain http on the server's host", [&] { controller->openUrl(QStringLiteral("http://localhost/x"), true); },
         "https://localhost:4443", "", "http://localhost/x"},
        {"without the token flag",
         [&] { controller->openUrl(QStringLiteral("https://localhost:4443/x"), false); },
         "https://localhost:4443", "", "https://localhost:4443/x"},
        {"an article id that would change the query",
         [&] { controller->openArticle("abc", "c9", QStringLiteral("a&b=1#c"), kArticle); },
         "https://localhost:4443", "token-1001",
         "https://localhost:4443/app/show_article?article_id=a%26b%3D1%23c&username=59574a6a"},
    };
    for (const Case& c : cases) {
        c.open();
        const QStringList lines = records();
        EXPECT_EQ(valueOf(lines, "config:appServerOrigin"), c.origin) << c.what;
        EXPECT_EQ(valueOf(lines, "config:accessToken"), c.token) << c.what;
        EXPECT_EQ(valueOf(lines, "event:showUrl"), c.page) << c.what;
    }

    // A dotted IPv4 server: plain http on its HTTP port, no token unless
    // the deployment allows it; a host without an HTTPS port has no port.
    XmppServerInfo* server = XmppServerInfo::instance();
    server->appServerIp = QStringLiteral("10.0.0.5");
    server->appServerHttpPort = 80;
    controller->openArticle("abc", "c9", "a1", kArticle);
    QStringList lines = records();
    // The port is written out even though 80 is the usual one for http.
    EXPECT_EQ(valueOf(lines, "event:showUrl"), "http://10.0.0.5:80/app/show_article?article_id=a1&username=59574a6a");
    EXPECT_EQ(valueOf(lines, "config:accessToken"), "");
    // This setting is global and TearDown does not touch it, so it is switched off again right
    // after the check.
    Xmpp::deploymentSettings().browserTokenOverPlainHttp = true;
    controller->openArticle("abc", "c9", "a1", kArticle);
    EXPECT_EQ(valueOf(records(), "config:accessToken"), "token-1001");
    Xmpp::deploymentSettings().browserTokenOverPlainHttp = false;
    server->appServerIp = QStringLiteral("app.tarno.test");
    // Port 0 stands for no HTTPS port: neither the page address nor the origin may then show one.
    server->appServerPort = 0;
    controller->openArticle("abc", "c9", "a1", kArticle);
    lines = records();
    EXPECT_EQ(valueOf(lines, "event:showUrl"), "https://app.tarno.test/app/show_article?article_id=a1&username=59574a6a");
    EXPECT_EQ(valueOf(lines, "config:appServerOrigin"), "https://app.tarno.test");
}

TEST_F(BrowserController, EmptyPagesSendOnlyTheSettings) {
    controller->openArticle("abc", "c9", QString(), kArticle);
    connectBrowser();
    // An article without an id has no page, so showUrl must not come and the wait is for the last
    // common setting.
    EXPECT_EQ(names(records("infoBoxMargin")), kCommonNames);
    controller->openUrl(QString(), true);
    // On the open connection an empty address still brings the window forward and sends the
    // settings again.
    EXPECT_EQ(names(records("infoBoxMargin")), (QStringList{"event:active"} + kCommonNames));
}

TEST_F(BrowserController, DefaultWindowRectangles) {
    struct Case {
        // On 1366 x 728 the full height of 850 does not fit, so it becomes 728 - 2 * 20 = 688 with
        // 20 above. On the second monitor the offsets are added: 1920 + 690 = 2610 and 40 + 95 =
        // 135. In an area 400 wide the width stays 540 and the window starts at the left edge, 60.
        QRect area;
        const char* expected;
    } cases[] = {
        {QRect(0, 0, 1920, 1040), "690,95,540,850,0"},
        {QRect(0, 0, 1366, 728), "413,20,540,688,0"},
        // A panel at the top or left, or a second monitor: on that area.
        {QRect(1920, 40, 1920, 1040), "2610,135,540,850,0"},
        {QRect(60, 0, 400, 300), "60,20,540,260,0"},
    };
    connectIdle();
    for (const Case& c : cases) {
        steps.area = c.area;
        controller->openUrl(QStringLiteral("https://example.org"), false);
        EXPECT_EQ(valueOf(records(), "config:windowsRect"), QLatin1String(c.expected));
    }
}

TEST_F(BrowserController, SavedPositions) {
    connectIdle();
    // The saved text is x, y, width, height and a flag for maximized. Positions add up over the
    // calls, so the order of the checks below matters.
    const auto rectAfter = [&](const QString& saved) {
        if (!saved.isEmpty()) {
            controller->onSavePosition(saved);
        }
        controller->openUrl(QStringLiteral("https://example.org"), false);
        return valueOf(records(), "config:windowsRect");
    };
    // Maximized before anything was saved: the default rectangle, maximized.
    EXPECT_EQ(rectAfter("0,0,0,0,1"), "690,95,540,850,1");
    EXPECT_EQ(rectAfter("100,50,800,600,0"), "100,50,800,600,0");
    // A maximized window does not replace the saved rectangle: 100,50,800,600 stays for the way
    // back, and just the flag changes.
    EXPECT_EQ(rectAfter("0,0,10,10,1"), "100,50,800,600,1");
    // Four numbers instead of five are ignored as a whole, so even the maximized flag stays from
    // the call before.
    EXPECT_EQ(rectAfter("1,2,3,4"), "100,50,800,600,1");
    // A part that is not a number is read as 0, and the other parts still count.
    EXPECT_EQ(rectAfter("5,x,300,400,0"), "5,0,300,400,0");
}

TEST_F(BrowserController, ASavedPositionOffEveryScreenGivesTheDefault) {
    // The offscreen platform's one screen is 800 x 600 at the origin; the
    // window is frameless, so only its title bar can bring it back.
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 600));
    connectIdle();
    // Worked out from the 1920 x 1040 area of the recording steps, not from the 800 x 600 screen,
    // so it may lie partly outside that screen.
    const char* const defaultRect = "690,95,540,850,0";
    // At -700,-20 the title bar, 39 high, still shows 100 by 19 pixels, which is enough. At
    // 790,590 it shows 10 by 10, at -791 it is 9 wide and at -30 it is 9 high, and these fall
    // back. The largest int values must fall back too, although x plus width does not fit an int.
    struct Case {
        const char* saved;
        const char* expected;
    } cases[] = {
        {"100,50,800,600,0", "100,50,800,600,0"},
        {"-700,-20,800,600,0", "-700,-20,800,600,0"},
        {"790,590,800,600,0", defaultRect},
        {"-791,50,800,600,0", defaultRect},
        {"100,-30,800,600,0", defaultRect},
        {"5000,5000,800,600,0", defaultRect},
        {"100,50,0,600,0", defaultRect},
        {"2147483647,2147483647,2147483647,2147483647,0", defaultRect},
    };
    for (const Case& c : cases) {
        // The cases share one controller: after a refused position the default has to come, not
        // the good position saved before it.
        controller->onSavePosition(QString::fromLatin1(c.saved));
        controller->openUrl(QStringLiteral("https://example.org"), false);
        EXPECT_EQ(valueOf(records(), "config:windowsRect"), QLatin1String(c.expected)) << c.saved;
    }
}

TEST_F(BrowserController, StoringAndSharing) {
    connectIdle();
    const QString stored = langText(lng_channel_webbroswer_box_store_succ);
    const QString nothing = langText(lng_channel_webbroswer_box_store_failed);
    // Waits for the message box by its name, as storing sends no showUrl.
    const auto box = [&] { return valueOf(records("showBoxMessage"), "event:showBoxMessage"); };

    controller->openUrl(QStringLiteral("https://example.org/p"), false);
    records();
    controller->onStoreToVelk();
    EXPECT_EQ(box(), stored);
    // m1 is the id the recording steps gave the built message; the store must have been noted
    // under that id.
    EXPECT_EQ(App::takeCloudStoreRequest(QStringLiteral("m1"), true), 1);
    controller->onShareToFriend();

    controller->openArticle("abc", "c9", "a1", kArticle);
    records();
    controller->onStoreToVelk();
    EXPECT_EQ(box(), stored);
    // One article record led to two messages, and both of their ids must be noted.
    EXPECT_EQ(App::takeCloudStoreRequest(QStringLiteral("a1"), true), 1);
    EXPECT_EQ(App::takeCloudStoreRequest(QStringLiteral("a2"), true), 1);
    controller->onShareToFriend();
    // Raising the main window is delayed, so it needs this wait.
    settle(150);
    // Both "raise" entries stand at the end although the first share came before the article was
    // opened: the text to forward is handed over at once, the window comes up later.
    EXPECT_EQ(steps.calls, (QStringList{"message u1001 https://example.org/p", "forward https://example.org/p",
                                        "articles abc " + QString(kArticle), "share " + QString(kArticle), "raise",
                                        "raise"}));

    // Forwarding forbidden: the buttons go, and a store stores nothing.
    steps.calls.clear();
    // A missing flag means allowed, and so do a record that is not an array and text that is not
    // JSON. A flag that is there has to be the boolean true: the number 1 counts as forbidden.
    const struct {
        const char* record;
        const char* flag;
    } forwarding[] = {
        {R"([{"allow_forwarding":false}])", "false"},
        {R"([{"allow_forwarding":1}])", "false"},
        {R"([{"title":"x"}])", "true"},
        {R"({"allow_forwarding":false})", "true"},
        {"not json", "true"},
    };
    for (const auto& f : forwarding) {
        controller->openArticle("abc", "c9", "a1", f.record);
        const QStringList lines = records();
        EXPECT_EQ(valueOf(lines, "event:updateStoreToVelk"), f.flag) << f.record;
        EXPECT_EQ(valueOf(lines, "event:updateShareToFriend"), f.flag) << f.record;
    }
    // The last case of the loop allowed forwarding, so a forbidden article is opened again before
    // storing is tried.
    controller->openArticle("abc", "c9", "a1", R"([{"allow_forwarding":false}])");
    records();
    controller->onStoreToVelk();
    EXPECT_EQ(box(), nothing);
    // Without the main widget nothing is stored either.
    steps.mainWidget = false;
    controller->openUrl(QStringLiteral("https://example.org/p"), false);
    records();
    controller->onStoreToVelk();
    EXPECT_EQ(box(), nothing);
    controller->onShareToFriend();
    settle(150);
    // A single entry also shows that the two refused stores built no message, and that sharing
    // without the main widget still raises the window but forwards nothing.
    EXPECT_EQ(steps.calls, (QStringList{"raise"}));
}

TEST_F(BrowserController, ChannelProfilesAndSearches) {
    connectIdle();
    session->stored = QStringList{QStringLiteral("c9")};
    controller->openArticle("abc", "c9", "a1", kArticle);
    records();
    controller->onChannelInfo();
    // The channel is already stored, so its profile opens without a search.
    EXPECT_EQ(steps.calls, QStringList{"profile c9"});

    // Not stored: a search each press; only the newest one's answer counts.
    steps.calls.clear();
    session->stored.clear();
    controller->onChannelInfo();
    controller->onChannelInfo();
    EXPECT_EQ(session->searches, (QStringList{"c9", "c9"}));
    session->stored = QStringList{QStringLiteral("c9")};
    // The channel is stored by now, so it is the old search id alone that makes this answer count
    // for nothing.
    controller->onSearchChannelResult("search-1", "c9", {}, 0, QString());
    EXPECT_EQ(steps.calls, QStringList{});
    controller->onSearchChannelResult("search-2", "c9", {}, 0, QString());
    EXPECT_EQ(steps.calls, QStringList{"profile c9"});
    // The same answer a second time must not open the profile again: a search is done with once it
    // is answered.
    controller->onSearchChannelResult("search-2", "c9", {}, 0, QString());
    EXPECT_EQ(steps.calls, QStringList{"profile c9"});

    // A page's go-to-channel request, and a failed search that finds nothing.
    steps.calls.clear();
    session->stored.clear();
    controller->onGoToChannel(QStringLiteral("c7"));
    // An empty channel id starts no search. The next one is therefore search-4, after two for c9
    // and one for c7.
    controller->onGoToChannel(QString());
    EXPECT_EQ(session->searches.last(), "c7");
    controller->onGoToChannel(QStringLiteral("c7"));
    controller->onSearchChannelResult("search-4", "c7", {}, 404, "not found");
    EXPECT_EQ(steps.calls, QStringList{});
    // Opening another page forgets the pending searches.
    controller->onChannelInfo();
    // The press just before this started search-5 for c9, and the new page has to make its answer
    // void.
    controller->openUrl(QStringLiteral("https://example.org"), false);
    session->stored = QStringList{QStringLiteral("c9")};
    controller->onSearchChannelResult("search-5", "c9", {}, 0, QString());
    settle(150);
    EXPECT_EQ(steps.calls.filter("profile"), QStringList{});
    // A plain address has no channel, so this press starts no search and the count stays at 5.
    controller->onChannelInfo();
    EXPECT_EQ(session->searches.size(), 5);
}

TEST_F(BrowserController, OpenOutsideOnlyForWebAddresses) {
    connectIdle();
    // An address without a scheme gets http in front; file, javascript and unknown schemes must
    // not reach the system.
    for (const char* address : {"https://example.org/a", "example.org/b", "file:///etc/passwd", "javascript:alert(1)",
                                "tarnovelix://x"}) {
        controller->openUrl(QString::fromLatin1(address), false);
        records();
        controller->onOpenOutside();
    }
    controller->openArticle("abc", "c9", "a1", kArticle);
    records();
    // An article is not opened outside, in line with the false in its updateOpenOutside record.
    controller->onOpenOutside();
    settle(30);
    EXPECT_EQ(opened, (QStringList{"https://example.org/a", "http://example.org/b"}));
}

TEST_F(BrowserController, RefreshSendsThePageAgainWithItsOwnTokenRule) {
    controller->openUrl(QStringLiteral("https://localhost:4443/x"), false);
    connectBrowser();
    records();
    // Sends the signal of the process object directly, without a record from the browser side.
    emit process->refresh();
    QStringList lines = records();
    EXPECT_EQ(lines.first(), "event:active ");
    // The page is on the application server, but it was opened without the token flag, and a
    // refresh has to remember that.
    EXPECT_EQ(valueOf(lines, "config:accessToken"), "");
    controller->openArticle("abc", "c9", "a1", kArticle);
    records();
    emit process->refresh();
    lines = records();
    EXPECT_EQ(valueOf(lines, "config:accessToken"), "token-1001");
    EXPECT_EQ(lines.last(), "event:showUrl https://localhost:4443/app/show_article?article_id=a1&username=59574a6a");
}

TEST_F(BrowserController, CurrentUserInformationAndPageLogs) {
    connectIdle();
    const auto reply = [&](const QByteArray& id) {
        // The request id travels as Base64 and a semicolon ends the record; the answer carries the
        // id back under "key".
        browser.write("iq:currentuserinfo:" + id.toBase64() + ";");
        browser.flush();
        const QJsonObject object =
            QJsonDocument::fromJson(valueOf(records("currentuserinfoRes"), "iq:currentuserinfoRes").toUtf8()).object();
        return object;
    };
    QJsonObject answer = reply("r1");
    EXPECT_EQ(answer.value("key").toString(), "r1");
    // The information is JSON in Base64, written out as hex digits, so it is unpacked in the
    // reverse order.
    const QByteArray info = QByteArray::fromBase64(QByteArray::fromHex(answer.value("info").toString().toLatin1()));
    // The phone number 1001 is the user name u1001 without its first letter, and a field with no
    // value, such as idcard, is sent empty.
    EXPECT_EQ(info, QByteArray(R"({"group":"Sales","idcard":"","name":"Li Wei","phonenumber":"1001",)"
                               R"("photo_thumb_url":"https://a/t.png","sex":"female"})"));
    session->known = false;
    answer = reply("r2");
    // An unknown user still gets an answer under the id of the request, so the page does not wait
    // in vain.
    EXPECT_EQ(answer, (QJsonObject{{"key", "r2"}, {"info", "6533303d"}}));

    LogCapture log;
    browser.write("feedback:receiveLog:" + QByteArray("line\r\nforged: Error").toBase64() + ";");
    browser.flush();
    ASSERT_TRUE(waitFor([&] { return log.contains("receive web log"); }));
    // The line break arrives as the visible characters \r\n, so one message from a page stays one
    // line and cannot pass for a log entry of its own.
    EXPECT_TRUE(log.contains(QStringLiteral("receive web log: line\\r\\nforged: Error")));
}

}  // namespace
