// The main widget's services for items, focus, the background and small
// requests, on the messenger signed in as u1001 to the local organisation
// server, with the real chat list, chat page and side panel over the
// account's leveldb store: every view of a message follows an item the
// histories replace or destroy; where the focus goes; the chosen wallpaper
// and the background timer; the stores' lack of room; the vote export's
// chooser; the group readers' request; the refresh of marked web pages.
#include "app/app_registry.h"
#include "app/application.h"
#include "app/chat_background.h"
#include "app/media_setup.h"
#include "core/clock.h"
#include "dialogs/dialogs_inner.h"
#include "dialogs/dialogs_widget.h"
#include "gui/flat_input.h"
#include "gui/animated_gif.h"
#include "history/history.h"
#include "history/history_item.h"
#include "history/history_message.h"
#include "kxmpp/stream/client_rig.h"
#include "historyUI/history_hider.h"
#include "historyUI/history_inner.h"
#include "historyUI/history_input_bar.h"
#include "historyUI/history_widget.h"
#include "historyUI/message_field.h"
#include "lang/langfunctions.h"
#include "lang/langtext.h"
#include "main_widget_fixture.h"
#include "page_doubles.h"
#include "picture_fixtures.h"
#include "window/internal_link.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "window/top_bar_widget.h"
#include "window/topic_side_list.h"
#include "window/topic_side_panel.h"
#include "window/window_hooks.h"
#include "xmpp/model/message.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"
#include "support/paint_counter.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <functional>

namespace {

const QString kGroup = QStringLiteral("u1001_1");

bool attachedItem(const QString& peer, const QString& id) {
    const HistoryItem* item = historyItem(peer, id);
    return item && item->attached();
}

bool attachedItem(const QString& id) { return attachedItem(kGroup, id); }

}  // namespace

class ItemServices : public MainWidgetTest {
protected:
    static HistoryWidget* page() { return dynamic_cast<HistoryWidget*>(mainWidget()->historyWidget()); }
    static DialogsWidget* column() { return dynamic_cast<DialogsWidget*>(mainWidget()->dialogsWidget()); }
    static SideBarWidget* panel() { return dynamic_cast<SideBarWidget*>(mainWidget()->sidePanel()); }
    // The side panel's message rows, without its day separators.
    static QStringList panelMessages() {
        QStringList ids;
        for (const QString& row : panel()->list()->rows()) {
            if (!row.startsWith(QLatin1String("day:"))) {
                ids << row;
            }
        }
        return ids;
    }

    static void SetUpTestSuite() {
        MainWidgetTest::SetUpTestSuite();
        HistoryUI::installChatPage();
        // The real top bar and side panel.
        fillWindowHooks();
        App::MainWidgetParts& parts = App::mainWidgetParts();
        parts.createChatList = [](QWidget* parent) -> App::ChatListPart* { return new DialogsWidget(parent); };
    }
    // The test's own message ids, apart from those of the tests before.
    static QString id(int i) { return QStringLiteral("items%1-%2").arg(run_).arg(i); }
    static int run_;

    void SetUp() override {
        ++run_;
        MainWidgetTest::SetUp();
        ASSERT_TRUE(waitUntil([] { return Xmpp::XmppPeerStorage::instance()->peer(kGroup) != nullptr; }, 15000));
        window()->resize(1100, 760);
        window()->show();
        ASSERT_TRUE(waitUntil([] { return !mainWidget()->showing(); }, 20000));
        // Three messages of the group, two of them of the "#plan" topic,
        // from three senders.
        const QStringList senders = {QStringLiteral("u1002"), QStringLiteral("u1003"), QStringLiteral("u1001")};
        const QStringList texts = {QStringLiteral("#plan book the room"), QStringLiteral("Other talk"),
                                   QStringLiteral("#plan send the agenda")};
        const qint64 start = QDateTime::currentMSecsSinceEpoch() - 3 * 60000;
        for (int i = 0; i < 3; ++i) {
            Xmpp::Message* message = storeMessage(id(i + 1), kGroup, senders.at(i), i == 2);
            message->setContent(texts.at(i));
            message->setTimestamp(QString::number(start + i * 60000));
        }
    }
    void TearDown() override {
        animatedGif().stop();
        window()->hideLayer(true);
        MainWidgetTest::TearDown();
    }
    // At the newest of the test's messages unless told otherwise: the
    // group's history may be loaded from before they were stored.
    static void openGroup(const QString& messageId = QString()) {
        mainWidget()->showPeerHistory(kGroup, messageId.isEmpty() ? id(3) : messageId);
        ASSERT_TRUE(waitUntil([] { return attachedItem(id(1)) && attachedItem(id(3)); },
                              20000));
        settle(100);
    }
    static void openTopicPanel() {
        mainWidget()->showTopicInPanel(kGroup, QStringLiteral("#plan"));
        ASSERT_TRUE(waitUntil([] { return !panel()->list()->loading() && panelMessages().size() == 2; }, 10000));
    }
};

int ItemServices::run_ = 0;

TEST_F(ItemServices, AReplacedItemKeepsItsMessageInEveryViewAndADestroyedOneLeavesThem) {
    // The chat is not open: its messages show through items of their own,
    // a found message in the chat list, the topic panel's rows, and an
    // animated picture playing in one of them.
    Xmpp::Message* sent = Xmpp::XmppMessageStorage::instance()->message(id(3));
    DialogsInner* list = column()->list();
    list->setFilterText(QStringLiteral("agenda"));
    list->addMessageResults({sent}, true, 1);
    ASSERT_EQ(list->messageResultCount(), 1);
    ASSERT_NO_FATAL_FAILURE(openTopicPanel());
    EXPECT_EQ(panelMessages(), (QStringList{id(1), id(3)}));
    HistoryItem* early = historyItem(kGroup, id(3));
    ASSERT_TRUE(early && !early->attached());
    PictureFixtures pictures;
    animatedGif().start(early, pictures.gif(QStringLiteral("three.gif"), 24, 16, 3, 10));
    ASSERT_TRUE(animatedGif().playing());

    // A placed item of the same message takes the detached one's place, as
    // the registry lets it.
    History* history = Histories::find(kGroup);
    ASSERT_TRUE(history);
    auto block = std::make_unique<HistoryItemBlock>(history);
    HistoryItem* placed = regItem(kGroup, new HistoryMessage(history, block.get(), sent), false);
    ASSERT_TRUE(placed);
    block->items.append(placed);
    EXPECT_EQ(historyItem(kGroup, id(3)), placed);
    EXPECT_EQ(animatedGif().item(), placed) << "the picture plays on in the item that took over";
    EXPECT_TRUE(animatedGif().playing());
    EXPECT_EQ(panelMessages(), (QStringList{id(1), id(3)})) << "the message stays in the panel";
    EXPECT_EQ(list->messageResultCount(), 1);
    // The found message paints through the new item (the freed one would
    // be read here).
    list->grab();
    panel()->grab();

    // Destroyed with their messages, the items leave every view.
    mainWidget()->deleteStoredMessages(kGroup, {id(1), id(3)});
    EXPECT_FALSE(animatedGif().playing());
    EXPECT_EQ(animatedGif().item(), nullptr);
    EXPECT_EQ(list->messageResultCount(), 0);
    EXPECT_TRUE(panelMessages().isEmpty());
    EXPECT_TRUE(block->items.isEmpty());
    list->grab();
    panel()->grab();
    QTest::qWait(100);  // the player's frames would reach the freed item now
}

TEST_F(ItemServices, AClearedChatLeavesTheTopicPanelWithNothingOfIt) {
    // Whether the chat is open (its items placed) or not (the panel's rows
    // made their own items), clearing it takes every message from the panel.
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "chat open" : "chat not open");
        if (open) {
            ++run_;
            const qint64 start = QDateTime::currentMSecsSinceEpoch() - 2 * 60000;
            for (int i = 1; i <= 3; ++i) {
                Xmpp::Message* message = storeMessage(id(i), kGroup, QStringLiteral("u1002"), false);
                message->setContent(i == 2 ? QStringLiteral("Other talk") : QStringLiteral("#plan item %1").arg(i));
                message->setTimestamp(QString::number(start + i * 30000));
            }
            ASSERT_NO_FATAL_FAILURE(openGroup());
        }
        ASSERT_NO_FATAL_FAILURE(openTopicPanel());
        mainWidget()->clearConversation(kGroup);
        EXPECT_TRUE(panelMessages().isEmpty()) << panelMessages().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(historyItem(kGroup, id(1)), nullptr);
        EXPECT_EQ(historyItem(kGroup, id(3)), nullptr);
        panel()->grab();
        panel()->closePanel();
    }
}

TEST_F(ItemServices, AnAnimatedPictureRepaintsItsItemInTheOpenChatAtEachFrame) {
    ASSERT_NO_FATAL_FAILURE(openGroup());
    mainWidget()->stopHighlight();
    settle(200);
    PaintCounter counter(page()->list());
    settle(400);
    const int still = counter.paints;
    PictureFixtures pictures;
    animatedGif().start(historyItem(kGroup, id(3)), pictures.gif(QStringLiteral("frames.gif"), 24, 16, 3, 5));
    ASSERT_TRUE(animatedGif().playing());
    settle(400);
    EXPECT_GE(counter.paints - still, 3) << "frames every 50 ms";
    animatedGif().stop();
}

TEST_F(ItemServices, AnAnimatedPictureStopsWhenAnotherChatOpens) {
    ASSERT_NO_FATAL_FAILURE(openGroup());
    PictureFixtures pictures;
    HistoryItem* playing = historyItem(kGroup, id(3));
    animatedGif().start(playing, pictures.gif(QStringLiteral("frames.gif"), 24, 16, 3, 5));
    ASSERT_TRUE(animatedGif().playing());
    mainWidget()->showPeerHistory(QStringLiteral("u1002"), QString());
    ASSERT_TRUE(waitUntil([] { return page()->openPeerName() == QStringLiteral("u1002"); }, 10000));
    EXPECT_FALSE(animatedGif().playing());
    EXPECT_EQ(animatedGif().item(), nullptr);
}

// A reload of the chat data (the security mode changed) frees every item at
// once, without the one-by-one notice a removed message gives.
TEST_F(ItemServices, AnAnimatedPictureStopsWhenTheChatDataIsReloaded) {
    ASSERT_NO_FATAL_FAILURE(openGroup());
    PictureFixtures pictures;
    animatedGif().start(historyItem(kGroup, id(3)), pictures.gif(QStringLiteral("reload.gif"), 24, 16, 3, 5));
    ASSERT_TRUE(animatedGif().playing());
    bool cleared = false;
    const int watch = Histories::watchClear([&cleared] { cleared = true; });
    emit mainWidget()->securityModeChange();
    const bool reloaded = waitUntil([&cleared] { return cleared; }, 20000);
    Histories::unwatchClear(watch);
    ASSERT_TRUE(reloaded);
    EXPECT_FALSE(animatedGif().playing());
    EXPECT_EQ(animatedGif().item(), nullptr);
    QTest::qWait(200);  // frames every 50 ms would repaint the freed item
}

// The chat list row shows the chat's unread count, so a change of the count
// repaints it.
TEST_F(ItemServices, TheChatListRowIsRepaintedAsItsUnreadCountChanges) {
    ASSERT_NO_FATAL_FAILURE(openGroup());
    History* history = Histories::find(kGroup);
    ASSERT_TRUE(history && !history->rows.isEmpty());
    settle(300);
    PaintCounter counter(column()->list());
    history->setUnreadCount(history->unreadCount() + 2, true);
    EXPECT_TRUE(waitUntil([&] { return counter.paints > 0; }, 20000));
    const int painted = counter.paints;
    history->setUnreadCount(0, true);
    EXPECT_TRUE(waitUntil([&] { return counter.paints > painted; }, 20000));
}

// Alt+Up and Alt+Down in the open chat step to the chat above it in the
// chat list and back.
TEST_F(ItemServices, AltUpAndAltDownStepThroughTheChatList) {
    // A newer chat, listed above the group.
    mainWidget()->newMessageReceived(storeMessage(id(4), QStringLiteral("u1002"), QStringLiteral("u1002"), false));
    ASSERT_NO_FATAL_FAILURE(openGroup());
    const std::pair<QString, QString> above = column()->neighbourChat(kGroup, page()->currentMessageId(), false);
    ASSERT_EQ(above.first, QStringLiteral("u1002"));
    QTest::keyClick(page()->inputBar()->field(), Qt::Key_Up, Qt::AltModifier);
    ASSERT_TRUE(waitUntil([&] { return page()->history() && page()->history()->peerName() == above.first; }));
    QTest::keyClick(page()->inputBar()->field(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(waitUntil([&] { return page()->history() && page()->history()->peerName() == kGroup; }));
}

// A found message further back than the open pages, chosen while another
// chat is open (as the chat list's search in a chat does): the chat opens
// on that message. Emptying the history for the jump tells the view its
// items left, which must not start the newest page in place of the jump's.
TEST_F(ItemServices, AJumpToAnOldMessageOfAnotherChatOpensOnIt) {
    const QString chat = QStringLiteral("u1002");
    for (int i = 1; i <= 150; ++i) {
        storeMessage(id(100 + i), chat, chat, false)->setReadState(Xmpp::Message::Read);
    }
    const QString old = id(105);
    // What an earlier test left of the chat goes: it opens from the store.
    if (History* left = Histories::find(chat)) {
        left->clear(false);
    }
    mainWidget()->showPeerHistory(chat, QString());
    ASSERT_TRUE(waitUntil([&] { return attachedItem(chat, id(250)); }, 20000));
    ASSERT_FALSE(attachedItem(chat, old));
    ASSERT_NO_FATAL_FAILURE(openGroup());

    mainWidget()->showPeerHistory(chat, old);
    EXPECT_TRUE(waitUntil([&] { return attachedItem(chat, old); }, 20000));
    settle(200);
    EXPECT_TRUE(attachedItem(chat, old));
    EXPECT_EQ(page()->currentMessageId(), old);
    EXPECT_FALSE(page()->history()->newLoaded);
}

// Choosing another found message of the open chat moves the chat list's
// active look: the list repaints, so the row chosen before no longer shows
// as chosen.
TEST_F(ItemServices, ChoosingAnotherFoundMessageOfTheOpenChatRepaintsTheChatList) {
    ASSERT_NO_FATAL_FAILURE(openGroup());
    Xmpp::XmppMessageStorage* store = Xmpp::XmppMessageStorage::instance();
    DialogsInner* list = column()->list();
    list->setFilterText(QStringLiteral("plan"));
    list->addMessageResults({store->message(id(3)), store->message(id(1))}, true, 2);
    mainWidget()->showPeerHistory(kGroup, id(3));
    settle(300);
    PaintCounter counter(list);
    mainWidget()->showPeerHistory(kGroup, id(1));
    EXPECT_EQ(page()->currentMessageId(), id(1));
    EXPECT_TRUE(waitUntil([&] { return counter.paints > 0; }, 20000));
}

TEST_F(ItemServices, PeopleFoundByTheChatListLiveWhileShownOrCachedAndGoWithTheSearch) {
    DialogsInner* list = column()->list();
    // The found peer of that name the list shows, once it is a new one.
    const auto shownAnew = [&](const QString& name, const Xmpp::Peer* before) -> QPointer<Xmpp::Peer> {
        QPointer<Xmpp::Peer> found;
        waitUntil([&] {
            for (Xmpp::Peer* peer : list->peopleResults()) {
                if (peer->name() == name && peer != before) {
                    found = peer;
                }
            }
            return !found.isNull();
        }, 15000);
        return found;
    };
    const QString elif = QStringLiteral("u2002");
    FlatInput* filter = column()->filterField();
    QTest::keyClicks(filter, QStringLiteral("Elif"));
    const QPointer<Xmpp::Peer> first = shownAnew(elif, nullptr);
    ASSERT_FALSE(first.isNull());
    // A longer text keeps the first answer in its cache while the next shows.
    QTest::keyClicks(filter, QStringLiteral(" D"));
    const QPointer<Xmpp::Peer> second = shownAnew(elif, first);
    ASSERT_FALSE(second.isNull());
    EXPECT_FALSE(first.isNull());
    // Emptied, the filter shows no people and the caches go: so do the peers.
    QTest::keyClick(filter, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(filter, Qt::Key_Backspace);
    ASSERT_TRUE(filter->text().isEmpty());
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

TEST_F(ItemServices, ADestroyedItemOfTheOpenChatTakesItsSelectionReplyAndHighlightWithIt) {
    ASSERT_NO_FATAL_FAILURE(openGroup(id(2)));
    ASSERT_TRUE(waitUntil([] { return mainWidget()->highlightElapsed(id(2)) > 0; }, 5000));
    HistoryInner::Selection selection;
    selection.insert(id(2), HistoryItem::FullSelection);
    selection.insert(id(3), HistoryItem::FullSelection);
    page()->list()->setSelection(selection);
    page()->inputBar()->setReplyTo(id(2));
    ASSERT_EQ(page()->inputBar()->replyTo(), id(2));

    // Another message going changes none of it.
    mainWidget()->deleteStoredMessages(kGroup, {id(1)});
    EXPECT_EQ(page()->list()->selection().keys(), (QStringList{id(2), id(3)}));
    EXPECT_EQ(page()->inputBar()->replyTo(), id(2));
    EXPECT_GT(mainWidget()->highlightElapsed(id(2)), 0);

    mainWidget()->deleteStoredMessages(kGroup, {id(2)});
    EXPECT_EQ(page()->list()->selection().keys(), QStringList{id(3)});
    EXPECT_TRUE(page()->inputBar()->replyTo().isEmpty()) << "no reply to a message that is gone";
    EXPECT_EQ(mainWidget()->highlightElapsed(id(2)), 0);
}

TEST_F(ItemServices, TheTopBarFollowsTheSelectionOfTheOpenChat) {
    ASSERT_NO_FATAL_FAILURE(openGroup());
    auto* bar = dynamic_cast<TopBarWidget*>(mainWidget()->chatHeader());
    ASSERT_TRUE(bar);
    const QString cancel = langText(lng_selected_clear);
    HistoryInner::Selection selection;
    selection.insert(id(2), HistoryItem::FullSelection);
    selection.insert(id(3), HistoryItem::FullSelection);
    page()->list()->setSelection(selection);
    EXPECT_EQ(bar->selectionText(), QStringLiteral("2 messages"));
    const QStringList controls = bar->visibleControls();
    for (const QString& shown : {cancel, langText(lng_selected_forward), langText(lng_selected_delete)}) {
        EXPECT_TRUE(controls.contains(shown)) << shown.toStdString();
    }
    // A selected message that goes leaves the count.
    mainWidget()->deleteStoredMessages(kGroup, {id(2)});
    EXPECT_EQ(bar->selectionText(), QStringLiteral("1 message"));
    // Another chat has nothing selected; back in the group its selection is.
    ASSERT_TRUE(waitUntil([] { return Xmpp::XmppPeerStorage::instance()->peer(QStringLiteral("u1002")); }, 15000));
    mainWidget()->showPeerHistory(QStringLiteral("u1002"), QString());
    EXPECT_TRUE(bar->selectionText().isEmpty());
    EXPECT_FALSE(bar->visibleControls().contains(cancel));
    ASSERT_NO_FATAL_FAILURE(openGroup());
    EXPECT_EQ(bar->selectionText(), QStringLiteral("1 message"));
    // Cleared from the bar: the chat's own controls come back.
    bar->onClearSelection();
    EXPECT_TRUE(page()->list()->selection().isEmpty());
    EXPECT_TRUE(bar->selectionText().isEmpty());
    EXPECT_FALSE(bar->visibleControls().contains(cancel));
    EXPECT_TRUE(bar->visibleControls().contains(langText(lng_info_goup)));
}

TEST_F(ItemServices, AForwardedMessageThatGoesLeavesTheForwardingBar) {
    ASSERT_NO_FATAL_FAILURE(openGroup());
    HistoryInner::Selection selection;
    selection.insert(id(1), HistoryItem::FullSelection);
    selection.insert(id(3), HistoryItem::FullSelection);
    page()->list()->setSelection(selection);
    ASSERT_TRUE(mainWidget()->prepareForward(QStringLiteral("u1002"), int(App::ForwardWhat::SelectedMessages)));
    ASSERT_EQ(page()->openPeerName(), QStringLiteral("u1002"));
    QString from, text;
    ASSERT_TRUE(mainWidget()->forwardingBarInfo(from, text));
    EXPECT_EQ(text, lng_forward_messages(lt_count_tag, 2));
    const QString bothSenders = from;

    // The forwarded chat's item goes with its message, while another chat
    // is open.
    mainWidget()->deleteStoredMessages(kGroup, {id(1)});
    EXPECT_EQ(mainWidget()->forwardingSet(), QStringList{id(3)});
    ASSERT_TRUE(mainWidget()->forwardingBarInfo(from, text));
    EXPECT_EQ(text, historyItem(kGroup, id(3))->notificationText());
    EXPECT_NE(from, bothSenders) << "only the sender left";
    EXPECT_TRUE(!from.isEmpty() && bothSenders.contains(from)) << from.toStdString();

    mainWidget()->deleteStoredMessages(kGroup, {id(3)});
    EXPECT_TRUE(mainWidget()->forwardingSet().isEmpty());
    EXPECT_FALSE(mainWidget()->forwardingBarInfo(from, text));
}

// The shared-media page keeps rows of the chat's items and paints through
// them: one destroyed under it must reach it, or its rows point at freed
// items.
TEST_F(ItemServices, AnItemDestroyedUnderTheOverviewPageOfItsChatLeavesThePage) {
    ASSERT_NO_FATAL_FAILURE(openGroup());
    App::MainWidgetParts& parts = App::mainWidgetParts();
    parts.createOverviewPage = [](QWidget* parent, Xmpp::Peer* peer, int kind,
                                  qint64 category) -> App::OverviewPagePart* {
        return new PageDouble(parent, peer, kind, category, &log, QStringLiteral("overview"));
    };
    mainWidget()->showOverview(Xmpp::XmppPeerStorage::instance()->peer(kGroup), 0, 0, false);
    ASSERT_TRUE(mainWidget()->overviewPage());
    ASSERT_TRUE(historyItem(kGroup, id(1)) && historyItem(kGroup, id(3)));
    log.clear();

    mainWidget()->deleteStoredMessages(kGroup, {id(1), id(3)});
    EXPECT_EQ(log.filter(QStringLiteral("overview lost")),
              (QStringList{"overview lost " + id(1), "overview lost " + id(3)}));
    mainWidget()->showPeerHistory(QString(), QString());
    parts.createOverviewPage = nullptr;
}

TEST_F(ItemServices, TheFocusGoesByWhatShowsOverTheChat) {
    App::MainWidgetParts& parts = App::mainWidgetParts();
    const auto pages = [](QWidget* parent, Xmpp::Peer* peer, int kind, qint64 category, const char* what) {
        return new PageDouble(parent, peer, kind, category, &log, QString::fromLatin1(what));
    };
    parts.createProfilePage = [pages](QWidget* parent, Xmpp::Peer* peer, const QVariant&) -> App::StackPagePart* {
        return pages(parent, peer, 0, 0, "profile");
    };
    parts.createOverviewPage = [pages](QWidget* parent, Xmpp::Peer* peer, int kind,
                                       qint64 category) -> App::OverviewPagePart* {
        return pages(parent, peer, kind, category, "overview");
    };
    Xmpp::Peer* friendPeer = Xmpp::XmppPeerStorage::instance()->peer(QStringLiteral("u1002"));
    ASSERT_TRUE(friendPeer);
    QPointer<HistoryHider> chooser;
    const auto focused = [] { return window()->focusWidget(); };

    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<QWidget*()> expected;
    };
    const Case cases[] = {
        {"no chat open: the chat list",
         [] { mainWidget()->showPeerHistory(QString(), QString()); },
         [] { return static_cast<QWidget*>(column()->filterField()); }},
        {"a chat open: its input",
         [] { mainWidget()->showPeerHistory(QStringLiteral("u1002"), QString()); },
         [] { return static_cast<QWidget*>(page()->inputBar()); }},
        {"a chooser that asks about the chat offered to it",
         [&chooser] {
             chooser = HistoryHider::forFiles(mainWidget(), {QStringLiteral("/tmp/votes.xlsx")});
             mainWidget()->showForwardLayer(chooser);
             mainWidget()->choosePeer(QStringLiteral("u1003"), QString());
         },
         [&chooser] { return static_cast<QWidget*>(chooser.data()); }},
        {"the profile page over the chat",
         [&chooser, friendPeer] {
             if (chooser) {
                 chooser->startHide();
             }
             QTest::qWait(400);
             mainWidget()->showPeerHistory(QStringLiteral("u1002"), QString());
             mainWidget()->showPeerProfile(friendPeer, false);
         },
         [] { return mainWidget()->profilePage()->widget(); }},
        {"the overview page before the profile",
         [friendPeer] { mainWidget()->showOverview(friendPeer, 0, 0, false); },
         [] { return mainWidget()->overviewPage()->widget(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        settle(500);
        window()->setFocus();
        mainWidget()->setInnerFocus();
        QWidget* expected = c.expected();
        ASSERT_TRUE(expected);
        QWidget* now = focused();
        EXPECT_TRUE(now == expected || expected->isAncestorOf(now))
            << (now ? now->metaObject()->className() : "none");
    }
    parts.createProfilePage = nullptr;
    parts.createOverviewPage = nullptr;
}

TEST_F(ItemServices, AVoteExportIsOfferedForAChatAndTheChatListPicksItsTarget) {
    ASSERT_NO_FATAL_FAILURE(openGroup());
    emit App::app()->groupVoteExportFeedback(QStringLiteral("/tmp/vote-results.xlsx"));
    auto* chooser = dynamic_cast<HistoryHider*>(mainWidget()->forwardChooser());
    ASSERT_TRUE(chooser) << "the files chooser";
    EXPECT_TRUE(chooser->hasContent());

    // Picked in the chat list while the chooser shows: offered to it, the
    // open chat stays.
    mainWidget()->choosePeer(QStringLiteral("u1002"), QString());
    EXPECT_EQ(chooser->offeredPeer(), QStringLiteral("u1002"));
    EXPECT_EQ(page()->openPeerName(), kGroup);

    // Escape in the chat list: the chooser goes and the chat is what
    // remains.
    QPointer<HistoryHider> going(chooser);
    emit column()->cancelled();
    EXPECT_EQ(mainWidget()->forwardChooser(), nullptr);
    EXPECT_TRUE(waitUntil([&going] { return going.isNull(); }, 20000));
    EXPECT_EQ(page()->openPeerName(), kGroup);

    // Without a chooser the pick opens the chat.
    mainWidget()->choosePeer(QStringLiteral("u1002"), QString());
    EXPECT_EQ(page()->openPeerName(), QStringLiteral("u1002"));
}

TEST_F(ItemServices, TheStoresLackOfRoomShowsItsOwnBoxNeverTheStoresText) {
    const QString storeText = QStringLiteral("quota exceeded: 5368709120 of 5368709120 bytes, bucket b-17");
    struct Case {
        std::function<void()> raise;
        int key;
    } cases[] = {
        {[] { emit App::app()->seaweedCloudDiskFull(); }, lng_lack_of_velk_cloud_capacity},
        {[&storeText] { emit App::app()->seaweedUploadFileError(storeText); }, lng_lack_of_single_cloud_capacity},
        {[&storeText] { emit App::app()->seaweedGroupUploadFileError(storeText); }, lng_lack_of_group_cloud_capacity},
    };
    for (const Case& c : cases) {
        c.raise();
        settle(100);
        const QString shown = takeShownBoxText();
        EXPECT_EQ(shown, langText(c.key));
        EXPECT_FALSE(shown.contains(QStringLiteral("quota")));
    }
    EXPECT_EQ(langText(lng_lack_of_velk_cloud_capacity), QStringLiteral("Lack of velk cloud capacity"));
}

TEST_F(ItemServices, AMediaStepThatWaitsForTheUsersOkAsksAndRunsOnlyOnIt) {
    int runs = 0;
    const QString question = langText(lng_file_save_as_suffix_info);
    mainWidget()->confirmAction(question, [&runs] { ++runs; });
    settle(100);
    EXPECT_EQ(shownBoxText(), question);
    EXPECT_EQ(runs, 0);
    confirmShownBox();
    settle(100);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(shownBox());

    // Turned away, the step does not run.
    mainWidget()->confirmAction(question, [&runs] { ++runs; });
    settle(100);
    EXPECT_EQ(takeShownBoxText(), question);
    EXPECT_EQ(runs, 1);
}

TEST_F(ItemServices, TheReadersAreAskedWithBothNamesAndARequestThatCannotGoWaitsForNoAnswer) {
    const ReadStatusRequest& request = mainWidget()->readStatusRequest();
    mainWidget()->fetchGroupMsgStatus(kGroup, QString());
    mainWidget()->fetchGroupMsgStatus(QString(), id(1));
    EXPECT_FALSE(request.pending());

    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    mainWidget()->fetchGroupMsgStatus(kGroup, id(1));
    EXPECT_TRUE(request.pending());
    EXPECT_GE(request.sentAtMs(), before);

    // The next request's stanza takes the link down; asked then, nothing
    // can go and nothing is waited for.
    ASSERT_TRUE(server->dropAfter(QStringLiteral("u1001"), 1));
    mainWidget()->fetchGroupMsgStatus(kGroup, id(2));
    ASSERT_TRUE(waitUntil([] { return Xmpp::XmppManager::instance()->connectState() != Xmpp::XmppManager::Connected; },
                          20000));
    mainWidget()->fetchGroupMsgStatus(kGroup, id(3));
    EXPECT_FALSE(request.pending());
    EXPECT_EQ(request.sentAtMs(), 0);
    server->clearFaults();
}

TEST_F(ItemServices, AChosenWallpaperBecomesTheBackgroundOnceItsPictureIsThere) {
    QPixmap own(40, 30);
    own.fill(Qt::darkCyan);
    struct Case {
        const char* what;
        qint32 id;
        QPixmap thumb;
        qint32 applied;
        QSize picture;  // empty: the built-in one of the id
    } cases[] = {
        {"the default one is the built-in background 21", App::kDefaultBackgroundId, QPixmap(), 21, {}},
        {"the plain built-in one", App::kInitialBackgroundId, QPixmap(), 0, {}},
        {"a wallpaper of its own is its picture", 7, own, 7, {40, 30}},
        {"one without its picture yet waits", 8, QPixmap(), 7, {40, 30}},
    };
    const QRect area(0, 0, 300, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App::WallPaper paper;
        paper.id = c.id;
        paper.thumb = c.thumb;
        mainWidget()->setChatBackground(paper);
        EXPECT_EQ(App::chatBackground().id, c.applied);
        if (c.picture.isEmpty()) {
            EXPECT_FALSE(App::chatBackground().picture.isNull());
        } else {
            EXPECT_EQ(App::chatBackground().picture.size(), c.picture);
        }
    }
    // The cache made of an earlier picture goes with it.
    int x = 0, y = 0;
    (void)mainWidget()->cachedBackground(area, x, y);
    mainWidget()->onCacheBackground();
    ASSERT_FALSE(mainWidget()->cachedBackground(area, x, y).isNull());
    mainWidget()->setChatBackground(App::WallPaper{App::kDefaultBackgroundId, QPixmap()});
    EXPECT_TRUE(mainWidget()->cachedBackground(area, x, y).isNull());
    EXPECT_EQ(App::chatBackground().id, App::kDefaultBackgroundId);
}

TEST_F(ItemServices, TheBackgroundTimerKeepsItsDueTimeThroughRepeatsAndClockJumps) {
    const SingleTimer& timer = mainWidget()->backgroundTimer();
    int x = 0, y = 0;
    EXPECT_TRUE(mainWidget()->cachedBackground(QRect(0, 0, 640, 480), x, y).isNull());
    ASSERT_TRUE(timer.isActive());
    const quint64 due = timer.dueTime();
    EXPECT_GT(due, elapsedMs());
    EXPECT_LE(due, elapsedMs() + 3000);
    EXPECT_GE(due + 100, elapsedMs() + 3000);
    QTest::qWait(200);
    EXPECT_TRUE(mainWidget()->cachedBackground(QRect(0, 0, 640, 480), x, y).isNull());
    EXPECT_EQ(timer.dueTime(), due) << "the same size asked again";
    // The clocks jumped: the timer is re-armed for the time it still has.
    emit App::app()->adjustSingleTimers();
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.dueTime(), due);
    // Not started again from its whole interval.
    EXPECT_LE(timer.remainingTime(), 2900);
    EXPECT_TRUE(mainWidget()->cachedBackground(QRect(0, 0, 800, 480), x, y).isNull());
    EXPECT_GT(timer.dueTime(), due) << "a new size starts it again";
}

TEST_F(ItemServices, TheFitRectsAreThoseOfTheBackgroundInUse) {
    struct Case {
        QSize picture, area;
        QRect source, target;
    } cases[] = {
        // Relatively narrower: the middle 500 of 1000 columns.
        {{1000, 500}, {400, 400}, {250, 0, 500, 500}, {0, 0, 400, 400}},
        // A tall picture in a wide area: the middle 100 of 900 rows.
        {{300, 900}, {600, 200}, {0, 400, 300, 100}, {0, 0, 600, 200}},
        // 250 rows needed, 251 for the parity of 501, drawn from y 0.
        {{1000, 501}, {800, 200}, {0, 125, 1000, 251}, {0, 0, 800, 201}},
    };
    for (const Case& c : cases) {
        QImage picture(c.picture, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        App::initBackground(9, picture, true);
        QRect source, target;
        backgroundFitRects(QRect(QPoint(10, 20), c.area), source, target);
        EXPECT_EQ(source, c.source) << c.picture.width() << "x" << c.picture.height();
        EXPECT_EQ(target, c.target) << c.picture.width() << "x" << c.picture.height();
    }
    App::initBackground(App::kDefaultBackgroundId, QImage(), true);
}

TEST_F(ItemServices, OnlyTheMarkedWebPagesAreMeasuredAgainOnce) {
    const QStringList ids = {QStringLiteral("page-1"), QStringLiteral("page-2")};
    for (const QString& id : ids) {
        Xmpp::Message* share = storeMessage(id, kGroup, QStringLiteral("u1002"), false, int(Xmpp::Message::Share));
        share->setContent(QStringLiteral(R"({"vk_share_web_title":"Quarterly plan","vk_share_web_des":"The room, )"
                                         R"(the agenda and who comes","vk_share_web_url":"https://example.org/%1"})")
                              .arg(id));
    }
    mainWidget()->showPeerHistory(kGroup, ids.at(1));
    ASSERT_TRUE(waitUntil([&ids] { return attachedItem(ids.at(0)) && attachedItem(ids.at(1)); }, 20000));
    HistoryItem* first = historyItem(kGroup, ids.at(0));
    HistoryItem* second = historyItem(kGroup, ids.at(1));
    const int width = first->maxWidth;
    ASSERT_GT(width, 1);

    // A page that no mark names, and no marks at all, change nothing.
    first->maxWidth = second->maxWidth = 1;
    mainWidget()->webPagesUpdate();
    mainWidget()->markWebPageForUpdate(QStringLiteral("page-unknown"));
    mainWidget()->webPagesUpdate();
    EXPECT_EQ(first->maxWidth, 1);

    mainWidget()->markWebPageForUpdate(ids.at(0));
    mainWidget()->webPagesUpdate();
    EXPECT_EQ(first->maxWidth, width) << "measured again";
    EXPECT_EQ(second->maxWidth, 1) << "not marked";
    // The marks are used up.
    first->maxWidth = 1;
    mainWidget()->webPagesUpdate();
    EXPECT_EQ(first->maxWidth, 1);
    first->maxWidth = second->maxWidth = width;
}

// With the real chat list, a link handed over before the sign-in opens its
// chat once the list's first load has filled the peer store anew.
TEST_F(ItemServices, ALinkHandedOverBeforeTheSignInOpensOnThePeersOfTheFirstLoad) {
    signOut();
    ASSERT_FALSE(mainWidget());
    pendingInternalLink() = QStringLiteral("qv://resolve?domain=") + kGroup;
    ASSERT_TRUE(signInOnThePage(QStringLiteral("u1001"), QStringLiteral("demo-1001"), false));
    ASSERT_TRUE(waitUntil([] { return page()->peer() && page()->peer()->name() == kGroup; }, 20000));
    settle(100);
    Xmpp::Peer* held = Xmpp::XmppPeerStorage::instance()->peer(kGroup);
    EXPECT_EQ(page()->peer(), held);
    EXPECT_EQ(Histories::find(kGroup)->peer(), held);
    EXPECT_TRUE(pendingInternalLink().isEmpty());
}
