#pragma once

#include "boxes/abstract_box.h"

#include <QTimer>

#include <functional>

class FlatInput;
class LinkButton;
class PublicGroupBoxInner;
class PublicPeerBoxInner;
class PublicUserBoxInner;

// The organisation's public directory in the window's layer: its people or
// its groups, one list at a time under a filter field that asks the
// directory once typing paused. A click on a row opens that chat and closes
// the box.
class OrganizationPublicPeerBox : public AbstractBox {
    Q_OBJECT

public:
    static constexpr int filterDelayMs = 900;

    OrganizationPublicPeerBox();

    FlatInput *filter() const { return filter_; }
    LinkButton *usersTab() const { return usersTab_; }
    LinkButton *groupsTab() const { return groupsTab_; }
    PublicPeerBoxInner *shownList() const;

    // Where a chosen peer goes; the main widget's by default.
    std::function<void(const QString &peerName)> openChat;

public slots:
    void showUsers();
    void showGroups();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void show(PublicPeerBoxInner *list);
    void onChosen(const QString &peerName);
    void applyFilter();

    FlatInput *filter_;
    LinkButton *usersTab_;
    LinkButton *groupsTab_;
    PublicUserBoxInner *users_;
    PublicGroupBoxInner *groups_;
    PublicPeerBoxInner *shown_ = nullptr;
    QTimer filterTimer_;
};
