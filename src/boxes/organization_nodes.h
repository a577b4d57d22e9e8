#pragma once

#include <QHash>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

namespace Xmpp {
class Peer;
class PublicGroup;
}  // namespace Xmpp

// A row of the department tree: (department id, empty) for a department,
// (0, user name) for a user, (department id, statusRowName) for the status
// row under a department, (0, empty) for the never shown root.
struct OrganizationNodeKey {
    qint64 id = 0;
    QString name;

    bool operator==(const OrganizationNodeKey &other) const { return id == other.id && name == other.name; }
    bool operator!=(const OrganizationNodeKey &other) const { return !(*this == other); }
};

Q_DECLARE_TYPEINFO(OrganizationNodeKey, Q_MOVABLE_TYPE);

inline uint qHash(const OrganizationNodeKey &key, uint seed = 0) {
    return ::qHash(key.id, seed) ^ ::qHash(key.name, seed);
}

extern const QString organizationStatusRowName;  // "OrganizationInnerTipsSymbols"

// Base of the tree's rows. Each row paints itself from x within a row of
// the given size; the painter is saved and restored by the caller.
class OrganizationInnerNode {
public:
    enum Kind { Department = 0, User = 1, Status = 2, Group = 3 };

    virtual ~OrganizationInnerNode() = default;

    virtual Kind kind() const = 0;
    virtual void paint(QPainter &p, int x, QSize size, bool chosen, bool searchMode) const = 0;
    // Rows that take clicks get the hover fill; a status row decides by its
    // department's paging state, which the owner knows.
    virtual bool selectable() const { return true; }

    void setLevel(int level) { level_ = level; }
    int level() const { return level_; }

private:
    int level_ = 0;
};

// A department: the name, an arrow when it can open, the member count when
// positive.
class OrganizationInnerOrgnization : public OrganizationInnerNode {
public:
    OrganizationInnerOrgnization(qint64 parentId, qint64 id, const QString &name, qint64 count)
        : parentId(parentId), id(id), name(name), count(count) {}

    Kind kind() const override { return Department; }
    void paint(QPainter &p, int x, QSize size, bool chosen, bool searchMode) const override;

    const qint64 parentId;
    const qint64 id;
    const QString name;
    const qint64 count;
    bool hasChildren = false;
    bool spread = false;
    // Another page of members may be asked for.
    bool canLoadMore = true;
    // The users placed under it, in arrival order.
    QStringList loadedNames;
    // The people its pages brought, placed here or not: where its next page
    // starts. The root's pages bring everyone, whose rows go under their own
    // departments.
    qint64 pagedCount = 0;
};

// Finds a row's peer by name in its owner's list; null when it is gone.
using OrganizationPeerLookup = std::function<Xmpp::Peer *(const QString &name)>;

// A user (or, through the group row, a group): photo and name. The rows of
// one owner share its lookup, which outlives them (null: no peer): a page
// brings hundreds of rows at once, and a copy of the lookup in each made
// every row larger and slower to make.
class OrganizationInnerPeer : public OrganizationInnerNode {
public:
    OrganizationInnerPeer(const QString &name, const OrganizationPeerLookup *lookup) : name(name), lookup_(lookup) {}

    Kind kind() const override { return User; }
    void paint(QPainter &p, int x, QSize size, bool chosen, bool searchMode) const override;

    Xmpp::Peer *peer() const { return lookup_ && *lookup_ ? (*lookup_)(name) : nullptr; }

    const QString name;

private:
    const OrganizationPeerLookup *lookup_;
};

class OrganizationInnerGroup : public OrganizationInnerPeer {
public:
    using OrganizationInnerPeer::OrganizationInnerPeer;

    Kind kind() const override { return Group; }
    // Null when the name does not look up a found group.
    Xmpp::PublicGroup *group() const;
};

// "Load more", "Loading" or "Finished" under a department.
class OrganizationInnerTips : public OrganizationInnerNode {
public:
    OrganizationInnerTips(qint64 departmentId, const QString &text) : departmentId(departmentId), text(text) {}

    Kind kind() const override { return Status; }
    void paint(QPainter &p, int x, QSize size, bool chosen, bool searchMode) const override;
    bool selectable() const override { return false; }

    const qint64 departmentId;
    const QString text;
};
