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
    if (seeded != server) {
        ASSERT_TRUE(server->seed(QJsonObject{{"set", "organisation"}}));
        seeded = server;
    }
    firstQuery_ = 0;
    for (const QJsonValue &row : server->rows(QStringLiteral("department_queries"))) {
        firstQuery_ = qMax(firstQuery_, row.toObject().value("n").toInt());
    }
}

QStringList LiveOrganisation::departmentQueries() {
    QStringList asked;
    for (const QJsonValue &row : server->rows(QStringLiteral("department_queries"))) {
        const QJsonObject query = row.toObject();
        if (query.value("n").toInt() > firstQuery_ && query.value("account").toString() == account()) {
            asked << QStringLiteral("%1 %2 %3")
                         .arg(query.value("department_id").toInt())
                         .arg(query.value("start").toInt())
                         .arg(query.value("length").toInt());
        }
    }
    return asked;
}

bool LiveOrganisation::loadRoot(OrganizationTreeInner &tree) {
    tree.onRefresh();
    return settle(tree) && !tree.rowKeys().isEmpty();
}

bool LiveOrganisation::settle(OrganizationTreeInner &tree) {
    return waitUntil([&] { return tree.pendingDepartments().isEmpty(); }, 30000);
}

void LiveOrganisation::click(OrganizationTreeInner &tree, const OrganizationNodeKey &key, bool twice) {
    const int row = tree.searchMode() ? tree.searchResultNames().indexOf(key.name) : tree.rowOf(key);
    tree.itemEvent(tree.listView(), row, twice ? DoubleClick : Click);
}

QString LiveOrganisation::statusRowText(OrganizationTreeInner &tree, qint64 department) {
    const auto *row = dynamic_cast<const OrganizationInnerTips *>(tree.node(status(department)));
    return row ? row->text : QString();
}
