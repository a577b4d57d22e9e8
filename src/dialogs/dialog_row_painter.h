#pragma once

#include "gui/text/rich_text.h"

#include <QString>

class DialogRow;
class HistoryItem;
class QPainter;

namespace Xmpp {
class Peer;
}

// One found message of a message search, with its one-line preview cache.
struct MessageSearchResult {
    HistoryItem* item = nullptr;
    HistoryItem* previewFor = nullptr;
    RichText preview;
};

// The peer's name laid out in one line in the name font.
RichText peerNameText(const Xmpp::Peer* peer);

// The row painters of the chat list. Each paints one row at the painter's
// origin, `width` wide; with paintingOther only the background (the strip
// under the scroll bar shows no text or pictures).
void paintDialogRow(QPainter& p, const DialogRow* row, int width, bool active, bool selected, bool paintingOther);
// Local and global results; the found part of the peer's id is drawn
// apart from the rest.
void paintPeerResult(QPainter& p, Xmpp::Peer* peer, int width, bool active, bool selected, bool paintingOther,
                     const QString& globalQuery);
enum class SearchSection { Channels, Bots };
void paintKindResult(QPainter& p, Xmpp::Peer* peer, SearchSection section, int width, bool active, bool selected,
                     bool paintingOther);
// The row of the chat the search is restricted to; its name ends before
// the cancel button at its right.
void paintSearchInPeerRow(QPainter& p, Xmpp::Peer* peer, int width, int cancelWidth, bool paintingOther);
void paintMessageResult(QPainter& p, MessageSearchResult& result, int width, bool active, bool selected,
                        bool paintingOther);
// A section header: its background and, unless paintingOther, its text.
void paintSectionHeader(QPainter& p, int width, const QString& text, bool paintingOther);
