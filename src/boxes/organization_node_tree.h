#pragma once

#include "boxes/organization_nodes.h"

#include <QHash>
#include <QVector>

// The department tree's shape: each parent key's ordered child keys, with
// at most one status key per parent, always its last child.
class OrganizationNodeTree {
public:
    static OrganizationNodeKey rootKey() { return OrganizationNodeKey(); }

    // Appends the child, dropping an earlier place of the same key; the
    // parent's status key stays last.
    void insertChild(const OrganizationNodeKey &parent, const OrganizationNodeKey &child);
    // Appends children the parent does not have yet, in order; the status
    // key stays last.
    void appendNewChildren(const OrganizationNodeKey &parent, const QVector<OrganizationNodeKey> &children);
    // Replaces the parent's status key; the new one is its last child.
    void setStatusKey(const OrganizationNodeKey &parent, const OrganizationNodeKey &status);
    // Empty when the parent has no status key.
    OrganizationNodeKey statusKey(const OrganizationNodeKey &parent, bool *found = nullptr) const;
    QVector<OrganizationNodeKey> children(const OrganizationNodeKey &parent) const { return children_.value(parent); }
    void clear();

private:
    QHash<OrganizationNodeKey, QVector<OrganizationNodeKey>> children_;
    QHash<OrganizationNodeKey, OrganizationNodeKey> statusKeys_;
};
