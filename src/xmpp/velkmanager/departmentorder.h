#pragma once

#include <QHash>
#include <QVector>
#include <QtGlobal>

// The display order of a tree given as (id, parent id, priority) in input
// order: each root, then its children's subtrees, siblings by ascending
// priority with equal priorities in input order. A parent id that names no
// node of the input makes a root; so does being on a parent cycle.
struct DepartmentLink {
    qint64 id;
    qint64 parentId;
    qint64 priority;
};

struct DepartmentOrder {
    QVector<int> order;               // input positions in display order
    QVector<QVector<int>> children;   // per input position, in sibling order
};

// positions maps each id to its input position; ids are unique and not 0.
DepartmentOrder orderDepartments(const QVector<DepartmentLink> &links, const QHash<qint64, int> &positions);
