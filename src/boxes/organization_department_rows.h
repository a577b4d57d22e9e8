#pragma once

#include "boxes/organization_nodes.h"

#include <QHash>
#include <QVector>

#include <vector>

// Where the shown departments are among the department tree's rows, so that
// a page finds its department's row without going through every row before
// it. Rows of people and status rows coming or going before a department
// move it along; any other change of the rows has the rows read again at the
// next look-up.
class OrganizationDepartmentRows {
public:
    // The rows were replaced.
    void invalidate() { valid_ = false; }
    // The count rows from index on went in.
    void inserted(const QVector<OrganizationNodeKey> &rows, int index, int count);
    // The key went from the row at index.
    void removed(int index, const OrganizationNodeKey &key);
    // The department's row among rows, -1 when it is not shown.
    int rowOf(qint64 id, const QVector<OrganizationNodeKey> &rows);

private:
    void read(const QVector<OrganizationNodeKey> &rows);

    bool valid_ = false;
    // The departments' rows in row order, and each one's place in it.
    std::vector<int> rows_;
    QHash<qint64, int> places_;
};
