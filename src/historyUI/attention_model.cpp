/*
 * Keeps the history as a tree of nodes: under a root that is never shown lie a top spacer, day
 * headers in time order and a bottom spacer, and each item added through addItem hangs under the
 * header of its day. Rows enter the tree through insertItems and leave it through removeRows,
 * which also keep the set of attached nodes and the height signals in step. The id map is filled
 * by addItem alone and finds items for lookup and removal. An index carries its node's raw
 * pointer, so it is of use only while that node lives.
 */
#include "historyUI/attention_model.h"

#include "core/calendar_days.h"
#include "historyUI/attention_node.h"
#include "style/style_constants.h"

namespace {

// Relies on the order of the kind enum: whatever stands at Text or above counts as a message.
bool isMessageKind(int type) {
    return type >= HistoryItemBase::Text;
}

}  // namespace

HistoryModel::HistoryModel(QObject* parent) : QAbstractItemModel(parent), root_(new HistoryItemRoot(this)) {}

// Nodes are deleted at once here, without row signals, whereas removeRows defers deletion to the
// event loop.
HistoryModel::~HistoryModel() {
    while (!root_->children().isEmpty()) {
        HistoryItemBase* node = root_->takeChild(0);
        detach(node, true);
        delete node;
    }
}

// Works depth first, so a subtree's descendants are forgotten before the node itself. The caller
// has already taken the node from its parent and deletes it afterwards.
void HistoryModel::detach(HistoryItemBase* node, bool now) {
    while (!node->children().isEmpty()) {
        HistoryItemBase* child = node->takeChild(0);
        detach(child, now);
        if (now) {
            delete child;
        } else {
            child->deleteLater();
        }
    }
    const auto found = itemsById_.constFind(node->id());
    // A later item with the same id takes over the map entry, so the entry is erased only if it
    // still points to this node.
    if (found != itemsById_.constEnd() && found.value() == node) {
        itemsById_.erase(found);
    }
    attached_.remove(node);
    // With deferred deletion the node outlives its removal, and a late height change must not
    // reach the model.
    disconnect(node, &HistoryItemBase::heightChanged, this, &HistoryModel::onItemHeightChanged);
    if (node == topSpace_) {
        topSpace_ = nullptr;
    } else if (node == bottomSpace_) {
        bottomSpace_ = nullptr;
    }
}

void HistoryModel::addItem(HistoryItemBase* item) {
    if (!item || item->parentNode()) {
        return;
    }
    // The spacers must exist before the day search, which counts on them as first and last row.
    // They come back with the first item after clear().
    if (root_->children().isEmpty()) {
        topSpace_ = new HistoryItemSpace(0, 1);
        insertItem(0, topSpace_, QModelIndex());
        bottomSpace_ = new HistoryItemSpace(kBottomSpaceKey, attentionBottomSpace);
        insertItem(1, bottomSpace_, QModelIndex());
    }
    const int dayRow = findOrCreateDayRow(item);
    HistoryItemBase* day = root_->children().at(dayRow);
    insertItem(day->insertPosition(item), item, index(dayRow, 0));
    itemsById_.insert(item->id(), item);
}

// With rows top, Monday, Wednesday, bottom, a Tuesday item ends the search at found = 1. Monday is
// another day, so a Tuesday header goes in at row 2. With no headers yet, hi is 0, the loop is
// skipped and the header lands at row 1, between the spacers.
int HistoryModel::findOrCreateDayRow(HistoryItemBase* item) {
    // The day headers sit between the two spacers; the bisection finds the
    // last one that starts at or before the item.
    const QList<HistoryItemBase*>& rows = root_->children();
    const qint64 time = item->sortTime();
    int lo = 1, hi = rows.size() - 2, found = 0;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (rows.at(mid)->sortTime() <= time) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (found >= 1 && isSameDay(rows.at(found)->sortTime(), time)) {
        return found;
    }
    insertItem(found + 1, new HistoryItemTime(dayStart(time)), QModelIndex());
    return found + 1;
}

HistoryItemBase* HistoryModel::itemById(const QString& id) const {
    return itemsById_.value(id);
}

bool HistoryModel::hasItem(const QString& id) const {
    return itemsById_.contains(id);
}

void HistoryModel::removeItemById(const QString& id) {
    HistoryItemBase* node = itemById(id);
    const QModelIndex at = node ? indexOf(node) : QModelIndex();
    if (!at.isValid()) {
        return;
    }
    // Read before the removal, which unlinks the node from its day. A day left without children is
    // then removed as well.
    HistoryItemBase* day = node->parentNode();
    removeRows(at.row(), 1, at.parent());
    if (day && day != root_ && day->children().isEmpty()) {
        const QModelIndex dayAt = indexOf(day);
        if (dayAt.isValid()) {
            removeRows(dayAt.row(), 1, dayAt.parent());
        }
    }
}

void HistoryModel::clear() {
    if (!root_->children().isEmpty()) {
        removeRows(0, root_->children().size(), QModelIndex());
    }
    itemsById_.clear();
    attached_.clear();
    topSpace_ = bottomSpace_ = nullptr;
}

// The set is checked before the pointer is dereferenced, so a node already removed gives an
// invalid index.
QModelIndex HistoryModel::indexOf(HistoryItemBase* node) const {
    if (!node || !attached_.contains(node)) {
        return QModelIndex();
    }
    HistoryItemBase* parentNode = node->parentNode();
    if (!parentNode || (parentNode != root_ && !attached_.contains(parentNode))) {
        return QModelIndex();
    }
    const int row = parentNode->rowOf(node);
    return row < 0 ? QModelIndex() : createIndex(row, 0, node);
}

QString HistoryModel::firstMessageId() const {
    for (const HistoryItemBase* day : root_->children()) {
        if (day->type() != HistoryItemBase::Time) {
            continue;
        }
        for (const HistoryItemBase* node : day->children()) {
            if (isMessageKind(node->type())) {
                return node->id();
            }
        }
    }
    return QString();
}

int HistoryModel::contentHeight() const {
    int sum = 0;
    for (HistoryItemBase* row : root_->children()) {
        sum += row->layoutHeight(-1);
        for (HistoryItemBase* child : row->children()) {
            sum += child->layoutHeight(-1);
        }
    }
    return sum;
}

void HistoryModel::setTopSpaceHeight(int height) {
    if (topSpace_) {
        // The spacer never gets less than one pixel: 0 or a negative height becomes 1.
        topSpace_->setHeight(qMax(height, 1));
    }
}

void HistoryModel::setWidth(int width) {
    if (width != width_) {
        // Kept for insertItems, which lays out later nodes at this width.
        width_ = width;
        root_->layoutSubtree(width);
    }
}

bool HistoryModel::insertItem(int row, HistoryItemBase* item, const QModelIndex& parent) {
    return item && insertItems(row, {item}, parent);
}

bool HistoryModel::insertItems(int row, const QList<HistoryItemBase*>& items, const QModelIndex& parent) {
    QList<HistoryItemBase*> valid;
    for (HistoryItemBase* item : items) {
        if (item && !item->parentNode() && item != root_) {
            valid << item;
        }
    }
    // Null and already parented nodes are dropped first because the announced range must match
    // what is inserted. Two valid nodes sent to row 10 of a parent with four children are clamped
    // to row 4 and announced as rows 4 to 5.
    HistoryItemBase* parentNode = nodeOf(parent);
    if (valid.isEmpty() || !parentNode) {
        return false;
    }
    row = qBound(0, row, parentNode->children().size());
    beginInsertRows(parent, row, row + valid.size() - 1);
    for (HistoryItemBase* item : valid) {
        parentNode->insertChild(row++, item);
        // Laid out before the signal is connected, so this first layout does not report a height
        // change in the middle of the insertion.
        item->layoutSubtree(width_);
        if (!attached_.contains(item)) {
            attached_.insert(item);
            connect(item, &HistoryItemBase::heightChanged, this, &HistoryModel::onItemHeightChanged);
        }
    }
    endInsertRows();
    return true;
}

// An invalid index stands for the root, as Qt's models expect for top-level rows.
HistoryItemBase* HistoryModel::nodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<HistoryItemBase*>(index.internalPointer()) : root_;
}

QModelIndex HistoryModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || (parent.isValid() && parent.column() != 0)) {
        return QModelIndex();
    }
    const HistoryItemBase* parentNode = nodeOf(parent);
    if (row < 0 || row >= parentNode->children().size()) {
        return QModelIndex();
    }
    return createIndex(row, 0, parentNode->children().at(row));
}

QModelIndex HistoryModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) {
        return QModelIndex();
    }
    HistoryItemBase* parentNode = nodeOf(child)->parentNode();
    // Children of the root are top-level rows, whose parent is the invalid index.
    if (!parentNode || parentNode == root_ || !parentNode->parentNode()) {
        return QModelIndex();
    }
    return createIndex(parentNode->parentNode()->rowOf(parentNode), 0, parentNode);
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0) {
        return 0;
    }
    return nodeOf(parent)->children().size();
}

int HistoryModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant HistoryModel::data(const QModelIndex&, int) const {
    return QVariant();
}

bool HistoryModel::setData(const QModelIndex&, const QVariant&, int) {
    return false;
}

Qt::ItemFlags HistoryModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemFlags(Qt::ItemIsEnabled) : Qt::ItemFlags();
}

// Generic insertion is refused because a row needs a ready node, which insertItems takes.
bool HistoryModel::insertRows(int, int, const QModelIndex&) {
    return false;
}

bool HistoryModel::insertColumns(int, int, const QModelIndex&) {
    return false;
}

bool HistoryModel::removeRows(int row, int count, const QModelIndex& parent) {
    HistoryItemBase* parentNode = nodeOf(parent);
    // Rows outside the parent's children are skipped.
    const int last = qMin(row + count, parentNode->children().size()) - 1;
    if (row < 0 || last < row) {
        return false;
    }
    beginRemoveRows(parent, row, last);
    // Takes the same row each time, since the following children move up. For row 2 and count 5
    // among four children, last is 3 and two nodes go.
    for (int i = row; i <= last; ++i) {
        HistoryItemBase* node = parentNode->takeChild(row);
        detach(node, false);
        node->deleteLater();
    }
    endRemoveRows();
    return true;
}

bool HistoryModel::removeColumns(int, int, const QModelIndex&) {
    return false;
}

bool HistoryModel::moveRows(const QModelIndex&, int, int, const QModelIndex&, int) {
    return false;
}

bool HistoryModel::moveColumns(const QModelIndex&, int, int, const QModelIndex&, int) {
    return false;
}

bool HistoryModel::canFetchMore(const QModelIndex&) const {
    return false;
}

void HistoryModel::onItemHeightChanged(HistoryItemBase* item) {
    const QModelIndex at = indexOf(item);
    if (at.isValid()) {
        emit itemHeightChanged(at);
    }
}
