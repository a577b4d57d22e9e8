#pragma once

#include "org_session.h"

#include <QJsonArray>
#include <QString>


// The boxes against the local organisation server: the session signed in
// as u1001 through the landed manager, styles at 100 %.
class LiveBoxes : public OrgSession {
protected:
    void SetUp() override;

    // The rows of a server table whose column holds the value.
    QJsonArray rowsWhere(const QString &table, const QString &column, const QString &value);
};
