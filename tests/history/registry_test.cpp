/*
 * Checks the registry of histories and the small helpers around it. Histories are fetched by peer
 * name through Histories::findOrInsert, then updated, and their sort keys, unread counts and read
 * positions are compared. Much of the state is shared by the whole process: the sort key counter,
 * the unread totals, the language setting and the language table. Tests therefore measure against
 * values read beforehand, step the counter to a known place, or put back what they changed. The
 * helper tests at the end need no fixture.
 */
#include "history_fixture.h"

#include "history/history_helpers.h"
#include "history/history_item.h"
#include "history/records/local_file_location.h"
#include "lang/langtext.h"
#include "storage/settingsvalues.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"

#include <QTemporaryDir>

#include <limits>

namespace {

DialogRow* someRow() {
    // The chat list's rows are only passed on; any non-null pointer stands
    // for "the history has a row".
    static int row = 0;
    // The address belongs to an int, so the result may be stored and compared but never
    // dereferenced. Being static, the int outlives the call, and each call returns the same
    // address.
    return reinterpret_cast<DialogRow*>(&row);
}

Xmpp::XmppPeerStorage* peers() {
    return Xmpp::XmppPeerStorage::instance();
}

}  // namespace

// A sort key has three fields: the tier from bit 48 up, the date in seconds in bits 16 to 47, and
// a running counter in the low 16 bits. Comparing keys as plain numbers thus compares tier first,
// then date, then the order of computation.
TEST_F(HistoryTest, SortKeysPutTheOwnChatFirstThenStuckChatsThenTheRestByTime) {
    Xmpp::User self{QStringLiteral("u1001")};
    peers()->addUser(self, false);
    for (const char* id : {"u7", "u8"}) {
        Xmpp::User other{QString::fromLatin1(id)};
        peers()->addUser(other, false);
    }
    peers()->stickToTop(QStringLiteral("u8"), false);

    History* own = Histories::findOrInsert(QStringLiteral("u1001"), 0);
    History* stuck = Histories::findOrInsert(QStringLiteral("u8"), 0);
    History* plain = Histories::findOrInsert(QStringLiteral("u7"), 0);
    // This peer was never added to the peer store. Its history still gets a key, in the same tier
    // 0 as an ordinary chat.
    History* missing = Histories::findOrInsert(QStringLiteral("u404"), 0);
    // The dates run against the expected order: the own chat has the oldest and the ordinary chats
    // the newest. Only the tier can put the own chat and the stuck one in front.
    own->updateSortKey(at(1, 8), false);
    stuck->updateSortKey(at(2, 8), false);
    plain->updateSortKey(at(20, 8), false);
    missing->updateSortKey(at(21, 8), false);

    EXPECT_EQ(own->sortKey() >> 48, 0xFFFFu);
    EXPECT_EQ(stuck->sortKey() >> 48, 10u);
    EXPECT_EQ(plain->sortKey() >> 48, 0u);
    EXPECT_EQ(missing->sortKey() >> 48, 0u);
    EXPECT_GT(own->sortKey(), stuck->sortKey());
    EXPECT_GT(stuck->sortKey(), plain->sortKey());
    EXPECT_EQ((plain->sortKey() >> 16) & 0xFFFFFFFFu, quint64(at(20, 8).toSecsSinceEpoch()));
    // Each computed key takes the next counter number. The key of u404 was computed after this one
    // and holds the last number, so this one holds the number before it.
    EXPECT_EQ(plain->sortKey() & 0xFFFF, HistorySortKey::lastCounter() - 1u);

    // Within one second the later computation sorts first.
    History* second = Histories::findOrInsert(QStringLiteral("u2"), 0);
    // The date is the same as that of u7, so tier and seconds are equal and the higher counter
    // decides.
    second->updateSortKey(at(20, 8), false);
    EXPECT_GT(second->sortKey(), plain->sortKey());

    // An invalid date sorts at the bottom of its tier, not above it.
    History* undated = Histories::findOrInsert(QStringLiteral("u2_1"), 0);
    // An invalid date counts as second 0, which puts the chat below every dated one in its tier.
    undated->updateSortKey(QDateTime(), true);
    EXPECT_LT(undated->sortKey(), plain->sortKey());
    EXPECT_EQ((undated->sortKey() >> 16) & 0xFFFFFFFFu, 0u);
}

TEST(HistorySortKeyTest, DatesOutsideTheSecondsFieldStopAtItsEndsInsteadOfWrapping) {
    // The server dates a message; one before 1970 or past 2106 must not
    // wrap round to the other end of its tier.
    const QDateTime utc1970 = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    const QDateTime lastSecond = QDateTime::fromSecsSinceEpoch(0xFFFFFFFFLL, Qt::UTC);
    // This moment lies well inside the field, between the early dates that stop at 0 and the late
    // ones that stop at 0xFFFFFFFF, so it can be compared with both.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    struct Case {
        const char* name;
        QDateTime date;
        quint64 seconds;
    };
    // The field holds 0 to 4294967295 seconds. Both ends are tested exactly and one second beyond:
    // 4294967296 would need a 33rd bit, and without the stop it would come out as 0 or spill into
    // the tier.
    const Case cases[] = {
        {"a second before 1970", utc1970.addSecs(-1), 0},
        {"the year 1", QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC), 0},
        {"the start of 1970", utc1970, 0},
        {"the last second of the field", lastSecond, 0xFFFFFFFFu},
        {"a second past the field", lastSecond.addSecs(1), 0xFFFFFFFFu},
        {"the year 9999", QDateTime(QDate(9999, 12, 31), QTime(23, 59), Qt::UTC), 0xFFFFFFFFu},
        {"the largest milliseconds", QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max(), Qt::UTC),
         0xFFFFFFFFu},
    };
    const quint64 nowKey = HistorySortKey::compose(0, now, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Repeated for each tier, because a date that overflows or is negative could also damage
        // the tier above it or the counter below it.
        for (const quint64 top : {quint64(0), quint64(10), HistorySortKey::OwnChatTop}) {
            const quint64 key = HistorySortKey::compose(top, c.date, 7);
            EXPECT_EQ(key >> 48, top);
            EXPECT_EQ((key >> 16) & 0xFFFFFFFFu, c.seconds);
            EXPECT_EQ(key & 0xFFFF, 7u);
        }
        const quint64 key = HistorySortKey::compose(0, c.date, 7);
        // Stopping at the ends must keep the order against an ordinary date. The year 1 becomes 0
        // and stays below 1800000000, while the year 9999 becomes 4294967295 and stays above it.
        // The counters 7 and 1 do not matter, as the seconds differ.
        EXPECT_EQ(key < nowKey, c.date < now);
    }
}

TEST_F(HistoryTest, TheSortKeyCounterWrapsFrom65535ToZero) {
    History* history = Histories::findOrInsert(QStringLiteral("u2"), 0);
    // The counter is shared by all histories, so its value at this point depends on what ran
    // before. The loop steps it on, through the wrap if need be, until the next key takes 65535.
    while (HistorySortKey::lastCounter() != 65534) {
        history->updateSortKey(at(3, 9), true);
    }
    history->updateSortKey(at(3, 9), true);
    EXPECT_EQ(history->sortKey() & 0xFFFF, 65535u);
    const quint64 before = history->sortKey();
    history->updateSortKey(at(3, 9), true);
    EXPECT_EQ(history->sortKey() & 0xFFFF, 0u);
    // Wrapped, it sorts below the earlier update of the same second.
    EXPECT_LT(history->sortKey(), before);
}

// With a chat-list row, an older date changes nothing unless the update is forced. Without a row,
// or when forced, the key follows the date it is given, even downwards.
TEST_F(HistoryTest, AnOlderDateKeepsTheKeyUnlessForcedOrWithoutARow) {
    History* history = Histories::findOrInsert(QStringLiteral("u2"), 0);
    history->updateSortKey(at(10, 12), false);
    const quint64 key = history->sortKey();

    // Without a chat-list row the key follows any date.
    history->updateSortKey(at(9, 12), false);
    EXPECT_EQ(history->lastMsgDate(), at(9, 12));
    history->updateSortKey(at(10, 12), false);

    // An entry in rows is what marks the history as having a place in the chat list.
    history->rows.insert(QChar(0), someRow());
    // Read again because the two updates since took new counter numbers: the date is back at the
    // 10th, yet the key no longer equals the one saved first.
    const quint64 placed = history->sortKey();
    history->updateSortKey(at(9, 12), false);
    EXPECT_EQ(history->sortKey(), placed);
    EXPECT_EQ(history->lastMsgDate(), at(10, 12));
    history->updateSortKey(at(9, 12), true);
    EXPECT_EQ(history->lastMsgDate(), at(9, 12));
    EXPECT_NE(history->sortKey(), key);
    EXPECT_LT(history->sortKey(), placed);
}

TEST_F(HistoryTest, UnreadCountsFeedTheTotalsAndTheNotifiedTotal) {
    peers()->peer(QStringLiteral("u2"))->setPushState(true);
    History* on = Histories::findOrInsert(QStringLiteral("u2"), 0);
    History* off = Histories::findOrInsert(QStringLiteral("u2_1"), 0);
    off->setNotify(false);
    // Both totals are shared by all histories, so the test measures how they change from here.
    const int total = Histories::unreadTotal();
    const int notified = Histories::unreadNotifiedTotal();

    on->setUnreadCount(3, false);
    off->setUnreadCount(4, false);
    EXPECT_EQ(Histories::unreadTotal(), total + 7);
    // The 4 of the muted chat never count as notified. The 3 count only if the other chat
    // notifies, which is asked rather than assumed.
    EXPECT_EQ(Histories::unreadNotifiedTotal(), notified + (on->notify() ? 3 : 0));

    const int beforeSwitch = Histories::unreadNotifiedTotal();
    // Turning notification on moves the 4 messages already unread into the notified total. Turning
    // it on a second time must not add them again.
    off->setNotify(true);
    EXPECT_EQ(Histories::unreadNotifiedTotal(), beforeSwitch + 4);
    off->setNotify(true);
    EXPECT_EQ(Histories::unreadNotifiedTotal(), beforeSwitch + 4);

    // No peer: the count stays.
    History* stranger = Histories::findOrInsert(QStringLiteral("u404"), 0);
    stranger->setUnreadCount(9, false);
    EXPECT_EQ(stranger->unreadCount(), 0);

    // Clearing the registry has to take its counts out of the totals as well, or the next account
    // would start with leftovers.
    Histories::clear();
    EXPECT_EQ(Histories::unreadTotal(), total);
    EXPECT_EQ(Histories::count(), 0);
}

// The counts come from the server: chats at the top of the range add up to
// the most the totals show, and the totals come back when they are read.
TEST_F(HistoryTest, UnreadTotalsOfHugeCountsStayAtTheTopAndComeBack) {
    peers()->peer(QStringLiteral("u2"))->setPushState(true);
    History* first = Histories::findOrInsert(QStringLiteral("u2"), 0);
    History* second = Histories::findOrInsert(QStringLiteral("u2_1"), 0);
    const int top = std::numeric_limits<int>::max();
    first->setUnreadCount(top, false);
    // The true sum is twice the largest int and would overflow; the total shown stops at the
    // largest int.
    second->setUnreadCount(top, false);
    EXPECT_EQ(Histories::unreadTotal(), top);
    EXPECT_EQ(Histories::unreadNotifiedTotal(), top);
    first->setUnreadCount(0, false);
    // The total must come out as exactly 2. If the counts had been taken off the capped total, top
    // - top - top + 2 would end far below zero, so the cap must not lose the real sum.
    second->setUnreadCount(2, false);
    EXPECT_EQ(Histories::unreadTotal(), 2);
    Histories::clear();
}

TEST_F(HistoryTest, FindOrInsertAppliesTheGivenCountOverThePeersStoredOne) {
    peers()->peer(QStringLiteral("u2"))->setUnreadCount(5);
    History* history = Histories::findOrInsert(QStringLiteral("u2"), 0);
    // The peer's stored count is 5, but the count passed on insertion wins, even when it is 0.
    EXPECT_EQ(history->unreadCount(), 0);
    // For a history that already exists the given count is ignored: 7 is passed and the count
    // stays 0.
    EXPECT_EQ(Histories::findOrInsert(QStringLiteral("u2"), 7), history);
    EXPECT_EQ(history->unreadCount(), 0);
    // Unlike findOrInsert, find does not create what it fails to find.
    EXPECT_EQ(Histories::find(QStringLiteral("u3")), nullptr);

    peers()->peer(QStringLiteral("u3"))->setUnreadCount(4);
    // Constructed directly, without a given count, a history starts with the one stored at its
    // peer, 4. The test made this object itself and so also deletes it.
    History* direct = new History(QStringLiteral("u3"));
    EXPECT_EQ(direct->unreadCount(), 4);
    delete direct;
}

TEST_F(HistoryTest, ReadUpToMessageAnswersWithThePeersLastMessage) {
    stored(QStringLiteral("m1"), QStringLiteral("u2"), at(5, 10));
    stored(QStringLiteral("m2"), QStringLiteral("u2"), at(5, 11));
    History* history = Histories::findOrInsert(QStringLiteral("u2"), 0);
    history->addNewMessage(messages()->message(QStringLiteral("m1")), MessageAddMode::Appended);
    history->addNewMessage(messages()->message(QStringLiteral("m2")), MessageAddMode::Appended);
    history->setUnreadCount(2, false);

    // Reading up to m1 still answers m2: the id returned is that of the peer's last message, not
    // the one asked for. The read position is likewise m2's time, 11:00, the unread count falls to
    // 0 and showFrom is cleared.
    EXPECT_EQ(history->readUpToMessage(QStringLiteral("m1")), QStringLiteral("m2"));
    EXPECT_EQ(history->unreadCount(), 0);
    EXPECT_EQ(history->readUpTo(), at(5, 11).toMSecsSinceEpoch());
    EXPECT_EQ(history->showFrom, nullptr);
    // An id that is not stored, or an empty one, gives the same answer as long as the peer has a
    // last message.
    EXPECT_EQ(history->readUpToMessage(QStringLiteral("nowhere")), QStringLiteral("m2"));
    EXPECT_EQ(history->readUpToMessage(QString()), QStringLiteral("m2"));

    // Neither the given message nor the peer's last one is stored.
    History* empty = Histories::findOrInsert(QStringLiteral("u3"), 0);
    EXPECT_EQ(empty->readUpToMessage(QStringLiteral("nowhere")), QString());
}

// Within the same year the year is left out, however many months apart. Across a change of year it
// appears from a distance of four calendar months, days not counted: October 2025 seen from
// January 2026 is three months and shows none, September is four and shows 2025. The same holds
// for dates ahead.
TEST(HistoryHelpers, DayLabelsShowTheYearOnlyFarIntoAnotherYear) {
    Local::settings().languageId = 0;
    const struct {
        QDate date;
        QDate today;
        const char* label;
    } cases[] = {
        {{2026, 3, 15}, {2026, 12, 1}, "Mar 15th"},
        {{2025, 3, 15}, {2026, 1, 10}, "Mar 15th, 2025"},
        {{2025, 11, 15}, {2026, 1, 10}, "Nov 15th"},
        {{2025, 10, 1}, {2026, 1, 10}, "Oct 1th"},
        {{2025, 9, 1}, {2026, 1, 10}, "Sep 1th, 2025"},
        {{2027, 3, 2}, {2026, 12, 31}, "Mar 2th"},
        {{2027, 4, 2}, {2026, 12, 31}, "Apr 2th, 2027"},
        {{2024, 12, 31}, {2026, 1, 1}, "Dec 31th, 2024"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(historyDayLabel(c.date, c.today), QString::fromLatin1(c.label)) << c.date.toString().toStdString();
    }
    // An invalid date gives a fixed marker text instead of an empty label.
    EXPECT_EQ(historyDayLabel(QDate()), QStringLiteral("MONTH_ERR"));
    // The month is a number only in another language's own template: the
    // built-in English one, kept by the shipped file, reads "Mar 15th", not
    // "3 15th".
    Local::settings().languageId = 1;
    EXPECT_EQ(historyDayLabel(QDate(2026, 3, 15), QDate(2026, 3, 1)), QStringLiteral("Mar 15th"));
    // The tags stay as the table holds them: the space between the two goes.
    const QString between = QStringLiteral("\x10") + QChar(0x6708) + QStringLiteral("\x10");
    const QString ownTemplate = langBuiltinText(lng_month_day__tagged)
                                    .replace(QStringLiteral("\x10 \x10"), between)
                                    .replace(QStringLiteral("th"), QString(QChar(0x65e5)));
    // This changes the language table for the whole process, which is why the built-in text is fed
    // back below and the language is set to 0 again.
    ASSERT_TRUE(langFeedValue(lng_month_day__tagged, ownTemplate));
    EXPECT_EQ(historyDayLabel(QDate(2026, 3, 15), QDate(2026, 3, 1)), QString::fromUtf8("3\u670815\u65e5"));
    langFeedValue(lng_month_day__tagged, langBuiltinText(lng_month_day__tagged));
    Local::settings().languageId = 0;

    // These two dates are the first and the last day of one week, Monday and Sunday, so a count
    // starting from the wrong day shows up at either end.
    EXPECT_EQ(historyWeekdayLabel(QDate(2026, 3, 2)), QStringLiteral("Mon"));
    EXPECT_EQ(historyWeekdayLabel(QDate(2026, 3, 8)), QStringLiteral("Sun"));
    EXPECT_EQ(historyWeekdayLabel(QDate()), QStringLiteral("DAY_ERR"));
}

// The bot prefix is matched with its case: "Bot_x" is no bot and, fitting none of the other
// patterns, counts as a channel. The names u12 and u12_3 and the fixed name "customerservice" are
// ruled out as channels too.
TEST(HistoryHelpers, PeerNameTestsTellBotsAndChannelsApart) {
    EXPECT_TRUE(isBotPeerName(QStringLiteral("bot_weather")));
    EXPECT_FALSE(isBotPeerName(QStringLiteral("Bot_weather")));
    const struct {
        const char* name;
        bool channel;
    } cases[] = {{"news", true}, {"u12", false}, {"u12_3", false}, {"bot_x", false}, {"customerservice", false},
                 {"Bot_x", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(isChannelPeerName(QString::fromLatin1(c.name)), c.channel) << c.name;
    }
}

TEST(HistoryHelpers, NotificationCutsKeep255CharactersAndNeverSplitAPair) {
    // Exactly 255 characters pass unchanged. One more brings the cut and the two dots.
    const QString exact(255, QLatin1Char('a'));
    EXPECT_EQ(cutNotificationText(exact), exact);
    EXPECT_EQ(cutNotificationText(exact + QLatin1Char('b')), exact + QStringLiteral(".."));
    // A pair across the cut goes whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString pair = QString(254, QLatin1Char('a')) + emoji + QStringLiteral("tail");
    EXPECT_EQ(cutNotificationText(pair), QString(254, QLatin1Char('a')) + QStringLiteral(".."));
}

TEST(HistoryHelpers, LocalFileLocationsKeepLargeSizesAndForgetMissingFiles) {
    // A path without a file leaves the location empty with size 0.
    EXPECT_TRUE(LocalFileLocation(QStringLiteral("/nowhere/at/all")).isEmpty());
    EXPECT_EQ(LocalFileLocation(QStringLiteral("/nowhere/at/all")).size, 0);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("big")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A sparse file past 2 GiB.
    ASSERT_TRUE(file.resize(qint64(3) << 30));
    file.close();
    const LocalFileLocation location(file.fileName());
    EXPECT_EQ(location.path, file.fileName());
    // The size is 3221225472 bytes, above the largest int of 2147483647, so the field must be 64
    // bits wide. The cast comes before the shift for the same reason: 3 << 30 does not fit an int.
    EXPECT_EQ(location.size, qint64(3) << 30);
    EXPECT_TRUE(location.modified.isValid());
}
