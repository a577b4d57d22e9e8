/*
 * Prepares the organisation data on the server and gives the tests short ways to drive the
 * department tree and to read back what it asked for. Set-up notes the highest row number in each
 * of two query tables; the read-back then keeps only rows above that mark which belong to the
 * test's own account. The marks must therefore be taken before a test sends its first query.
 */
#include "organization_fixture.h"

#include "boxes/organization_tree_inner.h"
#include "kxmpp/stream/client_rig.h"

#include <QJsonObject>

void LiveOrganisation::SetUp() {
    LiveBoxes::SetUp();
    // The requests read back are counted: no resend may come of a slow
    // answer on a loaded machine, so the time-outs run at their own pace.
    manager->iqManager().setCountdownIntervalMs(1000);
    // Each suite has a server of its own.
    static DevServer *seeded = nullptr;
    // The static outlives each test's fixture, so the data is sent again only when the server
    // object is another one.
    if (seeded != server) {
        ASSERT_TRUE(server->seed(QJsonObject{{"set", "organisation"}}));
        seeded = server;
    }
    // An empty table gives 0, so rows numbered from 1 all count as new.
    const auto last = [](const QString &table) {
        int n = 0;
        for (const QJsonValue &row : server->rows(table)) {
            n = qMax(n, row.toObject().value("n").toInt());
        }
        return n;
    };
    firstQuery_ = last(QStringLiteral("department_queries"));
    firstDirectoryQuery_ = last(QStringLiteral("directory_queries"));
}

QVector<QJsonObject> LiveOrganisation::newRows(const QString &table, int after) {
    QVector<QJsonObject> rows;
    for (const QJsonValue &row : server->rows(table)) {
        const QJsonObject query = row.toObject();
        if (query.value("n").toInt() > after && query.value("account").toString() == account()) {
            rows << query;
        }
    }
    return rows;
}

QStringList LiveOrganisation::departmentQueries() {
    QStringList asked;
    for (const QJsonObject &query : newRows(QStringLiteral("department_queries"), firstQuery_)) {
        asked << QStringLiteral("%1 %2 %3")
                     .arg(query.value("department_id").toInt())
                     .arg(query.value("start").toInt())
                     .arg(query.value("length").toInt());
    }
    return asked;
}

QStringList LiveOrganisation::directoryQueries() {
    QStringList asked;
    for (const QJsonObject &query : newRows(QStringLiteral("directory_queries"), firstDirectoryQuery_)) {
        asked << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(query.value("kind").toString())
                     .arg(query.value("start").toInt())
                     .arg(query.value("length").toInt())
                     .arg(query.value("filter").toString())
                     .arg(query.value("public_only").toInt());
    }
    return asked;
}

bool LiveOrganisation::loadRoot(OrganizationTreeInner &tree) {
    tree.onRefresh();
    // An answer that leaves the tree without rows counts as a failure too.
    return settle(tree) && !tree.rowKeys().isEmpty();
}

bool LiveOrganisation::settle(OrganizationTreeInner &tree) {
    return waitUntil([&] { return tree.pendingDepartments().isEmpty(); }, 30000);
}

void LiveOrganisation::click(OrganizationTreeInner &tree, const OrganizationNodeKey &key, bool twice) {
    // While searching, the rows are the results: the key's id is ignored and its name alone finds
    // the row.
    const int row = tree.searchMode() ? tree.searchResultNames().indexOf(key.name) : tree.rowOf(key);
    tree.itemEvent(tree.listView(), row, twice ? DoubleClick : Click);
}

QString LiveOrganisation::statusRowText(OrganizationTreeInner &tree, qint64 department) {
    // The cast gives null both for a missing row and for a row of another kind, and either reads
    // as an empty text.
    const auto *row = dynamic_cast<const OrganizationInnerTips *>(tree.node(status(department)));
    return row ? row->text : QString();
}
