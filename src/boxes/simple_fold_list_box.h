#pragma once

#include "boxes/item_list_box.h"

#include <QStringList>

// The user's groups, one row each with its name and member count, in a
// scrolling list; a click on a row names the group to the caller (who
// opens its chat) and closes the box.
class SimpleFoldListBox : public ItemListBox {
    Q_OBJECT

public:
    explicit SimpleFoldListBox(const QStringList &groups);

    QStringList groups() const { return groups_; }
    // The row of a group in the list's own coordinates.
    QRect rowRect(int index) const;

signals:
    void groupChosen(const QString &group);

private:
    QStringList groups_;
};
