#pragma once

#include "boxes/item_list_box.h"

#include <QStringList>

// The members of a group to whom its owner may hand it: one row each with
// the member's picture and name. A click on a row transfers the group to
// that member through the main widget, which closes the layer.
class SimpleListBox : public ItemListBox {
    Q_OBJECT

public:
    SimpleListBox(const QString &title, const QStringList &users, const QString &group);

    QStringList users() const { return users_; }
    QString group() const { return group_; }
    // The row of a user in the list's own coordinates.
    QRect rowRect(int index) const;

public slots:
    // The row's member becomes the group's owner.
    void onGroupOwnerTransfer(const QString &user);

private:
    QStringList users_;
    QString group_;
};
