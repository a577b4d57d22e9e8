#pragma once

#include <QByteArray>

namespace Local {

// Whether the passcode makes the pass key of the map read last, from the
// map's salt held in memory. It reads no file, writes nothing and changes
// no key: the check behind lifting a lock raised while signed in.
bool passcodeMatches(const QByteArray& passcode);

}  // namespace Local
