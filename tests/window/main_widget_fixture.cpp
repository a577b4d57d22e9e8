/*
 * Signs a user in to a local server and gives tests the window's own main widget, with child
 * widgets that write down what is asked of them. The suite setup puts the factories of those
 * recorders in place before a sign-in builds the main widget, and SetUp then signs in and waits
 * until the session is online. The log, the notices and the audio double are static and shared by
 * the whole suite, so SetUp clears them for each test. Messages go into the real message store,
 * and the free functions at the end search the server's rows or a widget's children for what a
 * test expects.
 */
#include "main_widget_fixture.h"

#include "app/message_item.h"
#include "app/window_pages.h"
#include "history/history.h"
#include "history/history_seam.h"
#include "kxmpp/stream/client_rig.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "window/window_hooks.h"
#include "xmpp/model/message.h"
#include "xmpp/model/peer.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

// Static because the suite setup is static and the recorders keep a pointer to the log, which has
// to outlive them.
QStringList MainWidgetTest::log;
RecordingAudio MainWidgetTest::audio;
QStringList MainWidgetTest::notices;

bool RecordingChatList::loadDialogs() {
    log_->append("load dialogs");
    // As the chat list does once its stored dialogs are in.
    Xmpp::XmppManager::instance()->fetchAllData();
    return true;
}

void RecordingChatList::sortKeyChanged(History* history) {
    log_->append("sorted " + history->peerName());
}

// Tests match whole lines, here "unread u1002 <message id>", so a change of wording breaks them.
void RecordingChatPage::newUnreadMessage(History* history, App::MessageItem* item) {
    log_->append("unread " + history->peerName() + " " + item->uniqueId());
}

void RecordingChatPage::peerUpdated(Xmpp::Peer* peer) {
    log_->append("peer updated " + (peer ? peer->name() : QStringLiteral("none")));
}

void MainWidgetTest::SetUpTestSuite() {
    // As the program does: the log-out empties the histories.
    installHistorySeam();
    LoginWindowTest::SetUpTestSuite();
    // The window makes its own main widget.
    App::windowPages().createMain = nullptr;
    // The factories are called when the main widget is built, so a suite that wants another page
    // replaces its factory after this setup and before the first sign-in.
    App::MainWidgetParts& parts = App::mainWidgetParts();
    parts.createChatList = [](QWidget* parent) { return new RecordingChatList(parent, &log); };
    parts.createChatPage = [](QWidget* parent) { return new RecordingChatPage(parent, &log); };
    parts.createChatHeader = [](QWidget* parent) { return new RecordingHeader(parent, &log); };
    parts.createSidePanel = [](QWidget* parent) { return new RecordingSidePanel(parent, &log); };
    setMainAudio(&audio);
    newMessageNotice() = [](const QString& line, const QString& id) { notices << line + " | " + id; };
}

// The base goes first, while the audio double and the notice hook are still in place for anything
// that calls them during the shutdown. The reset afterwards keeps a later suite in the same
// program from inheriting them.
void MainWidgetTest::TearDownTestSuite() {
    LoginWindowTest::TearDownTestSuite();
    App::mainWidgetParts() = App::MainWidgetParts();
    setMainAudio(nullptr);
    newMessageNotice() = nullptr;
}

void MainWidgetTest::SetUp() {
    LoginWindowTest::SetUp();
    audio.reset();
    ASSERT_TRUE(signInOnThePage(QStringLiteral("u1001"), QStringLiteral("demo-1001"), false));
    ASSERT_TRUE(mainWidget());
    // The main widget exists before the session is online. What the recorders log until then is
    // dropped below, so a test sees only what it caused itself.
    ASSERT_TRUE(waitUntil(
        [] { return Xmpp::XmppManager::instance()->connectProgress == Xmpp::XmppManager::ProgressOnline; },
        30000));
    log.clear();
    notices.clear();
}

void MainWidgetTest::TearDown() {
    LoginWindowTest::TearDown();
}

// Null without a window, without a main page, or when the page is of another type, so it may be
// asked before the sign-in.
MainWidget* MainWidgetTest::mainWidget() {
    App::WindowPage* page = window() ? window()->mainPage() : nullptr;
    return page ? dynamic_cast<MainWidget*>(page) : nullptr;
}

RecordingChatList* MainWidgetTest::chatList() const {
    return static_cast<RecordingChatList*>(mainWidget()->dialogsWidget());
}

// Unchecked cast: a suite that puts in its own chat page must derive it from RecordingChatPage to
// use this.
RecordingChatPage* MainWidgetTest::chatPage() const {
    return static_cast<RecordingChatPage*>(mainWidget()->historyWidget());
}

Xmpp::Message* MainWidgetTest::storeMessage(const QString& id, const QString& with, const QString& src, bool sent,
                                            int type) {
    auto* message = new Xmpp::Message(id);
    message->setWith(with);
    message->setSrc(src);
    message->setType(Xmpp::Message::ChatMessageType(type));
    // Made from the id so that a test can foretell it, for instance as the quoted text of a reply.
    message->setContent(QStringLiteral("text ") + id);
    // An underscore in the peer's name decides: u1001_1 is a group chat, u1002 a single one. A
    // name such as bot_helpdesk counts as a group here too.
    message->setChatType(with.contains(QLatin1Char('_')) ? Xmpp::Message::GroupChat : Xmpp::Message::SingleChat);
    message->setDir(sent ? Xmpp::Message::Send : Xmpp::Message::Recv);
    message->setReadState(sent ? Xmpp::Message::Sent : Xmpp::Message::Unread);
    message->setTimestamp(QString::number(QDateTime::currentMSecsSinceEpoch()));
    Xmpp::XmppMessageStorage* store = Xmpp::XmppMessageStorage::instance();
    store->addMessage(with, message);
    // A message of no known peer stays out of the chains; the store holds it
    // all the same, as the session's parked messages are held.
    if (store->message(id) != message) {
        store->insert(id, message);
    }
    return message;
}

// Empties the log as it reads it, so two calls in a row tell two steps of a test apart.
QStringList MainWidgetTest::takeLog() {
    QStringList taken = log;
    log.clear();
    return taken;
}

QString MainWidgetTest::takeShownBoxText() {
    // Read before the layer is hidden, as the box goes with it. With no box shown the text is
    // empty.
    const QString text = shownBox() ? shownBoxText() : QString();
    window()->hideLayer(true);
    settle(50);
    return text;
}

void TitledMainWidgetTest::SetUpTestSuite() {
    // Before the window is made, which makes its title bar then.
    fillWindowHooks();
    MainWidgetTest::SetUpTestSuite();
}

// Gives -1 when no row has the id. The number is read through a QVariant, which takes it from a
// JSON number as well as from a string.
qint64 serverSeqOf(DevServer& server, const QString& messageId) {
    for (const QJsonValue& row : server.rows(QStringLiteral("messages"))) {
        if (row.toObject().value(QStringLiteral("id")).toString() == messageId) {
            return row.toObject().value(QStringLiteral("seq")).toVariant().toLongLong();
        }
    }
    return -1;
}

// One row has to match in all three values. The seq is the server's number for the message, as
// serverSeqOf finds it.
bool filedInCloudCategory(DevServer& server, const QString& account, qint64 category, qint64 seq) {
    for (const QJsonValue& row : server.rows(QStringLiteral("category_messages"))) {
        const QJsonObject o = row.toObject();
        if (o.value(QStringLiteral("account")).toString() == account &&
            o.value(QStringLiteral("category")).toVariant().toLongLong() == category &&
            o.value(QStringLiteral("seq")).toVariant().toLongLong() == seq) {
            return true;
        }
    }
    return false;
}

// Of children at 10, 200 and a hidden one at 300, the one at 200 is returned; on a tie the first
// found stays. The search also goes into nested children, whose x counts from their own parent.
// Null when all are hidden or there are none.
QWidget* rightmostShownChild(QWidget* parent) {
    QWidget* found = nullptr;
    for (auto* child : parent->findChildren<QWidget*>()) {
        if (!child->isHidden() && (!found || child->x() > found->x())) {
            found = child;
        }
    }
    return found;
}
