#pragma once

#include "gui/text/text_links.h"

#include <QRect>
#include <QString>

class HistoryItem;
class Image;
class QPainter;

// What every media kind of a message bubble shares: the bubble, the
// sender-name line of group chats and the side action button of incoming
// files. Sizes at the current interface scale.
namespace MediaCommon {

// The message of the item is one the account sent.
bool isOutgoing(const HistoryItem* parent);
// The message quotes another one.
bool quotes(const HistoryItem* parent);

// The rounded bubble over the rectangle in the sent or received colours.
void paintBubble(QPainter& p, const QRect& r, bool outgoing, bool selected);
// The colour the selection covers a picture with, over its box.
void paintSelectionOverlay(QPainter& p, const QRect& box);

// The sender-name line: shown for received messages of a group chat.
bool showsName(const HistoryItem* parent);
// Its height, 0 when not shown.
int nameHeight(const HistoryItem* parent);
// Paints it at (left, 7), width - 14 wide, elided to one line.
void paintName(QPainter& p, const HistoryItem* parent, int left, int width);
// The sender's link when (x, y) is on the name of the line.
TextLinkPtr nameLinkAt(const HistoryItem* parent, int left, int width, int x, int y);

// The title and status lines of a file row beside its icon at iconTop,
// with the unread dot of a received message whose media is not read; a
// title wider than nameWidth is elided to the row.
void paintFileTexts(QPainter& p, const HistoryItem* parent, int left, int iconTop, int rowWidth, const QString& title,
                    const QString& status, bool outgoing, bool selected, int nameWidth = 0);

// The width of a video's or file's thumbnail in its row, scaled to the
// row's icon height; 0 without a thumbnail of a known size.
int thumbWidth(const Image* thumb);

// The side button of received videos and documents.
int sideButtonWidth();
// Its rectangle in a media part of width w and height h.
QRect sideButtonRect(int w, int h, int nameHeight);
// label: 0 "Download", 1 "Open With", 2 "Cancel".
enum SideLabel { SideDownload = 0, SideOpenWith = 1, SideCancel = 2 };
void paintSideButton(QPainter& p, const QRect& r, const TextLinkPtr& link, SideLabel label, bool selected);

}  // namespace MediaCommon
