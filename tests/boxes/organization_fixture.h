#pragma once

#include "boxes/organization_nodes.h"
#include "live_box_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVector>
#include <QString>

class OrganizationTreeInner;

// The boxes against the organisation data set of the local server (three
// levels, 40 departments, departments of 650, 300 and 299 people), seeded
// once for each suite's server.
class LiveOrganisation : public LiveBoxes {
protected:
    void SetUp() override;

    static OrganizationNodeKey dep(qint64 id) { return {id, QString()}; }
    static OrganizationNodeKey person(const QString &name) { return {0, name}; }
    static OrganizationNodeKey status(qint64 id) { return {id, organizationStatusRowName}; }

    // The department pages asked for since the test began, as
    // "department start length" each.
    QStringList departmentQueries();
    // The directory's searches and pages since the test began, as
    // "kind start length filter public-only" each.
    QStringList directoryQueries();
    // onRefresh and the root answer, bounded.
    bool loadRoot(OrganizationTreeInner &tree);
    // Bounded: every department query answered.
    bool settle(OrganizationTreeInner &tree);
    // A click (or double-click) on the row of the key, as the list reports it.
    static void click(OrganizationTreeInner &tree, const OrganizationNodeKey &key, bool twice = false);
    static QString statusRowText(OrganizationTreeInner &tree, qint64 department);

private:
    // The rows of the table newer than the test, the account's only.
    QVector<QJsonObject> newRows(const QString &table, int after);

    int firstQuery_ = 0;
    int firstDirectoryQuery_ = 0;
};
