#pragma once

#include <QStyledItemDelegate>

// Sizes and paints each row of the attention list by asking its node; keeps
// no state and draws no selection or focus. GUI thread.
class HistoryDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lays the node out for the row's width; (0, 0) for an invalid index.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Kinds that count as read once painted: texts, pictures, cards, votes,
    // reviews, articles and shares, but not voice, video or files.
    static bool isReadWhenShown(int type);

signals:
    // A message node was painted for the first time.
    void itemRead(const QString& key) const;
};
