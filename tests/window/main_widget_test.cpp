// The main widget as the window makes it after a real sign-in to the local
// organisation server: what its children are asked when the session's
// events arrive, the receipts on the real message store, the start link's
// targets and the account-wide events.
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include "app/app_registry.h"
#include "app/media_records.h"
#include "app/quitting.h"
#include "app/services.h"
#include "boxes/confirm_box.h"
#include "core/start_options.h"
#include "boxes/members_read_box.h"
#include "boxes/simple_list_box.h"
#include "gui/box_button.h"
#include "history/history.h"
#include "history/history_item.h"
#include "history/records/media_records.h"
#include "kxmpp/stream/client_rig.h"
#include "lang/langtext.h"
#include "main_widget_fixture.h"
#include "storage/localfilekeys.h"
#include "storage/settingsvalues.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "voip/audio_keys.h"
#include "window/background_widget.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "window/read_status_request.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

using Xmpp::Message;
using Xmpp::XmppManager;

namespace {

XmppManager* manager() {
    return XmppManager::instance();
}

Xmpp::XmppPeerStorage* peers() {
    return Xmpp::XmppPeerStorage::instance();
}

Xmpp::XmppMessageStorage* messages() {
    return Xmpp::XmppMessageStorage::instance();
}

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace

TEST_F(MainWidgetTest, TheWindowMakesItBelowTheTitleBarAndStartsItOnce) {
    MainWidget* widget = mainWidget();
    EXPECT_TRUE(widget->started());
    EXPECT_EQ(widget->y(), 39);
    EXPECT_EQ(widget->width(), window()->width());
    EXPECT_TRUE(widget->dialogsWidget());
    EXPECT_TRUE(widget->historyWidget());
    // The window's resize reaches it; its place stays below the title bar.
    window()->resize(900, 700);
    EXPECT_EQ(widget->size(), QSize(900, 700 - 39));
    EXPECT_EQ(widget->y(), 39);
    widget->onParentResize(QSize(640, 400));
    EXPECT_EQ(widget->geometry(), QRect(0, 39, 640, 400));
}

// Each event of the session manager reaches its slot: what the slot asks
// of the children is the effect seen.
TEST_F(MainWidgetTest, TheSessionsEventsReachTheirSlots) {
    chatPage()->open = QStringLiteral("u1002");
    Xmpp::Group* group = peers()->group(QStringLiteral("u1001_1"));
    Xmpp::User* user = peers()->user(QStringLiteral("u1002"));
    ASSERT_TRUE(group && user);
    struct Case {
        const char* event;
        std::function<void()> emitIt;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"remoteDestroyReceived", [] { emit manager()->remoteDestroyReceived("u1002", {"a", "b"}); },
         "remote destroy u1002 a,b"},
        {"peerRemoteDestroyReceived", [] { emit manager()->peerRemoteDestroyReceived("u1002", "u1001", 77); },
         "chat destroy u1002 u1001 77"},
        {"peersGroupMembersRemoved",
         [group] { emit manager()->peersGroupMembersRemoved(group, {"u2001"}); }, "members left u1001_1 u2001"},
        {"receiveAttentionMsg", [] { emit manager()->receiveAttentionMsg("u1002"); }, "attention bar"},
        {"receiveAtMsg", [] { emit manager()->receiveAtMsg("u1002"); }, "attention bar"},
        {"receiveReplayMsg", [] { emit manager()->receiveReplayMsg("u1002"); }, "attention bar"},
        {"peersUserUpdated", [user] { emit manager()->peersUserUpdated(user); }, "row u1002"},
        {"peersGroupUpdated", [group] { emit manager()->peersGroupUpdated(group); }, "row u1001_1"},
        {"peersGroupAdded", [group] { emit manager()->peersGroupAdded(group); }, "peer updated u1001_1"},
        {"cleanSessionUnreadReceived", [] { emit manager()->cleanSessionUnreadReceived("u1003"); }, "row u1003"},
        {"deleteSessionReceived", [] { emit manager()->deleteSessionReceived("u1003"); }, "messages removed u1003"},
    };
    for (const Case& c : cases) {
        takeLog();
        c.emitIt();
        EXPECT_TRUE(takeLog().contains(c.expected)) << c.event;
    }
    // Attention indicators of a chat that is not open change nothing.
    emit manager()->receiveAtMsg(QStringLiteral("u1003"));
    EXPECT_TRUE(takeLog().isEmpty());
}

// The server's own pushes, as the organisation's tools make them.
TEST_F(MainWidgetTest, AGroupChangedOnTheServerRefreshesItsRowAndTheOpenChat) {
    const QJsonObject answer = server->control(
        QStringLiteral("change-group"), QJsonObject{{"group", "u1001_1"}, {"fields", QJsonObject{{"subject", "Renamed"}}}});
    ASSERT_TRUE(answer.value(QStringLiteral("ok")).toBool()) << QJsonDocument(answer).toJson().toStdString();
    EXPECT_TRUE(waitUntil([] { return log.contains(QStringLiteral("row u1001_1")); }, 15000));
    EXPECT_TRUE(log.contains(QStringLiteral("peer updated u1001_1")));
}

TEST_F(MainWidgetTest, TheItemsLayoutAndHighlightQuestionsReachTheChatPage) {
    App::MainWidgetSeam* seam = mainWidget();
    chatPage()->highlighted = QStringLiteral("m7");
    takeLog();
    seam->itemResized(nullptr, true);
    seam->stopHighlight();
    EXPECT_EQ(takeLog(), (QStringList{QStringLiteral("item resized all 1"), QStringLiteral("highlight stopped")}));
    EXPECT_EQ(seam->highlightElapsed(QStringLiteral("m7")), 120);
    EXPECT_EQ(seam->highlightElapsed(QStringLiteral("m8")), 0);
}

TEST_F(MainWidgetTest, APhotoChangeAlsoUpdatesTheDialogs) {
    int dialogs = 0;
    QObject::connect(mainWidget(), &MainWidget::dialogsUpdated, [&dialogs] { ++dialogs; });
    emit mainWidget()->peerPhotoChanged(peers()->user(QStringLiteral("u1002")));
    EXPECT_EQ(dialogs, 1);
}

TEST_F(MainWidgetTest, AChatSwitchAskedInsideASlotHappensAfterItReturns) {
    bool switchedInside = true;
    // A slot of the session's signal that asks for a chat through the link.
    QMetaObject::Connection probe =
        QObject::connect(manager(), &XmppManager::receiveAtMsg, mainWidget(), [this, &switchedInside] {
            mainWidget()->openPeerLink(QStringLiteral("u1002"), false);
            switchedInside = chatPage()->open == QStringLiteral("u1002");
        });
    emit manager()->receiveAtMsg(QStringLiteral("u1003"));
    QObject::disconnect(probe);
    EXPECT_FALSE(switchedInside);
    EXPECT_TRUE(waitUntil([this] { return chatPage()->open == QStringLiteral("u1002"); }, 20000));
    // An unknown peer opens nothing.
    mainWidget()->openPeerLink(QStringLiteral("u999999"), false);
    settle(100);
    EXPECT_EQ(chatPage()->open, QStringLiteral("u1002"));
}

TEST_F(MainWidgetTest, ReceiptsOnlyRaiseASentMessagesStateAndMakeItSuccess) {
    const QString id = newId();
    Message* message = storeMessage(id, QStringLiteral("u1002"), QStringLiteral("u1001"), true);
    message->setState(Message::Inprogress);
    emit manager()->recvReceiptReceived(QStringLiteral("u1002"), id);
    EXPECT_EQ(message->state(), Message::Success);
    EXPECT_EQ(message->readState(), Message::peerReceived);
    emit manager()->readReceiptReceived(QStringLiteral("u1002"), id);
    EXPECT_EQ(message->readState(), Message::peerRead);
    EXPECT_TRUE(message->mediaIsRead());
    // A receive receipt arriving late keeps the read; an Error goes.
    message->setState(Message::Error);
    emit manager()->recvReceiptReceived(QStringLiteral("u1002"), id);
    EXPECT_EQ(message->readState(), Message::peerRead);
    EXPECT_EQ(message->state(), Message::Success);
    // Stored as it is now.
    EXPECT_EQ(Message::valueByIDAndValueName(id, QStringLiteral("readState"), false).toInt(), int(Message::peerRead));
    EXPECT_EQ(Message::valueByIDAndValueName(id, QStringLiteral("state"), false).toInt(), int(Message::Success));

    // A received message's state only falls.
    const QString received = newId();
    Message* in = storeMessage(received, QStringLiteral("u1002"), QStringLiteral("u1002"), false);
    in->setReadState(Message::Read);
    emit manager()->recvReceiptReceived(QStringLiteral("u1002"), received);
    EXPECT_EQ(in->readState(), Message::Read);
}

TEST_F(MainWidgetTest, AReceiptForAnUnknownOrForeignMessageChangesNothing) {
    LogCapture capture;
    const QString missing = newId();
    emit manager()->readReceiptReceived(QStringLiteral("u1002"), missing);
    EXPECT_TRUE(capture.contains(QStringLiteral("no valid message ") + missing));

    // A peer naming another chat's message reaches nothing of it.
    const QString other = newId();
    Message* message = storeMessage(other, QStringLiteral("u1003"), QStringLiteral("u1001"), true);
    message->setState(Message::Error);
    emit manager()->readReceiptReceived(QStringLiteral("u1002"), other);
    emit manager()->groupSomeoneReadReceiptReceived(QStringLiteral("u1001_1"), other);
    EXPECT_EQ(message->readState(), Message::Sent);
    EXPECT_EQ(message->state(), Message::Error);
    emit manager()->burnReceiptReceived(QStringLiteral("u1002"), {other});
    emit manager()->deleteLocalMsgReceived(QStringLiteral("u1002"), {other});
    emit manager()->groupAllBurntReceiptReceived(QStringLiteral("u1001_1"), other);
    EXPECT_TRUE(messages()->isStored(other));
    EXPECT_TRUE(messages()->message(other));
}

TEST_F(MainWidgetTest, BurnsAndDeletionsRemoveOnlyTheConversationsMessages) {
    // A burn reaches the chat's messages either way: the receipt kept only
    // what its sender read, the peer what it was sent, another device of the
    // account what it read there.
    const QString sent = newId();
    const QString fromThem = newId();
    storeMessage(sent, QStringLiteral("u1002"), QStringLiteral("u1001"), true);
    storeMessage(fromThem, QStringLiteral("u1002"), QStringLiteral("u1002"), false);
    chatPage()->open = QStringLiteral("u1002");
    takeLog();
    emit manager()->burnReceiptReceived(QStringLiteral("u1002"), {sent, fromThem, newId()});
    EXPECT_FALSE(messages()->isStored(sent));
    EXPECT_FALSE(messages()->isStored(fromThem));
    const QStringList seen = takeLog();
    EXPECT_TRUE(seen.contains(QStringLiteral("messages changed u1002")));
    EXPECT_TRUE(seen.contains(QStringLiteral("messages removed u1002")));
    // Another device of the account deletes any message of the chat.
    const QString deleted = newId();
    storeMessage(deleted, QStringLiteral("u1002"), QStringLiteral("u1002"), false);
    emit manager()->deleteLocalMsgReceived(QStringLiteral("u1002"), {deleted});
    EXPECT_FALSE(messages()->isStored(deleted));

    // A self-destroy message the phone read while this computer was off
    // comes back with the server's status "destroyed", and burns then.
    const QString readElsewhere = newId();
    Message* unread = storeMessage(readElsewhere, QStringLiteral("u1002"), QStringLiteral("u1002"), false);
    unread->setBurnType(Message::BurnShould);
    manager()->updateMsgStatusFromServer(5, unread);
    EXPECT_FALSE(messages()->isStored(readElsewhere));

    // A group's burn of one id does what a burn list with it does.
    for (const bool asList : {false, true}) {
        const QString id = newId();
        storeMessage(id, QStringLiteral("u1001_1"), QStringLiteral("u1001"), true);
        if (asList) {
            emit manager()->burnReceiptReceived(QStringLiteral("u1001_1"), {id});
        } else {
            emit manager()->groupAllBurntReceiptReceived(QStringLiteral("u1001_1"), id);
        }
        EXPECT_FALSE(messages()->isStored(id)) << asList;
    }
}

// A destroyed conversation loses one side's messages of that chat alone:
// the account's own when it destroys it, the peer's before the time of the
// peer's destroy.
TEST_F(MainWidgetTest, AConversationsDestroyTakesOneSidesMessagesOfThatChat) {
    const QString peer = QStringLiteral("u1003");
    const QString mine = newId(), theirs = newId(), elsewhere = newId();
    storeMessage(mine, peer, QStringLiteral("u1001"), true);
    storeMessage(theirs, peer, peer, false);
    storeMessage(elsewhere, QStringLiteral("u1002"), QStringLiteral("u1001"), true);
    mainWidget()->remoteDestroyConversation(peer);
    EXPECT_FALSE(messages()->isStored(mine));
    EXPECT_TRUE(messages()->isStored(theirs));
    EXPECT_TRUE(messages()->isStored(elsewhere));

    QTest::qWait(5);
    const qint64 destroyedAt = QDateTime::currentMSecsSinceEpoch();
    QTest::qWait(5);
    const QString later = newId();
    storeMessage(later, peer, peer, false);
    emit manager()->peerRemoteDestroyReceived(peer, peer, qulonglong(destroyedAt));
    EXPECT_FALSE(messages()->isStored(theirs));
    EXPECT_TRUE(messages()->isStored(later));
    EXPECT_TRUE(messages()->isStored(elsewhere));
    // A receipt naming the account removes none of its messages.
    const QString kept = newId();
    storeMessage(kept, peer, QStringLiteral("u1001"), true);
    emit manager()->peerRemoteDestroyReceived(peer, QStringLiteral("u1001"), 0);
    EXPECT_TRUE(messages()->isStored(kept));
}

// The chat page makes no copy (the cache takes no voice data, the chat is
// gone): the failed message is what the user has left, and it stays.
TEST_F(MainWidgetTest, AResendWhoseCopyIsNotMadeKeepsTheFailedMessage) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kept.jpg"));
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(file, "JPG"));
    struct Case {
        int type;
        QString notice;
    };
    const Case cases[] = {
        {Message::Audio, QStringLiteral("Could not resend this audio")},
        {Message::Image, QStringLiteral("Could not resend this photo")},
        {Message::Video, QStringLiteral("Could not resend this file")},
        {Message::File, QStringLiteral("Could not resend this file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const QString id = newId();
        Message* failed = storeMessage(id, QStringLiteral("u1002"), QStringLiteral("u1001"), true, c.type);
        failed->setState(Message::Error);
        AudioRecord* voice = App::audioRecordById(id);
        voice->duration = 2;
        voice->data = QByteArray(2000, '\x11');
        Local::setLocalFilePath(id, LocalFileRecord::fromPath(file));
        ASSERT_FALSE(MainWidget::keptFile(id).isEmpty());

        mainWidget()->resendFailedMsg(QStringLiteral("u1002"), id);
        EXPECT_EQ(takeShownBoxText(), c.notice);
        EXPECT_TRUE(messages()->isStored(id));
        EXPECT_EQ(failed->state(), Message::Error);
    }
}

TEST(ReadStatusRequestTest, OnlyItsOwnAnswerWithinTenSecondsShowsOnce) {
    struct Case {
        const char* name;
        const char* answer;
        qint64 afterMs;
        bool shown;
    };
    const Case cases[] = {
        {"at once", "r1", 0, true},
        {"at the limit", "r1", 10000, true},
        {"one ms late", "r1", 10001, false},
        {"another request's", "r2", 0, false},
    };
    for (const Case& c : cases) {
        ReadStatusRequest request;
        request.sent(QStringLiteral("r1"), 5000);
        EXPECT_EQ(request.takeAnswer(QString::fromLatin1(c.answer), 5000 + c.afterMs), c.shown) << c.name;
        // Used up by its own answer only; a second answer shows nothing.
        EXPECT_EQ(request.pending(), QLatin1String(c.answer) != QLatin1String("r1")) << c.name;
        EXPECT_FALSE(request.takeAnswer(QStringLiteral("r1"), 5000 + c.afterMs) && QLatin1String(c.answer) == QLatin1String("r1")) << c.name;
    }
    ReadStatusRequest none;
    EXPECT_FALSE(none.takeAnswer(QString(), 0));
}

TEST_F(MainWidgetTest, OnlyALoginConflictLogsOut) {
    for (const Xmpp::XmppAuthFailCode code : {Xmpp::AuthFailBadPassword, Xmpp::AuthFailAccountLocked,
                                              Xmpp::AuthFailTooManySessions, Xmpp::AuthFailConnection}) {
        mainWidget()->onLoginConflict(code);
        EXPECT_TRUE(mainWidget()) << int(code);
    }
    EXPECT_EQ(audio.stops, 0);
    emit manager()->loginFailed(Xmpp::AuthFailConflict, QStringLiteral("conflict"));
    EXPECT_TRUE(waitUntil([] { return introPage() && !window()->mainPage(); }, 10000));
    // What played goes with the records the log-out frees.
    EXPECT_EQ(audio.stops, 1);
}

TEST_F(MainWidgetTest, ADeleteAllClearsTheOwnChatEvenWithNothingElseStored) {
    const QString own = newId();
    storeMessage(own, QStringLiteral("u1001"), QStringLiteral("u1001"), true);
    takeLog();
    emit manager()->deleteAllDialog();
    EXPECT_FALSE(messages()->isStored(own));
    const QStringList seen = takeLog();
    EXPECT_TRUE(seen.contains(QStringLiteral("messages removed u1001")));
    // The own chat keeps its row; the others lose theirs.
    EXPECT_FALSE(seen.contains(QStringLiteral("row removed u1001")));
    EXPECT_TRUE(seen.contains(QStringLiteral("row removed u1002")));
    EXPECT_TRUE(seen.contains(QStringLiteral("row removed u1001_1")));
}

TEST_F(MainWidgetTest, AReloadWaitsForTheDialogsAndStopsWhatPlays) {
    LogCapture capture;
    chatList()->loading = true;
    emit mainWidget()->securityModeChange();
    EXPECT_EQ(audio.stops, 0);
    QTest::qWait(2300);
    EXPECT_EQ(capture.text().count(QStringLiteral("now in dialogs loading, delay to reload")), 3);
    takeLog();
    chatList()->loading = false;
    EXPECT_TRUE(waitUntil([] { return audio.stops == 1; }, 20000));
    const QStringList seen = takeLog();
    for (const char* step : {"side panel cleared", "page cleared", "clear rows", "load contacts", "load groups",
                             "load dialogs", "list activated"}) {
        EXPECT_TRUE(seen.contains(QString::fromLatin1(step))) << step;
    }
    EXPECT_EQ(audio.stops, 1);
}

namespace {

// The calls' shut-down steps, counted.
struct CountingConference : App::ConferenceSeam {
    void shutDownSipAgent() override { ++agentStops; }
    void releaseEngine() override { ++engineReleases; }
    int agentStops = 0;
    int engineReleases = 0;
};

}  // namespace

// Run alone: the program counts as quitting afterwards.
TEST_F(MainWidgetTest, TheTlsFailureBoxIsModalAndItsClosingExitsOnce) {
    LogCapture capture;
    CountingConference conference;
    App::ConferenceSeam* before = App::services().conference;
    App::services().conference = &conference;
    ASSERT_FALSE(App::quitting());
    emit manager()->sslFatalError();
    EXPECT_TRUE(capture.contains(QStringLiteral("ssl shakehand error, shutdown.")));
    BackgroundWidget* layer = window()->layer();
    ASSERT_TRUE(layer && layer->box());
    EXPECT_TRUE(layer->modal());
    EXPECT_EQ(shownBoxText(), langText(lng_security_ssl_fatal_error));
    // Escape does not close it.
    QTest::keyClick(layer->box(), Qt::Key_Escape);
    settle(300);
    ASSERT_EQ(window()->layer(), layer);
    confirmShownBox();
    EXPECT_TRUE(waitUntil([] { return App::quitting(); }, 20000));
    EXPECT_TRUE(App::exiting());
    // A second exit shuts the calls down again, and quits no more.
    mainWidget()->onExit();
    EXPECT_EQ(conference.agentStops, 2);
    EXPECT_EQ(conference.engineReleases, 2);
    EXPECT_EQ(capture.text().count(QStringLiteral("~KWindow::quit")), 1);
    App::services().conference = before;
}

namespace {

int shows(const QStringList& seen, const QString& peer) {
    return seen.count(QStringLiteral("show ") + peer);
}

QWidget* shownBoxOfTheWindow() {
    auto* window = static_cast<KWindow*>(App::mainWindow());
    BackgroundWidget* layer = window ? window->layer() : nullptr;
    return layer && !layer->hiding() ? layer->box() : nullptr;
}

void answerShownBox(bool confirm) {
    auto* box = qobject_cast<ConfirmBox*>(shownBoxOfTheWindow());
    ASSERT_TRUE(box);
    QWidget* button = confirm ? static_cast<QWidget*>(box->confirmButton()) : box->cancelButton();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

}  // namespace

TEST_F(MainWidgetTest, AStartLinksFriendWhoIsAContactOpensOnceOverTwoReconnects) {
    startOptions().pendingUserTarget = QStringLiteral("1002");
    emit manager()->xmppOnline();
    emit manager()->xmppOnline();
    EXPECT_EQ(shows(takeLog(), QStringLiteral("u1002")), 1);
    EXPECT_TRUE(startOptions().pendingUserTarget.isEmpty());
    EXPECT_FALSE(shownBox());
}

// What a later copy hands over while this one runs: a link of the program's
// own scheme and a contact to chat with open at once, online; other links
// open nothing.
TEST_F(MainWidgetTest, WhatALaterCopyHandsOverOpensWhileRunning) {
    ASSERT_EQ(manager()->connectState(), XmppManager::Connected);
    takeLog();
    startOptions().startUrl = QStringLiteral("qv://resolve?domain=u1003");
    window()->openStartTargets();
    EXPECT_TRUE(startOptions().startUrl.isEmpty());
    EXPECT_TRUE(waitUntil([] { return shows(log, QStringLiteral("u1003")) == 1; }, 20000))
        << log.join(" | ").toStdString();

    takeLog();
    startOptions().startUrl = QStringLiteral("https://e.org/a");
    window()->openStartTargets();
    EXPECT_TRUE(startOptions().startUrl.isEmpty());
    startOptions().pendingUserTarget = QStringLiteral("1002");
    window()->openStartTargets();
    settle(100);
    const QStringList seen = takeLog();
    EXPECT_EQ(seen.filter(QStringLiteral("show ")), QStringList{QStringLiteral("show u1002")});
    EXPECT_TRUE(startOptions().pendingUserTarget.isEmpty());
}

TEST_F(MainWidgetTest, AStartLinksStrangerIsAddedOnlyAfterTheUserConfirmsAndOpensWhenAdded) {
    startOptions().pendingUserTarget = QStringLiteral("2002");
    emit manager()->xmppOnline();
    ASSERT_TRUE(waitUntil([] { return shownBox() != nullptr; }, 20000));
    EXPECT_TRUE(shownBoxText().contains(QStringLiteral("u2002")));
    // A reconnect while the question is open asks nothing more.
    QWidget* asked = shownBox();
    emit manager()->xmppOnline();
    EXPECT_EQ(shownBox(), asked);
    answerShownBox(true);
    EXPECT_EQ(startOptions().pendingUserTarget, QStringLiteral("2002"));
    EXPECT_EQ(shows(takeLog(), QStringLiteral("u2002")), 0);
    // Another new contact opens nothing; the named one opens its chat.
    emit manager()->newPeerAdded(QStringLiteral("u2001"));
    emit manager()->newPeerAdded(QStringLiteral("u2002"));
    EXPECT_EQ(shows(takeLog(), QStringLiteral("u2002")), 1);
    EXPECT_TRUE(startOptions().pendingUserTarget.isEmpty());
}

TEST_F(MainWidgetTest, DecliningAStartLinksTargetDropsIt) {
    // Not one the earlier cases may have made a contact.
    startOptions().pendingUserTarget = QStringLiteral("7777");
    emit manager()->xmppOnline();
    ASSERT_TRUE(waitUntil([] { return shownBox() != nullptr; }, 20000));
    answerShownBox(false);
    EXPECT_TRUE(startOptions().pendingUserTarget.isEmpty());
    ASSERT_TRUE(waitUntil([] { return !window()->layer(); }, 20000));

    startOptions().pendingGroupTarget = QStringLiteral("u9999_1");
    emit manager()->xmppOnline();
    ASSERT_TRUE(waitUntil([] { return shownBox() != nullptr; }, 20000));
    EXPECT_TRUE(shownBoxText().contains(QStringLiteral("u9999_1")));
    answerShownBox(false);
    EXPECT_TRUE(startOptions().pendingGroupTarget.isEmpty());
    ASSERT_TRUE(waitUntil([] { return !window()->layer(); }, 20000));
    emit manager()->xmppOnline();
    settle(100);
    EXPECT_FALSE(shownBox());
}

TEST_F(MainWidgetTest, AStartLinksGroupIsAppliedForOnceAndOpensWhenItArrives) {
    // A group of the account opens at once, and not again.
    startOptions().pendingGroupTarget = QStringLiteral("u1001_1");
    emit manager()->xmppOnline();
    emit manager()->xmppOnline();
    EXPECT_EQ(shows(takeLog(), QStringLiteral("u1001_1")), 1);
    EXPECT_TRUE(startOptions().pendingGroupTarget.isEmpty());

    // Another group: one application after the confirmation, none at the
    // next reconnect, and its chat opens when it arrives.
    startOptions().pendingGroupTarget = QStringLiteral("u1002_7");
    emit manager()->xmppOnline();
    ASSERT_TRUE(waitUntil([] { return shownBox() != nullptr; }, 20000));
    answerShownBox(true);
    ASSERT_TRUE(waitUntil([] { return !window()->layer(); }, 20000));
    emit manager()->xmppOnline();
    settle(100);
    EXPECT_FALSE(shownBox());
    EXPECT_EQ(startOptions().pendingGroupTarget, QStringLiteral("u1002_7"));
    Xmpp::Group arrived(QStringLiteral("u1002_7"));
    emit manager()->peersGroupAdded(&arrived);
    EXPECT_EQ(shows(takeLog(), QStringLiteral("u1002_7")), 1);
    EXPECT_TRUE(startOptions().pendingGroupTarget.isEmpty());
    emit manager()->xmppOnline();
    EXPECT_EQ(shows(takeLog(), QStringLiteral("u1002_7")), 0);
}

// A peer's link to another peer opens that chat only where the account's
// messages with it are kept: a colleague who is no contact, a group the
// account left and a channel it does not follow are records of the store
// too, yet a chat with them would show what the user sends and drop every
// answer.
TEST_F(MainWidgetTest, APeersLinkOpensOnlyAChatTheAccountHolds) {
    const QString stranger = QStringLiteral("u2601");
    ASSERT_TRUE(peers()->fillUser(stranger, [](Xmpp::User& u) { u.setNickname(QStringLiteral("Colleague")); }));
    ASSERT_FALSE(peers()->isContact(stranger));
    const QString left = QStringLiteral("u1002_73");
    Xmpp::Group without(left);
    without.setOwner(QStringLiteral("u1002"));
    without.setMembers({QStringLiteral("u1002"), QStringLiteral("u1003")});
    peers()->addGroup(without, false);
    ASSERT_TRUE(peers()->peer(left));
    struct Case {
        QString peer;
        bool opens;
    };
    const std::vector<Case> cases = {
        {stranger, false},
        {left, false},
        {QStringLiteral("u1002"), true},
        {QStringLiteral("u1001_1"), true},
        {XmppManager::currentUsername(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peer.toStdString());
        chatPage()->open.clear();
        takeLog();
        mainWidget()->openInternalUrl(QStringLiteral("qv://resolve?domain=") + c.peer);
        settle(50);
        EXPECT_EQ(shows(takeLog(), c.peer), c.opens ? 1 : 0);
    }
}

TEST_F(MainWidgetTest, AGroupMadeHereOpensWithinThreeSecondsNotLater) {
    Xmpp::Group* group = peers()->group(QStringLiteral("u1001_1"));
    ASSERT_TRUE(group);
    peers()->noteGroupCreated(QStringLiteral("u1001_1"));
    emit manager()->peersGroupAdded(group);
    EXPECT_EQ(shows(takeLog(), QStringLiteral("u1001_1")), 1);
    QTest::qWait(3100);
    takeLog();
    emit manager()->peersGroupUpdated(group);
    EXPECT_EQ(shows(takeLog(), QStringLiteral("u1001_1")), 0);
    peers()->clearCreatedGroups();
}

TEST_F(MainWidgetTest, LosingTheSecurityKeyAsksForARestartOnlyInSecurityMode) {
    XmppServerInfo::instance()->globalSwitches[XmppServerInfo::kAllowLeaveSecurityMode] = true;
    Xmpp::User* self = peers()->user(QStringLiteral("u1001"));
    ASSERT_TRUE(self);
    ASSERT_EQ(self->velkType(), Xmpp::User::None);
    const bool mode = Local::settings().securityMode;
    Local::settings().securityMode = false;
    emit manager()->peersSelfVelkChanged();
    settle(100);
    EXPECT_FALSE(shownBox());
    Local::settings().securityMode = true;
    emit manager()->peersSelfVelkChanged();
    ASSERT_TRUE(waitUntil([] { return shownBox() != nullptr; }, 20000));
    EXPECT_EQ(shownBoxText(), langText(lng_velk_unbinded_restart));
    EXPECT_TRUE(window()->layer()->modal());
    Local::settings().securityMode = mode;
}

// The organisation withdraws the plain mode while the user is in it: the
// messenger goes over to the security mode and loads the chat data for it.
TEST_F(MainWidgetTest, TheServerWithdrawingThePlainModePutsTheUserInTheSecurityMode) {
    const auto plainMode = [](bool allowed) {
        return server->control(QStringLiteral("change-global-params"),
                               {{"params", QJsonObject{{"support_plain_mode", allowed}}}})
            .value("ok")
            .toBool();
    };
    const bool mode = Local::settings().securityMode;
    Local::settings().securityMode = false;
    takeLog();
    ASSERT_TRUE(plainMode(false));
    EXPECT_TRUE(waitUntil([] { return !XmppServerInfo::instance()->globalParams.support_plain_mode; }, 15000));
    EXPECT_TRUE(waitUntil([] { return Local::settings().securityMode; }, 5000));
    EXPECT_TRUE(waitUntil([this] { return takeLog().contains(QStringLiteral("load dialogs")); }, 5000));

    ASSERT_TRUE(plainMode(true));
    EXPECT_TRUE(waitUntil([] { return XmppServerInfo::instance()->globalParams.support_plain_mode; }, 15000));
    Local::settings().securityMode = mode;
}

namespace {

enum class WindowState { OpenHereActive, OtherChatActive, Minimised };

}  // namespace

// What one incoming message does, by security mode, peer, window state and
// the message's own flags: whether its item reaches the history, whether the
// ring plays and whether the notification line is made.
TEST_F(MainWidgetTest, AnIncomingMessageReachesTheHistoryRingsAndNotifiesAsTheCaseWants) {
    Xmpp::User service(QStringLiteral("customerservice"));
    service.setNickname(QStringLiteral("Service"));
    peers()->addUser(service, false);
    window()->activateWindow();
    ASSERT_TRUE(waitUntil([] { return window()->isActiveWindow(); }, 20000));
    struct Case {
        const char* name;
        bool securityMode;
        QString with, src;
        WindowState state;
        std::function<void(Message*)> adjust;
        bool inHistory, rings, notified;
    };
    const auto nothing = [](Message*) {};
    const std::vector<Case> cases = {
        {"open chat, active window", true, "u1002", "u1002", WindowState::OpenHereActive, nothing, true, false, false},
        {"another chat, active window", true, "u1002", "u1002", WindowState::OtherChatActive, nothing, true, true,
         false},
        {"minimised", true, "u1002", "u1002", WindowState::Minimised, nothing, true, true, true},
        {"group message, minimised", true, "u1001_1", "u1002", WindowState::Minimised, nothing, true, true, true},
        {"already read elsewhere", true, "u1002", "u1002", WindowState::Minimised,
         [](Message* m) { m->setReadState(Message::Read); }, true, false, false},
        {"sent from another device", true, "u1002", "u1001", WindowState::Minimised,
         [](Message* m) { m->setDir(Message::Send); }, true, false, false},
        {"voice message playing", true, "u1002", "u1002", WindowState::OtherChatActive,
         [](Message*) { audio.voice = AudioPlayerPlaying; }, true, false, false},
        {"voice message finishing", true, "u1002", "u1002", WindowState::OtherChatActive,
         [](Message*) { audio.voice = AudioPlayerFinishing; }, true, true, false},
        {"no audio player", true, "u1002", "u1002", WindowState::OtherChatActive,
         [](Message*) { audio.hasPlayer = false; }, true, false, false},
        {"plain mode, stored peer", false, "u1002", "u1002", WindowState::Minimised, nothing, false, false, false},
        {"plain mode, customer service", false, "customerservice", "customerservice", WindowState::OtherChatActive,
         nothing, true, true, false},
    };
    const bool mode = Local::settings().securityMode;
    for (const Case& c : cases) {
        audio.reset();
        notices.clear();
        Local::settings().securityMode = c.securityMode;
        chatPage()->open = c.state == WindowState::OpenHereActive ? c.with : QStringLiteral("u1003");
        if (c.state == WindowState::Minimised) {
            window()->showMinimized();
        } else {
            window()->showNormal();
            window()->activateWindow();
        }
        settle(50);
        const QString id = newId();
        Message* message = storeMessage(id, c.with, c.src, false);
        c.adjust(message);
        emit manager()->newMessageReceived(message);
        EXPECT_EQ(historyItem(c.with, id) != nullptr, c.inHistory) << c.name;
        EXPECT_EQ(audio.rings, c.rings ? 1 : 0) << c.name;
        EXPECT_EQ(notices.size(), c.notified ? 1 : 0) << c.name;
    }
    window()->showNormal();
    Local::settings().securityMode = mode;
}

// Coming back to the window reads the open chat through the chat view,
// which also clears the chat's count on the server; a window away from the
// user reads nothing.
TEST_F(MainWidgetTest, ComingBackToTheWindowTellsTheChatViewItsChatIsSeen) {
    chatPage()->open = QStringLiteral("u1002");
    window()->showNormal();
    window()->activateWindow();
    ASSERT_TRUE(waitUntil([] { return window()->isActiveWindow(); }, 20000));
    settle(50);
    chatPage()->seen = 0;
    window()->checkHistoryActivation();
    EXPECT_EQ(chatPage()->seen, 1);

    window()->showMinimized();
    settle(50);
    chatPage()->seen = 0;
    window()->checkHistoryActivation();
    EXPECT_EQ(chatPage()->seen, 0);
    window()->showNormal();
}

TEST_F(MainWidgetTest, TheNotificationLineNamesTheSenderAndTheChatsKind) {
    window()->showMinimized();
    settle(50);
    const QString single = newId();
    emit manager()->newMessageReceived(storeMessage(single, "u1002", "u1002", false));
    const QString group = newId();
    emit manager()->newMessageReceived(storeMessage(group, "u1001_1", "u1003", false));
    const QString name = peers()->user(QStringLiteral("u1002"))->displayName();
    const QString other = peers()->user(QStringLiteral("u1003"))->displayName();
    EXPECT_EQ(notices, (QStringList{name + " " + langText(lng_in_single_msg_recv) + " | " + single,
                                    other + " " + langText(lng_in_group_msg_recv) + " | " + group}));
    window()->showNormal();
}

TEST_F(MainWidgetTest, AMessageOfNoKnownPeerIsDroppedUnlessItIsATip) {
    LogCapture capture;
    const QString id = newId();
    emit manager()->newMessageReceived(storeMessage(id, "u5555", "u5555", false));
    EXPECT_TRUE(capture.contains(QStringLiteral("message: %1  has no valied peer").arg(id)));
    EXPECT_EQ(audio.rings, 0);
    // A tip passes the check; outside security mode a peer the store does
    // not know rings and makes its line whatever the window shows.
    const bool mode = Local::settings().securityMode;
    Local::settings().securityMode = false;
    chatPage()->open = QStringLiteral("u5555");
    const QString tip = newId();
    emit manager()->newMessageReceived(storeMessage(tip, "u5555", "u1002", false, Message::Tips));
    EXPECT_FALSE(capture.contains(QStringLiteral("message: %1  has no valied peer").arg(tip)));
    EXPECT_EQ(audio.rings, 1);
    EXPECT_EQ(notices.size(), 1);
    // Such a message does not cut into a voice message that plays, nor
    // into its own ring, which the player counts as one: a burst rings once.
    audio.voice = AudioPlayerPlaying;
    emit manager()->newMessageReceived(storeMessage(newId(), "u5555", "u1002", false, Message::Tips));
    EXPECT_EQ(audio.rings, 1);
    EXPECT_EQ(notices.size(), 2);
    Local::settings().securityMode = mode;
}

// A group the account has left, dropped from the store or updated without
// it, takes no message of its remaining members, which would bring its chat
// back into the list.
TEST_F(MainWidgetTest, AGroupTheAccountLeftTakesNoMessage) {
    const bool mode = Local::settings().securityMode;
    Local::settings().securityMode = true;
    window()->showMinimized();
    settle(50);
    const std::vector<std::pair<QString, std::function<void(const QString&)>>> departures = {
        {QStringLiteral("u1002_71"), [](const QString& id) { peers()->removeGroup(id); }},
        {QStringLiteral("u1002_72"),
         [](const QString& id) {
             Xmpp::Group without(id);
             without.setOwner(QStringLiteral("u1002"));
             without.setMembers({QStringLiteral("u1002"), QStringLiteral("u1003")});
             peers()->addGroup(without, false);
         }},
    };
    for (const auto& [group, leave] : departures) {
        Xmpp::Group record(group);
        record.setOwner(QStringLiteral("u1002"));
        record.setMembers({QStringLiteral("u1001"), QStringLiteral("u1002"), QStringLiteral("u1003")});
        peers()->addGroup(record, false);
        const QString before = newId();
        emit manager()->newMessageReceived(storeMessage(before, group, "u1002", false));
        ASSERT_TRUE(historyItem(group, before)) << group.toStdString();

        leave(group);
        audio.reset();
        notices.clear();
        LogCapture capture;
        for (const char* sender : {"u1002", "u1003"}) {
            const QString id = newId();
            emit manager()->newMessageReceived(storeMessage(id, group, QString::fromLatin1(sender), false));
            EXPECT_FALSE(historyItem(group, id)) << group.toStdString() << " " << sender;
            EXPECT_TRUE(capture.contains(QStringLiteral("message: %1  has no valied peer").arg(id)));
        }
        EXPECT_EQ(audio.rings, 0) << group.toStdString();
        EXPECT_TRUE(notices.isEmpty()) << group.toStdString();
    }
    window()->showNormal();
    Local::settings().securityMode = mode;
}

// The peers announce their own renames and new pictures; the main widget
// passes on those of the peers the store holds, for the chat list to file
// and paint their rows again, and not those of records only read.
TEST_F(MainWidgetTest, RenamesAndPicturesOfHeldPeersReachTheChatList) {
    QSignalSpy names(mainWidget(), &MainWidget::peerNameChanged);
    QSignalSpy photos(mainWidget(), &MainWidget::peerPhotoChanged);
    Xmpp::User* held = peers()->user(QStringLiteral("u1002"));
    const QString nickname = held->nickname();
    const QString before = held->searchName();
    const QString avatar = held->avatarSrc();
    held->setNickname(QStringLiteral("Zelda Quist"));
    held->setAvatarSrc(QStringLiteral("renamed-avatar-key"));
    held->refreshAvatar(avatar);
    Xmpp::User record(QStringLiteral("u1003"));
    record.persist = false;
    record.setNickname(QStringLiteral("Only Read"));
    record.setAvatarSrc(QStringLiteral("read-avatar-key"));
    record.refreshAvatar(QString());
    QCoreApplication::processEvents();
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names.at(0).at(0).value<Xmpp::Peer*>(), held);
    EXPECT_EQ(names.at(0).at(2).toString(), before);
    ASSERT_EQ(photos.size(), 1);
    EXPECT_EQ(photos.at(0).at(0).value<Xmpp::Peer*>(), held);
    held->setNickname(nickname);
    held->setAvatarSrc(avatar);
    held->refreshAvatar(QStringLiteral("renamed-avatar-key"));
}

TEST_F(MainWidgetTest, AChatWithoutAlertsTakesItsMessagesSilently) {
    Xmpp::User* user = peers()->user(QStringLiteral("u1002"));
    const bool push = user->pushState();
    user->setPushState(false);
    window()->showMinimized();
    settle(50);
    const QString id = newId();
    emit manager()->newMessageReceived(storeMessage(id, "u1002", "u1002", false));
    EXPECT_TRUE(historyItem(QStringLiteral("u1002"), id));
    EXPECT_EQ(audio.rings, 0);
    EXPECT_TRUE(notices.isEmpty());
    user->setPushState(push);
    window()->showNormal();
}

TEST_F(MainWidgetTest, BurnsAndUnreadClearingsMakeAMissingHistoryWithNoUnread) {
    ASSERT_FALSE(Histories::find(QStringLiteral("u2001")));
    emit manager()->burnReceiptReceived(QStringLiteral("u2001"), {newId()});
    History* burnt = Histories::find(QStringLiteral("u2001"));
    ASSERT_TRUE(burnt);
    EXPECT_EQ(burnt->unreadCount(), 0);
    ASSERT_FALSE(Histories::find(QStringLiteral("u1003")));
    emit manager()->cleanSessionUnreadReceived(QStringLiteral("u1003"));
    History* cleaned = Histories::find(QStringLiteral("u1003"));
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(cleaned->unreadCount(), 0);
}

// The server's count of a chat reaches its row and the window's counter only
// in the mode the chat belongs to: outside security mode the chats of stored
// peers are not listed and cannot be read, so a count of theirs would stay in
// the counter with nothing to clear it.
TEST_F(MainWidgetTest, AServerUnreadCountReachesTheCounterOnlyInItsChatsMode) {
    Xmpp::User service(QStringLiteral("customerservice"));
    peers()->addUser(service, false);
    const QString contact = QStringLiteral("u1002");
    const QString support = XmppManager::customerServiceName();
    ASSERT_TRUE(peers()->peer(contact));
    ASSERT_TRUE(peers()->peer(support));
    struct Case {
        const char* name;
        bool securityMode;
        QString peer;
        bool counted;
    };
    const std::vector<Case> cases = {
        {"security mode, contact", true, contact, true},
        {"plain mode, contact", false, contact, false},
        {"plain mode, customer service", false, support, true},
    };
    const bool mode = Local::settings().securityMode;
    for (const Case& c : cases) {
        Local::settings().securityMode = c.securityMode;
        History* history = Histories::findOrInsert(c.peer, 0);
        history->setUnreadCount(0, true);
        const int before = Histories::unreadTotal();
        Xmpp::Peer* peer = peers()->peer(c.peer);
        const int held = peer->unreadCount();
        peer->setUnreadCount(4);
        emit manager()->peerUnreadUpdate(c.peer);
        EXPECT_EQ(history->unreadCount(), c.counted ? 4 : 0) << c.name;
        EXPECT_EQ(Histories::unreadTotal(), before + (c.counted ? 4 : 0)) << c.name;
        // The peer record keeps the count for the chat's own mode.
        EXPECT_EQ(peer->unreadCount(), 4) << c.name;
        history->setUnreadCount(0, true);
        peer->setUnreadCount(held);
    }
    Local::settings().securityMode = mode;
}

// The server names any chat in an unread clearing or a removal; for one the
// store holds nothing of yet (a group the account joins later, a stranger
// added as a contact later) no chat is made that would stay without its peer and
// then take none of the peer's messages.
TEST_F(MainWidgetTest, ClearingsAndRemovalsForAnUnknownChatLeaveItsLaterMessagesShown) {
    struct Case {
        const char* name;
        QString chat;
        std::function<void(const QString&)> event;
    };
    for (const Case& c : std::vector<Case>{
             {"unread clearing", QStringLiteral("u1001_6101"),
              [](const QString& chat) { emit manager()->cleanSessionUnreadReceived(chat); }},
             {"burn", QStringLiteral("u60102"),
              [](const QString& chat) { emit manager()->burnReceiptReceived(chat, {newId()}); }},
         }) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(peers()->peer(c.chat));
        c.event(c.chat);
        EXPECT_FALSE(Histories::find(c.chat)) << "a chat of nobody";

        // The store learns the peer; its first message reaches its chat.
        const bool group = c.chat.contains(QLatin1Char('_'));
        if (group) {
            ASSERT_TRUE(peers()->fillGroup(c.chat, [](Xmpp::Group& g) {
                g.setNickname(QStringLiteral("Joined later"));
                g.setOwner(QStringLiteral("u1002"));
                g.setMembers({QStringLiteral("u1002"), QStringLiteral("u1001")});
            }));
        } else {
            ASSERT_TRUE(peers()->fillUser(c.chat, [](Xmpp::User& u) { u.setNickname(QStringLiteral("Added later")); }));
            peers()->addContactId(c.chat, false);
        }
        const QString id = newId();
        emit manager()->newMessageReceived(
            storeMessage(id, c.chat, group ? QStringLiteral("u1002") : c.chat, false));
        EXPECT_TRUE(historyItem(c.chat, id));
        History* chat = Histories::find(c.chat);
        ASSERT_TRUE(chat);
        EXPECT_TRUE(chat->peer());
    }
}

namespace {

// u1002 writes one plain message from Debian's slixmpp to u1001 (chat is
// then u1002) or, with group, to the group chat's room; true once it reached
// the chat's history.
bool sendFromSecondClient(DevServer& server, const QString& chat, const QString& id, bool group) {
    QProcess peer;
    peer.setProcessChannelMode(QProcess::MergedChannels);
    // One to one it goes to the signed-in user, whose chat with u1002 takes it.
    const QString to = group ? chat + QLatin1Char('@') + server.mucDomain() : QStringLiteral("u1001@") + server.domain();
    QStringList arguments = {TestEnvironment::sourceDir() + QStringLiteral("/tests/xmpp/session/slixmpp_friend.py"),
                             QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                             QString::number(server.port()), QStringLiteral("--jid"),
                             QStringLiteral("u1002@%1/slixmpp").arg(server.domain()), QStringLiteral("--password"),
                             QStringLiteral("demo-1002"), QStringLiteral("--ca"), server.certificatePath(),
                             QStringLiteral("--peer"), to, QStringLiteral("--id"), id, QStringLiteral("--text"),
                             QStringLiteral("hello from the second client"), QStringLiteral("--expect"),
                             QStringLiteral("0")};
    if (group) {
        arguments << QStringLiteral("--chattype") << QStringLiteral("group");
    }
    peer.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!peer.waitForStarted(10000)) {
        return false;
    }
    const bool arrived = waitUntil([&] { return historyItem(chat, id) != nullptr; }, 40000);
    if (peer.state() != QProcess::NotRunning && !peer.waitForFinished(20000)) {
        peer.kill();
        peer.waitForFinished(5000);
    }
    return arrived;
}

}  // namespace

// u1002 writes from Debian's slixmpp: the message reaches u1002's history
// and the open chat, and rings in another chat.
TEST_F(MainWidgetTest, AMessageFromTheSecondClientReachesItsHistory) {
    chatPage()->open = QStringLiteral("u1003");
    window()->activateWindow();
    ASSERT_TRUE(sendFromSecondClient(*server, QStringLiteral("u1002"), newId(), false));
    EXPECT_TRUE(log.contains(QStringLiteral("messages changed u1002")));
    EXPECT_EQ(audio.rings, 1);
}

// The readers of a group message: the answer to the widget's own request
// shows them once; another request's answer shows nothing.
TEST_F(MainWidgetTest, TheAnswerToItsReadersRequestShowsThemOnce) {
    const QString messageId = newId();
    ASSERT_TRUE(sendFromSecondClient(*server, QStringLiteral("u1001_1"), messageId, true));
    // Another request's answer shows nothing.
    emit manager()->groupMessageStatusFetched(QStringLiteral("not-asked"), QStringLiteral("u1001_1"), 0, {"u1003"},
                                              {"u1002"});
    settle(100);
    EXPECT_FALSE(shownBox());
    mainWidget()->fetchGroupMsgStatus(QStringLiteral("u1001_1"), messageId);
    ASSERT_TRUE(waitUntil([] { return shownBox() != nullptr; }, 15000));
    auto* box = qobject_cast<MembersReadGroupMessageBox*>(shownBox());
    ASSERT_TRUE(box);
    // The server's answer: the group's other members, none of them yet a reader.
    EXPECT_FALSE(box->notDoneNames().isEmpty());
}

namespace {

// The members and their roles as the server holds them.
QMap<QString, QString> serverRoles(DevServer& server, const QString& group) {
    QMap<QString, QString> roles;
    for (const QJsonValue& row : server.rows(QStringLiteral("group_members"))) {
        if (row[QStringLiteral("group_id")].toString() == group) {
            roles.insert(row[QStringLiteral("account")].toString(), row[QStringLiteral("role")].toString());
        }
    }
    return roles;
}

// Clicks the row of the owner list the window's layer shows.
void chooseNewOwner(int row) {
    auto* box = qobject_cast<SimpleListBox*>(shownBoxOfTheWindow());
    ASSERT_TRUE(box);
    static_cast<KWindow*>(App::mainWindow())->layer()->finishAppearance();
    const QPoint at = box->rowRect(row).center();
    QTest::mouseClick(box->list(), Qt::LeftButton, {}, at);
}

}  // namespace

// The owner list of the group profile: the chosen member becomes the owner
// on the server, the layer closes, the page stays; once the user is no
// longer the owner the server refuses a second hand-over and the list
// still closes.
TEST_F(MainWidgetTest, TheOwnerListHandsTheGroupToTheChosenMemberAndClosesOnlyTheLayer) {
    const QString group = QStringLiteral("u1001_951");
    QSignalSpy created(manager(), &XmppManager::groupCreated);
    manager()->createGroup(group, {"u1002", "u1003"}, QStringLiteral("Hand-over"), QString(), false);
    ASSERT_TRUE(waitUntil([&] { return serverRoles(*server, group).size() == 3 && created.count() == 1; }, 15000));
    // Its profile, where the list is opened, shows a group of the account's:
    // it is put in the store as the group sync would.
    const QString me = XmppManager::currentUsername();
    Xmpp::Group made(group);
    made.setOwner(me);
    made.setMembers({me, QStringLiteral("u1002"), QStringLiteral("u1003")});
    peers()->addGroup(made, false);
    // Made here, it would open once the server's word of it comes: what is
    // looked at below is the hand-over's own step.
    peers()->clearCreatedGroups();
    takeLog();

    window()->showLayer(new SimpleListBox(langText(lng_profile_transfer_group_owner), {"u1002", "u1003"}, group));
    chooseNewOwner(1);
    EXPECT_TRUE(waitUntil([&] { return serverRoles(*server, group).value(QStringLiteral("u1003")) == "owner"; }, 15000));
    EXPECT_EQ(serverRoles(*server, group), (QMap<QString, QString>{{"u1001", "member"}, {"u1002", "member"},
                                                          {"u1003", "owner"}}));
    ASSERT_TRUE(waitUntil([] { return !window()->layer(); }, 20000));
    EXPECT_EQ(takeLog().filter(QStringLiteral("show ")), QStringList());

    window()->showLayer(new SimpleListBox(langText(lng_profile_transfer_group_owner), {"u1002"}, group));
    chooseNewOwner(0);
    ASSERT_TRUE(waitUntil([] { return !window()->layer(); }, 20000));
    settle(1500);
    EXPECT_EQ(serverRoles(*server, group).value(QStringLiteral("u1003")), QStringLiteral("owner"));
    EXPECT_EQ(serverRoles(*server, group).value(QStringLiteral("u1002")), QStringLiteral("member"));
}
