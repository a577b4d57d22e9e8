#pragma once

#include "boxes/abstract_box.h"

#include <QStringList>

#include <memory>

class BoxButton;
class ScrollArea;

// The members of a group to whom its owner may hand it: one row each with
// the member's picture and name. A click on a row transfers the group to
// that member through the main widget, which closes the layer.
class SimpleListBox : public AbstractBox {
    Q_OBJECT

public:
    SimpleListBox(const QString &title, const QStringList &users, const QString &group);
    ~SimpleListBox() override;

    QStringList users() const { return users_; }
    QString group() const { return group_; }
    // The row of a user in the list's own coordinates.
    QRect rowRect(int index) const;
    QWidget *list() const { return list_.get(); }
    BoxButton *cancelButton() const { return cancel_; }

public slots:
    // The row's member becomes the group's owner.
    void onGroupOwnerTransfer(const QString &user);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QString title_;
    QStringList users_;
    QString group_;
    ScrollArea *scroll_;
    // The scroll area leaves its inner widget to its owner.
    std::unique_ptr<QWidget> list_;
    BoxButton *cancel_;
};
