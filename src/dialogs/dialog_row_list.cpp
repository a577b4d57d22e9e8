#include "dialogs/dialog_row_list.h"

#include "dialogs/dialog_row_events.h"
#include "history/history.h"
#include "style/style_constants.h"
#include "xmpp/model/peer.h"
#include "xmpp/store/peerstore.h"

#include <QPainter>

namespace {

quint64 keyOf(const DialogRow* row) {
    return row->history->sortKey();
}

}  // namespace

DialogRow* DialogRowList::addToEnd(History* history) {
    if (!history || !history->peer()) {
        return nullptr;
    }
    const QString name = history->peer()->name();
    if (DialogRow* existing = rows_.value(name)) {
        return existing;
    }
    auto* row = new DialogRow;
    row->history = history;
    row->pos = count_;
    row->next = &endRow_;
    row->prev = endRow_.prev;
    if (row->prev) {
        row->prev->next = row;
    } else {
        begin_ = row;
        current_ = row;
    }
    endRow_.prev = row;
    ++endRow_.pos;
    ++count_;
    rows_.insert(name, row);
    if (sortMode == ByKey) {
        adjustByPos(row);
    }
    return row;
}

void DialogRowList::adjustByPos(DialogRow* row) {
    if (sortMode != ByKey || !row) {
        return;
    }
    const quint64 key = keyOf(row);
    DialogRow* target = row;
    if (row != begin_ && keyOf(begin_) < key) {
        target = begin_;
    } else {
        while (target->prev && keyOf(target->prev) < key) {
            target = target->prev;
        }
    }
    if (insertBefore(row, target) || row->next == &endRow_) {
        return;
    }
    if (keyOf(last()) > key) {
        insertAfter(row, last());
        return;
    }
    target = row;
    while (target->next != &endRow_ && keyOf(target->next) > key) {
        target = target->next;
    }
    insertAfter(row, target);
}

DialogRow* DialogRowList::addByName(History* history) {
    return sortMode == ByName ? addSortedByName(history, QString()) : nullptr;
}

DialogRow* DialogRowList::addByMemberName(const QString& group, History* history) {
    return sortMode == ByName ? addSortedByName(history, group) : nullptr;
}

DialogRow* DialogRowList::addSortedByName(History* history, const QString& group) {
    const int before = count_;
    DialogRow* row = addToEnd(history);
    if (row && count_ != before) {
        moveToNamePlace(row, group, false);
    }
    return row;
}

DialogRow* DialogRowList::adjustByName(const Xmpp::Peer* peer) {
    if (sortMode != ByName || !peer) {
        return nullptr;
    }
    DialogRow* row = rows_.value(peer->name());
    if (row) {
        moveToNamePlace(row, QString(), true);
    }
    return row;
}

QString DialogRowList::orderName(const DialogRow* row, const QString& group) {
    const Xmpp::Peer* peer = row->history->peer();
    if (group.isEmpty()) {
        return peer->searchName();
    }
    return Xmpp::XmppPeerStorage::instance()->memberSortText(group, peer->name());
}

void DialogRowList::moveToNamePlace(DialogRow* row, const QString& group, bool caseSensitive) {
    const QString name = orderName(row, group);
    const auto less = [caseSensitive](const QString& a, const QString& b) {
        return caseSensitive ? a < b : QString::compare(a, b, Qt::CaseInsensitive) < 0;
    };
    DialogRow* target = row;
    while (target->prev && less(name, orderName(target->prev, group))) {
        target = target->prev;
    }
    if (insertBefore(row, target)) {
        return;
    }
    while (target->next != &endRow_ && less(orderName(target->next, group), name)) {
        target = target->next;
    }
    insertAfter(row, target);
}

bool DialogRowList::del(const QString& peerName, DialogRow* replacedBy) {
    DialogRow* row = rows_.value(peerName);
    if (!row) {
        return false;
    }
    emit DialogRowEvents::instance()->dialogRowReplaced(row, replacedBy);
    if (current_ == row) {
        current_ = row->next;
    }
    for (DialogRow* after = row->next; after; after = after->next) {
        --after->pos;
    }
    if (row->prev) {
        row->prev->next = row->next;
    } else {
        begin_ = row->next;
    }
    row->next->prev = row->prev;
    delete row;
    --count_;
    rows_.remove(peerName);
    return true;
}

void DialogRowList::clear() {
    for (DialogRow* row = begin_; row != &endRow_;) {
        DialogRow* next = row->next;
        delete row;
        row = next;
    }
    endRow_ = DialogRow();
    begin_ = current_ = &endRow_;
    rows_.clear();
    count_ = 0;
}

bool DialogRowList::insertBefore(DialogRow* row, DialogRow* before) {
    if (row == before) {
        return false;
    }
    if (current_ == row) {
        current_ = row->prev ? row->prev : row->next;
    }
    if (before->pos < row->pos) {
        for (DialogRow* passed = before; passed != row; passed = passed->next) {
            ++passed->pos;
        }
        row->pos = before->pos - 1;
    } else {
        for (DialogRow* passed = row->next; passed != before; passed = passed->next) {
            --passed->pos;
        }
        row->pos = before->pos - 1;
    }
    if (row->prev) {
        row->prev->next = row->next;
    } else {
        begin_ = row->next;
    }
    row->next->prev = row->prev;
    row->next = before;
    row->prev = before->prev;
    if (before->prev) {
        before->prev->next = row;
    } else {
        begin_ = row;
    }
    before->prev = row;
    return true;
}

bool DialogRowList::insertAfter(DialogRow* row, DialogRow* after) {
    if (row == after) {
        return false;
    }
    if (current_ == row) {
        current_ = row->next;
    }
    if (after->pos < row->pos) {
        for (DialogRow* passed = after->next; passed != row; passed = passed->next) {
            ++passed->pos;
        }
        row->pos = after->pos + 1;
    } else {
        for (DialogRow* passed = row->next; passed != after->next; passed = passed->next) {
            --passed->pos;
        }
        row->pos = after->pos + 1;
    }
    if (row->prev) {
        row->prev->next = row->next;
    } else {
        begin_ = row->next;
    }
    row->next->prev = row->prev;
    row->prev = after;
    row->next = after->next;
    after->next->prev = row;
    after->next = row;
    return true;
}

void DialogRowList::adjustCurrent(int y, int rowHeight) {
    if (count_ == 0) {
        return;
    }
    // A cursor left on the end row by a deletion starts from the last row.
    if (current_ == &endRow_) {
        current_ = last();
    }
    const int p = y < 1 ? 0 : y / rowHeight;
    while (p < current_->pos && current_ != begin_) {
        current_ = current_->prev;
    }
    while (current_->pos < p && current_->next != &endRow_) {
        current_ = current_->next;
    }
}

DialogRow* DialogRowList::rowAtY(int y, int rowHeight) {
    if (count_ == 0) {
        return nullptr;
    }
    adjustCurrent(y, rowHeight);
    return current_->pos == (y <= 0 ? 0 : y / rowHeight) ? current_ : nullptr;
}

void DialogRowList::paint(QPainter& p, int fullWidth, int yFrom, int yTo, const Xmpp::Peer* activePeer,
                          const Xmpp::Peer* selectedPeer, bool paintingOther, const DialogRowPainter& paintRow) {
    const int height = int(baseRowHeight);
    adjustCurrent(yFrom, height);
    p.translate(0, current_->pos * height);
    for (DialogRow* row = current_; row != &endRow_ && row->pos * height < yTo; row = row->next) {
        const Xmpp::Peer* peer = row->history->peer();
        paintRow(p, row, fullWidth, peer == activePeer, peer == selectedPeer, paintingOther);
        p.translate(0, height);
    }
}
