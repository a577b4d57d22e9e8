#pragma once

#include "boxes/abstract_box.h"

#include <functional>

class FlatInput;
class LinkButton;
class OrganizationTreeInner;

// The organisation's departments and people in the window's layer, opened
// from the title bar's Contacts entry and the chat list's "Start chat":
// the department tree under a search field, Expand and Collapse in the
// title band. A click on a person shows the profile, a double-click opens
// the chat and closes the box. The tree loads when the box is made.
class OrganizationContactBox : public AbstractBox {
    Q_OBJECT

public:
    explicit OrganizationContactBox(int boxWidth);

    OrganizationTreeInner *tree() const { return tree_; }
    FlatInput *filter() const { return filter_; }
    LinkButton *spreadAllButton() const { return spreadAll_; }
    LinkButton *foldAllButton() const { return foldAll_; }

    // How a chosen peer's chat and profile open; the main widget's by
    // default.
    std::function<void(const QString &peerName)> openChat;
    std::function<void(const QString &peerName)> openProfile;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void onHeaderChanged();
    void onDoubleSelect(const QString &peerName);

    FlatInput *filter_;
    OrganizationTreeInner *tree_;
    LinkButton *spreadAll_;
    LinkButton *foldAll_;
};
