/*
 * Drives the dialog list widget on its own, without the column around it, and checks what presses,
 * keys, menu entries and confirmations lead to. The fixture supplies peers and histories, and a
 * test host in place of the main widget writes down the calls it gets as text and keeps the last
 * box. A test lists chats by giving them sort keys or fills the search sections, acts through Qt
 * events or the list's own methods, then compares the host's calls, the selection and the emitted
 * scroll ranges. The menu's actions work on the chat whose menu was opened last, so a test opens
 * that menu before calling them.
 */
#include "gui_test_support.h"
#include "history_fixture.h"
#include "test_host.h"

#include "boxes/confirm_box.h"
#include "dialogs/dialogs_flags.h"
#include "dialogs/dialogs_inner.h"
#include "gui/box_button.h"
#include "gui/flat_label.h"
#include "gui/popup_menu.h"
#include "lang/langfunctions.h"
#include "lang/langtext.h"
#include "storage/localdatabase.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/channel.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// Height of a row in pixels: the row at position p covers p * 62 up to (p + 1) * 62.
constexpr int R = 62;
// Height of the header above a section of search results.
constexpr int H = 32;

using Pair = std::pair<int, int>;

Xmpp::XmppPeerStorage* peers() {
    return Xmpp::XmppPeerStorage::instance();
}

Xmpp::Peer* peer(const char* name) {
    return peers()->peer(QString::fromLatin1(name));
}

class ActionsTest : public HistoryTest {
protected:
    // The channel and the bot join the store before the list is made, as the search and menu tests
    // look them up by name. The dialogs are marked as loaded without a load having run.
    void SetUp() override {
        HistoryTest::SetUp();
        dialogsLoadedFlag() = true;
        peers()->addChannel(Xmpp::Channel(QStringLiteral("news")), false);
        peers()->addBot(Xmpp::Bot(QStringLiteral("bot_helper")), false);
        inner = std::make_unique<DialogsInner>(nullptr, &host);
        inner->resize(320, inner->height());
    }
    // The menu, the box and the rows go while the list still exists, and the list goes before the
    // base class takes its data down. Deleting a null menu does nothing, so tests that open none
    // need no check.
    void TearDown() override {
        delete inner->contextMenu();
        host.box.reset();
        inner->clearAll();
        inner.reset();
        HistoryTest::TearDown();
    }
    // Listed as a dialog seen on that day; later days list higher.
    void listChat(const char* name, int day) {
        History* history = Histories::findOrInsert(QString::fromLatin1(name), 0);
        history->updateSortKey(at(day, 9), true);
        // No main widget passes the new key on here, so the list is told by hand.
        inner->onSortKeyChanged(history);
    }
    // The row under QChar(0) is the one in the whole list. The chat has to be listed already:
    // without a history or a row this reads through a null pointer. Position 3 gives 186.
    int rowY(const char* name) const {
        return Histories::find(QString::fromLatin1(name))->rows.value(QChar(0))->pos * R;
    }
    // The list in the searched state: local u2 and u2_1, people u3, the
    // channel, the bot and two found messages of u2.
    void searchEverySection() {
        // The results are handed in for the same text as the filter, with no search run. The
        // messages are stored first, and the last argument gives 2 as their total.
        inner->setFilterText(QStringLiteral("nick"));
        inner->setPeopleResults(QStringLiteral("nick"), {peer("u3")}, true);
        inner->setChannelResults(QStringLiteral("nick"), {QStringLiteral("news")});
        inner->setBotResults(QStringLiteral("nick"), {QStringLiteral("bot_helper")});
        inner->addMessageResults({stored(QStringLiteral("m1"), QStringLiteral("u2"), at(1, 8)),
                                  stored(QStringLiteral("m2"), QStringLiteral("u2"), at(1, 9))},
                                 true, 2);
        // A fatal failure leaves this helper only; the calling test runs on.
        ASSERT_EQ(inner->state(), DialogsInner::Searched);
    }
    // Opens the menu 5 px below `y` and returns its entries. sendEvent delivers at once, so the
    // menu can be read right after it; no menu gives an empty list. The first empty row text ends
    // the reading.
    QStringList menuAt(int y) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, y + 5), inner->mapToGlobal(QPoint(10, y + 5)));
        QApplication::sendEvent(inner.get(), &event);
        QStringList rows;
        if (PopupMenu* menu = inner->contextMenu()) {
            for (int i = 0; !menu->rowText(i).isEmpty(); ++i) {
                rows << menu->rowText(i);
            }
        }
        return rows;
    }
    // The range of the latest scroll request as top and bottom, or -1, -1 when none came.
    static Pair scrolled(const QSignalSpy& spy) {
        return spy.isEmpty() ? Pair(-1, -1) : Pair(spy.last().at(0).toInt(), spy.last().at(1).toInt());
    }

    // Declared before the list, so it is destroyed after it: the list is given this object's
    // address.
    TestHost host;
    std::unique_ptr<DialogsInner> inner;
};

TEST_F(ActionsTest, APressWithTheLeftButtonOpensTheChatAndTheRightOneOnlyTheMenu) {
    listChat("u2", 3);
    listChat("u3", 2);
    // Day 3 lists above day 2, so y = 67 lies in u3's row. The right button leaves no call there,
    // the left one at the same point does.
    QTest::mousePress(inner.get(), Qt::RightButton, {}, QPoint(10, R + 5));
    EXPECT_TRUE(host.calls.isEmpty());
    QTest::mousePress(inner.get(), Qt::LeftButton, {}, QPoint(10, R + 5));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("choose u3")});
    // Chosen, the row is no longer the selection.
    EXPECT_EQ(inner->selectedRow(), nullptr);
    // Below the rows there is nothing to open.
    QTest::mousePress(inner.get(), Qt::LeftButton, {}, QPoint(10, 2 * R + 5));
    // The two rows end at 124 and the press was at 129, so the count stays.
    EXPECT_EQ(host.calls.size(), 1);
}

// Where Qt has not yet learned the window manager's placement of the window,
// the pointer still finds the row drawn under it.
TEST_F(ActionsTest, ThePointerHitsTheRowUnderItWhereverTheWindowWasPlaced) {
    listChat("u2", 3);
    listChat("u3", 2);
    // A named local lives to the end of the test, so the misplacement covers the hover, the menu
    // and the press below.
    const Pointer::MisplacedWindow misplaced(QPoint(300, 190));
    Pointer::enter(inner.get());
    Pointer::move(inner.get(), QPoint(10, 5));
    ASSERT_TRUE(inner->selectedRow());
    EXPECT_EQ(inner->selectedRow()->history->peerName(), "u2");
    Pointer::contextMenu(inner.get(), QPoint(10, R + 5));
    EXPECT_TRUE(inner->contextMenu()) << "the menu is the row's";
    Pointer::press(inner.get(), QPoint(10, R + 5));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("choose u3")});
}

TEST_F(ActionsTest, KeysInThePlainList) {
    QSignalSpy scroll(inner.get(), &DialogsInner::mustScrollTo);
    // With no rows a step neither selects nor scrolls, and there is nothing to choose.
    inner->moveSelection(1);
    EXPECT_TRUE(scroll.isEmpty());
    EXPECT_FALSE(inner->chooseSelected());

    for (const auto& [name, day] : {std::pair{"u2", 4}, {"u3", 3}, {"u2_1", 2}, {"u1001", 1}}) {
        listChat(name, day);
    }
    inner->clearHover();
    // A step up with nothing selected does nothing; the step down after it starts at the first
    // row.
    inner->moveSelection(-1);
    EXPECT_TRUE(scroll.isEmpty());
    inner->moveSelection(1);
    EXPECT_EQ(scrolled(scroll), Pair(0, R));
    // The own chat lists first; the next row is the newest other chat.
    EXPECT_EQ(inner->selectedRow()->history->peerName(), "u1001");
    // The size of the step doesn't count, just its direction: 5 goes from position 0 to 1.
    inner->moveSelection(5);
    EXPECT_EQ(inner->selectedRow()->pos, 1);
    // 130 px hold two whole rows.
    inner->moveSelectionByPage(130, 1);
    // 130 / 62 leaves two whole rows, so the selection goes from position 1 to 3 and the range is
    // 186 to 248.
    EXPECT_EQ(scrolled(scroll), Pair(3 * R, 4 * R));
    // Already on the last row, a page further stays there. The page of ten rows back stops at the
    // first in the same way.
    inner->moveSelectionByPage(130, 1);
    EXPECT_EQ(inner->selectedRow()->pos, 3);
    inner->moveSelectionByPage(10 * R, -1);
    EXPECT_EQ(inner->selectedRow()->pos, 0);
    inner->moveSelection(-1);
    EXPECT_EQ(inner->selectedRow()->pos, 0);
}

TEST_F(ActionsTest, KeysInSearchResultsWalkEverySectionAndShowEachHeader) {
    searchEverySection();
    QSignalSpy scroll(inner.get(), &DialogsInner::mustScrollTo);
    // A section's top is that of its first row, below the header: two local rows and the people's
    // header give 2 * 62 + 32 = 156. One person and the next header put the channels at 250.
    const int people = 2 * R + H;
    const int channels = inner->channelResultsTop();
    const int bots = inner->botResultsTop();
    const int messages = inner->messageResultsTop();
    EXPECT_EQ(channels, people + R + H);
    // The selection has one index for each section, in the order local chats, people, channels,
    // bots, messages, and -1 where nothing is selected. Each entry is the state after one more
    // step down. The last two are alike because a step past the last message stays on it.
    const struct {
        std::array<int, 5> selection;
        Pair scroll;
    } steps[] = {
        {{0, -1, -1, -1, -1}, {0, R}},
        {{1, -1, -1, -1, -1}, {R, 2 * R}},
        // The first row of a section brings its header into view.
        {{-1, 0, -1, -1, -1}, {people - H, people + R}},
        {{-1, -1, 0, -1, -1}, {channels - H, channels + R}},
        {{-1, -1, -1, 0, -1}, {bots - H, bots + R}},
        {{-1, -1, -1, -1, 0}, {messages - H, messages + R}},
        {{-1, -1, -1, -1, 1}, {messages + R, messages + 2 * R}},
        {{-1, -1, -1, -1, 1}, {messages + R, messages + 2 * R}},
    };
    for (const auto& step : steps) {
        inner->moveSelection(1);
        EXPECT_EQ(inner->resultSelection(), step.selection);
        EXPECT_EQ(scrolled(scroll), step.scroll);
    }
    // A page back of 130 px is two rows, across the bot and message sections.
    inner->moveSelectionByPage(130, -1);
    // From the second message the two rows back are the first message and the bot.
    EXPECT_EQ(inner->resultSelection(), (std::array<int, 5>{-1, -1, -1, 0, -1}));
    // A page larger than the whole result stops at the first local chat.
    inner->moveSelectionByPage(100 * R, -1);
    EXPECT_EQ(inner->resultSelection(), (std::array<int, 5>{0, -1, -1, -1, -1}));
}

TEST_F(ActionsTest, PreviousAndNextChatStepThroughEverySectionAndBack) {
    Xmpp::Peer* u3 = peer("u3");
    Xmpp::Peer* team = peer("u2_1");
    stored(QStringLiteral("team-first-unread"), QStringLiteral("u2_1"), at(2, 9), Xmpp::Message::Recv,
           QStringLiteral("u3"));
    // The count makes the stored message unread, so stepping to this chat can answer with its id.
    team->setUnreadCount(1);
    listChat("u2", 3);
    listChat("u2_1", 2);
    Xmpp::Peer* out = nullptr;
    QString outId;
    // The answer comes back in `out` and `outId`. They are reused for the calls below, so a null
    // after an earlier hit shows that the method resets them.
    inner->nextChat(peer("u2"), QString(), out, outId);
    EXPECT_EQ(out, team);
    EXPECT_EQ(outId, "team-first-unread");
    inner->previousChat(peer("u2"), QString(), out, outId);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(outId.isEmpty());

    // The plain rows go first, then the same two methods are checked over the search sections.
    inner->clearAll();
    searchEverySection();
    // The chats by the id the chat view passes: a found message's, else none.
    const std::vector<std::pair<Xmpp::Peer*, QString>> order = {
        {peer("u2"), QString()},   {peer("u2_1"), QString()},       {u3, QString()},
        {peer("news"), QString()}, {peer("bot_helper"), QString()}, {peer("u2"), QStringLiteral("m1")},
        {peer("u2"), QStringLiteral("m2")}};
    // A chat answers with its first counted unread message.
    const auto answeredId = [](const std::pair<Xmpp::Peer*, QString>& entry) {
        // A found message answers with its own id. A chat has no id in the table and answers with
        // its first unread one, as u2_1 does with team-first-unread.
        return entry.second.isEmpty() ? messages()->firstCountedUnread(entry.first->name()) : entry.second;
    };
    // Each neighbouring pair is walked forward and back. u2 is in the order three times, as a chat
    // and for two messages, and the id passed in is what tells the places apart.
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        inner->nextChat(order[i].first, order[i].second, out, outId);
        EXPECT_EQ(out, order[i + 1].first) << i;
        EXPECT_EQ(outId, answeredId(order[i + 1])) << i;
        inner->previousChat(order[i + 1].first, order[i + 1].second, out, outId);
        EXPECT_EQ(out, order[i].first) << i;
        EXPECT_EQ(outId, answeredId(order[i])) << i;
    }
    // Past either end there is no chat, and a chat that is not among the results has no neighbour.
    inner->nextChat(peer("u2"), QStringLiteral("m2"), out, outId);
    EXPECT_EQ(out, nullptr);
    inner->previousChat(peer("u2"), QString(), out, outId);
    EXPECT_EQ(out, nullptr);
    inner->nextChat(peer("u1001"), QString(), out, outId);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ActionsTest, ChoosingAResult) {
    searchEverySection();
    QSignalSpy chosen(inner.get(), &DialogsInner::searchResultChosen);
    inner->moveSelection(1);
    ASSERT_TRUE(inner->chooseSelected());
    EXPECT_EQ(host.calls.takeFirst(), "choose u2");
    EXPECT_EQ(chosen.count(), 1);
    // Choosing drops the selection, so a second choice finds nothing until a row is selected
    // again.
    EXPECT_EQ(inner->resultSelection(), (std::array<int, 5>{-1, -1, -1, -1, -1}));
    EXPECT_FALSE(inner->chooseSelected());

    // With a forward chooser open the filter stays.
    host.chooserShown = true;
    inner->moveSelection(1);
    inner->chooseSelected();
    EXPECT_EQ(host.calls.takeFirst(), "choose u2");
    // The signal did not come this time. It is the list's word that a result was chosen, and the
    // filter has to stay while the chooser is open.
    EXPECT_EQ(chosen.count(), 1);

    // A server result opens its profile, after leaving a stacked page.
    const std::pair<const char*, int> results[] = {
        {"u3", inner->globalResultsTop()}, {"news", inner->channelResultsTop()}, {"bot_helper", inner->botResultsTop()}};
    for (const auto& [name, top] : results) {
        // Looking up the peer under a point also selects its row: the choice below opens it with
        // no key pressed in between.
        EXPECT_EQ(TestHost::name(inner->peerAtGlobalPoint(inner->mapToGlobal(QPoint(10, top + 5)))), name);
        ASSERT_TRUE(inner->chooseSelected());
        EXPECT_EQ(host.calls, (QStringList{QStringLiteral("back"), QStringLiteral("profile ") + name}));
        host.calls.clear();
    }
    // The host's chooser is still marked as shown, and opening the three profiles has added no
    // signal.
    EXPECT_EQ(chosen.count(), 1);

    // One row and 5 px below the section's top, so this is m2. Both messages belong to u2, and the
    // id in the call is what shows which was chosen.
    const QPoint secondMessage(10, inner->messageResultsTop() + R + 5);
    EXPECT_EQ(TestHost::name(inner->peerAtGlobalPoint(inner->mapToGlobal(secondMessage))), "u2");
    ASSERT_TRUE(inner->chooseSelected());
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("choose u2 m2")});
}

TEST_F(ActionsTest, TheMenuOffersWhatThePeerKindAllows) {
    Xmpp::User service(QStringLiteral("customerservice"));
    peers()->addUser(service, false);
    // Adds a group with the signed-in u1001 as a member. The owner and the two flags are what the
    // destroy entry depends on.
    const auto group = [](const char* name, const char* owner, bool remoteDestroy, bool managed) {
        Xmpp::Group record{QString::fromLatin1(name)};
        record.setNickname(QString::fromLatin1(name));
        record.setOwner(QString::fromLatin1(owner));
        record.setMembers({QStringLiteral("u1001"), QString::fromLatin1(owner)});
        record.setRemoteDestroy(remoteDestroy);
        if (managed) {
            record.setGroupManagers({{QStringLiteral("u1001"), QStringLiteral("u1001")}});
        }
        peers()->addGroup(record, false);
    };
    // The first group gives u1001 no ground for the destroy entry. Each of the others gives one:
    // the group's remote-destroy flag, ownership, or being a manager.
    group("u3_11", "u3", false, false);
    group("u3_12", "u3", true, false);
    group("u1001_13", "u1001", false, false);
    group("u3_14", "u3", false, true);

    const QString pin = langText(lng_context_sticky_on_top);
    const QString remove = langText(lng_profile_delete_session);
    const QString search = langText(lng_profile_search_messages);
    const QString destroy = langText(lng_context_remote_destroy_conversation);
    const QString groupProfile = langText(lng_context_view_group_profile);
    // The entries in the order the menu shows them. The own chat can be neither pinned nor removed
    // and offers clearing instead. The destroy entry is missing for the customer service, the
    // channel, the bot and the group without a ground for it.
    const struct {
        const char* peer;
        QStringList entries;
    } cases[] = {
        {"u1001", {search, langText(lng_profile_clear_history)}},
        {"u2", {pin, remove, langText(lng_context_view_user_profile), search, destroy}},
        {"customerservice", {pin, remove, langText(lng_context_view_user_profile), search}},
        {"u3_11", {pin, remove, groupProfile, search}},
        {"u3_12", {pin, remove, groupProfile, search, destroy}},
        {"u1001_13", {pin, remove, groupProfile, search, destroy}},
        {"u3_14", {pin, remove, groupProfile, search, destroy}},
        {"news", {pin, remove, langText(lng_context_view_channel_profile), search}},
        {"bot_helper", {pin, remove, langText(lng_context_view_bot_profile), search}},
    };
    int day = 1;
    for (const auto& c : cases) {
        listChat(c.peer, day++);
    }
    // A loop of its own, since each chat listed moves others down. Once the last is in, rowY gives
    // places that hold.
    for (const auto& c : cases) {
        EXPECT_EQ(menuAt(rowY(c.peer)), c.entries) << c.peer;
        EXPECT_EQ(TestHost::name(inner->contextMenuPeer()), c.peer);
    }
    // The last menu opened was the bot's, so both actions go to it.
    inner->onContextProfile();
    inner->onContextSearch();
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("profile bot_helper"), QStringLiteral("search in bot_helper")}));

    // Below the rows no menu opens.
    EXPECT_TRUE(menuAt(int(std::size(cases)) * R + R).isEmpty());
    // The nine rows end at 558 and the click was at 625. The bot's menu doesn't linger either: the
    // pointer is null again.
    EXPECT_EQ(inner->contextMenu(), nullptr);
}

TEST_F(ActionsTest, TheConfirmationsNameTheChatAndActOnlyWhenConfirmed) {
    for (const auto& [name, day] : {std::pair{"u1001", 1}, {"u2", 2}, {"u2_1", 3}}) {
        listChat(name, day);
    }
    // The shown box's text and its confirm button's text. When no such box or label is there, both
    // are empty, so a comparison fails instead of reading through null.
    const auto confirmation = [&]() -> std::pair<QString, QString> {
        auto* box = qobject_cast<ConfirmBox*>(host.box.get());
        if (!box || !box->findChild<FlatLabel*>()) {
            return {};
        }
        return {box->findChild<FlatLabel*>()->text(), box->confirmButton()->text()};
    };
    const QString remove = langText(lng_box_delete);
    const QString destroy = langText(lng_box_remote_destroy);

    // Opening the menu is what sets the chat the next actions are about.
    menuAt(rowY("u1001"));
    inner->onContextClearHistory();
    EXPECT_EQ(confirmation(), std::make_pair(langText(lng_sure_delete_my_velk_cloud), remove));
    EXPECT_TRUE(confirmation().first.contains(QStringLiteral("Velk Cloud？")));

    menuAt(rowY("u2"));
    inner->onContextClearHistory();
    EXPECT_TRUE(confirmation().first.contains(QStringLiteral("«nick u2»?")));
    EXPECT_EQ(confirmation().second, remove);
    inner->onContextRemoteDestroyConversation();
    // The destroy text ends in the full-width question mark and the clearing text above in the
    // plain one, so the expected strings must keep the exact character.
    EXPECT_TRUE(confirmation().first.contains(QStringLiteral("«nick u2»？")));
    EXPECT_EQ(confirmation().second, destroy);
    // Cancelled, nothing happens.
    qobject_cast<ConfirmBox*>(host.box.get())->onCancel();
    // Three boxes were shown for the three questions, and no other call was made.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("box"), QStringLiteral("box"), QStringLiteral("box")}));
    host.calls.clear();
    // This is the step after the question: it closes the layer first, then acts on u2, the chat of
    // the last menu.
    inner->onContextRemoteDestroyConversationSure();
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("close layer"), QStringLiteral("destroy u2")}));

    menuAt(rowY("u2_1"));
    inner->onContextClearHistory();
    EXPECT_TRUE(confirmation().first.contains(QStringLiteral("«team»?")));
    inner->onContextRemoteDestroyConversation();
    EXPECT_TRUE(confirmation().first.contains(QStringLiteral("group «team»？")));
    host.calls.clear();
    // Called by name through the meta-object, this takes the way of a click on the button: the box
    // itself has to lead to the destroy call.
    QMetaObject::invokeMethod(host.box.get(), "onConfirm");
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("close layer"), QStringLiteral("destroy u2_1")}));
    host.calls.clear();
    inner->onContextClearHistorySure();
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("close layer"), QStringLiteral("delete u2_1 on server")}));
}

TEST_F(ActionsTest, StickingMovesTheRowBelowTheOwnChatAndIsStored) {
    for (const auto& [name, day] : {std::pair{"u1001", 1}, {"u2", 4}, {"u3", 3}, {"u2_1", 2}}) {
        listChat(name, day);
    }
    // The own chat is first and the others follow by day, 4, 3, 2, so u2_1 starts in the last row,
    // at 186.
    ASSERT_EQ(rowY("u2_1"), 3 * R);
    QSignalSpy moved(inner.get(), &DialogsInner::dialogMoved);
    menuAt(rowY("u2_1"));
    inner->onStickyOnTop();
    // The histories hand the new key to the main widget's chat list.
    inner->onSortKeyChanged(Histories::find(QStringLiteral("u2_1")));
    ASSERT_EQ(moved.count(), 1);
    // The signal gives the old and the new top of the row, from 186 to 62.
    EXPECT_EQ(moved.at(0), (QVariantList{3 * R, R}));
    EXPECT_EQ(rowY("u2_1"), R);
    EXPECT_EQ(Local::infoDbGet(QStringLiteral("peer:sorted")).toStringList(), QStringList{QStringLiteral("u2_1")});

    // A newer message of another chat stays below the stuck one.
    listChat("u3", 9);
    // Day 9 is the newest of the four, yet u3 gets just the place below the stuck chat.
    EXPECT_EQ(rowY("u2_1"), R);
    EXPECT_EQ(rowY("u3"), 2 * R);

    EXPECT_EQ(menuAt(rowY("u2_1")).value(0), langText(lng_context_unsticky_from_top));
    inner->onUnstickyFromTop();
    EXPECT_TRUE(Local::infoDbGet(QStringLiteral("peer:sorted")).toStringList().isEmpty());

    // The own chat is never stuck.
    menuAt(0);
    // u2_1 was released above, so an empty list shows that the own chat was not added.
    inner->onStickyOnTop();
    EXPECT_TRUE(peers()->stickyIds().isEmpty());
}

TEST_F(ActionsTest, TheSessionsDeletionsSparesTheCustomerService) {
    // The user is in the store, so the missing call comes from who it is and not from an unknown
    // name. That case follows with "nobody".
    peers()->addUser(Xmpp::User(QStringLiteral("customerservice")), false);
    inner->onDeleteDialog(QStringLiteral("customerservice"));
    inner->onDeleteDialog(QStringLiteral("nobody"));
    EXPECT_TRUE(host.calls.isEmpty());
    inner->onDeleteDialog(QStringLiteral("u2"));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("delete u2")});
}

}  // namespace
