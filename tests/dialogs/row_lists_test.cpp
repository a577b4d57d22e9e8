/*
 * Checks the linked list of chat rows and the index that files the same chats under the letters of
 * their names. Tests change a key or a name first and then call the matching adjust method,
 * because the lists do not watch the histories or peers themselves. Order and positions are
 * compared as one short text, while a second helper walks the links to prove that the list still
 * holds together. The index tests also follow the map of rows each history keeps, which the caller
 * fills and clears.
 */
#include "dialogs_fixture.h"

#include "dialogs/dialog_row_events.h"
#include "dialogs/indexed_dialog_row_list.h"
#include "history/history.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>

namespace {

// Row height handed to the list's look-ups and painting; the list has no height of its own, so y
// 62 is the first pixel of the second row.
constexpr int kRow = 62;

// The rows as "peer@pos" in link order.
QString order(const DialogRowList& list) {
    QStringList out;
    for (DialogRow* row = list.begin(); row != list.end(); row = row->next) {
        out << row->history->peerName() + QLatin1Char('@') + QString::number(row->pos);
    }
    return out.join(QLatin1Char(' '));
}

// Links both ways, positions, the end row, the count and the peer map agree;
// by key the keys never rise.
void expectSound(const DialogRowList& list) {
    // An empty list passes too: the loop does not run, and the end row must then have a null prev
    // and position 0.
    int pos = 0;
    DialogRow* prev = nullptr;
    for (DialogRow* row = list.begin(); row != list.end(); row = row->next, ++pos) {
        // A failed ASSERT leaves this helper but not its caller. A test that has to stop there
        // wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(row->prev, prev);
        ASSERT_EQ(row->pos, pos);
        ASSERT_EQ(list.rowByPeer(row->history->peerName()), row);
        if (prev && list.sortMode == DialogRowList::ByKey) {
            // Equal keys are allowed, so their order among themselves is not checked here.
            ASSERT_GE(prev->history->sortKey(), row->history->sortKey());
        }
        prev = row;
    }
    EXPECT_EQ(list.end()->prev, prev);
    // The end row's position is one past the last row, which is the same as the count.
    EXPECT_EQ(list.end()->pos, pos);
    EXPECT_EQ(list.count(), pos);
}

class RowListTest : public DialogsTest {
protected:
    History* user(int n) {
        return userHistory(QStringLiteral("u%1").arg(n), QStringLiteral("nick %1").arg(n));
    }
    // Histories u1.., keyed by the seconds given, added in that order.
    void addKeyed(DialogRowList& list, std::initializer_list<int> seconds) {
        int n = 1;
        for (int s : seconds) {
            History* h = user(n++);
            // The key comes before the add, because a list by key places the new row by it:
            // seconds 5, 9, 7 end up as u2, u3, u1.
            setKeySeconds(h, s);
            list.addToEnd(h);
        }
    }
};

TEST_F(RowListTest, ByKeyOrdersLargestFirstAndFollowsAKeyChange) {
    DialogRowList list(DialogRowList::ByKey);
    addKeyed(list, {5, 9, 7});
    EXPECT_EQ(order(list), "u2@0 u3@1 u1@2");
    expectSound(list);

    // Adding a history again returns the row it already has.
    DialogRow* again = list.addToEnd(Histories::find(QStringLiteral("u1")));
    EXPECT_EQ(again, list.rowByPeer(QStringLiteral("u1")));
    EXPECT_EQ(list.count(), 3);

    // The last row's key rises above all others; then the top falls to the bottom.
    setKeySeconds(Histories::find(QStringLiteral("u1")), 20);
    list.adjustByPos(list.rowByPeer(QStringLiteral("u1")));
    EXPECT_EQ(order(list), "u1@0 u2@1 u3@2");
    setKeySeconds(Histories::find(QStringLiteral("u1")), 1);
    list.adjustByPos(list.rowByPeer(QStringLiteral("u1")));
    EXPECT_EQ(order(list), "u2@0 u3@1 u1@2");
    expectSound(list);

    // A move into the middle, from above and from below.
    setKeySeconds(Histories::find(QStringLiteral("u2")), 6);
    list.adjustByPos(list.rowByPeer(QStringLiteral("u2")));
    EXPECT_EQ(order(list), "u3@0 u2@1 u1@2");
    // Now u1 and u2 both have 6. A row moving up passes one with an equal key, so u1 lands above
    // u2.
    setKeySeconds(Histories::find(QStringLiteral("u1")), 6);
    list.adjustByPos(list.rowByPeer(QStringLiteral("u1")));
    EXPECT_EQ(order(list), "u3@0 u1@1 u2@2");
    expectSound(list);
}

TEST_F(RowListTest, NullOrPeerlessHistoriesAndWrongModesAddNothing) {
    DialogRowList byKey(DialogRowList::ByKey);
    DialogRowList byName(DialogRowList::ByName);
    EXPECT_EQ(byKey.addToEnd(nullptr), nullptr);
    // The history exists although no such user is stored, so its peer is null and a row would have
    // nothing to show.
    History* stranger = Histories::findOrInsert(QStringLiteral("u999"), 0);
    ASSERT_EQ(stranger->peer(), nullptr);
    EXPECT_EQ(byKey.addToEnd(stranger), nullptr);
    // The methods for name order refuse a list kept by key and return null instead of adding at a
    // wrong place.
    EXPECT_EQ(byKey.addByName(user(1)), nullptr);
    EXPECT_EQ(byKey.addByMemberName(QStringLiteral("u2_1"), user(1)), nullptr);
    EXPECT_EQ(byKey.adjustByName(user(1)->peer()), nullptr);
    EXPECT_TRUE(byKey.isEmpty());
    DialogRow* row = byName.addToEnd(user(1));
    // The other way round the call does nothing: a list by name is not moved by keys.
    byName.adjustByPos(row);
    EXPECT_EQ(byName.count(), 1);
    EXPECT_FALSE(byName.del(QStringLiteral("u7"), nullptr));
    // A row cannot be linked next to itself; doing so would make it its own neighbour and cut off
    // the rest of the list.
    EXPECT_FALSE(byName.insertBefore(row, row));
    EXPECT_FALSE(byName.insertAfter(row, row));
}

TEST_F(RowListTest, DeletingTellsTheViewsAndMovesTheCursorOn) {
    DialogRowList list(DialogRowList::ByKey);
    addKeyed(list, {9, 8, 7, 6});
    QSignalSpy replaced(DialogRowEvents::instance(), &DialogRowEvents::dialogRowReplaced);

    // y 62 with rows 62 high is the second row, which puts the cursor on u2, the row about to be
    // deleted.
    list.adjustCurrent(kRow, kRow);
    DialogRow* second = list.current();
    ASSERT_EQ(second->history->peerName(), "u2");
    DialogRow* first = list.begin();
    // The second argument is the row offered to views in place of the deleted one, and it reaches
    // them through the signal.
    EXPECT_TRUE(list.del(QStringLiteral("u2"), first));
    ASSERT_EQ(replaced.count(), 1);
    // After the deletion this pointer serves as an address to compare and must not be followed.
    EXPECT_EQ(replaced.at(0).at(0).value<DialogRow*>(), second);
    EXPECT_EQ(replaced.at(0).at(1).value<DialogRow*>(), first);
    // The cursor has moved to the row after the deleted one, and the rows behind it have closed
    // the gap in their positions.
    EXPECT_EQ(list.current()->history->peerName(), "u3");
    EXPECT_EQ(order(list), "u1@0 u3@1 u4@2");
    expectSound(list);

    // The cursor on the last row ends on the end row; a later look-up finds
    // the rows again.
    list.adjustCurrent(10 * kRow, kRow);
    EXPECT_TRUE(list.del(QStringLiteral("u4"), nullptr));
    EXPECT_EQ(list.current(), list.end());
    EXPECT_EQ(list.rowAtY(kRow, kRow), list.rowByPeer(QStringLiteral("u3")));
    EXPECT_EQ(list.rowAtY(2 * kRow, kRow), nullptr);

    // Deleting the first row makes its next the first.
    EXPECT_TRUE(list.del(QStringLiteral("u1"), nullptr));
    EXPECT_EQ(list.begin()->history->peerName(), "u3");
    EXPECT_EQ(list.begin()->prev, nullptr);
    expectSound(list);
}

TEST_F(RowListTest, RowAtYAndTheCursor) {
    DialogRowList list(DialogRowList::ByKey);
    // With no rows a look-up finds nothing and the cursor has just the end row to rest on.
    EXPECT_EQ(list.rowAtY(0, kRow), nullptr);
    list.adjustCurrent(100, kRow);
    EXPECT_EQ(list.current(), list.end());

    addKeyed(list, {9, 8, 7});
    const struct {
        int y;
        const char* peer;  // null: no row
    } cases[] = {
        {0, "u1"}, {61, "u1"}, {62, "u2"}, {-40, "u1"}, {3 * kRow - 1, "u3"}, {3 * kRow, nullptr}, {900, nullptr},
    };
    for (const auto& c : cases) {
        DialogRow* row = list.rowAtY(c.y, kRow);
        EXPECT_EQ(row ? row->history->peerName() : QString(), c.peer ? QString::fromLatin1(c.peer) : QString())
            << "y " << c.y;
    }
    // Outside the rows the cursor rests on the first or the last row.
    list.adjustCurrent(-5, kRow);
    EXPECT_EQ(list.current(), list.begin());
    // Here the cursor differs from the look-up, which gives null for the same y.
    list.adjustCurrent(900, kRow);
    EXPECT_EQ(list.current(), list.end()->prev);
}

TEST_F(RowListTest, PaintingStartsAtTheRowOfTheTopEdge) {
    DialogRowList list(DialogRowList::ByKey);
    addKeyed(list, {9, 8, 7, 6, 5});
    const Xmpp::Peer* active = Histories::find(QStringLiteral("u3"))->peer();
    const Xmpp::Peer* selected = Histories::find(QStringLiteral("u4"))->peer();
    QStringList painted;
    const DialogRowPainter record = [&](QPainter& p, const DialogRow* row, int width, bool isActive,
                                        bool isSelected, bool other) {
        // The list moves the painter down for each row instead of passing a y, so the row's place
        // is read from the transform.
        painted << QStringLiteral("%1 y%2 w%3%4%5%6")
                       .arg(row->history->peerName())
                       .arg(int(p.transform().dy()))
                       .arg(width)
                       .arg(isActive ? " active" : "", isSelected ? " selected" : "", other ? " other" : "");
    };
    // Narrower than the width of 320 passed below, which shows that rows get the width given and
    // not that of the device.
    QImage image(300, 400, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&image);
        // The range runs from 134 to 248. It starts inside u3, which begins at 124, so u3 is
        // painted whole from there; u5 begins at 248 and is left out.
        list.paint(p, 320, 2 * kRow + 10, 4 * kRow, active, selected, false, record);
        // The translation stays after the last row painted.
        EXPECT_EQ(int(p.transform().dy()), 4 * kRow);
    }
    EXPECT_EQ(painted, QStringList({"u3 y124 w320 active", "u4 y186 w320 selected"}));

    painted.clear();
    // An image takes one active painter at a time, which is why the first one lives in its own
    // block.
    QPainter p(&image);
    // One pixel is enough to paint the first row. Null for both peers marks no row, and the last
    // flag is passed on to the painter function.
    list.paint(p, 320, 0, 1, nullptr, nullptr, true, record);
    EXPECT_EQ(painted, QStringList({"u1 y0 w320 other"}));
}

TEST_F(RowListTest, ByNameIgnoresCaseWhenAddedAndNotWhenResorted) {
    DialogRowList list(DialogRowList::ByName);
    const char* names[] = {"delta", "Bravo", "alpha", "charlie"};
    int n = 1;
    for (const char* name : names) {
        list.addByName(userHistory(QStringLiteral("u%1").arg(n++), QString::fromLatin1(name)));
    }
    // Bravo comes after alpha although a capital B has a lower code than a small a; a comparison
    // with case would put u2 first.
    EXPECT_EQ(order(list), "u3@0 u2@1 u4@2 u1@3");

    // alpha becomes zulu, then delta becomes a name between the others.
    auto* peers = Xmpp::XmppPeerStorage::instance();
    // The stored user is changed in place. The list notices nothing until it is told, and it then
    // moves the row it has instead of making a new one.
    peers->user(QStringLiteral("u3"))->setNickname(QStringLiteral("zulu"));
    EXPECT_EQ(list.adjustByName(peers->user(QStringLiteral("u3"))), list.rowByPeer(QStringLiteral("u3")));
    EXPECT_EQ(order(list), "u2@0 u4@1 u1@2 u3@3");
    peers->user(QStringLiteral("u1"))->setNickname(QStringLiteral("bz"));
    list.adjustByName(peers->user(QStringLiteral("u1")));
    EXPECT_EQ(order(list), "u2@0 u1@1 u4@2 u3@3");
    expectSound(list);
    // A peer without a row in this list gives null and is not added.
    EXPECT_EQ(list.adjustByName(userHistory(QStringLiteral("u9"), QStringLiteral("x"))->peer()), nullptr);
}

TEST_F(RowListTest, RandomMovesKeepTheListSound) {
    DialogRowList list(DialogRowList::ByKey);
    // A fixed seed repeats the same steps on each run, so the step number in a failure leads back
    // to the same state.
    QRandomGenerator random(41);
    for (int step = 0; step < 600; ++step) {
        // Forty peers share fifty possible keys, so adds, moves, deletions of absent peers and
        // equal keys all have a good chance to occur.
        History* h = user(1 + random.bounded(40));
        const int action = random.bounded(4);
        if (action == 0) {
            list.del(h->peerName(), nullptr);
        } else if (DialogRow* row = list.rowByPeer(h->peerName())) {
            // Between these two calls the row is out of order, so nothing may rely on the order
            // until it is adjusted.
            setKeySeconds(h, random.bounded(50));
            list.adjustByPos(row);
        } else {
            setKeySeconds(h, random.bounded(50));
            list.addToEnd(h);
        }
        // The range reaches above the first row and, at up to 3099, below the 2480 pixels forty
        // rows can fill. The cursor is thus also tried at both ends, and it may stand on a row
        // that the next step deletes.
        list.adjustCurrent(random.bounded(-100, 50 * kRow), kRow);
        ASSERT_NO_FATAL_FAILURE(expectSound(list)) << "step " << step;
    }
}

class IndexedListTest : public DialogsTest {};

// The letters each sub-list holds the peer under.
QString filedUnder(const IndexedDialogRowList& list, const QString& peerName) {
    QString letters;
    // The main list is not part of the index, so a peer listed there alone gives an empty text.
    for (auto i = list.index.cbegin(); i != list.index.cend(); ++i) {
        if (i.value()->rowByPeer(peerName)) {
            letters.append(i.key());
        }
    }
    return letters;
}

TEST_F(IndexedListTest, LettersAreTheLowerCaseSearchFormWhenAddedRefiledAndDeleted) {
    for (const auto mode : {DialogRowList::ByKey, DialogRowList::ByName}) {
        SCOPED_TRACE(int(mode));
        IndexedDialogRowList list(mode);
        // Each pass needs its own user: the first one leaves its search name as "Bc", and the
        // helper does not reset a user who already exists.
        const QString id = mode == DialogRowList::ByKey ? QStringLiteral("u5") : QStringLiteral("u6");
        History* h = userHistory(id, QStringLiteral("Abba"));
        ASSERT_EQ(h->peer()->searchName(), "abba");
        if (mode == DialogRowList::ByKey) {
            // By key, adding returns a map of all the history's rows, with the main list's row
            // under the zero character. "abba" repeats its letters, but each letter gets one row.
            h->rows = list.addToEnd(h);
            EXPECT_EQ(h->rows.keys(), QList<QChar>({QChar(0), QChar('a'), QChar('b')}));
            EXPECT_EQ(list.addToEnd(h), h->rows);
        } else {
            DialogRow* row = list.addByName(h);
            // By name, adding returns the main list's row alone, and a second add gives that same
            // row.
            EXPECT_EQ(row, list.main.rowByPeer(id));
            EXPECT_EQ(list.addByName(h), row);
        }
        EXPECT_EQ(filedUnder(list, id), "ab");
        EXPECT_EQ(list.letter(QChar('a'))->count(), 1);

        // The caller hands the old letters as the name stood, "Abba".
        h->peer()->setSearchName(QStringLiteral("Bc"));
        // The peer has its new name by now, so the old one must be passed in to find the letters
        // to leave. It is lower-cased first, otherwise the lists for a and b would not be found.
        // The b is in both names and stays filed.
        list.peerNameChanged(h->peer(), QStringLiteral("Abba"));
        EXPECT_EQ(filedUnder(list, id), "bc");
        if (mode == DialogRowList::ByKey) {
            // By key the history's own map is brought up to date too, because later key changes go
            // through it.
            EXPECT_EQ(h->rows.keys(), QList<QChar>({QChar(0), QChar('b'), QChar('c')}));
            EXPECT_EQ(h->rows.value(QChar('c')), list.letter(QChar('c'))->rowByPeer(id));
        }
        list.del(h->peer());
        EXPECT_EQ(filedUnder(list, id), "");
        EXPECT_TRUE(list.main.isEmpty());
        // The history outlives this list, so pointers to its rows must not stay in the map.
        h->rows.clear();
    }
}

TEST_F(IndexedListTest, KeyChangesMoveEveryListAndClearingDropsTheLetters) {
    IndexedDialogRowList list(DialogRowList::ByKey);
    History* ann = userHistory(QStringLiteral("u1"), QStringLiteral("ann"));
    History* nan = userHistory(QStringLiteral("u2"), QStringLiteral("nan"));
    setKeySeconds(ann, 5);
    setKeySeconds(nan, 9);
    ann->rows = list.addToEnd(ann);
    nan->rows = list.addToEnd(nan);
    // Both names consist of the letters a and n, so each letter's list holds both chats and can
    // show their order.
    EXPECT_EQ(order(*list.letter(QChar('n'))), "u2@0 u1@1");

    setKeySeconds(ann, 30);
    // The history's map names its row in each list, so one call moves the main row and the letter
    // rows together.
    list.adjustByPos(ann->rows);
    EXPECT_EQ(order(list.main), "u1@0 u2@1");
    EXPECT_EQ(order(*list.letter(QChar('a'))), "u1@0 u2@1");
    EXPECT_EQ(order(*list.letter(QChar('n'))), "u1@0 u2@1");

    list.clear();
    // The histories' maps are emptied separately once the rows they point to are gone.
    ann->rows.clear();
    nan->rows.clear();
    EXPECT_TRUE(list.index.isEmpty());
    EXPECT_TRUE(list.main.isEmpty());
    nan->rows = list.addToEnd(nan);
    // The letter lists are made anew as they are needed, so the cleared index fills again from the
    // name.
    EXPECT_EQ(list.index.keys(), QList<QChar>({QChar('a'), QChar('n')}));
    EXPECT_EQ(list.letter(QChar('n'))->count(), 1);
    list.clear();
    nan->rows.clear();
}

// A record's text may carry a zero character, which a hostile server can put
// in a nickname; the history's map keeps that key for the main list's row.
TEST_F(IndexedListTest, AZeroCharacterInANameLeavesTheMainRowInItsPlace) {
    // Letters without a pinyin form keep the name as typed, zero and all.
    IndexedDialogRowList list(DialogRowList::ByKey);
    const QChar a(0x430), b(0x431), c(0x432);
    const QString zeroName = QString(a) + QChar(0) + b;
    History* odd = userHistory(QStringLiteral("u1"), zeroName);
    History* plain = userHistory(QStringLiteral("u2"), QString(a) + b);
    // Makes sure the zero survives in the search name; without it the checks below would prove
    // nothing.
    ASSERT_TRUE(odd->peer()->searchName().contains(QChar(0)));
    setKeySeconds(odd, 5);
    setKeySeconds(plain, 9);
    odd->rows = list.addToEnd(odd);
    plain->rows = list.addToEnd(plain);
    // If the zero were filed as a letter, its row would take the main row's key in the map, and
    // later moves would reach the wrong list.
    EXPECT_EQ(odd->rows.value(QChar(0)), list.main.rowByPeer(QStringLiteral("u1")));
    EXPECT_EQ(filedUnder(list, QStringLiteral("u1")), QString(a) + b);

    setKeySeconds(odd, 30);
    list.adjustByPos(odd->rows);
    EXPECT_EQ(order(list.main), "u1@0 u2@1");
    EXPECT_EQ(order(*list.letter(a)), "u1@0 u2@1");
    ASSERT_NO_FATAL_FAILURE(expectSound(list.main));

    // Renamed to a plain name and the other one to a name with the zero.
    odd->peer()->setSearchName(QString(a) + c);
    // The old name holds the zero, so it must be passed over when old letters are removed as well,
    // or the main row would lose its entry.
    list.peerNameChanged(odd->peer(), zeroName);
    EXPECT_EQ(odd->rows.value(QChar(0)), list.main.rowByPeer(QStringLiteral("u1")));
    EXPECT_EQ(filedUnder(list, QStringLiteral("u1")), QString(a) + c);
    plain->peer()->setSearchName(zeroName);
    list.peerNameChanged(plain->peer(), QString(a) + b);
    EXPECT_EQ(plain->rows.value(QChar(0)), list.main.rowByPeer(QStringLiteral("u2")));
    // 40 is above the other chat's 30, so the main row has to move to the top, which works only if
    // the map still leads to it.
    setKeySeconds(plain, 40);
    list.adjustByPos(plain->rows);
    EXPECT_EQ(order(list.main), "u2@0 u1@1");
    ASSERT_NO_FATAL_FAILURE(expectSound(list.main));

    list.del(plain->peer());
    list.del(odd->peer());
    EXPECT_TRUE(list.main.isEmpty());
    // Both chats have left the letter lists too, so no row stays behind under the zero or any
    // other letter.
    EXPECT_EQ(filedUnder(list, QStringLiteral("u1")) + filedUnder(list, QStringLiteral("u2")), "");
    odd->rows.clear();
    plain->rows.clear();
}

}  // namespace
