#pragma once

#include <QString>
#include <QtGlobal>

// The unsent text of each chat's input field and its cursor, one keyed file
// per peer. GUI thread; nothing happens while storage is not working.
namespace Local {

struct MessageDraft {
    QString text;
    QString reference;
    bool flag = false;
};

struct MessageCursor {
    qint32 position = 0;
    qint32 anchor = 0;
    qint32 scroll = 8388607;  // no scroll bar
};

// Both texts empty deletes the peer's draft.
void writePeerInputText(const QString& peer, const MessageDraft& draft);
// A stored draft is handed out once per map read; empty afterwards.
MessageDraft readPeerInputText(const QString& peer);
// Whoever held the drafts handed out let them go (the chat data is loaded
// afresh in the same run): every stored draft is handed out once more.
void handOutPeerInputTextsAgain();

// (0, 0, 0) deletes the peer's cursor.
void writePeerInputCursor(const QString& peer, const MessageCursor& cursor);
MessageCursor readPeerInputCursor(const QString& peer);

}  // namespace Local
