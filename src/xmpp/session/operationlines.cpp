#include "xmpp/session/operationlines.h"

namespace Xmpp {

OperationLines::OperationLines(const char *operation, bool blankBeforeReplyLines)
{
    const QByteArray name(operation);
    const QByteArray replyLead = blankBeforeReplyLines ? QByteArrayLiteral(" ") : QByteArray();
    m_texts[0] = name + " failed! resultIq null";
    m_texts[1] = "%1 " + name + " failed(%2)";
    m_texts[2] = "%1 " + name + " failed timeout(%2)";
    m_texts[3] = replyLead + name + " failed !res.has_result()";
    m_texts[4] = replyLead + name + " failed.";
    m_lines = {{m_texts[0].constData(), LogLevel::Warning}, {m_texts[1].constData(), LogLevel::Warning},
               {m_texts[2].constData(), LogLevel::Warning}, {m_texts[3].constData(), LogLevel::Error},
               {m_texts[4].constData(), LogLevel::Error}};
}

}  // namespace Xmpp
