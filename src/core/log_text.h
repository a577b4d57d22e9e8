#pragma once

#include "core/logline/control_escapes.h"

#include <QString>

namespace Logs {

// Text a peer or another program chose, fit for a log line: its controls
// escaped and cut to its first 200 characters, the cut marked with the whole
// length.
QString peerText(const QString& text);

}  // namespace Logs
