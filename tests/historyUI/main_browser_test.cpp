// The browser window on the messenger signed in as u1001 to the local
// organisation server, with the real chat page and forward chooser: where a
// clicked link or article goes (the browser program over its link socket, or
// the system's handler), and what the browser's buttons ask of the main
// widget through the window's steps, until the sign-out takes them away.
#include "app/cloud_store_requests.h"
#include "boxes/confirm_box.h"
#include "core/path_helpers.h"
#include "history/history.h"
#include "gui/flat_label.h"
#include "gui/text/link_actions.h"
#include "historyUI/history_hider.h"
#include "historyUI/history_input_bar.h"
#include "historyUI/history_widget.h"
#include "historyUI/message_field.h"
#include "kxmpp/stream/client_rig.h"
#include "lang/langtext.h"
#include "chat_page_fixture.h"
#include "storage/settingsvalues.h"
#include "support/runtime_folder.h"
#include "webbroswer/browser_session.h"
#include "webbroswer/browser_window_steps.h"
#include "webbroswer/channel_webbroswer.h"
#include "webbroswer/channel_webbroswer_process.h"
#include "webbroswer/link/link_records.h"
#include "window/background_widget.h"
#include "window/kwindow.h"
#include "window/link_opening.h"
#include "window/main_widget.h"
#include "xmpp/model/message.h"
#include "xmpp/model/peer.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <memory>

namespace {

const char kArticles[] =
    R"([{"article_id":"a1","channel_inner_id":"c9","title":"First","digest":"d","allow_forwarding":true},)"
    R"({"article_id":"a2","channel_inner_id":"c9","title":"Second","digest":"e","allow_forwarding":true}])";

Xmpp::Message* lastMessageOf(const QString& peerName) {
    Xmpp::Peer* peer = Xmpp::XmppPeerStorage::instance()->peer(peerName);
    return peer ? Xmpp::XmppMessageStorage::instance()->message(peer->lastMessage()) : nullptr;
}

}  // namespace

class MainBrowser : public ChatPageTest {
protected:
    void SetUp() override {
        ChatPageTest::SetUp();
        // A link server of the test's own, whose "started" browser program
        // is this process: the test connects to it as the browser would.
        process = std::make_unique<ChannelWebBroswerProcess>(appFolder.path(),
                                                             [] { return QCoreApplication::applicationPid(); });
        process->listen();
        controller = std::make_unique<ChannelWebBroswer>(process.get(), liveBrowserSession());
        browserWindowWas_ = LinkOpening::browserWindow();
        LinkOpening::browserWindow() = {[this] { return filesPresent; }, [this] { return controller.get(); }};
        linkActions().openUrl = [this](const QUrl& url) {
            system << url.toString(QUrl::FullyEncoded);
            return true;
        };
    }
    void TearDown() override {
        LinkOpening::browserWindow() = browserWindowWas_;
        LinkOpening::installLinkActions();
        ChatPageTest::TearDown();
    }

    // The page the browser program is told to show next, "" when none came
    // within the time; connects as the browser program on the first call.
    QString shownPage(int timeoutMs = 3000) {
        if (browser.state() != QLocalSocket::ConnectedState) {
            browser.connectToServer(process->socketPath());
            if (!browser.waitForConnected(5000) || !waitUntil([this] { return process->isConnected(); }, 5000)) {
                return QStringLiteral("<not connected>");
            }
        }
        QString shown;
        waitUntil(
            [&] {
                for (const BrowserLink::RecordText& text : reader.feed(browser.readAll())) {
                    const BrowserLink::Record record = BrowserLink::parseRecord(text);
                    if (record.kind == "event" && record.name == "showUrl") {
                        shown = record.payloadText();
                    } else if (record.kind == "event" && record.name == "showBoxMessage") {
                        boxes << record.payloadText();
                    }
                }
                return !shown.isEmpty();
            },
            timeoutMs);
        return shown;
    }
    // Clicks the link as a message's link does and lets the click's
    // deferred step run.
    void click(const QString& url) {
        system.clear();
        openLinkAddress(url);
        waitUntil([] { return false; }, 50);
    }

    RuntimeFolder runtime;
    QTemporaryDir appFolder;
    std::unique_ptr<ChannelWebBroswerProcess> process;
    std::unique_ptr<ChannelWebBroswer> controller;
    bool filesPresent = true;
    QStringList system;
    QLocalSocket browser;
    BrowserLink::RecordReader reader;
    QStringList boxes;
    LinkOpening::BrowserWindow browserWindowWas_;
};

TEST_F(MainBrowser, WebPagesGoToTheBrowserProgramAndTheRestToTheSystem) {
    struct Case {
        const char* link;
        const char* browser;  // the page shown, "" for none
        const char* system;   // the address the system's handler got, "" for none
    };
    for (const Case& c : std::vector<Case>{
             {"https://docs.test/page?x=1", "https://docs.test/page?x=1", ""},
             {"HTTP://docs.test/a%20b", "HTTP://docs.test/a%20b", ""},
             {"ftp://files.test/pub/", "", "ftp://files.test/pub/"},
             {"https://docs.test/report.PDF", "", "https://docs.test/report.PDF"},
             {"mailto:team@docs.test", "", "mailto:team@docs.test"},
         }) {
        SCOPED_TRACE(c.link);
        click(QString::fromLatin1(c.link));
        EXPECT_EQ(shownPage(*c.browser ? 3000 : 300), QString::fromLatin1(c.browser));
        EXPECT_EQ(system, *c.system ? QStringList{QString::fromLatin1(c.system)} : QStringList());
    }
    // Without the browser program's files the system's browser shows pages.
    filesPresent = false;
    click(QStringLiteral("https://docs.test/page"));
    EXPECT_EQ(system, QStringList{"https://docs.test/page"});
    EXPECT_EQ(shownPage(300), QString());
}

// A link that asks first shows in its question as the system gets it: a
// right-to-left override in a program's name would turn "report<RLO>fdp.exe"
// into what reads as a PDF, a look-alike host would pass for another.
TEST_F(MainBrowser, TheLinkQuestionShowsTheAddressThatOpens) {
    const struct {
        QString link;
        QString shown;
    } cases[] = {
        {QStringLiteral("https://docs.test/report\u202Efdp.exe"),
         QStringLiteral("https://docs.test/report%E2%80%AEfdp.exe")},
        {QStringLiteral("smb://\u0430pple.com/share"), QStringLiteral("smb://xn--pple-43d.com/share")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        click(c.link);
        ASSERT_TRUE(window()->layer());
        auto* box = qobject_cast<ConfirmBox*>(window()->layer()->box());
        ASSERT_TRUE(box);
        const FlatLabel* label = box->findChild<FlatLabel*>();
        ASSERT_TRUE(label);
        EXPECT_TRUE(label->text().endsWith(QStringLiteral("\n") + c.shown)) << label->text().toStdString();
        EXPECT_TRUE(system.isEmpty());
        box->onConfirm();
        EXPECT_EQ(system, QStringList{c.shown});
        window()->hideLayer(true);
    }
}

TEST_F(MainBrowser, ArticlesOpenForTheSignedInUserOrOnTheServersPage) {
    const auto articleOf = [](const QString& address) {
        const QUrl url(address);
        const QUrlQuery query(url);
        return url.path() + QLatin1Char(' ') + query.queryItemValue(QStringLiteral("article_id")) + QLatin1Char(' ') +
               query.queryItemValue(QStringLiteral("username"));
    };
    const QString user = App::hexBase64(QStringLiteral("u1001"));
    mainWidget()->openChannelArticle(QStringLiteral("c9"), QStringLiteral("a1"), QString::fromLatin1(kArticles));
    // The browser program is started once the click's deferred step ran.
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(articleOf(shownPage()), QStringLiteral("/app/show_article a1 ") + user);
    EXPECT_TRUE(system.isEmpty());

    filesPresent = false;
    mainWidget()->openChannelArticle(QStringLiteral("c9"), QStringLiteral("a2"), QString::fromLatin1(kArticles));
    ASSERT_TRUE(waitUntil([this] { return !system.isEmpty(); }, 20000));
    EXPECT_EQ(articleOf(system.first()), QStringLiteral("/app/show_article a2 ") + user);
    EXPECT_TRUE(system.first().startsWith(QStringLiteral("https://")));
    EXPECT_EQ(shownPage(300), QString());
}

// The browser's store, share and window requests, as its buttons send them,
// reach the real main widget.
TEST_F(MainBrowser, TheBrowsersButtonsReachTheMainWidget) {
    const QString self = QStringLiteral("u1001"), friendName = QStringLiteral("u1002");
    ASSERT_TRUE(browserWindowSteps().hasMainWidget());
    EXPECT_EQ(browserWindowSteps().workArea(), window()->psWorkArea());
    EXPECT_FALSE(browserWindowSteps().workArea().isEmpty());

    // A page: stored as a text to the own chat, queued for the notebook.
    controller->openUrl(QStringLiteral("https://docs.test/keep"), false);
    ASSERT_EQ(shownPage(), QStringLiteral("https://docs.test/keep"));
    controller->onStoreToVelk();
    Xmpp::Message* stored = lastMessageOf(self);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->content(), QStringLiteral("https://docs.test/keep"));
    EXPECT_EQ(App::takeCloudStoreRequest(stored->uniqueId(), false), App::kCollectedCloudCategory);

    // Shared: the link chooser, whose chat takes the address in its field.
    controller->onShareToFriend();
    auto* chooser = dynamic_cast<HistoryHider*>(mainWidget()->forwardChooser());
    ASSERT_TRUE(chooser);
    mainWidget()->confirmForwardTarget(friendName);
    chooser->forward();
    ASSERT_TRUE(waitUntil([&] { return page()->history() && page()->history()->peerName() == friendName; }, 20000));
    EXPECT_TRUE(page()->inputBar()->field()->toPlainText().startsWith(QStringLiteral("https://docs.test/keep")));
    page()->inputBar()->field()->clear();

    // An article: one article message per element into the own chat.
    controller->openArticle(self, QStringLiteral("c9"), QStringLiteral("a1"), QString::fromLatin1(kArticles));
    ASSERT_FALSE(shownPage().isEmpty());
    const QString before = lastMessageOf(self)->uniqueId();
    controller->onStoreToVelk();
    Xmpp::Message* second = lastMessageOf(self);
    ASSERT_TRUE(second && second->uniqueId() != before);
    EXPECT_EQ(second->type(), Xmpp::Message::ChannelArticle);
    EXPECT_EQ(QJsonDocument::fromJson(second->content().toUtf8()).array().at(0).toObject().value("article_id"),
              QJsonValue(QStringLiteral("a2")));
    EXPECT_EQ(App::takeCloudStoreRequest(second->uniqueId(), false), App::kCollectedCloudCategory);
    EXPECT_EQ(App::takeCloudStoreRequest(second->prev(), false), App::kCollectedCloudCategory);
    // ... and shared through the articles' chooser.
    controller->onShareToFriend();
    auto* articles = dynamic_cast<HistoryHider*>(mainWidget()->forwardChooser());
    ASSERT_TRUE(articles && articles != chooser);
    EXPECT_TRUE(articles->hasContent());
    articles->startHide();

    // The raise after a share brings a minimised window back.
    window()->showMinimized();
    browserWindowSteps().raiseMainWindow();
    EXPECT_FALSE(window()->isMinimized());
}

TEST_F(MainBrowser, AfterTheSignOutTheBrowsersRequestsDoNothing) {
    BrowserWindowSteps* signedIn = &browserWindowSteps();
    ASSERT_TRUE(signedIn->hasMainWidget());
    signOut();
    ASSERT_FALSE(mainWidget());
    EXPECT_FALSE(browserWindowSteps().hasMainWidget());
    // Once the widget is gone, its steps are no longer in force.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(&browserWindowSteps(), signedIn);
    // The store is answered, and says nothing was stored.
    controller->openUrl(QStringLiteral("https://docs.test/late"), false);
    ASSERT_EQ(shownPage(), QStringLiteral("https://docs.test/late"));
    boxes.clear();
    controller->onStoreToVelk();
    waitUntil([&] {
        shownPage(50);
        return !boxes.isEmpty();
    });
    EXPECT_EQ(boxes, QStringList{langText(lng_channel_webbroswer_box_store_failed)});
}
