#pragma once

#include "dialogs/dialog_row.h"

#include <QMap>
#include <QString>

#include <functional>

class QPainter;

namespace Xmpp {
class Peer;
}

// Paints one row at the painter's origin, `width` wide.
using DialogRowPainter = std::function<void(QPainter& p, const DialogRow* row, int width, bool active,
                                            bool selected, bool paintingOther)>;

// Rows in display order, doubly linked behind one end row, numbered from 0,
// one per peer, with a cursor on the row last looked at so that painting
// and hit-testing a scrolled view start near it. Ordered by the history's
// sort key (largest first) or by the peer's name. GUI thread.
class DialogRowList {
public:
    enum SortMode { ByKey = 0, ByName = 1 };

    explicit DialogRowList(SortMode mode) : sortMode(mode) {}
    ~DialogRowList() { clear(); }
    DialogRowList(const DialogRowList&) = delete;
    DialogRowList& operator=(const DialogRowList&) = delete;

    // Null for a history without a peer; the existing row when the peer
    // has one. By key the new row is moved to its key's place.
    DialogRow* addToEnd(History* history);
    // By key only: moves the row to its key's place.
    void adjustByPos(DialogRow* row);
    // By name only (null otherwise): added, then moved to its name's place;
    // the member form orders by each peer's search name inside the group.
    DialogRow* addByName(History* history);
    DialogRow* addByMemberName(const QString& group, History* history);
    // By name only: the peer's row, moved after a change of its name.
    DialogRow* adjustByName(const Xmpp::Peer* peer);
    // False when the name has no row. The views learn of the replacement
    // first; a cursor on the row moves to the next one.
    bool del(const QString& peerName, DialogRow* replacedBy);
    void clear();
    // False, doing nothing, when the two rows are the same.
    bool insertBefore(DialogRow* row, DialogRow* before);
    bool insertAfter(DialogRow* row, DialogRow* after);
    // The cursor to the row at y / rowHeight, or the first or last row.
    void adjustCurrent(int y, int rowHeight);
    // The row at y, null outside the rows.
    DialogRow* rowAtY(int y, int rowHeight);
    // Paints the rows that meet [yFrom, yTo), translating the painter to
    // each in turn; the caller saves and restores the painter.
    void paint(QPainter& p, int fullWidth, int yFrom, int yTo, const Xmpp::Peer* activePeer,
               const Xmpp::Peer* selectedPeer, bool paintingOther, const DialogRowPainter& paintRow);

    DialogRow* begin() const { return begin_; }
    DialogRow* end() const { return const_cast<DialogRow*>(&endRow_); }
    DialogRow* current() const { return current_; }
    DialogRow* rowByPeer(const QString& peerName) const { return rows_.value(peerName); }
    int count() const { return count_; }
    bool isEmpty() const { return count_ == 0; }

    const SortMode sortMode;

private:
    // The name a row is ordered by: the search form, or the member's search
    // name inside `group` when one is given.
    static QString orderName(const DialogRow* row, const QString& group);
    DialogRow* addSortedByName(History* history, const QString& group);
    // Moves the last-added row up, else down, to its name's place.
    void moveToNamePlace(DialogRow* row, const QString& group, bool caseSensitive);
    DialogRow* last() const { return endRow_.prev; }

    DialogRow endRow_;
    DialogRow* begin_ = &endRow_;
    DialogRow* current_ = &endRow_;
    int count_ = 0;
    QMap<QString, DialogRow*> rows_;
};
