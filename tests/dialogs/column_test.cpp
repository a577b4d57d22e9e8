/*
 * Runs the whole column, with its filter field, list and address book, over messages and peers
 * stored by the fixture. Tests type into the real field or call the column's methods, wait in the
 * event loop for loads and delayed searches, and read the outcome from the list inside. Local
 * matches show at once, found messages come after a pause and in pages, and a first page already
 * found is held and shown again without a wait. A wait therefore stands where an answer has to
 * arrive, and is left out where the missing delay is the thing tested.
 */
#include "history_fixture.h"
#include "log_capture.h"

#include "dialogs/address_inner.h"
#include "app/forward_drag_types.h"
#include "dialogs/dialogs_drop.h"
#include "dialogs/dialogs_flags.h"
#include "dialogs/dialogs_inner.h"
#include "dialogs/dialogs_widget.h"
#include "gui/flat_input.h"
#include "gui/image_button.h"
#include "gui/kwidget.h"
#include "gui/link_button.h"
#include "gui/list_view.h"
#include "lang/langtext.h"
#include "gui/scroll_area.h"
#include "history/history_item.h"
#include "storage/settingsvalues.h"
#include "style/style_constants.h"
#include "xmpp/model/group.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/usersettings.h"

#include <QElapsedTimer>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

namespace {

// Height of a list row in pixels, used to aim drops at the middle of a row.
constexpr int R = 62;

Xmpp::XmppPeerStorage* peers() {
    return Xmpp::XmppPeerStorage::instance();
}

class ColumnTest : public HistoryTest {
protected:
    // The flag is taken back before the column is made, so it starts with no dialogs loaded and
    // its first load is a full one.
    void SetUp() override {
        HistoryTest::SetUp();
        session_.security = true;
        dialogsLoadedFlag() = false;
        column = std::make_unique<DialogsWidget>(nullptr);
        column->resize(300, 700);
    }
    void TearDown() override {
        // The column goes before the base class takes down the data its rows show.
        column.reset();
        HistoryTest::TearDown();
    }
    // Waits for the dialog load the column started.
    bool loaded() {
        // Runs the event loop while it waits, which the load needs to go on. False means it was
        // still loading after 10 seconds.
        return QTest::qWaitFor([&] { return !column->loadingDialogs(); }, 10000);
    }
    // Adds to what the field holds, one key at a time: "tex" and then "t" give "text", and the
    // filter changes with each key.
    void type(const QString& text) {
        column->filterField()->setFocus();
        QTest::keyClicks(column->filterField(), text);
    }
    DialogsInner* list() const { return column->list(); }
    // Counts the rows of the plain dialog list, not the search results.
    int rows() const { return list()->dialogList().main.count(); }

    std::unique_ptr<DialogsWidget> column;
};

TEST_F(ColumnTest, LoadsTheStoredDialogsOnceAtATime) {
    // Four messages in three chats, so three dialogs: the two of u2 share one row.
    stored(QStringLiteral("a1"), QStringLiteral("u2"), at(3, 9));
    stored(QStringLiteral("a2"), QStringLiteral("u2"), at(3, 10));
    stored(QStringLiteral("g1"), QStringLiteral("u2_1"), at(4, 9));
    stored(QStringLiteral("s1"), QStringLiteral("u1001"), at(1, 9), Xmpp::Message::Send);
    peers()->peer(QStringLiteral("u2"))->setUnreadCount(2);

    LogCapture log;
    EXPECT_TRUE(column->loadDialogs());
    // The first load still runs, as the event loop hasn't been entered since, so the second call
    // is turned down and says so in the log.
    EXPECT_FALSE(column->loadDialogs());
    EXPECT_TRUE(log.contains(QStringLiteral("load all dialogs: 1")));
    EXPECT_TRUE(log.contains(QStringLiteral("already in dialog loading.")));
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(dialogsLoadedFlag());
    EXPECT_EQ(session_.localLoads, 1);
    EXPECT_EQ(session_.fetches, 1);
    EXPECT_EQ(column->dialogsCount(), 3);
    ASSERT_EQ(rows(), 3);
    // The own chat first, whatever its time; then by the last message.
    History* own = Histories::find(QStringLiteral("u1001"));
    // The top 16 bits of a sort key rank a chat ahead of its time. So the own chat leads although
    // its message of day 1 is the oldest; u2_1 of day 4 and u2 of day 3 follow.
    EXPECT_EQ(own->sortKey() >> 48, HistorySortKey::OwnChatTop);
    EXPECT_EQ(list()->dialogList().main.begin()->history, own);
    EXPECT_EQ(list()->dialogList().main.begin()->next->history->peerName(), "u2_1");
    History* chat = Histories::find(QStringLiteral("u2"));
    EXPECT_EQ(chat->unreadCount(), 2);

    // A reload neither restores local data nor asks the server again, and a
    // lower stored count than the one shown changes nothing.
    chat->setUnreadCount(5, false);
    EXPECT_TRUE(column->loadDialogs());
    EXPECT_TRUE(log.contains(QStringLiteral("load all dialogs: 0")));
    ASSERT_TRUE(loaded());
    EXPECT_EQ(session_.localLoads, 1);
    EXPECT_EQ(session_.fetches, 1);
    // The store still says 2. Taking that over would lower the 5 set on the shown chat.
    EXPECT_EQ(chat->unreadCount(), 5);

    column->clearRows();
    EXPECT_EQ(rows(), 0);
    // Clearing takes back the flag the load had set, along with the rows.
    EXPECT_FALSE(dialogsLoadedFlag());
    EXPECT_FALSE(contactsLoadedFlag());
}

TEST_F(ColumnTest, TheChatsBeforeAndAfterAChatAreTheListsRows) {
    for (const auto& [name, day] : {std::pair{"u2", 3}, {"u3", 2}}) {
        History* history = Histories::findOrInsert(QString::fromLatin1(name), 0);
        history->updateSortKey(at(day, 9), true);
        list()->onSortKeyChanged(history);
    }
    // The last argument picks the chat after (true) or before (false). At the end of the list, or
    // for a name that isn't listed, the answer's name is empty.
    EXPECT_EQ(column->neighbourChat(QStringLiteral("u2"), QString(), true).first, "u3");
    EXPECT_EQ(column->neighbourChat(QStringLiteral("u3"), QString(), false).first, "u2");
    EXPECT_TRUE(column->neighbourChat(QStringLiteral("u3"), QString(), true).first.isEmpty());
    EXPECT_TRUE(column->neighbourChat(QStringLiteral("nobody"), QString(), true).first.isEmpty());
}

TEST_F(ColumnTest, ContactsAndGroupsComeFromThePeerStore) {
    column->loadContacts();
    column->loadGroups();
    EXPECT_TRUE(contactsLoadedFlag());
    EXPECT_TRUE(groupsLoadedFlag());
    EXPECT_EQ(list()->contactList().main.count(), 1);
    EXPECT_EQ(list()->groupList().main.count(), 1);
    // A user who is no contact stays out.
    column->onPeerUpdated(peers()->peer(QStringLiteral("u3")));
    // The update is for a user the store knows, so being known is not enough to enter the contact
    // list.
    EXPECT_EQ(list()->contactList().main.count(), 1);
}

TEST_F(ColumnTest, TypingSearchesOnceAfterThePauseAndPagesOnScrolling) {
    // One message a second, so that the order of the 120 is certain: m119 is the newest and m0 the
    // oldest.
    for (int i = 0; i < 120; ++i) {
        stored(QStringLiteral("m%1").arg(i), QStringLiteral("u2"), at(2, 8, 0).addSecs(i));
    }
    type(QStringLiteral("tex"));
    QElapsedTimer sinceLastKey;
    // Started before the key is sent, so the time measured can't come out shorter than the pause
    // that follows the key.
    sinceLastKey.start();
    type(QStringLiteral("t"));
    // The local filter works at once; the found messages are what the pause holds back.
    EXPECT_EQ(list()->state(), DialogsInner::Filtered);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->messageResultCount() > 0; }, 5000));
    EXPECT_GE(sinceLastKey.elapsed(), int(dialogsSearchDelay));
    EXPECT_EQ(list()->filterText(), "text");
    // The list holds one page of 50 while the total already gives all 120 matches.
    EXPECT_EQ(list()->messageResultCount(), 50);
    EXPECT_EQ(list()->messageTotal(), 120);

    // Each scroll near the end asks the next page, until one comes empty.
    for (int expected : {100, 120}) {
        // Scrolls to the very end and calls the handler directly, so the request doesn't depend on
        // the scroll bar's signal.
        column->scrollArea()->scrollToY(list()->height());
        column->onListScroll();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list()->messageResultCount() == expected; }, 5000)) << expected;
    }
    column->scrollArea()->scrollToY(list()->height());
    column->onListScroll();
    // Nothing is expected to change, so there is no condition to wait for. The fixed time gives a
    // page that should not come the chance to show up.
    QTest::qWait(200);
    EXPECT_EQ(list()->messageResultCount(), 120);
    EXPECT_EQ(list()->messageTotal(), 120);

    // Back to a text whose first page is held: shown at once.
    type(QStringLiteral("x"));
    QTest::keyClick(column->filterField(), Qt::Key_Backspace);
    // No wait here: the held first page has to be there right after the key. It is the 50 of that
    // page, not the 120 that had been paged in.
    EXPECT_EQ(list()->messageResultCount(), 50);
    EXPECT_EQ(list()->state(), DialogsInner::Searched);
}

// A held first page comes back with the count its search found, not with
// the count of the text searched in between.
TEST_F(ColumnTest, AHeldPageComesBackWithItsOwnCount) {
    for (int i = 0; i < 120; ++i) {
        stored(QStringLiteral("m%1").arg(i), QStringLiteral("u2"), at(2, 8, 0).addSecs(i));
    }
    type(QStringLiteral("text"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->messageTotal() == 120; }, 5000));
    // "text m1" is m1, m10 to m19 and m100 to m119.
    type(QStringLiteral(" m1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->messageTotal() == 31; }, 5000));
    // 1 + 10 + 20 messages make 31, less than a page, so they are all there at once.
    EXPECT_EQ(list()->messageResultCount(), 31);
    // Three keys take " m1" off again and bring back "text", whose page is held.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(column->filterField(), Qt::Key_Backspace);
    }
    EXPECT_EQ(list()->state(), DialogsInner::Searched);
    EXPECT_EQ(list()->messageResultCount(), 50);
    EXPECT_EQ(list()->messageTotal(), 120);
    // The shorter search is held as well and returns with its own 31, again without a wait.
    type(QStringLiteral(" m1"));
    EXPECT_EQ(list()->messageResultCount(), 31);
    EXPECT_EQ(list()->messageTotal(), 31);
}

// The last found message going away (deleted, recalled, burnt) leaves the
// next page to go on after the message found before it, in the whole list
// and inside one chat: the search could not find the gone one to go on from
// and began again at the newest, so the first pages came twice.
TEST_F(ColumnTest, PagingGoesOnWhenTheLastFoundMessageGoes) {
    for (int i = 0; i < 120; ++i) {
        stored(QStringLiteral("m%1").arg(i), QStringLiteral("u2"), at(2, 8, 0).addSecs(i));
    }
    // Asks for a page and waits until the count differs from the one before. It returns false when
    // nothing came in 5 seconds.
    const auto nextPage = [&] {
        const int before = list()->messageResultCount();
        column->scrollArea()->scrollToY(list()->height());
        column->onListScroll();
        return QTest::qWaitFor([&] { return list()->messageResultCount() != before; }, 5000);
    };
    // The first round takes m20 away, so in the second the second page ends
    // at m19.
    for (const auto& [inChat, gone, left] : {std::tuple{false, "m20", 119}, {true, "m19", 118}}) {
        SCOPED_TRACE(inChat);
        // Leaves the text and the chat of the round before, so both rounds start from an empty
        // search.
        column->onCancelSearch();
        if (inChat) {
            column->searchInPeer(QStringLiteral("u2"));
        }
        type(QStringLiteral("text"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return list()->messageResultCount() == 50; }, 5000));
        ASSERT_TRUE(nextPage());
        ASSERT_EQ(list()->messageResultCount(), 100);
        // The newest come first: the first page is m119 to m70 and the second m69 to m20. In the
        // next round m20 is missing, so the second page reaches m19.
        ASSERT_EQ(list()->lastMessageResultId(), gone);

        // As the main widget removes a message: its item, then the message.
        HistoryItem* item = historyItem(QStringLiteral("u2"), QString::fromLatin1(gone));
        ASSERT_NE(item, nullptr);
        // The column is told while the item still exists, since it is handed the pointer; the item
        // is destroyed after that.
        column->itemRemoved(item);
        destroyHistoryItem(item);
        messages()->removeMessage(QStringLiteral("u2"), QString::fromLatin1(gone));
        ASSERT_EQ(list()->messageResultCount(), 99);

        ASSERT_TRUE(nextPage());
        // Gives a surplus page time to arrive, which would push the count past the number left.
        QTest::qWait(200);
        // The 99 shown and the rest below the gone message: m19 to m0 make 119 in the first round,
        // m18 to m0 make 118 in the second. Starting again at the newest would give repeated
        // messages and a larger count.
        EXPECT_EQ(list()->messageResultCount(), left);
        EXPECT_EQ(list()->lastMessageResultId(), "m0");
    }
}

TEST_F(ColumnTest, ASearchInsideOneChatFindsOnlyItsMessages) {
    stored(QStringLiteral("x1"), QStringLiteral("u2"), at(2, 8));
    stored(QStringLiteral("x2"), QStringLiteral("u2_1"), at(2, 9));
    // Both stored messages match the text, so the single result shows that the chat limits the
    // search.
    column->searchInPeer(QStringLiteral("u2_1"));
    EXPECT_EQ(column->searchedPeer(), peers()->peer(QStringLiteral("u2_1")));
    type(QStringLiteral("text"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->messageResultCount() > 0; }, 5000));
    EXPECT_EQ(list()->messageTotal(), 1);
    EXPECT_EQ(list()->lastMessageResultId(), "x2");

    // Escape clears the text first and keeps the chat; then leaves it.
    QSignalSpy cancelled(column.get(), &DialogsWidget::cancelled);
    QTest::keyClick(column->filterField(), Qt::Key_Escape);
    EXPECT_TRUE(column->searchTextEmpty());
    EXPECT_EQ(column->searchedPeer(), peers()->peer(QStringLiteral("u2_1")));
    // As long as the chat is still being searched, the first Escape isn't reported as a cancel.
    EXPECT_EQ(cancelled.count(), 0);
    QTest::keyClick(column->filterField(), Qt::Key_Escape);
    EXPECT_EQ(column->searchedPeer(), nullptr);
    EXPECT_EQ(list()->state(), DialogsInner::Plain);
}

// The main widget clears the rows when the signed-in data goes (a switch of
// the security mode reloads it): the text typed, its found pages held and the
// chat searched in belong to that data and go with it.
TEST_F(ColumnTest, ClearingTheRowsForgetsTheSearchAndWhatItFound) {
    stored(QStringLiteral("x1"), QStringLiteral("u2"), at(2, 8));
    stored(QStringLiteral("x2"), QStringLiteral("u2_1"), at(2, 9));
    type(QStringLiteral("text"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->messageResultCount() == 2; }, 5000));
    column->clearRows();
    EXPECT_TRUE(column->searchTextEmpty());
    EXPECT_EQ(list()->state(), DialogsInner::Plain);
    type(QStringLiteral("text"));
    // A page still held would show right after the last key, so an immediate 0 proves that it was
    // dropped.
    EXPECT_EQ(list()->messageResultCount(), 0);

    // Leaves the search just typed before the second part starts, this time inside one chat.
    column->onCancelSearch();
    column->searchInPeer(QStringLiteral("u2_1"));
    type(QStringLiteral("text"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->messageResultCount() == 1; }, 5000));
    column->clearRows();
    EXPECT_EQ(column->searchedPeer(), nullptr);
    EXPECT_TRUE(column->searchTextEmpty());
    type(QStringLiteral("text"));
    EXPECT_EQ(list()->searchPeer(), nullptr);
    // A total of 2 means both chats are searched again; a chat that had stayed would give 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->messageTotal() == 2; }, 5000));
}

// The rows are as wide as the column, the bar's strip included, however
// the filter changed: a wider list would cut the times at the right edge.
TEST_F(ColumnTest, TheRowsSpanTheColumnWhateverTheFilterDid) {
    column->show();
    // Without a strip the sums below would hold without proving that it is counted.
    ASSERT_GT(list()->otherPartWidth(), 0);
    // The list's own width and the strip beside it. It is worked out anew on each call, because
    // the filter and the resize may change either part.
    const auto rowWidth = [&] { return list()->width() + list()->otherPartWidth(); };
    EXPECT_EQ(rowWidth(), column->width());
    type(QStringLiteral("nick"));
    EXPECT_EQ(rowWidth(), column->width());
    QTest::keyClick(column->filterField(), Qt::Key_Escape);
    EXPECT_EQ(rowWidth(), column->width());
    column->resize(320, 700);
    EXPECT_EQ(rowWidth(), column->width());
}

TEST_F(ColumnTest, EscapeClearsTheFilterAndBacksOut) {
    QSignalSpy cancelled(column.get(), &DialogsWidget::cancelled);
    type(QStringLiteral("nick"));
    EXPECT_EQ(list()->state(), DialogsInner::Filtered);
    QTest::keyClick(column->filterField(), Qt::Key_Escape);
    EXPECT_TRUE(column->searchTextEmpty());
    EXPECT_EQ(list()->state(), DialogsInner::Plain);
    // With no chat being searched, one Escape both clears the text and reports the cancel. The
    // next one finds the field empty and still reports.
    EXPECT_EQ(cancelled.count(), 1);
    QTest::keyClick(column->filterField(), Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 2);
}

TEST_F(ColumnTest, DropsGoOnlyWhereTheUserMayPost) {
    // Adds a group with u1001 as a member and lists it under its day, so that it has a row to drop
    // on.
    const auto group = [&](const char* name, const char* owner, bool muted, bool voiceOnly, bool managed, int day) {
        Xmpp::Group record{QString::fromLatin1(name)};
        record.setOwner(QString::fromLatin1(owner));
        record.setMembers({QStringLiteral("u1001"), QString::fromLatin1(owner)});
        record.setForbiddenState(muted);
        record.setVoiceState(voiceOnly);
        if (managed) {
            record.setGroupManagers({{QStringLiteral("u1001"), QStringLiteral("u1001")}});
        }
        peers()->addGroup(record, false);
        History* history = Histories::findOrInsert(QString::fromLatin1(name), 0);
        history->updateSortKey(at(day, 9), true);
        list()->onSortKeyChanged(history);
    };
    // Muting closes a group to a plain member, but not to its owner or a manager. A voice-only
    // group takes no files even from its owner, as the last case shows.
    const struct {
        const char* group;
        const char* owner;
        bool muted, voiceOnly, managed;
        bool takes;
    } cases[] = {
        {"u3_21", "u3", false, false, false, true},    {"u3_22", "u3", true, false, false, false},
        {"u1001_23", "u1001", true, false, false, true}, {"u3_24", "u3", true, false, true, true},
        {"u1001_25", "u1001", false, true, false, false},
    };
    // The days fall from 20, so the rows stand in the order of the table and row i belongs to case
    // i.
    int day = 20;
    for (const auto& c : cases) {
        group(c.group, c.owner, c.muted, c.voiceOnly, c.managed, day--);
    }
    column->show();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/report.pdf"))});
    const int listTop = column->scrollArea()->y();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        // The middle of row i: for the third case 2 * 62 + 31 = 155 below the list's top.
        const QPoint at(20, listTop + i * R + R / 2);
        // The column accepts the drag's entry over each row, also one that takes nothing. The
        // answer for a chat comes with the move, and the drag can still go on to another row.
        QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, {});
        QCoreApplication::sendEvent(column.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, &files, Qt::LeftButton, {});
        QCoreApplication::sendEvent(column.get(), &move);
        EXPECT_EQ(move.isAccepted(), cases[i].takes) << cases[i].group;
    }
}

TEST(DialogsDrop, AnotherProgramsForwardDataIsNoForward) {
    QMimeData data;
    data.setData(QString::fromLatin1(App::forwardDragTypes[0].format), "forged ids");
    data.setText(QStringLiteral("hello"));
    // Built here, the event has no source widget, as a drag from another
    // program has none.
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, {});
    // Carrying the forward format is not enough to count as a forward.
    EXPECT_FALSE(isForwardDrag(drop));
    const std::unique_ptr<QMimeData> payload = dropPayload(drop);
    // The payload leaves out the forward format and keeps the text, so the drop still works as
    // plain text.
    EXPECT_FALSE(payload->hasFormat(QString::fromLatin1(App::forwardDragTypes[0].format)));
    EXPECT_EQ(payload->text(), "hello");
    EXPECT_TRUE(canDropOnChat(payload.get()));
    // Null is a valid argument and means that there is nothing to drop.
    EXPECT_FALSE(canDropOnChat(nullptr));
}

TEST_F(ColumnTest, TheSecuritySwitchFollowsTheServerAndTheAccount) {
    XmppServerInfo::ensureCreated();
    auto& params = XmppServerInfo::instance()->globalParams;
    Xmpp::UserSettings& settings = Xmpp::userSetting(Xmpp::currentUserJid());
    // A button shows when the server supports plain mode and the account does not hide the switch.
    // Then it is the one for the other state: in secure mode the off button, else the on button.
    // In the other cases both stay hidden.
    const struct {
        bool plainMode, switchHidden, secure;
        bool onShown, offShown;
    } cases[] = {
        {true, false, true, false, true},
        {true, false, false, true, false},
        {false, false, true, false, false},
        {true, true, false, false, false},
    };
    for (const auto& c : cases) {
        params.support_plain_mode = c.plainMode;
        settings.secModeSwitchHidden = c.switchHidden;
        Local::settings().securityMode = c.secure;
        // Nothing announces the changed settings, so the column has to pick them up when it is
        // drawn. grab() draws it without showing it.
        column->grab();
        EXPECT_EQ(!column->securityOnButton()->isHidden(), c.onShown);
        EXPECT_EQ(!column->securityOffButton()->isHidden(), c.offShown);
    }
    // The server's parameters and the account's settings live outside the fixture, so they are set
    // back for the tests that follow.
    params.support_plain_mode = true;
    settings.secModeSwitchHidden = false;
}

}  // namespace

namespace {

// The column with the main widget's two calls recorded.
class RecordingColumn : public DialogsWidget {
public:
    RecordingColumn() : DialogsWidget(nullptr) {}
    // Written as name@message id: u2 opened without a certain message gives "u2@".
    void choosePeer(const QString& peerName, const QString& msgId) override { chats << peerName + "@" + msgId; }
    void showPeerProfile(Xmpp::Peer* peer) override { profiles << peer->name(); }
    QStringList chats, profiles;
};

TEST_F(ColumnTest, TheAddressBookLiesHiddenInTheListsPlaceAndOpensOnlyContactsChats) {
    RecordingColumn host;
    host.resize(300, 700);
    // Qt holds back the resize event of a widget that isn't shown, so one is sent by hand to have
    // the parts laid out.
    sendSyntheticResize(&host);
    AddressInner* book = host.addressBook();
    EXPECT_TRUE(book->isHidden());
    EXPECT_EQ(book->geometry(), host.scrollArea()->geometry());
    // Its strip: Spread All and Refresh over the tree, nothing while searching.
    EXPECT_FALSE(book->spreadAllButton()->isHidden());
    EXPECT_TRUE(book->foldAllButton()->isHidden());
    EXPECT_FALSE(book->refreshButton()->isHidden());
    EXPECT_EQ(book->listView()->y(), int(dialogsSectionHeight));
    EXPECT_EQ(book->statusText(), langText(lng_public_load_finished));
    book->onFilterUpdate(QStringLiteral("Bru"));
    EXPECT_TRUE(book->spreadAllButton()->isHidden());
    EXPECT_TRUE(book->refreshButton()->isHidden());
    // With the strip hidden the tree moves up into its place; emptying the filter brings the
    // buttons back.
    EXPECT_EQ(book->listView()->y(), 0);
    book->onFilterUpdate(QString());
    EXPECT_FALSE(book->refreshButton()->isHidden());
    // The property moves the book itself: x follows the value, and reading the property gives it
    // back.
    book->setProperty("leftPos", 40);
    EXPECT_EQ(book->x(), 40);
    EXPECT_EQ(book->property("leftPos").toInt(), 40);

    struct Case {
        const char* name;
        bool twice;
        QString peer;
        QStringList chats, profiles;
    };
    // A double click opens a chat for a contact alone; u3 is in the store but no contact. A single
    // click shows the profile of a known peer, contact or not. Unknown and empty names lead to no
    // call.
    const Case cases[] = {
        {"a contact's chat opens", true, "u2", {"u2@"}, {}},
        {"a known stranger's does not", true, "u3", {}, {}},
        {"an unknown name does nothing", true, "u404", {}, {}},
        {"a click shows the profile", false, "u3", {}, {"u3"}},
        {"an empty name does nothing", false, "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.chats.clear();
        host.profiles.clear();
        if (c.twice) {
            // The book's signals are emitted directly, so the case tests what the column does with
            // a name and needs no row in the tree.
            emit book->doubleSelect(c.peer);
        } else {
            emit book->choose(c.peer);
        }
        EXPECT_EQ(host.chats, c.chats);
        EXPECT_EQ(host.profiles, c.profiles);
    }
}

}  // namespace
