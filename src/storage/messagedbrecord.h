#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace Local {

// The values of a record's entries in the message database, whose keys are
// head + name, read by one seek instead of a look-up each: the names sorted
// in the database's byte order (their UTF-8 forms), the values in that
// order, invalid for an absent or undecipherable entry, and all invalid
// while the database is closed.
QVector<QVariant> messageDbRecord(const QString& head, const QStringList& sortedNames);

}  // namespace Local
