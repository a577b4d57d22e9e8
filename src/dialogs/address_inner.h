#pragma once

#include "boxes/organization_tree_inner.h"

class LinkButton;
class PlainShadow;

// The chat list's address book: the department tree and the public search
// of the column, in the list's place, with Spread All or Fold All and
// Refresh in a strip above the tree. The column hosts it hidden and slides
// it away through leftPos.
class AddressInner : public OrganizationTreeInner {
    Q_OBJECT
    Q_PROPERTY(int leftPos READ leftPos WRITE setLeftPos)

public:
    explicit AddressInner(QWidget *parent);

    int leftPos() const { return x(); }
    void setLeftPos(int left) { move(left, y()); }

    LinkButton *spreadAllButton() const { return spreadAll_; }
    LinkButton *foldAllButton() const { return foldAll_; }
    LinkButton *refreshButton() const { return refresh_; }

protected:
    int headerHeight() const override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void placeHeader();

    LinkButton *spreadAll_;
    LinkButton *foldAll_;
    LinkButton *refresh_;
    PlainShadow *headerShadow_;
};
