/*
 * Runs the base session's set-up before starting the GUI, and filters a server table by a column
 * read as text, so a numeric column never matches a non-empty value.
 */
#include "live_box_fixture.h"

#include "gui_test_support.h"

#include <QJsonObject>

void LiveBoxes::SetUp() {
    OrgSession::SetUp();
    startGuiAt(1);
}

QJsonArray LiveBoxes::rowsWhere(const QString &table, const QString &column, const QString &value) {
    QJsonArray found;
    for (const QJsonValue &row : server->rows(table)) {
        if (row.toObject().value(column).toString() == value) {
            found << row;
        }
    }
    return found;
}
