#pragma once

#include "core/logs.h"
#include "xmpp/session/resultreading.h"

#include <QByteArray>

namespace Xmpp {

// The log lines of one group vote or review operation, made from its
// phrase ("create group vote", ...): the refusal while disconnected, the
// result slot's branches, and the line of a request outside the limits.
class GroupTaskLines
{
public:
    // Submits name the code and description of a refusal in their line.
    enum Kind { Plain, Submit };

    GroupTaskLines(const char *phrase, Kind kind, LogLevel disconnectLevel = LogLevel::Warning);

    const ResultLines &lines() const { return m_lines; }
    // Writes the disconnect line unless the stream is up.
    bool connected(int connectState) const;
    // Writes the refusal line, with why, and always returns false.
    bool refuse(const QString &why) const;

private:
    QByteArray m_texts[6];
    LogLevel m_disconnectLevel;
    ResultLines m_lines;
};

}  // namespace Xmpp
