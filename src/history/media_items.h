#pragma once

#include <QList>
#include <QString>

class HistoryItem;

// The history items that show each media record, so that a download, a
// playback or a read mark reaches every one of them. Media parts file their
// item when linked and take it out when unlinked. GUI thread.
namespace MediaItems {

void add(const void* record, HistoryItem* item);
void remove(const void* record, HistoryItem* item);
QList<HistoryItem*> of(const void* record);
// The received messages among them are set read through the main widget.
void setRead(const void* record);
// The main widget repaints each of them.
void repaint(const void* record);

// The items that show each web page, by the page's id (a link preview's or
// a shared page's, which is its message's unique id).
void addWebPage(const QString& pageId, HistoryItem* item);
void removeWebPage(const QString& pageId, HistoryItem* item);
QList<HistoryItem*> ofWebPage(const QString& pageId);

}  // namespace MediaItems
