/*
 * Holds the tree in two hashes, the ordered children of each parent and its status key. Each
 * method that adds to a list puts the status key back at its end or keeps it there.
 */
#include "boxes/organization_node_tree.h"

#include <algorithm>

void OrganizationNodeTree::insertChild(const OrganizationNodeKey &parent, const OrganizationNodeKey &child) {
    QVector<OrganizationNodeKey> &list = children_[parent];
    list.removeAll(child);
    list.append(child);
    // The child was appended behind the status key, so that key is taken out and put back: [a,
    // status] with b becomes [a, status, b], then [a, b, status].
    const auto status = statusKeys_.constFind(parent);
    if (status != statusKeys_.constEnd() && *status != child && list.removeAll(*status)) {
        list.append(*status);
    }
}

void OrganizationNodeTree::appendNewChildren(const OrganizationNodeKey &parent,
                                             const QVector<OrganizationNodeKey> &children) {
    QVector<OrganizationNodeKey> &list = children_[parent];
    // A parent without children takes the block as it is, shared.
    if (list.isEmpty()) {
        list = children;
        return;
    }
    const auto status = statusKeys_.constFind(parent);
    const bool statusLast = status != statusKeys_.constEnd() && list.last() == *status;
    // Opens one gap and fills it, so the status key moves once. For [a, status] and two new
    // children the gap starts at 1, which is the end of the grown list less 2 and less 1.
    list.insert(statusLast ? list.size() - 1 : list.size(), children.size(), OrganizationNodeKey());
    std::copy(children.begin(), children.end(), list.end() - children.size() - (statusLast ? 1 : 0));
}

void OrganizationNodeTree::setStatusKey(const OrganizationNodeKey &parent, const OrganizationNodeKey &status) {
    QVector<OrganizationNodeKey> &list = children_[parent];
    const auto old = statusKeys_.constFind(parent);
    // Without this a parent given a different status key would list both.
    if (old != statusKeys_.constEnd()) {
        list.removeAll(*old);
    }
    list.removeAll(status);
    list.append(status);
    statusKeys_.insert(parent, status);
}

OrganizationNodeKey OrganizationNodeTree::statusKey(const OrganizationNodeKey &parent, bool *found) const {
    const auto status = statusKeys_.constFind(parent);
    if (found) {
        *found = status != statusKeys_.constEnd();
    }
    return status != statusKeys_.constEnd() ? *status : OrganizationNodeKey();
}

void OrganizationNodeTree::clear() {
    children_.clear();
    statusKeys_.clear();
}
