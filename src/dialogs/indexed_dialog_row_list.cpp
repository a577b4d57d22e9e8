#include "dialogs/indexed_dialog_row_list.h"

#include "history/history.h"
#include "xmpp/model/peer.h"
#include "xmpp/store/peerstore.h"

QString IndexedDialogRowList::indexLetters(const QString& searchForm) {
    QString letters;
    for (const QChar c : searchForm.toLower()) {
        // A zero character can come in a record's name, but the history's
        // rows map keeps that key for the main list's row, and no filter
        // ever starts with it.
        if (!c.isNull() && !letters.contains(c)) {
            letters.append(c);
        }
    }
    return letters;
}

QString IndexedDialogRowList::indexLetters(const Xmpp::Peer* peer) {
    return indexLetters(peer->searchName());
}

DialogRowList* IndexedDialogRowList::letterList(QChar c) {
    DialogRowList*& list = index[c];
    if (!list) {
        list = new DialogRowList(sortMode);
    }
    return list;
}

QMap<QChar, DialogRow*> IndexedDialogRowList::addToEnd(History* history) {
    QMap<QChar, DialogRow*> rows;
    if (!history || !history->peer()) {
        return rows;
    }
    if (main.rowByPeer(history->peer()->name())) {
        return history->rows;
    }
    rows.insert(QChar(0), main.addToEnd(history));
    for (const QChar c : indexLetters(history->peer())) {
        rows.insert(c, letterList(c)->addToEnd(history));
    }
    return rows;
}

DialogRow* IndexedDialogRowList::addByName(History* history) {
    return addSorted(QString(), history);
}

DialogRow* IndexedDialogRowList::addByMemberName(const QString& group, History* history) {
    return addSorted(group, history);
}

DialogRow* IndexedDialogRowList::addSorted(const QString& group, History* history) {
    if (sortMode != DialogRowList::ByName || !history || !history->peer()) {
        return nullptr;
    }
    const Xmpp::Peer* peer = history->peer();
    if (DialogRow* existing = main.rowByPeer(peer->name())) {
        return existing;
    }
    if (group.isEmpty()) {
        DialogRow* row = main.addByName(history);
        for (const QChar c : indexLetters(peer)) {
            letterList(c)->addByName(history);
        }
        return row;
    }
    DialogRow* row = main.addByMemberName(group, history);
    const QString memberName = Xmpp::XmppPeerStorage::instance()->memberSortText(group, peer->name());
    for (const QChar c : indexLetters(memberName)) {
        letterList(c)->addByMemberName(group, history);
    }
    return row;
}

void IndexedDialogRowList::adjustByPos(const QMap<QChar, DialogRow*>& rows) {
    for (auto i = rows.cbegin(); i != rows.cend(); ++i) {
        if (i.key() == QChar(0)) {
            main.adjustByPos(i.value());
        } else if (DialogRowList* list = index.value(i.key())) {
            list->adjustByPos(i.value());
        }
    }
}

void IndexedDialogRowList::peerNameChanged(const Xmpp::Peer* peer, const QString& oldLetters) {
    if (!peer) {
        return;
    }
    const QString name = peer->name();
    const QString now = indexLetters(peer);
    QString left = indexLetters(oldLetters);
    QString added;
    for (const QChar c : now) {
        if (left.contains(c)) {
            left.remove(c);
        } else {
            added.append(c);
        }
    }
    if (sortMode == DialogRowList::ByName) {
        DialogRow* row = main.adjustByName(peer);
        if (!row) {
            return;
        }
        for (const QChar c : now) {
            if (!added.contains(c)) {
                letterList(c)->adjustByName(peer);
            }
        }
        for (const QChar c : left) {
            if (DialogRowList* list = index.value(c)) {
                list->del(name, row);
            }
        }
        for (const QChar c : added) {
            letterList(c)->addByName(row->history);
        }
        return;
    }
    DialogRow* row = main.rowByPeer(name);
    if (!row) {
        return;
    }
    History* history = row->history;
    for (const QChar c : left) {
        history->rows.remove(c);
        if (DialogRowList* list = index.value(c)) {
            list->del(name, row);
        }
    }
    for (const QChar c : added) {
        history->rows.insert(c, letterList(c)->addToEnd(history));
    }
}

void IndexedDialogRowList::del(const Xmpp::Peer* peer) {
    if (!peer || !main.del(peer->name(), nullptr)) {
        return;
    }
    for (const QChar c : indexLetters(peer)) {
        if (DialogRowList* list = index.value(c)) {
            list->del(peer->name(), nullptr);
        }
    }
}

void IndexedDialogRowList::clear() {
    qDeleteAll(index);
    index.clear();
    main.clear();
}
