#pragma once

#include <QDateTime>
#include <QString>

class KXmppLogger;

namespace Xmpp {

// The stanza traffic log of one run of the program:
// DebugLogs/xmpp_<year>_<month>_<day>_<hour>.txt, numbers without leading
// zeros, named from the local time at start. The name is not changed while
// the program runs, so a run that goes past midnight stays in its file, and
// two starts within one hour share one. The stream layer masks what it
// writes; this file is readable by the user only.
QString trafficLogPath(const QDateTime &start);

// Points the logger at the run's file under the working folder (the
// current directory when none is set), every kind of event, payloads of
// custom IQs and messages only when logPayloads is set.
void attachTrafficLog(KXmppLogger &logger, const QDateTime &start, bool logPayloads);

}  // namespace Xmpp
