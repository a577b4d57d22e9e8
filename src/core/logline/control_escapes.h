#pragma once

#include <QString>

// Kept apart from the rest of the log helpers so that the XMPP library,
// which stands on Qt alone, writes its traffic log lines the same way.
namespace Logs {

// The text with every control character written as an escape ("\n", "\t",
// "\x1b", ...), so that no part of a message can start a line of its own.
QString escapeControls(const QString& text);

}  // namespace Logs
