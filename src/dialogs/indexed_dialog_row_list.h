#pragma once

#include "dialogs/dialog_row_list.h"

#include <QChar>
#include <QMap>

// A row list of every history plus one sub-list per letter of the peers'
// search forms, so that a filter's first letter picks a ready list. Every
// letter is taken from the lower-case search form, when rows are added,
// re-filed and deleted alike. GUI thread.
class IndexedDialogRowList {
public:
    explicit IndexedDialogRowList(DialogRowList::SortMode mode) : sortMode(mode), main(mode) {}
    ~IndexedDialogRowList() { clear(); }
    IndexedDialogRowList(const IndexedDialogRowList&) = delete;
    IndexedDialogRowList& operator=(const IndexedDialogRowList&) = delete;

    // The rows made, under QChar(0) the main list's and under each letter
    // its sub-list's; for a history already listed, its stored rows. The
    // caller keeps the map in the history.
    QMap<QChar, DialogRow*> addToEnd(History* history);
    // By name: the main list's row (the letters' rows are not reported).
    DialogRow* addByName(History* history);
    DialogRow* addByMemberName(const QString& group, History* history);
    void adjustByPos(const QMap<QChar, DialogRow*>& rows);
    // Re-files the peer after its name changed from one with oldLetters.
    void peerNameChanged(const Xmpp::Peer* peer, const QString& oldLetters);
    void del(const Xmpp::Peer* peer);
    void clear();

    // The letters a peer is filed under: each character of its lower-case
    // search form once, but the zero character.
    static QString indexLetters(const QString& searchForm);
    static QString indexLetters(const Xmpp::Peer* peer);

    // The sub-list of a letter, null when nobody is filed there.
    DialogRowList* letter(QChar c) const { return index.value(c); }

    const DialogRowList::SortMode sortMode;
    DialogRowList main;
    QMap<QChar, DialogRowList*> index;

private:
    DialogRowList* letterList(QChar c);
    DialogRow* addSorted(const QString& group, History* history);
};
