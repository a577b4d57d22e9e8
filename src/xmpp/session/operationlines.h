#pragma once

#include "xmpp/session/resultreading.h"

#include <QByteArray>

namespace Xmpp {

// The five lines of a result slot whose texts all name its operation:
// "<op> failed! resultIq null", "%1 <op> failed(%2)", "%1 <op> failed
// timeout(%2)", "<op> failed !res.has_result()" and "<op> failed.", the
// last two after a blank when the slot's lines have one. Warnings but the
// last two, which are errors.
class OperationLines
{
public:
    explicit OperationLines(const char *operation, bool blankBeforeReplyLines = true);
    OperationLines(const OperationLines &) = delete;
    OperationLines &operator=(const OperationLines &) = delete;

    const ResultLines &lines() const { return m_lines; }

private:
    QByteArray m_texts[5];
    ResultLines m_lines;
};

}  // namespace Xmpp
