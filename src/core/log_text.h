#pragma once

#include <QString>

namespace Logs {

// The text with every control character written as an escape ("\n", "\t",
// "\x1b", ...), so that no part of a message can start a line of its own.
QString escapeControls(const QString& text);

// Text a peer or another program chose, fit for a log line: escaped as
// above and cut to its first 200 characters, the cut marked with the whole
// length.
QString peerText(const QString& text);

}  // namespace Logs
