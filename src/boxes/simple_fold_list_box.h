#pragma once

#include "boxes/abstract_box.h"

#include <QStringList>

#include <memory>

class BoxButton;
class ScrollArea;

// The user's groups, one row each with its name and member count, in a
// scrolling list; a click on a row names the group to the caller (who
// opens its chat) and closes the box.
class SimpleFoldListBox : public AbstractBox {
    Q_OBJECT

public:
    explicit SimpleFoldListBox(const QStringList &groups);
    ~SimpleFoldListBox() override;

    QStringList groups() const { return groups_; }
    // The row of a group in the list's own coordinates.
    QRect rowRect(int index) const;
    QWidget *list() const { return list_.get(); }
    BoxButton *closeButton() const { return close_; }

signals:
    void groupChosen(const QString &group);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QStringList groups_;
    ScrollArea *scroll_;
    // The scroll area leaves its inner widget to its owner.
    std::unique_ptr<QWidget> list_;
    BoxButton *close_;
};
