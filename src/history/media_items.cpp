/*
 * Keeps two tables, from a record's address and from a web page's id, each to the set of history
 * items showing it. Linking and unlinking change the tables; setRead and repaint take their items
 * from of() and pass them to the main widget, or do nothing without one. The addresses serve as
 * keys and are not dereferenced here.
 */
#include "history/media_items.h"

#include "app/app_registry.h"
#include "app/services.h"
#include "history/history.h"
#include "history/history_item.h"

#include <QHash>
#include <QSet>

namespace MediaItems {
namespace {

QHash<const void*, QSet<HistoryItem*>>& shown() {
    static QHash<const void*, QSet<HistoryItem*>> items;
    return items;
}

QHash<QString, QSet<HistoryItem*>>& pages() {
    static QHash<QString, QSet<HistoryItem*>> items;
    return items;
}

// An entry goes away with its last item, so no empty sets pile up; an unknown key or item is
// ignored.
template <typename Key>
void removeFrom(QHash<Key, QSet<HistoryItem*>>& map, const Key& key, HistoryItem* item) {
    auto found = map.find(key);
    if (found == map.end()) {
        return;
    }
    found->remove(item);
    if (found->isEmpty()) {
        map.erase(found);
    }
}

}  // namespace

void add(const void* record, HistoryItem* item) {
    if (record && item) {
        shown()[record].insert(item);
    }
}

void remove(const void* record, HistoryItem* item) {
    removeFrom(shown(), record, item);
}

// The list is a copy, so a caller may add or remove items while walking it. An unknown record
// gives an empty list and creates no entry.
QList<HistoryItem*> of(const void* record) {
    return shown().value(record).values();
}

void setRead(const void* record) {
    App::MainWidgetSeam* widget = App::mainWidget();
    if (!widget) {
        return;
    }
    QList<App::MessageItem*> items;
    for (HistoryItem* item : of(record)) {
        items.append(item);
    }
    widget->setMediaRead(items);
}

void repaint(const void* record) {
    App::MainWidgetSeam* widget = App::mainWidget();
    if (!widget) {
        return;
    }
    for (HistoryItem* item : of(record)) {
        widget->repaintHistoryItem(item->history() ? item->history()->peerName() : QString(), item);
    }
}

void addWebPage(const QString& pageId, HistoryItem* item) {
    if (!pageId.isEmpty() && item) {
        pages()[pageId].insert(item);
    }
}

void removeWebPage(const QString& pageId, HistoryItem* item) {
    removeFrom(pages(), pageId, item);
}

QList<HistoryItem*> ofWebPage(const QString& pageId) {
    return pages().value(pageId).values();
}

}  // namespace MediaItems
