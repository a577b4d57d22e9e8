#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

class HistoryItemBase;
class HistoryItemRoot;
class HistoryItemSpace;

// The attention panel's tree: under the root a top spacer, one header per
// local calendar day with messages (ascending) and a bottom spacer; under
// each header that day's message nodes in time order. Owns every node it
// holds; removed rows are deleted on the event loop, so a node removed
// during a paint or a signal stays valid until control returns there. All
// content reaches the view through the nodes, none through data(). GUI
// thread.
class HistoryModel : public QAbstractItemModel {
    Q_OBJECT

public:
    // The bottom spacer's time: after every day.
    static constexpr qint64 kBottomSpaceKey = 4527120000000LL;

    explicit HistoryModel(QObject* parent = nullptr);
    ~HistoryModel() override;

    // Files a message node under its day, making the spacers and the day
    // header when missing; an id already held is replaced in the index.
    void addItem(HistoryItemBase* item);
    HistoryItemBase* itemById(const QString& id) const;
    bool hasItem(const QString& id) const;
    // The nodes added with addItem that are still held.
    int itemCount() const { return itemsById_.size(); }
    QStringList itemIds() const { return itemsById_.keys(); }
    // Removes the node, and its day header when no other child is left.
    void removeItemById(const QString& id);
    // Removes and destroys every node.
    void clear();
    // Valid only for a node of the tree.
    QModelIndex indexOf(HistoryItemBase* node) const;
    // The earliest message shown; empty when only spacers, headers and tips
    // are there.
    QString firstMessageId() const;
    // The summed current heights of every row.
    int contentHeight() const;
    // At least 1; does nothing before the first message.
    void setTopSpaceHeight(int height);
    // Null before the first message and after clear.
    HistoryItemSpace* topSpace() const { return topSpace_; }
    int width() const { return width_; }
    void setWidth(int width);

    bool insertItem(int row, HistoryItemBase* item, const QModelIndex& parent);
    bool insertItems(int row, const QList<HistoryItemBase*>& items, const QModelIndex& parent);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool insertColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override;
    bool moveColumns(const QModelIndex& sourceParent, int sourceColumn, int count,
                     const QModelIndex& destinationParent, int destinationChild) override;
    bool canFetchMore(const QModelIndex& parent) const override;

    // The node an index carries; the root for an invalid one.
    HistoryItemBase* nodeOf(const QModelIndex& index) const;
    HistoryItemRoot* root() const { return root_; }

signals:
    void itemHeightChanged(const QModelIndex& index);

public slots:
    void onItemHeightChanged(HistoryItemBase* item);

private:
    // The row of the item's day header under the root, made when missing.
    int findOrCreateDayRow(HistoryItemBase* item);
    // Forgets the node and everything below it, deleting those below at once
    // or on the event loop.
    void detach(HistoryItemBase* node, bool now);

    HistoryItemRoot* root_;
    HistoryItemSpace* topSpace_ = nullptr;
    HistoryItemSpace* bottomSpace_ = nullptr;
    QHash<QString, HistoryItemBase*> itemsById_;
    QSet<HistoryItemBase*> attached_;
    int width_ = 0;
};
