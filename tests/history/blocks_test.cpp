/*
 * Checks how a chat's history arranges messages as items in blocks, with day separators and an
 * unread bar, and how it keeps their positions. Messages are first put into the store, then
 * announced one at a time or handed over as pages of ids, and the result is compared as the text
 * layout() gives, where " | " parts the blocks. Positions have meaning only after resize() has set
 * a width, so the tests call it before they check them. Many cases turn on newLoaded and
 * oldLoaded, which say whether the held list reaches the newest and the oldest message.
 */
#include "history_fixture.h"

#include "history/history_item.h"
#include "history/history_service.h"
#include "xmpp/model/peer.h"
#include "xmpp/store/peerstore.h"

namespace {

// The ids come in ascending order, "o0", "o1" and so on; tests that use them as a page reverse
// them, as pages run newest first.
QVector<QString> ids(const QString& prefix, int count) {
    QVector<QString> result;
    for (int i = 0; i < count; ++i) {
        result << prefix + QString::number(i);
    }
    return result;
}

// Every item and block at the height the ones before it make.
void expectLaidOut(const History* history) {
    // An item's y counts from the top of its block and a block's y from the top of the history.
    // Blocks of heights 30 and 70 must therefore stand at 0 and 30 in a history of height 100.
    int sum = 0;
    for (const HistoryItemBlock* block : history->blocks) {
        EXPECT_EQ(block->y, sum);
        int inBlock = 0;
        for (const HistoryItem* item : block->items) {
            EXPECT_EQ(item->y, inBlock);
            inBlock += item->height;
        }
        EXPECT_EQ(block->height, inBlock);
        sum += block->height;
    }
    EXPECT_EQ(history->height, sum);
}

}  // namespace

TEST_F(HistoryTest, TheFirstMessageGivesADayBlockAndItsOwnBlockAndADayChangeASeparator) {
    Xmpp::Message* first = stored(QStringLiteral("a"), QStringLiteral("u2"), at(4, 9));
    HistoryItem* item = Histories::addNewMessage(first, MessageAddMode::Incoming);
    ASSERT_NE(item, nullptr);
    History* history = Histories::find(QStringLiteral("u2"));
    EXPECT_EQ(layout(history), QStringLiteral("day:2026-03-04 | a"));
    // No width has been set yet, so nothing is laid out.
    EXPECT_EQ(history->height, 0);
    EXPECT_EQ(history->lastMsg, item);

    // The same day adds nothing but the item; another day a separator in
    // the same block. A second delivery makes no second item.
    Histories::addNewMessage(stored(QStringLiteral("b"), QStringLiteral("u2"), at(4, 10)), MessageAddMode::Incoming);
    Histories::addNewMessage(stored(QStringLiteral("c"), QStringLiteral("u2"), at(5, 8)), MessageAddMode::Incoming);
    // The same pointer comes back for a message that already has an item, and the layout below
    // still shows "a" once.
    EXPECT_EQ(Histories::addNewMessage(first, MessageAddMode::Incoming), item);
    EXPECT_EQ(layout(history), QStringLiteral("day:2026-03-04 | a b day:2026-03-05 c"));
    EXPECT_EQ(history->lastMsg->id(), QStringLiteral("c"));

    // Two separators of one day are two items.
    EXPECT_NE(history->blocks.at(0)->items.at(0)->id(), history->blocks.at(1)->items.at(2)->id());
}

TEST_F(HistoryTest, ItemsMadeWhileTheBottomIsNotLoadedStayUnplacedAndGiveWayLater) {
    History* history = Histories::findOrInsert(QStringLiteral("u2"), 0);
    history->newLoaded = false;
    Xmpp::Message* message = stored(QStringLiteral("late"), QStringLiteral("u2"), at(6, 9));
    // With the bottom not loaded there may be messages between the held ones and this one, so the
    // item gets no block. It still counts as the chat's last message.
    HistoryItem* unplaced = history->addNewMessage(message, MessageAddMode::Incoming);
    ASSERT_NE(unplaced, nullptr);
    EXPECT_EQ(unplaced->block(), nullptr);
    EXPECT_TRUE(history->blocks.isEmpty());
    EXPECT_EQ(history->lastMsg, unplaced);

    history->newLoaded = true;
    // The same message is announced again now that the bottom is loaded. From here the test reads
    // only the new pointer, which both the lookup by id and lastMsg must give.
    HistoryItem* placed = history->addNewMessage(message, MessageAddMode::Appended);
    ASSERT_NE(placed, nullptr);
    EXPECT_NE(placed->block(), nullptr);
    EXPECT_EQ(historyItem(QStringLiteral("u2"), QStringLiteral("late")), placed);
    EXPECT_EQ(history->lastMsg, placed);
    EXPECT_EQ(layout(history), QStringLiteral("day:2026-03-06 | late"));
}

TEST_F(HistoryTest, AStretchFiledBelowTheNewestGoesAboveItAndLeavesItTheLastMessage) {
    // The newest message of the chat arrives first, then the server hands
    // the ones before it, filed in one run and announced oldest first.
    const auto file = [](const char* id, int day, int minute, quint64 seq) {
        return add(QString::fromLatin1(id), QStringLiteral("u2"), at(day, 9, minute).toMSecsSinceEpoch(), seq);
    };
    const auto arrive = [&](const char* id, int day, int minute, quint64 seq) {
        return Histories::addNewMessage(file(id, day, minute, seq), MessageAddMode::Incoming);
    };
    HistoryItem* newest = arrive("m906", 5, 30, 906);
    History* history = Histories::find(QStringLiteral("u2"));
    history->resize(600);
    // Both are stored before either is announced, so when m904 arrives the store already has m905
    // between it and m906.
    Xmpp::Message* m904 = file("m904", 5, 10, 904);
    Xmpp::Message* m905 = file("m905", 5, 20, 905);
    Histories::addNewMessage(m904, MessageAddMode::Incoming);
    Histories::addNewMessage(m905, MessageAddMode::Incoming);
    EXPECT_EQ(MessageStoreTest::history(QStringLiteral("u2")),
              (QStringList{QStringLiteral("m906"), QStringLiteral("m905"), QStringLiteral("m904")}));
    // m904 came with m905 still between it and the held top: it waits for
    // the older page, which m905 right below the top goes before.
    EXPECT_EQ(historyItem(QStringLiteral("u2"), QStringLiteral("m904"))->block(), nullptr);
    EXPECT_EQ(layout(history), QStringLiteral("day:2026-03-05 | m905 m906"));
    // The older page places the waiting m904 in a new block on top. The day's separator keeps a
    // block of its own above it.
    history->addOlderSlice({QStringLiteral("m904")});
    EXPECT_EQ(layout(history), QStringLiteral("day:2026-03-05 | m904 | m905 m906"));
    EXPECT_EQ(history->lastMsg, newest);
    expectLaidOut(history);

    // One of an earlier day than everything held opens the list with its
    // day; one between two days gets a day of its own, or joins its day.
    arrive("m800", 2, 0, 800);
    arrive("m850", 3, 0, 850);
    arrive("m860", 3, 5, 860);
    EXPECT_EQ(layout(history), QStringLiteral("day:2026-03-02 | m800 day:2026-03-03 m850 m860 day:2026-03-05 | "
                                              "m904 | m905 m906"));
    EXPECT_EQ(history->lastMsg, newest);
    expectLaidOut(history);

    // Before the unread bar the list is given up, to be built again from
    // the store, and the item waits unplaced.
    history->setUnreadCount(2, false);
    history->showFrom = historyItem(QStringLiteral("u2"), QStringLiteral("m905"));
    history->addUnreadBar();
    ASSERT_NE(history->unreadBar, nullptr);
    // At 9:15 this one falls between m904 at 9:10 and m905 at 9:20, which is just where the bar
    // stands.
    HistoryItem* barred = arrive("m9045", 5, 15, 904);
    ASSERT_NE(barred, nullptr);
    EXPECT_EQ(barred->block(), nullptr);
    EXPECT_TRUE(history->blocks.isEmpty());
    // Giving up the blocks must not lose the last message: its item lives on without a place.
    EXPECT_EQ(history->lastMsg, newest);

    // With the bottom not loaded the older one is not the last message
    // either; one after the newest is.
    history->newLoaded = false;
    arrive("m902", 4, 0, 902);
    EXPECT_EQ(history->lastMsg, newest);
    // 9:40 is later than m906 at 9:30, so this one becomes the last message although the bottom is
    // not loaded.
    EXPECT_EQ(arrive("m907", 5, 40, 907), history->lastMsg);
}

TEST_F(HistoryTest, AnArrivalOlderThanTheHeldTopWaitsForItsPageWhenStoredMessagesLieBetween) {
    // s0 .. s39 stored a minute apart; the newest page (s15 .. s39) held,
    // the older ones still to come.
    const auto file = [](const QString& id, int minute, int second, quint64 seq) {
        return add(id, QStringLiteral("u2"), at(6, 8, minute).addSecs(second).toMSecsSinceEpoch(), seq);
    };
    QVector<QString> page;
    // Counts down so that the page is filled newest first, s39 to s15, which makes 25 ids.
    for (int i = 39; i >= 0; --i) {
        file(QStringLiteral("s") + QString::number(i), i, 0, quint64(100 + i));
        if (i >= 15) {
            page << QStringLiteral("s") + QString::number(i);
        }
    }
    History* history = Histories::findOrInsert(QStringLiteral("u2"), 0);
    history->newLoaded = false;
    history->addNewerSlice(page);
    // An empty page says that nothing newer is left, which marks the bottom as loaded, so arrivals
    // can be placed again.
    history->addNewerSlice({});
    history->resize(600);
    // The rest of the test needs older messages still to come; otherwise there would be no page
    // for an item to wait for.
    ASSERT_FALSE(history->oldLoaded);

    // Right below the held top it opens the list.
    HistoryItem* near = Histories::addNewMessage(file(QStringLiteral("near"), 14, 30, 114), MessageAddMode::Incoming);
    ASSERT_NE(near, nullptr);
    EXPECT_NE(near->block(), nullptr);
    EXPECT_EQ(history->firstItemId(), QStringLiteral("near"));

    // With s5 .. s14 between, on top it would be where the older page
    // starts and those would never be shown: it waits for that page.
    HistoryItem* far = Histories::addNewMessage(file(QStringLiteral("far"), 4, 30, 104), MessageAddMode::Incoming);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->block(), nullptr);
    EXPECT_EQ(history->firstItemId(), QStringLiteral("near"));
    expectLaidOut(history);

    // The page as the store would give it, newest first: s14 to s5, then far, then s4 to s0. near
    // is left out because it is already held above s14.
    QVector<QString> older;
    for (int i = 14; i >= 0; --i) {
        older << QStringLiteral("s") + QString::number(i);
        if (i == 5) {
            older << QStringLiteral("far");
        }
    }
    history->addOlderSlice(older);
    // The page places the very item that was waiting, so the pointer from before stays good.
    EXPECT_NE(far->block(), nullptr);
    EXPECT_EQ(history->firstItemId(), QStringLiteral("s0"));
    // Every message once, in the store's order.
    QStringList expected{QStringLiteral("day:2026-03-06")};
    for (int i = 0; i < 40; ++i) {
        expected << QStringLiteral("s") + QString::number(i);
        if (i == 4 || i == 14) {
            expected << (i == 4 ? QStringLiteral("far") : QStringLiteral("near"));
        }
    }
    // Where one block ends and the next begins does not matter here, so the borders become plain
    // spaces. What remains is one separator followed by 42 messages.
    EXPECT_EQ(layout(history).replace(QStringLiteral(" | "), QStringLiteral(" ")), expected.join(QLatin1Char(' ')));
    expectLaidOut(history);
}

TEST_F(HistoryTest, PagesOf25KeepLoadingAndShorterOnesEndIt) {
    // The number after the prefix gives the minute: o0 is stored at 8:00 and o49 at 8:49.
    for (const QString& id : ids(QStringLiteral("o"), 50)) {
        stored(id, QStringLiteral("u2"), at(7, 8).addSecs(60 * id.mid(1).toInt()));
    }
    History* history = Histories::findOrInsert(QStringLiteral("u2"), 0);
    history->newLoaded = false;
    // The newest page first (ids newest first, as the store pages them).
    QVector<QString> newest = ids(QStringLiteral("o"), 50).mid(25);
    std::reverse(newest.begin(), newest.end());
    // 25 ids are a full page, after which more may follow, so newLoaded stays false until the
    // empty page comes.
    history->addNewerSlice(newest);
    EXPECT_FALSE(history->newLoaded);
    history->addNewerSlice({});
    EXPECT_TRUE(history->newLoaded);
    EXPECT_EQ(history->lastMsg->id(), QStringLiteral("o49"));

    QVector<QString> older = ids(QStringLiteral("o"), 25);
    std::reverse(older.begin(), older.end());
    history->addOlderSlice(older);
    EXPECT_FALSE(history->oldLoaded);
    // 24 ids are one short of a full page, which marks the old end as loaded. All of them are held
    // already and must not be added again, as the count of 50 below confirms.
    history->addOlderSlice(older.mid(1));
    EXPECT_TRUE(history->oldLoaded);

    EXPECT_EQ(history->firstItemId(), QStringLiteral("o0"));
    EXPECT_EQ(history->lastItemId(), QStringLiteral("o49"));
    // The separator of the oldest day stands alone in the first block, also after older pages were
    // put on top.
    EXPECT_TRUE(history->blocks.first()->items.size() == 1 &&
                history->blocks.first()->items.first()->itemType() == App::MessageItem::DateSeparator);
    int messageItems = 0;
    for (const HistoryItemBlock* block : history->blocks) {
        for (const HistoryItem* item : block->items) {
            // Adds 1 for a message and 0 for a separator.
            messageItems += item->itemType() == App::MessageItem::Message;
        }
    }
    EXPECT_EQ(messageItems, 50);
}

TEST_F(HistoryTest, RemovingADaysOnlyMessageTakesItsSeparatorAndTheLastOneEmptiesTheHistory) {
    for (const auto& [id, day] : {std::pair{"a", 4}, {"b", 5}, {"c", 5}, {"d", 6}}) {
        Histories::addNewMessage(stored(QString::fromLatin1(id), QStringLiteral("u2"), at(day, 9)),
                                 MessageAddMode::Appended);
    }
    History* history = Histories::find(QStringLiteral("u2"));
    history->resize(600);
    EXPECT_EQ(layout(history), QStringLiteral("day:2026-03-04 | a day:2026-03-05 b c day:2026-03-06 d"));

    // d is the only message of its day, so its separator goes too, and the last message falls back
    // to c.
    destroyHistoryItem(historyItem(QStringLiteral("u2"), QStringLiteral("d")));
    EXPECT_EQ(layout(history), QStringLiteral("day:2026-03-04 | a day:2026-03-05 b c"));
    EXPECT_EQ(history->lastMsg->id(), QStringLiteral("c"));
    // c still holds 5 March, so the separator stays.
    destroyHistoryItem(historyItem(QStringLiteral("u2"), QStringLiteral("b")));
    EXPECT_EQ(layout(history), QStringLiteral("day:2026-03-04 | a day:2026-03-05 c"));
    // The first day's only message: the next day's separator becomes the
    // day block.
    destroyHistoryItem(historyItem(QStringLiteral("u2"), QStringLiteral("a")));
    EXPECT_EQ(layout(history), QStringLiteral("day:2026-03-05 | c"));

    // There was no further resize, so the removals themselves must have moved the remaining items
    // and blocks up.
    expectLaidOut(history);

    destroyHistoryItem(historyItem(QStringLiteral("u2"), QStringLiteral("c")));
    EXPECT_TRUE(history->blocks.isEmpty());
    EXPECT_EQ(history->height, 0);
    EXPECT_EQ(history->lastMsg, nullptr);
}

TEST_F(HistoryTest, DestroyingTheLastMessageMovesTheLastMessageOnlyWithTheBottomLoaded) {
    Histories::addNewMessage(stored(QStringLiteral("a"), QStringLiteral("u2"), at(4, 9)), MessageAddMode::Appended);
    Histories::addNewMessage(stored(QStringLiteral("b"), QStringLiteral("u2"), at(4, 10)), MessageAddMode::Appended);
    Histories::addNewMessage(stored(QStringLiteral("c"), QStringLiteral("u2"), at(4, 11)), MessageAddMode::Appended);
    History* history = Histories::find(QStringLiteral("u2"));
    // With the bottom loaded the item before the removed one is known to be the chat's newest, so
    // b takes over.
    destroyHistoryItem(history->lastMsg);
    ASSERT_NE(history->lastMsg, nullptr);
    EXPECT_EQ(history->lastMsg->id(), QStringLiteral("b"));
    history->newLoaded = false;
    // With the bottom not loaded, the held item before b need not be the chat's newest message, so
    // the last message becomes null and not a.
    destroyHistoryItem(history->lastMsg);
    EXPECT_EQ(history->lastMsg, nullptr);
}

TEST_F(HistoryTest, RemovingAnUnreadIncomingMessageLowersBothCounts) {
    Xmpp::Peer* peer = Xmpp::XmppPeerStorage::instance()->peer(QStringLiteral("u2"));
    for (const char* id : {"a", "b", "c"}) {
        Histories::addNewMessage(stored(QString::fromLatin1(id), QStringLiteral("u2"), at(4, 9)),
                                 MessageAddMode::Appended);
    }
    History* history = Histories::find(QStringLiteral("u2"));
    // The count is kept by both the peer and the history. Both start at 3, so that one removal can
    // be seen to lower each of them.
    peer->setUnreadCount(3);
    history->setUnreadCount(3, false);
    // Three unread among three messages make the oldest, a, the first unread one. This has to be
    // known before addUnreadBar, which places the bar in front of it.
    history->computeShowFrom();
    ASSERT_NE(history->showFrom, nullptr);
    EXPECT_EQ(history->showFrom->id(), QStringLiteral("a"));
    history->addUnreadBar();
    ASSERT_NE(history->unreadBar, nullptr);
    EXPECT_EQ(layout(history), QStringLiteral("day:2026-03-04 | bar a b c"));
    EXPECT_EQ(static_cast<HistoryUnreadBar*>(history->unreadBar)->text(), QStringLiteral("3 unread messages"));

    // a is the item the unread run starts at, so besides the counts the start has to move on to b
    // and the bar's text has to be written again.
    destroyHistoryItem(historyItem(QStringLiteral("u2"), QStringLiteral("a")));
    EXPECT_EQ(history->unreadCount(), 2);
    EXPECT_EQ(peer->unreadCount(), 2);
    EXPECT_EQ(history->showFrom->id(), QStringLiteral("b"));
    EXPECT_EQ(static_cast<HistoryUnreadBar*>(history->unreadBar)->text(), QStringLiteral("2 unread messages"));
    // An outgoing message takes the bar away.
    Histories::addNewMessage(stored(QStringLiteral("out"), QStringLiteral("u2"), at(4, 9), Xmpp::Message::Send),
                             MessageAddMode::Incoming);
    EXPECT_EQ(history->unreadBar, nullptr);
    EXPECT_EQ(layout(history), QStringLiteral("day:2026-03-04 | b c out"));
}

TEST_F(HistoryTest, TheFirstUnreadIsTheFirstItemAfterReadUpTo) {
    for (int minute = 0; minute < 4; ++minute) {
        Histories::addNewMessage(
            stored(QStringLiteral("m%1").arg(minute), QStringLiteral("u2"), at(4, 9, minute)),
            MessageAddMode::Appended);
    }
    History* history = Histories::find(QStringLiteral("u2"));
    // Read up to m1: the unread run starts at m2, not at the oldest.
    Xmpp::Peer* peer = Xmpp::XmppPeerStorage::instance()->peer(QStringLiteral("u2"));
    // The test sets no unread count itself; m1 is the boundary, and computeShowFrom has to land on
    // the item right after it, not on m0.
    peer->setLastMessage(QStringLiteral("m1"));
    history->readUpToMessage(QString());
    history->computeShowFrom();
    ASSERT_NE(history->showFrom, nullptr);
    EXPECT_EQ(history->showFrom->id(), QStringLiteral("m2"));
}

TEST_F(HistoryTest, OverviewCountsFollowTheirListsAndOneBecomesUncounted) {
    History* history = Histories::findOrInsert(QStringLiteral("u2"), 0);
    Histories::addNewMessage(stored(QStringLiteral("a"), QStringLiteral("u2"), at(4, 9)), MessageAddMode::Appended);
    HistoryItem* item = historyItem(QStringLiteral("u2"), QStringLiteral("a"));
    // At 0 the list takes the id but the count does not move with it.
    history->overviewCount[0] = 0;
    history->addToOverview(item, 0);
    EXPECT_EQ(history->overviewCount[0], 0);
    EXPECT_EQ(history->overview[0], QList<QString>({QStringLiteral("a")}));
    // Taking one away from 1 gives -1 and not 0, so a list that became uncounted can be told from
    // one whose count is 0.
    history->overviewCount[0] = 1;
    history->removeFromOverview(0, QStringLiteral("a"));
    EXPECT_EQ(history->overviewCount[0], -1);
    EXPECT_TRUE(history->overview[0].isEmpty());
    // Above 1 the count simply follows the list: 2 becomes 3 on adding and 2 again on removing.
    history->overviewCount[0] = 2;
    history->addToOverview(item, 0);
    EXPECT_EQ(history->overviewCount[0], 3);
    // The id is already in the list, so adding it at the front is refused and the count stays at
    // 3.
    EXPECT_FALSE(history->addToOverviewFront(item, 0));
    history->removeFromOverview(0, QStringLiteral("a"));
    EXPECT_EQ(history->overviewCount[0], 2);
}

TEST_F(HistoryTest, LayoutKeepsTheAnchorAndASameWidthResizeAsksNoItem) {
    for (int i = 0; i < 30; ++i) {
        // Ten messages a day over three days. The texts run from 1 to 88 words, so a narrower
        // width changes the heights by different amounts.
        Histories::addNewMessage(stored(QStringLiteral("m%1").arg(i), QStringLiteral("u2"), at(4 + i / 10, 9)),
                                 MessageAddMode::Appended);
        messages()->message(QStringLiteral("m%1").arg(i))->setContent(QStringLiteral("word ").repeated(1 + i * 3));
    }
    History* history = Histories::find(QStringLiteral("u2"));
    for (HistoryItemBlock* block : history->blocks) {
        for (HistoryItem* item : block->items) {
            // The texts were set after the items had been made, so each item must be measured
            // again before the layout can use them.
            item->measure();
        }
    }
    const int wide = history->resize(900);
    HistoryItem* anchor = historyItem(QStringLiteral("u2"), QStringLiteral("m20"));
    // A point 5 px inside the anchor item, counted from the top of the history.
    int y = anchor->block()->y + anchor->y + 5;
    // The pointer lets resize move y along with its item. The items above m20 grow at the smaller
    // width, and y must grow by the same amount to stay 5 px inside it.
    const int narrow = history->resize(300, &y);
    EXPECT_GT(narrow, wide);
    EXPECT_EQ(y, anchor->block()->y + anchor->y + 5);

    // Same width: nothing is asked, the stored height comes back.
    anchor->height = 1;
    EXPECT_EQ(history->resize(300), narrow);
    EXPECT_EQ(anchor->height, 1);
    // Only the resized item is asked again.
    const int restored = history->resize(300, nullptr, anchor);
    EXPECT_GT(anchor->height, 1);
    EXPECT_EQ(restored, narrow);
}

TEST_F(HistoryTest, GetReadyForClearsWhenTheMessageIsNotPlaced) {
    Histories::addNewMessage(stored(QStringLiteral("a"), QStringLiteral("u2"), at(4, 9)), MessageAddMode::Appended);
    History* history = Histories::find(QStringLiteral("u2"));
    EXPECT_TRUE(history->isReadyFor(QStringLiteral("a")));
    // An empty id names no message that would have to be placed, so the history counts as ready.
    EXPECT_TRUE(history->isReadyFor(QString()));
    // No item has this id, so the whole list is dropped and the bottom counts as not loaded.
    history->getReadyFor(QStringLiteral("elsewhere"));
    EXPECT_TRUE(history->blocks.isEmpty());
    EXPECT_FALSE(history->newLoaded);
    // The item was kept alive, unplaced.
    HistoryItem* kept = historyItem(QStringLiteral("u2"), QStringLiteral("a"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->block(), nullptr);
}

TEST_F(HistoryTest, TheAnchorOfAPageIsMovedOnceWhenTheLaterPagesStartWhereItLands) {
    // Three pages, three blocks of items; narrowing makes every item taller,
    // so the anchor's new place lies where a later page stood before.
    QVector<QString> all = ids(QStringLiteral("p"), 75);
    for (int i = 0; i < all.size(); ++i) {
        // The texts have 20 to 74 words in a cycle of seven, so neighbouring items differ in
        // height.
        stored(all.at(i), QStringLiteral("u2"), at(7, 8).addSecs(60 * i))
            ->setContent(QStringLiteral("word ").repeated(20 + i % 7 * 9));
    }
    History* history = Histories::findOrInsert(QStringLiteral("u2"), 0);
    history->newLoaded = false;
    // The pages go in from the oldest up, each of them full with 25 ids, so the bottom stays open
    // for the next one. With the day's own block this makes four blocks.
    for (int page = 0; page < 3; ++page) {
        QVector<QString> slice = all.mid(page * 25, 25);
        std::reverse(slice.begin(), slice.end());
        history->addNewerSlice(slice);
    }
    ASSERT_EQ(history->blocks.size(), 4);
    history->resize(900);
    // p20 lies inside the first page, p24 is that page's last item and p30 belongs to the second
    // page.
    for (const char* id : {"p20", "p24", "p30"}) {
        HistoryItem* anchor = historyItem(QStringLiteral("u2"), QString::fromLatin1(id));
        ASSERT_NE(anchor, nullptr);
        // Goes back to the wide layout after the previous anchor. Without it the resize to 300
        // would find its width unchanged, lay out nothing and leave y where it was.
        history->resize(900);
        int y = anchor->block()->y + anchor->y + 5;
        history->resize(300, &y);
        // Once y has moved with its item, it may lie in the range a later block had before the
        // resize. Matching it against that block as well would move it a second time, and it would
        // no longer be 5 px inside the anchor.
        EXPECT_EQ(y, anchor->block()->y + anchor->y + 5) << id;
        expectLaidOut(history);
    }
}
