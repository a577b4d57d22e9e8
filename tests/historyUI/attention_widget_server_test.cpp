// The attention panel of the group u1001_1 signed in as its owner u1001 to
// the local organisation server: pages the server holds come in order,
// attention sent by a member and marks set and removed show live, what the
// owner saw is confirmed and recorded by the server, and a plain member's
// changes of others' messages are refused there.
#include "peer_key_bundles.h"
#include "server_history.h"
#include "session_fixture.h"
#include "style_test_support.h"

#include "app/chat_background.h"
#include "app/media_setup.h"
#include "devserver/org_rig.h"
#include "history/history.h"
#include "history/history_text_options.h"
#include "historyUI/attention_model.h"
#include "historyUI/attention_node.h"
#include "historyUI/attention_tree_view.h"
#include "historyUI/attention_widget.h"
#include "historyUI/history_widget.h"
#include "resources/art_resources.h"
#include "storage/settingsvalues.h"
#include "support/test_environment.h"
#include "xmpp/model/remotedestroymessages.h"
#include "xmpp/store/messagestore.h"

#include "protobuf/velkchat.pb.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Runs the attention panel against a live server and checks most steps from two sides: what the
// panel's model lists and what the server's tables hold. One sign-in, made in SetUpTestSuite,
// serves every test, while each test opens its own panel and signs in further members as separate
// clients where it needs them. Changes travel from a member through the server to this client, so
// the tests wait for a condition with a time limit before they look at the result. A test that
// wants to see a live change first waits until the panel's first local page is done.
const QString kGroup = QStringLiteral("u1001_1");

// The group appears in two forms: the bare id in the panel, the stores and the server's tables,
// and the id with '@' and the server's group chat domain wherever a message is addressed.
class AttentionPanelServer : public SessionCore {
protected:
    static void SetUpTestSuite() {
        SessionCore::SetUpTestSuite();
        // The stores are opened before the sign-in, so that whatever the session receives has a
        // place to go.
        stores = new AccountStores(server->domain());
        ASSERT_TRUE(stores->isOpen());
        ASSERT_TRUE(signIn());
        // The organisation keeps the members' and the group's keys; this
        // device learns them before the members write.
        ASSERT_TRUE(learnPeerKeyBundles(*server, {QStringLiteral("u1002"), QStringLiteral("u1003"), kGroup}));
        startStylesAt(k100);
        initHistoryTextOptions();
        initArtResources();
        initEmojiSheetResources();
        App::initMedia();
        App::initBackground(App::kDefaultBackgroundId, QImage(), true);
        // With the security mode off the panel shows only its empty picture and asks the server
        // for nothing, so every test here depends on this setting.
        Local::settings().securityMode = true;
    }
    // Takes things down against the order of the set-up: the histories and the session go while
    // the stores are still open, and the server's side goes last.
    static void TearDownTestSuite() {
        Histories::clear();
        signOut();
        delete stores;
        stores = nullptr;
        SessionCore::TearDownTestSuite();
    }
    // The pointer is null when no panel was opened or when it has already gone, and deleting null
    // does nothing.
    void TearDown() override { delete panel; }

    // The group is set last because that starts the loading, and by then the panel has its size.
    // At 320 high a page of rows overflows the view, which the scrolling test relies on.
    void open() {
        panel = new AttentionWidget();
        panel->resize(420, 320);
        panel->show();
        panel->setGroup(kGroup);
    }
    // Walks the two levels of the model: the root's children are days, and the messages hang below
    // them. The ids come out in the order in which the list shows them.
    QStringList shown() const {
        QStringList ids;
        for (const HistoryItemBase* day : panel->model()->root()->children()) {
            for (const HistoryItemBase* node : day->children()) {
                ids << node->id();
            }
        }
        return ids;
    }
    // The account's marks in the group on the server, by number.
    static QList<int> marks(const QString& account, const QString& table = QStringLiteral("attention_marks")) {
        QList<int> numbers;
        for (const QJsonValue& row : server->rows(table)) {
            const QJsonObject fields = row.toObject();
            if (fields.value("account").toString() == account && fields.value("group_id").toString() == kGroup) {
                numbers << fields.value("seq").toInt();
            }
        }
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }
    // The server's number of a message it stored.
    static int seqOf(const QString& id) {
        for (const QJsonValue& row : server->rows(QStringLiteral("messages"))) {
            if (row.toObject().value("id").toString() == id) {
                return row.toObject().value("seq").toInt();
            }
        }
        return 0;
    }
    static Xmpp::Message* stored(const QString& id) { return Xmpp::XmppMessageStorage::instance()->message(id); }
    // A group text of the member's client, with the attention properties
    // when asked; its id once the server confirmed it and u1001 stored it.
    static QString sendToGroup(OrgRig& member, const QString& text, bool attention) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString to = kGroup + QLatin1Char('@') + server->mucDomain();
        Xmpp::ChatMessage message = textMessage(to, QStringLiteral("group"), id, text);
        message.setSecurity(QStringLiteral("plain"));
        message.setWith(to);
        message.setImMsgType(QStringLiteral("text"));
        message.setTimestamp(QStringLiteral("1"));
        message.setDestroy(QStringLiteral("never_burn"));
        // The mark and the address of the one who set it travel together; without them the message
        // arrives as a plain one that can be marked later.
        if (attention) {
            message.setAttention(QStringLiteral("attention"));
            message.setAttentionSender(member.jid());
        }
        member.rig.client->sendPacket(message);
        EXPECT_FALSE(member.waitForReceipt(id).isNull());
        EXPECT_TRUE(waitUntil([&] { return stored(id) && stored(id)->seqNo() > 0; }, 10000)) << qPrintable(id);
        return id;
    }
    // The member's attention change of a number: whether the server took it.
    static bool memberMarks(OrgRig& member, int seq, bool attention) {
        AttentionMessageManagementRequest request;
        request.set_sessionid(QStringLiteral("%1_%2").arg(member.jid().section('@', 0, 0), kGroup).toStdString());
        request.add_seqnos(quint64(seq));
        request.set_cancel(!attention);
        const QString id = member.sendIq(
            QStringLiteral("set"), QStringLiteral("<attentionmessagemanagement xmlns='%1/protocol/xmpp/iq/"
                                                  "attentionmessagemanagement'><req>%2</req></attentionmessagemanagement>")
                                       .arg(server->namespaceBase(), requestText(request)));
        return member.waitForIq(id).attribute(QStringLiteral("type")) == QLatin1String("result");
    }

    static AccountStores* stores;
    // A panel that is closed deletes itself after sliding away. The guarded pointer turns null
    // then, which is what the last test waits for.
    QPointer<AttentionWidget> panel;
};

AccountStores* AttentionPanelServer::stores = nullptr;

TEST_F(AttentionPanelServer, TheServersPagesComeInOrderAsTheUserScrollsUp) {
    const QString prefix = QStringLiteral("pa");
    const QString room = kGroup + QLatin1Char('@') + server->mucDomain();
    // Seventy-one messages one second apart, with ids from pa-1 to pa-71; "last" is the number of
    // the newest.
    const QJsonObject seeded = server->control(
        QStringLiteral("seed-history"),
        QJsonObject{{"account", account()}, {"peer", kGroup}, {"sender", "u1002"}, {"from", room + "/u1002"},
                    {"template", historyTemplate(room, QStringLiteral("group"), QStringLiteral("never_burn"))}, {"count", 71},
                    {"prefix", prefix}, {"spacing_ms", 1000}});
    const int last = seeded.value("last").toInt();
    ASSERT_GE(last, 71);
    // The server marks the first 70 for u1001; the client holds the 71st,
    // newer than all of them, and the 70th, both without a mark.
    QJsonArray numbers;
    // The last number itself is left out: with last = 71 this marks 1 to 70.
    for (int seq = last - 70; seq < last; ++seq) {
        numbers.append(seq);
    }
    ASSERT_TRUE(server->seed(QJsonObject{{"attention", QJsonObject{{"u1001", QJsonObject{{kGroup, numbers}}}}}}));
    // Dated a minute ahead of now, so that it is newer than everything the pages bring.
    holdMessage(kGroup, prefix + QStringLiteral("-71"), quint64(last), QDateTime::currentMSecsSinceEpoch() + 60000);
    qint64 seventiethTime = 0;
    for (const QJsonValue& row : server->rows(QStringLiteral("messages"))) {
        if (row.toObject().value("id").toString() == prefix + QStringLiteral("-70")) {
            seventiethTime = qint64(row.toObject().value("timestamp_ms").toDouble());
        }
    }
    // Held with the time the server recorded. With any other time it could land out of order
    // between the messages that the pages bring.
    Xmpp::Message* seventieth = holdMessage(kGroup, prefix + QStringLiteral("-70"), quint64(last - 1), seventiethTime);
    // The position in the server's log before the panel opens, so that the count at the end covers
    // only the requests made from here on.
    const int mark = lastReceivedRow(*server);

    open();
    const bool whole = waitUntil(
        [&] {
            // Older pages are asked for only near the top, and each page that arrives moves the
            // view away from it. Every poll therefore scrolls up again. The wait ends when all 70
            // are shown, the server has no more and no request is under way.
            panel->view()->verticalScrollBar()->setValue(0);
            return shown().size() >= 70 && panel->allServerLoaded() && panel->serverRequest().isEmpty();
        },
        60000);
    ASSERT_TRUE(whole) << shown().size() << " shown, request " << panel->serverRequest().toStdString()
                       << ", local " << panel->allLocalLoaded() << ", server " << panel->allServerLoaded();
    QStringList expected;
    for (int n = 1; n <= 70; ++n) {
        expected << QStringLiteral("%1-%2").arg(prefix).arg(n);
    }
    EXPECT_EQ(shown(), expected);
    // The held one the server lists is marked here too.
    EXPECT_TRUE(seventieth->attention());
    // Three pages of 30 at most, each from the oldest shown.
    QList<quint64> from;
    // With last = 71 the pages start at 71, 41 and 12. The first brings 70 down to 41, as 71 has
    // no mark. The second starts at 41 again and reaches 12, which is 29 new ones, and the third
    // brings the remaining 11. The negative length asks for older messages.
    for (const auto& request : requestsAfter<GroupAttentionMessageGetRequest>(*server, mark,
                                                                             QStringLiteral("sessiongroupattentionmessage"))) {
        from << request.second.messageseqno();
        EXPECT_EQ(request.second.len(), -30);
    }
    EXPECT_EQ(from, (QList<quint64>{quint64(last), quint64(last - 30), quint64(last - 59)}));
}

TEST_F(AttentionPanelServer, AttentionAndMarksShowLiveAndTheOwnersReadsAreRecorded) {
    OrgRig bruno(*server, QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("live"));
    ASSERT_TRUE(bruno.signedIn());
    open();
    // Once the local page is done, a row that appears can only have come by the live path.
    ASSERT_TRUE(waitUntil([&] { return !panel->firstPageTask(); }, 10000));

    // Sent as an attention message: shown at once, marked for every member.
    const QString alert = sendToGroup(bruno, QStringLiteral("all hands at ten"), true);
    ASSERT_TRUE(waitUntil([&] { return panel->model()->hasItem(alert); }, 10000));
    const int alertSeq = seqOf(alert);
    for (const char* member : {"u1001", "u1002", "u1003", "u2001"}) {
        EXPECT_TRUE(marks(QString::fromLatin1(member)).contains(alertSeq)) << member;
    }
    // Painted: within a second the owner's read goes to the server.
    panel->grab();
    EXPECT_TRUE(waitUntil([&] { return marks(account(), QStringLiteral("pin_confirmations")).contains(alertSeq); },
                          10000));

    // A plain message marked by the owner, then unmarked.
    const QString plain = sendToGroup(bruno, QStringLiteral("minutes attached"), false);
    // The message is already stored here when sendToGroup returns, so its absence shows that a
    // message without a mark stays out of the panel.
    EXPECT_FALSE(panel->model()->hasItem(plain));
    const int plainSeq = seqOf(plain);
    Xmpp::XmppManager* manager = Xmpp::XmppManager::instance();
    // The call returns the id of its request. The test stops at an empty one, because the wait
    // below would have nothing to wait for.
    ASSERT_FALSE(manager->setGroupAttentionMessage(kGroup, quint64(plainSeq), true).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return panel->model()->hasItem(plain); }, 10000));
    EXPECT_TRUE(marks(account()).contains(plainSeq));
    // Sent after the alert, so it stands below it although its mark came later still: the list
    // goes by the message's time.
    EXPECT_EQ(shown().last(), plain);
    ASSERT_FALSE(manager->setGroupAttentionMessage(kGroup, quint64(plainSeq), false).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !panel->model()->hasItem(plain); }, 10000));
    EXPECT_FALSE(marks(account()).contains(plainSeq));
    // Removing one mark leaves the other row where it is.
    EXPECT_TRUE(panel->model()->hasItem(alert));
}

TEST_F(AttentionPanelServer, APlainMembersChangesOfOthersMessagesAreRefused) {
    OrgRig bruno(*server, QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("manager"));
    OrgRig chiara(*server, QStringLiteral("u1003"), QStringLiteral("demo-1003"), QStringLiteral("member"));
    ASSERT_TRUE(bruno.signedIn());
    ASSERT_TRUE(chiara.signedIn());
    open();
    ASSERT_TRUE(waitUntil([&] { return !panel->firstPageTask(); }, 10000));
    const QString alert = sendToGroup(bruno, QStringLiteral("release freeze"), true);
    const QString own = sendToGroup(chiara, QStringLiteral("my notes"), false);
    ASSERT_TRUE(waitUntil([&] { return panel->model()->hasItem(alert); }, 10000));
    const int alertSeq = seqOf(alert);
    const int ownSeq = seqOf(own);
    // The attention message has marked its number for u1003 too, so the list already holds
    // something that a wrongly accepted change could remove.
    const QList<int> before = marks(QStringLiteral("u1003"));
    ASSERT_TRUE(before.contains(alertSeq));

    // Someone else's message: neither cleared nor marked.
    EXPECT_FALSE(memberMarks(chiara, alertSeq, false));
    const QString other = sendToGroup(bruno, QStringLiteral("agenda"), false);
    EXPECT_FALSE(memberMarks(chiara, seqOf(other), true));
    // Comparing the whole list shows that neither refused request changed anything, neither the
    // mark to be cleared nor the one to be added.
    EXPECT_EQ(marks(QStringLiteral("u1003")), before);
    // The own message, and the manager any message: taken.
    EXPECT_TRUE(memberMarks(chiara, ownSeq, true));
    EXPECT_TRUE(marks(QStringLiteral("u1003")).contains(ownSeq));
    EXPECT_TRUE(memberMarks(bruno, seqOf(own), true));

    // A remote destroy of the attention message by the plain member is
    // refused and the owner's panel keeps it.
    Xmpp::GroupRemoteDestroyMessage destroy(kGroup, {alert});
    chiara.rig.client->sendPacket(destroy);
    // The refusal comes back as a message of type error under the id of the destroy itself.
    const QDomElement refused = chiara.waitFor([&](const QDomElement& e) {
        return e.tagName() == QLatin1String("message") && e.attribute(QStringLiteral("id")) == destroy.id();
    });
    EXPECT_EQ(refused.attribute(QStringLiteral("type")), "error");
    // That nothing happens cannot be waited for as a condition. The pause gives a destroy that was
    // passed on after all the time to reach this client before the panel and the store are
    // checked.
    QTest::qWait(500);
    EXPECT_TRUE(panel->model()->hasItem(alert));
    EXPECT_TRUE(stored(alert));
}

// Debian's slixmpp as the plain member u1003, writing the attention
// properties itself: its group message shows in the owner's panel at once.
TEST_F(AttentionPanelServer, AnAttentionMessageOfAnotherStackShowsLive) {
    open();
    ASSERT_TRUE(waitUntil([&] { return !panel->firstPageTask(); }, 10000));
    // The time in milliseconds keeps the id apart from those of earlier runs.
    const QString id = QStringLiteral("slix-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString chiara = QStringLiteral("u1003@") + server->domain();
    QProcess peer;
    // Errors of the script land in the same output, which the assertion below prints when the
    // confirmation is missing.
    peer.setProcessChannelMode(QProcess::MergedChannels);
    peer.start(QStringLiteral("/usr/bin/python3"),
               {TestEnvironment::sourceDir() + QStringLiteral("/tests/xmpp/session/slixmpp_friend.py"),
                QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                QString::number(server->port()), QStringLiteral("--jid"), chiara + QStringLiteral("/slixmpp"),
                QStringLiteral("--password"), QStringLiteral("demo-1003"), QStringLiteral("--ca"),
                server->certificatePath(), QStringLiteral("--peer"), kGroup + QLatin1Char('@') + server->mucDomain(),
                QStringLiteral("--chattype"), QStringLiteral("group"), QStringLiteral("--id"), id,
                QStringLiteral("--text"), QStringLiteral("Fire drill at noon"), QStringLiteral("--extra"),
                QStringLiteral("message.prop.attention=attention"), QStringLiteral("--extra"),
                QStringLiteral("message.prop.attentionsender=") + chiara, QStringLiteral("--confirm"),
                QStringLiteral("--timeout"), QStringLiteral("60")});
    ASSERT_TRUE(peer.waitForStarted(10000));
    // Waits by polling and not with waitForFinished, which would block this thread's event loop
    // and with it the client that has to receive the message. The limit of 70 seconds lies above
    // the 60 given to the script, so the script can give up by itself and leave its output.
    ASSERT_TRUE(waitUntil([&] { return peer.state() == QProcess::NotRunning; }, 70000));
    const QString output = QString::fromUtf8(peer.readAll());
    ASSERT_TRUE(output.contains(QStringLiteral("confirmed ") + id)) << output.toStdString();
    ASSERT_TRUE(waitUntil([&] { return panel->model()->hasItem(id); }, 10000));
    // The sender is kept as the script wrote it: the plain address, without the /slixmpp resource
    // it signed in with.
    EXPECT_EQ(stored(id)->attentioner(), chiara);
    EXPECT_TRUE(marks(account()).contains(seqOf(id)));
}

// On a real X screen (attention_widget_server_screen_100 and _200): the
// group's chat page, the panel opened over it, then scrolled up with the
// wheel through xdotool; pictured into the build folder at each step.
TEST_F(AttentionPanelServer, OnAScreenThePanelOpensOverTheGroupChatAndScrolls) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        GTEST_SKIP() << "pictures are taken on the X screen only";
    }
    const QString scale = qEnvironmentVariable("TVX_SCREEN_SCALE", QStringLiteral("100"));
    startStylesAt(scale == QLatin1String("200") ? k200 : k100);
    initHistoryTextOptions();
    // Forty older attention messages held here, then one a member sends.
    const qint64 base = QDateTime::currentMSecsSinceEpoch() - 40 * 3600 * 1000LL;
    const QStringList texts = {QStringLiteral("Release train leaves on Thursday"),
                               QStringLiteral("Please review the migration plan before the standup, it touches every service"),
                               QStringLiteral("Freeze"), QStringLiteral("Badges for the new office are at the front desk")};
    for (int n = 1; n <= 40; ++n) {
        Xmpp::Message* held = holdMessage(kGroup, QStringLiteral("sc-%1").arg(n), quint64(5000 + n), base + n * 3600 * 1000LL);
        // The four texts take turns, starting with the second at n = 1. One is long and one is a
        // single word, so rows of different heights are pictured.
        held->setContent(texts.at(n % texts.size()));
        Xmpp::XmppMessageStorage::instance()->setAttention(held->uniqueId());
    }
    OrgRig bruno(*server, QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("screen"));
    ASSERT_TRUE(bruno.signedIn());

    QWidget window;
    window.resize(760, 640);
    // Declared after the window that is its parent, so it is destroyed first and the window no
    // longer has it as a child to delete.
    HistoryWidget page(&window);
    page.setGeometry(window.rect());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The panel opens only over a group's chat, so the group has to be showing before it is asked
    // for.
    page.showHistory(kGroup, QString());
    QTest::qWait(800);
    const QString folder = qEnvironmentVariable("TVX_BINARY_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    // The pause lets slides and pending painting finish before the window is grabbed.
    const auto picture = [&](const QString& name) {
        QTest::qWait(400);
        EXPECT_TRUE(window.grab().save(QStringLiteral("%1/attention-%2-%3.png").arg(folder, name, scale)));
    };

    page.setAttentionPanelShown(true);
    ASSERT_TRUE(page.attentionPanelShown());
    AttentionWidget* opened = page.findChild<AttentionWidget*>();
    ASSERT_TRUE(opened);
    // The page stays the owner; the fixture's pointer only follows the panel, so that the checks
    // below and TearDown see when it is gone.
    panel = opened;
    // One local page holds 30 messages. Of the 40 held here some are still to come, which leaves
    // older rows to scroll to.
    ASSERT_TRUE(waitUntil([&] { return panel->model()->itemCount() >= 30; }, 10000));
    const QString alert = sendToGroup(bruno, QStringLiteral("All hands in the big room at ten"), true);
    ASSERT_TRUE(waitUntil([&] { return panel->model()->hasItem(alert); }, 10000));
    QScrollBar* bar = panel->view()->verticalScrollBar();
    // The view stood at the bottom when the message arrived and has followed it there.
    EXPECT_EQ(bar->value(), bar->maximum());
    picture(QStringLiteral("open"));

    // The wheel over the panel, as the user turns it.
    const QPoint centre = panel->mapToGlobal(panel->rect().center());
    const int before = bar->value();
    // Moves the real pointer, as wheel events go to the window under it. A nonzero exit code,
    // which also covers a tool that cannot be started, ends the test here.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(centre.x()),
                                                           QString::number(centre.y())}),
              0);
    for (int turn = 0; turn < 8; ++turn) {
        // Button 4 is the wheel turned up on X. The short wait after each click lets the view
        // handle it before the next one.
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("4")});
        QTest::qWait(60);
    }
    EXPECT_TRUE(waitUntil([&] { return bar->value() < before; }, 20000));
    picture(QStringLiteral("scrolled"));

    page.setAttentionPanelShown(false);
    EXPECT_FALSE(page.attentionPanelShown());
    // Closing only starts the slide; the panel is deleted at its end, so the pointer turns null
    // some time after the page reports it closed.
    EXPECT_TRUE(waitUntil([&] { return panel.isNull(); }, 20000));
    page.showHistory(QString(), QString());
    // The suite sets the styles once for all its tests, so a run at 200 % has to put them back for
    // those that follow.
    startStylesAt(k100);
    initHistoryTextOptions();
}

}  // namespace
