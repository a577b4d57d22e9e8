// Links of the program's own scheme: read offscreen as a table, and opened
// by the signed-in main widget with doubles of the pages and the share
// chooser; a link that came before the sign-in opens after it. The windows
// of their own, one of each kind, and the held conference box.
#include <QEventLoop>
#include <QFileOpenEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "app/main_widget_parts.h"
#include "boxes/channel_top_article_box.h"
#include "boxes/confirm_box.h"
#include "boxes/workspace_box.h"
#include "core/start_options.h"
#include "kxmpp/stream/client_rig.h"
#include "lang/langtext.h"
#include "page_doubles.h"
#include "window/background_widget.h"
#include "window/internal_link.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "window/standalone_windows.h"
#include "window/title_buttons.h"
#include "window/title_widget.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/peerstore.h"

namespace {

using Kind = InternalLink::Kind;

TEST(InternalLinks, ReadInAnyCaseAndDecoded) {
    struct Case {
        const char* link;
        Kind kind;
        const char* peer;
        bool profile;
        const char* url;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{
             {"qv://resolve/?domain=u1002", Kind::Resolve, "u1002", false, "", ""},
             {"  QV://RESOLVE?DOMAIN=u1002&start=x.y  ", Kind::Resolve, "u1002", false, "", ""},
             {"qv://resolve?domain=u1001_1&startgroup=a-b", Kind::Resolve, "u1001_1", true, "", ""},
             {"qv://resolve?domain=u1002&startgroup=a&more=1", Kind::Resolve, "u1002", true, "", ""},
             {"qv://resolve?domain=u1002/../x", Kind::None, "", false, "", ""},
             {"qv://resolve?domain=", Kind::None, "", false, "", ""},
             {"qv://join?invite=AbC-1.2", Kind::Join, "", false, "", ""},
             {"qv://join?invite=a b", Kind::None, "", false, "", ""},
             {"qv://msg_url?url=http%3A%2F%2Fa.test%2Fx%20y&text=hello%20there", Kind::Share, "", false,
              "http://a.test/x y", "hello there"},
             {"qv://msg_url/?TEXT=first&url=u&text=%E4%BD%A0%E5%A5%BD", Kind::Share, "", false, "u", "\u4f60\u597d"},
             {"qv://msg_url?text=only%20text", Kind::None, "", false, "", "only text"},
             {"qv://msg_url?url=&text=t", Kind::None, "", false, "", "t"},
             {"qv://msg_url?url=a#fragment", Kind::Share, "", false, "a", ""},
             {"qv://addstickers?set=x", Kind::None, "", false, "", ""},
             {"https://resolve?domain=u1002", Kind::None, "", false, "", ""},
             {"", Kind::None, "", false, "", ""},
         }) {
        SCOPED_TRACE(c.link);
        const InternalLink read = readInternalLink(QString::fromUtf8(c.link));
        EXPECT_EQ(read.kind, c.kind);
        EXPECT_EQ(read.peer, QString::fromUtf8(c.peer));
        EXPECT_EQ(read.profile, c.profile);
        EXPECT_EQ(read.url, QString::fromUtf8(c.url));
        EXPECT_EQ(read.text, QString::fromUtf8(c.text));
    }
}

// The chooser of where a shared link or files go: records what it was made
// with.
class ShareChooserDouble : public QWidget, public App::ForwardChooserPart {
public:
    ShareChooserDouble(QWidget* parent, QStringList* log, const QString& line) : QWidget(parent) { log->append(line); }
    QWidget* widget() override { return this; }
    bool hasChosenTarget() const override { return false; }
    QString questionText() const override { return QString(); }
    void forward() override {}
    void cancel() override {}
    void startHide() override { deleteLater(); }
};

// A group's votes or reviews window of the votes folder: records its making
// and its end. reenter runs while it is made, as a nested event loop would.
class GroupWindowDouble : public QWidget {
public:
    GroupWindowDouble(QStringList* log, const QString& line) : log_(log), line_(line) {
        log_->append(line_ + " made");
    }
    ~GroupWindowDouble() override { log_->append(line_ + " gone"); }

protected:
    void closeEvent(QCloseEvent* e) override {
        log_->append(line_ + " closed");
        QWidget::closeEvent(e);
    }

private:
    QStringList* log_;
    QString line_;
};

std::function<void()> reenter;

QWidget* makeGroupWindow(QStringList* log, const char* kind, const QString& group, qint64 id) {
    auto* window = new GroupWindowDouble(log, QStringLiteral("%1 %2 %3").arg(QLatin1String(kind), group).arg(id));
    if (reenter) {
        // The slot comes in again from an event loop run inside the
        // making; a held lock would wait for itself here.
        QEventLoop loop;
        QTimer::singleShot(0, [&loop] {
            auto run = std::move(reenter);
            run();
            loop.quit();
        });
        loop.exec();
    }
    return window;
}

Xmpp::Peer* peer(const char* name) {
    return Xmpp::XmppPeerStorage::instance()->peer(QString::fromLatin1(name));
}

}  // namespace

// The real title bar, with the title menu's hooks of the windows and the
// conference.
class LinksTest : public TitledMainWidgetTest {
protected:
    static void SetUpTestSuite() {
        TitledMainWidgetTest::SetUpTestSuite();
        installPageDoubles(&log);
        App::mainWidgetParts().createShareChooser = [](QWidget* main, const QString& url,
                                                       const QString& text) -> App::ForwardChooserPart* {
            return new ShareChooserDouble(main, &log, "share chooser " + url + " | " + text);
        };
        App::mainWidgetParts().createFilesChooser = [](QWidget* main,
                                                       const QStringList& paths) -> App::ForwardChooserPart* {
            return new ShareChooserDouble(main, &log, "files chooser " + paths.join(" | "));
        };
        App::mainWidgetParts().createGroupVoteWindow = [](const QString& group, qint64 id) {
            return makeGroupWindow(&log, "votes", group, id);
        };
        App::mainWidgetParts().createGroupReviewWindow = [](const QString& group, qint64 id) {
            return makeGroupWindow(&log, "reviews", group, id);
        };
    }
    void SetUp() override {
        MainWidgetTest::SetUp();
        ASSERT_TRUE(waitUntil([] { return peer("u1002") && peer("u1003"); }, 15000));
        ASSERT_TRUE(waitUntil([] { return !mainWidget()->showing(); }, 20000));
    }
    // What the windows of their own recorded since the last call.
    QStringList windowLog() {
        return takeLog().filter(QRegularExpression(QStringLiteral("^(votes|reviews) ")));
    }
    void open(const char* link) {
        log.clear();
        mainWidget()->openInternalUrl(QString::fromLatin1(link));
        settle(100);
    }
};

TEST_F(LinksTest, LinksOpenWhatTheyName) {
    // A link that came before the main widget: its start step opens it.
    pendingInternalLink() = QStringLiteral("qv://resolve?domain=u1003");
    mainWidget()->startMain();
    EXPECT_TRUE(pendingInternalLink().isEmpty());
    EXPECT_TRUE(waitUntil([this] { return chatPage()->open == QStringLiteral("u1003"); }, 20000));

    open("QV://RESOLVE/?DOMAIN=u1002");
    EXPECT_EQ(chatPage()->open, "u1002");
    open("qv://resolve?domain=u9999");
    EXPECT_EQ(chatPage()->open, "u1002") << "an unknown peer opens nothing";
    EXPECT_TRUE(log.filter("made").isEmpty());

    open("qv://resolve?domain=u1003&startgroup=x");
    EXPECT_TRUE(log.contains("profile u1003 made -1 0")) << log.join(" | ").toStdString();

    open("qv://join?invite=abc");
    EXPECT_TRUE(log.filter("made").isEmpty() && log.filter("share").isEmpty());

    open("qv://msg_url?text=alone");
    EXPECT_TRUE(log.filter("share").isEmpty());
    open("qv://msg_url?url=https%3A%2F%2Fdocs.test%2Fa%20b&text=see%20this");
    EXPECT_TRUE(log.contains("share chooser https://docs.test/a b | see this")) << log.join(" | ").toStdString();
}

TEST_F(LinksTest, ALinkHandedOverBeforeTheSignInOpensOnceSignedIn) {
    signOut();
    ASSERT_FALSE(mainWidget());
    QFileOpenEvent event(QUrl(QStringLiteral("qv://resolve?domain=u1003")));
    QCoreApplication::sendEvent(qApp, &event);
    EXPECT_EQ(pendingInternalLink(), QStringLiteral("qv://resolve?domain=u1003"));

    ASSERT_TRUE(signInOnThePage(QStringLiteral("u1001"), QStringLiteral("demo-1001"), false));
    ASSERT_TRUE(mainWidget());
    EXPECT_TRUE(waitUntil([this] { return chatPage()->open == QStringLiteral("u1003"); }, 15000))
        << log.join(" | ").toStdString();
    EXPECT_TRUE(pendingInternalLink().isEmpty());
}

// The store's first load of the account replaces every peer object it
// holds: a page a link opened before it must hold one of those it made.
TEST_F(LinksTest, AProfileALinkOpensAtTheSignInHoldsAPeerTheStoreKeeps) {
    signOut();
    ASSERT_FALSE(mainWidget());
    pendingInternalLink() = QStringLiteral("qv://resolve?domain=u1003&startgroup=x");
    ASSERT_TRUE(signInOnThePage(QStringLiteral("u1001"), QStringLiteral("demo-1001"), false));
    ASSERT_TRUE(waitUntil([] { return mainWidget()->profilePage() != nullptr; }, 15000)) << log.join(" | ").toStdString();
    settle(100);
    auto* page = dynamic_cast<App::OverviewPagePart*>(mainWidget()->profilePage());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->peer(), peer("u1003"));
    EXPECT_EQ(page->peer()->name(), QStringLiteral("u1003"));
}

// Files a later copy was started to send, while this one runs: the user
// picks where they go, once.
TEST_F(LinksTest, FilesHandedOverOpenTheChooserOfWhereTheyGoOnce) {
    log.clear();
    startOptions().sendPaths = QStringList{QStringLiteral("/tmp/a.txt"), QStringLiteral("/tmp/b c.txt")};
    window()->openStartTargets();
    EXPECT_EQ(log.filter("chooser"), QStringList{"files chooser /tmp/a.txt | /tmp/b c.txt"});
    EXPECT_TRUE(startOptions().sendPaths.isEmpty());
    window()->openStartTargets();
    EXPECT_EQ(log.filter("chooser").size(), 1);
}

TEST_F(LinksTest, OneWindowOfEachKindAndOneGroupAtATime) {
    using StandaloneWindows::Kind;
    MainWidget* main = mainWidget();
    main->showGroupVote(QStringLiteral("u1001_1"), 5);
    QPointer<QWidget> votes = StandaloneWindows::current(Kind::GroupVotes);
    ASSERT_TRUE(votes);
    EXPECT_TRUE(votes->isVisible() && !votes->parentWidget());
    EXPECT_EQ(windowLog(), QStringList{"votes u1001_1 5 made"});

    // The same group's votes again: the window comes back as it is, however
    // it was left.
    struct Left {
        const char* how;
        std::function<void(QWidget*)> leave;
    };
    for (const Left& left : std::vector<Left>{{"shown", [](QWidget*) {}},
                                              {"minimised", [](QWidget* w) { w->showMinimized(); }},
                                              {"hidden", [](QWidget* w) { w->hide(); }}}) {
        SCOPED_TRACE(left.how);
        left.leave(votes);
        settle(50);
        main->showGroupVote(QStringLiteral("u1001_1"), 9);
        EXPECT_EQ(StandaloneWindows::current(Kind::GroupVotes), votes.data());
        EXPECT_TRUE(votes->isVisible());
        EXPECT_FALSE(votes->isMinimized());
        EXPECT_TRUE(windowLog().isEmpty());
    }

    // Reviews are a kind of their own; another group's votes replace the
    // first group's window.
    main->showGroupReview(QStringLiteral("u1001_1"), -1);
    main->showGroupVote(QStringLiteral("u1002_7"), 3);
    settle(50);
    EXPECT_FALSE(votes) << "the other group's window is deleted";
    EXPECT_EQ(windowLog(), (QStringList{"reviews u1001_1 -1 made", "votes u1001_1 5 closed", "votes u1002_7 3 made",
                                       "votes u1001_1 5 gone"}));
    EXPECT_EQ(StandaloneWindows::currentGroup(Kind::GroupVotes), QStringLiteral("u1002_7"));
    EXPECT_EQ(StandaloneWindows::currentGroup(Kind::GroupReviews), QStringLiteral("u1001_1"));

    // The slot entered again while its window is made: the inner call is
    // dropped, the outer one finishes.
    reenter = [main] { main->showGroupVote(QStringLiteral("u1001_9"), 1); };
    main->showGroupVote(QStringLiteral("u1001_1"), 2);
    settle(50);
    EXPECT_FALSE(reenter);
    EXPECT_EQ(windowLog(), (QStringList{"votes u1002_7 3 closed", "votes u1001_1 2 made", "votes u1002_7 3 gone"}));
    EXPECT_EQ(StandaloneWindows::currentGroup(Kind::GroupVotes), QStringLiteral("u1001_1"));

    // Closed by the user, it is forgotten; the next call makes a new one.
    StandaloneWindows::current(Kind::GroupVotes)->close();
    settle(50);
    EXPECT_FALSE(StandaloneWindows::current(Kind::GroupVotes));
    main->showGroupVote(QStringLiteral("u1001_1"), 2);
    EXPECT_EQ(windowLog(), (QStringList{"votes u1001_1 2 closed", "votes u1001_1 2 gone", "votes u1001_1 2 made"}));

    // The top articles, once however often asked.
    MainWidget::showTopArticle();
    QPointer<QWidget> articles = StandaloneWindows::current(Kind::TopArticles);
    EXPECT_TRUE(qobject_cast<ChannelTopArticleBox*>(articles));
    MainWidget::showTopArticle();
    EXPECT_EQ(StandaloneWindows::current(Kind::TopArticles), articles.data());

    // The workspace only where the server offers it, under its name or the
    // program's.
    XmppServerInfo::ensureCreated();
    auto& params = XmppServerInfo::instance()->globalParams;
    const auto kept = params;
    struct Offer {
        bool open;
        const char* name;
        const char* title;
    };
    for (const Offer& offer : std::vector<Offer>{{false, "Apps", nullptr}, {true, "Apps", "Apps"}, {true, "", "Workspace"}}) {
        SCOPED_TRACE(offer.name);
        if (QWidget* old = StandaloneWindows::current(Kind::Workspace)) {
            old->close();
            settle(50);
        }
        params.workspace_open = offer.open;
        params.workspace_name = QString::fromLatin1(offer.name);
        MainWidget::showWorkspace();
        auto* workspace = qobject_cast<WorkspaceBox*>(StandaloneWindows::current(Kind::Workspace));
        EXPECT_EQ(workspace != nullptr, offer.title != nullptr);
        if (workspace) {
            EXPECT_EQ(workspace->windowTitle(), QString::fromLatin1(offer.title));
        }
    }
    params = kept;

    // They go with the signed-in account.
    signOut();
    settle(100);
    EXPECT_FALSE(articles);
    for (Kind kind : {Kind::GroupVotes, Kind::GroupReviews, Kind::TopArticles, Kind::Workspace}) {
        EXPECT_FALSE(StandaloneWindows::current(kind));
    }
}

TEST_F(LinksTest, TheHeldConferenceBoxComesBack) {
    MainWidget* main = mainWidget();
    auto* title = dynamic_cast<TitleWidget*>(window()->titleBar());
    ASSERT_TRUE(title);
    EXPECT_NE(TitleWidget::informsText(), langText(lng_menu_inform_video_conference));

    QPointer<AbstractBox> conference = new InformBox(QStringLiteral("in a conference"));
    main->setVideoConference(conference);
    EXPECT_EQ(TitleWidget::informsText(), langText(lng_menu_inform_video_conference));
    EXPECT_TRUE(title->informButton()->isVisible());

    // Shown, covered by another box, and shown again: the same box each
    // time, modal and without shadow, never deleted by the layer it left.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        title->onInformClicked();
        settle(50);
        ASSERT_TRUE(conference);
        BackgroundWidget* layer = window()->layer();
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->box(), conference.data());
        EXPECT_TRUE(layer->modal());
        EXPECT_FALSE(layer->drawsShadow());
        window()->replaceLayer(new InformBox(QStringLiteral("another")));
        settle(50);
    }
    main->showVideoConference();
    settle(400);
    ASSERT_TRUE(conference);
    EXPECT_EQ(window()->layer()->box(), conference.data());

    auto* other = new InformBox(QStringLiteral("not the conference"));
    EXPECT_FALSE(main->destoryVideoConference(other));
    EXPECT_FALSE(main->destoryVideoConference(nullptr));
    EXPECT_TRUE(main->destoryVideoConference(conference));
    EXPECT_FALSE(main->destoryVideoConference(conference));
    delete other;
    EXPECT_FALSE(main->videoConference());
    window()->hideLayer(true);
    settle(400);
    main->showVideoConference();
    EXPECT_FALSE(shownBox()) << "nothing is held any more";
}
