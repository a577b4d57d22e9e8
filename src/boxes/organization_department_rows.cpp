/*
 * Remembers at which rows departments stand: rowOf() reads the rows when needed, and inserted()
 * and removed() shift the numbers while only other rows move. The row list belongs to the caller,
 * who has to report each change of it.
 */
#include "boxes/organization_department_rows.h"

#include <algorithm>

namespace {

// Only a department's key has no name.
bool isDepartment(const OrganizationNodeKey &key) {
    return key.name.isEmpty();
}

}  // namespace

void OrganizationDepartmentRows::inserted(const QVector<OrganizationNodeKey> &rows, int index, int count) {
    // Takes the list with the new rows already in it. With departments at rows 2 and 5, three
    // people put in at 3 leave the 2 and turn the 5 into 8.
    if (!valid_) {
        return;
    }
    if (std::any_of(rows.cbegin() + index, rows.cbegin() + index + count, isDepartment)) {
        valid_ = false;
        return;
    }
    // A department at index itself ends up after the new rows.
    for (auto row = std::lower_bound(rows_.begin(), rows_.end(), index); row != rows_.end(); ++row) {
        *row += count;
    }
}

void OrganizationDepartmentRows::removed(int index, const OrganizationNodeKey &key) {
    if (!valid_) {
        return;
    }
    if (isDepartment(key)) {
        valid_ = false;
        return;
    }
    for (auto row = std::upper_bound(rows_.begin(), rows_.end(), index); row != rows_.end(); ++row) {
        --*row;
    }
}

int OrganizationDepartmentRows::rowOf(qint64 id, const QVector<OrganizationNodeKey> &rows) {
    if (!valid_) {
        read(rows);
    }
    // Leads to a slot of rows_, not to the row itself, so shifting rows leaves the hash untouched.
    const auto place = places_.constFind(id);
    return place != places_.constEnd() ? rows_[size_t(*place)] : -1;
}

void OrganizationDepartmentRows::read(const QVector<OrganizationNodeKey> &rows) {
    rows_.clear();
    places_.clear();
    for (int i = 0; i < rows.size(); ++i) {
        if (isDepartment(rows[i])) {
            places_.insert(rows[i].id, int(rows_.size()));
            rows_.push_back(i);
        }
    }
    valid_ = true;
}
