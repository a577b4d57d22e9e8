/*
 * Drives the dialogs widget through its setters and checks what it reports back: state, section
 * offsets, result lists, signals and painted pixels. The fixture builds a new widget for each test
 * over the shared peer store and histories, and a chat enters the list when its history's sort key
 * is set and the widget is then told of it. Expected positions are sums of row and header heights,
 * so a section that is missing, doubled or out of order shows up as a wrong offset. The
 * parameterised suite at the end paints the same widget at two scales and can save the pictures
 * for viewing.
 */
#include "history_fixture.h"
#include "test_host.h"
#include "style_test_support.h"

#include "dialogs/dialogs_flags.h"
#include "dialogs/dialogs_inner.h"
#include "gui/text/message_text.h"
#include "style/style_constants.h"
#include "xmpp/model/channel.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalSpy>

namespace {

// Pixel heights of one row and of one section header. Two rows, a header and one more row
// therefore take 2 * 62 + 32 + 62 = 218.
constexpr int R = 62;
constexpr int H = 32;

class ContentTest : public HistoryTest {
protected:
    void SetUp() override {
        HistoryTest::SetUp();
        dialogsLoadedFlag() = true;
        inner = std::make_unique<DialogsInner>(nullptr, &host);
        // The widget has no parent and no layout to size it, so the width is given by hand while
        // its own height is kept.
        inner->resize(320, inner->height());
        Xmpp::XmppPeerStorage::instance()->addChannel(Xmpp::Channel(QStringLiteral("news")), false);
    }
    // The widget is emptied and destroyed while the base fixture is still up, because its rows
    // point to histories and its results to peers.
    void TearDown() override {
        inner->clearAll();
        inner.reset();
        HistoryTest::TearDown();
    }
    static Xmpp::Peer* peer(const char* name) { return Xmpp::XmppPeerStorage::instance()->peer(QString::fromLatin1(name)); }
    // The key must be set before the widget is told, since the row is placed by the key the
    // history holds at that moment. A chat without a row gets one this way, and a later day puts
    // it higher in the list.
    void listChat(const char* name, int day) {
        History* history = Histories::findOrInsert(QString::fromLatin1(name), 0);
        history->updateSortKey(at(day, 9), true);
        inner->onSortKeyChanged(history);
    }
    // Ids carry on from the given start, so page(0, 50) followed by page(50, 50) runs from found0
    // to found99 without repeats. All messages are in the chat with u2.
    QVector<Xmpp::Message*> page(int first, int count) {
        QVector<Xmpp::Message*> messages;
        for (int i = first; i < first + count; ++i) {
            messages << stored(QStringLiteral("found%1").arg(i), QStringLiteral("u2"), at(1, 8, i));
        }
        return messages;
    }

    // Declared before the widget, which keeps its address: members are destroyed in reverse order,
    // so the host outlives the widget.
    TestHost host;
    std::unique_ptr<DialogsInner> inner;
};

// Covers separators at the start, in the middle, at the end and in runs. In the first case the two
// spaces and the bracket between maria and li shrink to one space, and a text made of separators
// alone becomes empty.
TEST(DialogsFilter, TheSearchKeyBecomesWordsJoinedBySingleSpaces) {
    const struct {
        const char* text;
        const char* filter;
    } cases[] = {
        {"anna-maria  (li)[wang]", "anna maria li wang"},
        {"bru ", "bru"},
        {"@u1001", "u1001"},
        {"x_y.z,w;v:u!t\"s'r+q{p}o<n>m", "x y z w v u t s r q p o n m"},
        {"  -- () ", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DialogsInner::normalisedFilter(searchKeyOf(QString::fromUtf8(c.text))), QString::fromUtf8(c.filter))
            << c.text;
    }
}

TEST_F(ContentTest, TheFilterMovesBetweenTheStates) {
    QSignalSpy searches(inner.get(), &DialogsInner::searchMessages);
    // Given before any filter text and for another query, to show below that typing does not drop
    // the channels.
    inner->setChannelResults(QStringLiteral("Ch"), {QStringLiteral("news")});
    inner->setFilterText(QStringLiteral("nick"));
    EXPECT_EQ(inner->state(), DialogsInner::Filtered);
    EXPECT_EQ(inner->filterText(), "nick");
    // The contact by its nickname, the group by its member's.
    EXPECT_EQ(inner->localResults(), (std::vector<Xmpp::Peer*>{peer("u2"), peer("u2_1")}));
    EXPECT_EQ(searches.count(), 1);

    // A trailing space changes nothing but asks the searches again.
    inner->setFilterText(QStringLiteral("nick "));
    EXPECT_EQ(inner->filterText(), "nick");
    EXPECT_EQ(inner->localResults().size(), 2u);
    EXPECT_EQ(searches.count(), 2);
    // The channel found earlier stays in its section.
    EXPECT_EQ(inner->height(), 2 * R + H + R);

    inner->setPeopleResults(QStringLiteral("nick"), {peer("u3")}, true);
    // It is the message answer that takes the state from filtered to searched.
    inner->addMessageResults(page(0, 3), true, 3);
    EXPECT_EQ(inner->state(), DialogsInner::Searched);

    // Cleared text: the plain list at once; the channels wait for the next search.
    inner->setFilterText(QString());
    EXPECT_EQ(inner->state(), DialogsInner::Plain);
    EXPECT_TRUE(inner->localResults().empty());
    EXPECT_TRUE(inner->peopleResults().empty());
    EXPECT_EQ(inner->messageResultCount(), 0);
    EXPECT_EQ(inner->channelResultList().size(), 1u);
    EXPECT_EQ(searches.count(), 2);

    // Restricted to a chat, an empty filter keeps the filtered state with
    // the chat's row and the "Search for messages" header.
    inner->setSearchInPeer(peer("u2_1"));
    inner->setChannelResults(QString(), {});
    // The text is already empty here, so the second argument is what makes the widget work out its
    // state again for the chat just set.
    inner->setFilterText(QString(), true);
    EXPECT_EQ(inner->state(), DialogsInner::Filtered);
    EXPECT_EQ(inner->height(), H + R);
    // With no messages found, their top equals the height: 32 + 62 = 94.
    EXPECT_EQ(inner->messageResultsTop(), H + R);
    inner->clearFilter();
    EXPECT_EQ(inner->state(), DialogsInner::Filtered);
    // The chat has to be dropped before the filter is cleared; the call just above shows that with
    // a chat set, clearing leaves the state filtered.
    inner->setSearchInPeer(nullptr);
    inner->clearFilter();
    EXPECT_EQ(inner->state(), DialogsInner::Plain);
}

TEST_F(ContentTest, SectionOffsetsAndHeights) {
    inner->setFilterText(QStringLiteral("nick"));
    // P local results and nothing else: P rows, H short of the message top.
    const int P = int(inner->localResults().size());
    ASSERT_EQ(P, 2);
    EXPECT_EQ(inner->height(), P * R);
    EXPECT_EQ(inner->messageResultsTop(), P * R + H);

    inner->setPeopleResults(QStringLiteral("nick"), {peer("u3")}, true);
    inner->setChannelResults(QStringLiteral("n"), {QStringLiteral("news")});
    // A section's top is where its first row starts, below its own header: 2 * 62 + 32 = 156.
    EXPECT_EQ(inner->globalResultsTop(), P * R + H);
    const int channels = inner->channelResultList().size();
    // One person's row and the channels' header follow: 156 + 62 + 32 = 250.
    EXPECT_EQ(inner->channelResultsTop(), P * R + H + R + H);
    // A section without rows takes no space, header included. With one channel the next top is 250
    // + 62 + 32 = 344.
    EXPECT_EQ(inner->botResultsTop(), inner->channelResultsTop() + (channels ? channels * R + H : 0));
    // There are no bots, so the messages' header stands where the bots' header would, and both
    // tops are the same.
    EXPECT_EQ(inner->messageResultsTop(), inner->botResultsTop());

    inner->addMessageResults(page(0, 2), true, 40);
    // The height counts the two loaded messages and not the total of 40 that was reported.
    EXPECT_EQ(inner->height(), inner->messageResultsTop() + 2 * R);
}

TEST_F(ContentTest, GlobalResultsLeaveOutListedChatsTheUserAndLocalResults) {
    // The group is in the chat list and also matches the filter through its member. Of the five
    // peers answered below, u2 and u2_1 are local results and u1001 is the user, which leaves u7
    // and u3 in the order they were answered.
    listChat("u2_1", 3);
    Xmpp::User stranger(QStringLiteral("u7"));
    stranger.setNickname(QStringLiteral("nick u7"));
    Xmpp::Peer* u7 = Xmpp::XmppPeerStorage::instance()->addUser(stranger, false);
    inner->setFilterText(QStringLiteral("nick"));
    // The query comes back in other case and with spaces around it, and the answer is still taken.
    inner->setPeopleResults(QStringLiteral(" NICK "), {peer("u2"), peer("u1001"), peer("u2_1"), u7, peer("u3")}, true);
    EXPECT_EQ(inner->peopleResults(), (std::vector<Xmpp::Peer*>{u7, peer("u3")}));
    // The second answer appends, once each.
    inner->setPeopleResults(QStringLiteral("nick"), {u7, peer("u3")}, false);
    EXPECT_EQ(inner->peopleResults().size(), 2u);
    // Each answer makes its own objects: a person the server sends twice,
    // in one answer or in both, is one row.
    Xmpp::User again(QStringLiteral("u8"));
    // Separate objects with the same id, so comparing addresses would not find the duplicates; the
    // id has to be compared.
    Xmpp::User twice(QStringLiteral("u8"));
    Xmpp::User later(QStringLiteral("u8"));
    inner->setPeopleResults(QStringLiteral("nick"), {&again, &twice}, true);
    inner->setPeopleResults(QStringLiteral("nick"), {&later, u7}, false);
    // The object that came first is the one kept, and the answer marked as first has replaced the
    // earlier list.
    EXPECT_EQ(inner->peopleResults(), (std::vector<Xmpp::Peer*>{&again, u7}));
    // Neither name gives a row: the first is a chat already listed, the second a name this test
    // never stores.
    inner->setChannelResults(QStringLiteral("x"), {QStringLiteral("u2_1"), QStringLiteral("nothing-stored")});
    EXPECT_TRUE(inner->channelResultList().empty());
}

TEST_F(ContentTest, LaterPagesKeepTheFirstTotalAndRemovedItemsLowerIt) {
    inner->setFilterText(QStringLiteral("nick"));
    inner->addMessageResults(page(0, 50), true, 120);
    EXPECT_EQ(inner->state(), DialogsInner::Searched);
    // The 7 is ignored because this is not a first page; its 50 messages are still appended.
    inner->addMessageResults(page(50, 50), false, 7);
    EXPECT_EQ(inner->messageTotal(), 120);
    EXPECT_EQ(inner->messageResultCount(), 100);
    EXPECT_EQ(inner->lastMessageResultId(), "found99");

    const int height = inner->height();
    HistoryItem* last = Histories::find(QStringLiteral("u2"))->createItem(nullptr, messages()->message(QStringLiteral("found99")));
    inner->removeResultItem(last);
    EXPECT_EQ(inner->messageResultCount(), 99);
    EXPECT_EQ(inner->messageTotal(), 119);
    EXPECT_EQ(inner->height(), height - R);
    // The next page goes on after the last one left.
    EXPECT_EQ(inner->lastMessageResultId(), "found98");
    // Removing an item that is no longer among the results must not lower the total a second time.
    inner->removeResultItem(last);
    EXPECT_EQ(inner->messageTotal(), 119);

    // An empty first page is a valid answer: it replaces the old results, and there is no last id
    // to go on from.
    inner->addMessageResults({}, true, 0);
    EXPECT_EQ(inner->messageResultCount(), 0);
    EXPECT_TRUE(inner->lastMessageResultId().isEmpty());
}

TEST_F(ContentTest, ClearAllLeavesNothingToPaint) {
    // Every kind of content set up here has to be gone after one call: a listed chat, the chat
    // searched in, the filter, channels, bots and messages.
    listChat("u2", 2);
    inner->setSearchInPeer(peer("u2_1"));
    inner->setFilterText(QStringLiteral("nick"), true);
    inner->setChannelResults(QStringLiteral("n"), {QStringLiteral("u3")});
    inner->setBotResults(QStringLiteral("b"), {QStringLiteral("bot_x")});
    inner->addMessageResults(page(0, 2), true, 2);

    inner->clearAll();
    EXPECT_EQ(inner->state(), DialogsInner::Plain);
    EXPECT_EQ(inner->searchPeer(), nullptr);
    EXPECT_TRUE(inner->channelResultList().empty());
    EXPECT_TRUE(inner->botResultList().empty());
    EXPECT_EQ(inner->messageResultCount(), 0);
    EXPECT_TRUE(inner->dialogList().main.isEmpty());
    // The history keeps pointers to its rows, so its map must be emptied along with the list or it
    // would point to deleted rows.
    EXPECT_TRUE(Histories::find(QStringLiteral("u2"))->rows.isEmpty());
    EXPECT_EQ(inner->height(), int(dialogsEmptyHeight));

    QImage image(320, inner->height(), QImage::Format_ARGB32_Premultiplied);
    // A colour put in beforehand makes the samples below definite even where the widget paints
    // nothing.
    image.fill(Qt::magenta);
    QPainter p(&image);
    inner->paintPart(p, QRegion(image.rect()), false);
    // Steps of 7 pixels cannot jump over a header 32 pixels high, so one left behind would be hit
    // several times.
    for (int y = 0; y < image.height(); y += 7) {
        ASSERT_NE(image.pixelColor(2, y), dialogsHeaderBg.color()) << y;
    }
}

TEST_F(ContentTest, ContactsGroupsAndDialogs) {
    // The result tells the cases apart: -2 for no peer, -1 for a peer without a chat row,
    // otherwise the y of its row. With u3 keyed a day later, u2 is the second row and gives 62.
    EXPECT_EQ(inner->addContact(nullptr), -2);
    EXPECT_EQ(inner->addContact(peer("u2")), -1);
    listChat("u3", 3);
    listChat("u2", 2);
    EXPECT_EQ(inner->addContact(peer("u2")), R);
    // The contact was added twice and is still listed once.
    EXPECT_EQ(inner->contactList().main.count(), 1);
    EXPECT_EQ(inner->addContact(peer("u2_1")), -1);
    EXPECT_EQ(inner->groupList().main.count(), 1);

    Xmpp::Group other(QStringLiteral("u3_9"));
    // The group's sole member is u3, so the signed-in user is not in it; the call gives 0 and the
    // group list stays as it was.
    other.setMembers({QStringLiteral("u3")});
    Xmpp::Peer* foreign = Xmpp::XmppPeerStorage::instance()->addGroup(other, false);
    EXPECT_EQ(inner->addContact(foreign), 0);
    EXPECT_EQ(inner->groupList().main.count(), 1);

    QSignalSpy updated(inner.get(), &DialogsInner::dialogsUpdated);
    // One call takes the peer out of both the chats and the contacts, and emits the signal once.
    inner->removeDialog(peer("u2"));
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(inner->dialogList().main.count(), 1);
    EXPECT_EQ(inner->contactList().main.count(), 0);
    EXPECT_TRUE(Histories::find(QStringLiteral("u2"))->rows.isEmpty());
}

TEST_F(ContentTest, LoadedDialogsAreListedByKeyAndAKeyChangeMovesTheRow) {
    Xmpp::DialogMap map;
    for (const char* name : {"u2", "u2_1", "u3"}) {
        auto entry = Xmpp::DialogEntryPtr::create();
        entry->peerName = QString::fromLatin1(name);
        entry->unreadCount = 2;
        map.insert(entry->peerName, entry);
    }
    inner->fillDialogs(map);
    ASSERT_EQ(inner->dialogList().main.count(), 3);
    EXPECT_EQ(inner->height(), 3 * R);
    EXPECT_EQ(inner->selectedRow(), inner->dialogList().main.begin());
    EXPECT_EQ(Histories::find(QStringLiteral("u3"))->unreadCount(), 2);

    QSignalSpy moved(inner.get(), &DialogsInner::dialogMoved);
    // The end row is a marker behind the real rows, so its prev is the last chat.
    History* last = inner->dialogList().main.end()->prev->history;
    last->updateSortKey(at(9, 9), true);
    inner->onSortKeyChanged(last);
    ASSERT_EQ(moved.count(), 1);
    // The signal carries the old and the new y of the row: from the third place, 2 * 62 = 124, to
    // the top at 0.
    EXPECT_EQ(moved.at(0).at(0).toInt(), 2 * R);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inner->dialogList().main.begin()->history, last);
}

// A chat whose newest message changes while its row keeps its place still
// shows that message: its row is painted again.
TEST_F(ContentTest, AKeyChangeThatKeepsTheRowInPlaceRepaintsTheRow) {
    listChat("u2", 2);
    listChat("u3", 1);
    // A hidden widget gets no paint events. The full first paint is then flushed before the filter
    // is installed, so the region collects just what the key change causes.
    inner->show();
    QCoreApplication::processEvents();
    struct PaintedRects : QObject {
        QRegion region;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                region += static_cast<QPaintEvent*>(e)->region();
            }
            // Returning false lets the widget handle the event and paint as usual.
            return false;
        }
    } painted;
    inner->installEventFilter(&painted);
    History* top = inner->dialogList().main.begin()->history;
    top->updateSortKey(at(5, 9), true);
    inner->onSortKeyChanged(top);
    QCoreApplication::processEvents();
    EXPECT_EQ(inner->dialogList().main.begin()->history, top);
    EXPECT_TRUE(painted.region.contains(QRect(0, 0, inner->width(), R)));
    // The second row, y 62 to 123, must stay untouched; a repaint of the whole widget would fail
    // here.
    EXPECT_FALSE(painted.region.intersects(QRect(0, R, inner->width(), R)));
}

}  // namespace

// Every row kind pictured at 100 % and 200 % in the build folder.
class RowPicturesTest : public ContentTest, public ::testing::WithParamInterface<int> {};

TEST_P(RowPicturesTest, EveryRowKind) {
    startStylesAt(GetParam());
    // The widget from SetUp was built before this scale was set, so a new one is built after it.
    inner = std::make_unique<DialogsInner>(nullptr, &host);
    inner->resize(int(baseRowHeight) * 5, inner->height());
    const QString folder = QString::fromLocal8Bit(qgetenv("TVX_BINARY_DIR"));
    const QString scale = GetParam() == k200 ? QStringLiteral("200") : QStringLiteral("100");
    const auto picture = [&](const QString& name) {
        QImage image(inner->width(), inner->height(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        inner->paintPart(p, QRegion(image.rect()), false);
        // The painter has to finish before the image is saved.
        p.end();
        EXPECT_FALSE(image.isNull());
        // Without the environment variable the painting still runs as a check and no file is
        // written. With it the names look like dialogs_plain_100.png.
        if (!folder.isEmpty()) {
            image.save(folder + QStringLiteral("/dialogs_%1_%2.png").arg(name, scale));
        }
    };
    // The plain picture gathers several looks in one list: a four-digit unread count, a chat with
    // push switched off and a draft, and a chat stuck to the top.
    Histories::addNewMessage(stored(QStringLiteral("p1"), QStringLiteral("u2"), QDateTime::currentDateTime()),
                             MessageAddMode::Incoming);
    Histories::find(QStringLiteral("u2"))->setUnreadCount(1234, false);
    inner->onSortKeyChanged(Histories::find(QStringLiteral("u2")));
    listChat("u2_1", 3);
    peer("u2_1")->setPushState(false);
    Histories::find(QStringLiteral("u2_1"))->draftText = QStringLiteral("half a thought");
    listChat("u1001", 1);
    Xmpp::XmppPeerStorage::instance()->stickToTop(QStringLiteral("u2_1"), false);
    picture(QStringLiteral("plain"));
    // Undone so that the search picture does not depend on the stuck chat.
    Xmpp::XmppPeerStorage::instance()->unstickFromTop(QStringLiteral("u2_1"), false);

    inner->setFilterText(QStringLiteral("nick"));
    inner->setPeopleResults(QStringLiteral("u"), {peer("u3")}, true);
    inner->setSearchInPeer(peer("u2_1"));
    inner->addMessageResults(page(0, 2), true, 2);
    picture(QStringLiteral("search"));
}

INSTANTIATE_TEST_SUITE_P(Scales, RowPicturesTest, ::testing::Values(int(k100), int(k200)));
