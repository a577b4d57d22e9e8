#pragma once

#include <QMutex>

namespace Local {

// The one lock around both databases, their cache and the head key; the
// upgrade takes it while it touches a database folder. Not recursive.
QMutex& databaseMutex();

}  // namespace Local
