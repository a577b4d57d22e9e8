/*
 * Makes one operation's log texts a single time, in the constructor. The first text serves
 * connected() and refuse(), the gates a request passes before it is sent. The other five are read
 * by the result slot through m_lines.
 */
#include "xmpp/session/grouptasklines.h"

#include "xmpp/session/xmppmanager.h"

namespace Xmpp {

GroupTaskLines::GroupTaskLines(const char *phrase, Kind kind, LogLevel disconnectLevel)
    : m_disconnectLevel(disconnectLevel)
{
    const QByteArray p(phrase);
    m_texts[0] = p + " failed! xmpp disconnect";
    m_texts[1] = p + " failed! resultIq null";
    m_texts[2] = "%1 " + p + " failed(%2)";
    m_texts[3] = "%1 " + p + " failed timeout(%2)";
    m_texts[4] = " " + p + " failed !res.has_result()";
    m_texts[5] = kind == Submit ? " " + p + " failed, code:%1 description:%2" : " " + p + " failed.";
    // m_lines keeps raw pointers into m_texts, so the texts must be finished before this line and
    // stay unchanged while m_lines is in use.
    m_lines = {{m_texts[1].constData(), LogLevel::Warning},
               {m_texts[2].constData(), LogLevel::Warning},
               {m_texts[3].constData(), LogLevel::Warning},
               {m_texts[4].constData(), LogLevel::Error},
               {m_texts[5].constData(), LogLevel::Error},
               true,
               kind == Submit};
}

bool GroupTaskLines::connected(int connectState) const
{
    if (connectState == XmppManager::Connected)
        return true;
    writeLogLine({m_texts[0].constData(), m_disconnectLevel}, QString::fromUtf8(m_texts[0]));
    return false;
}

bool GroupTaskLines::refuse(const QString &why) const
{
    // Cuts the phrase back out of the disconnect text: "create group vote failed! xmpp disconnect"
    // gives "create group vote".
    const QString phrase = QString::fromUtf8(m_texts[0]).section(QLatin1String(" failed!"), 0, 0);
    writeLogLine({"", LogLevel::Warning}, QStringLiteral("%1 not sent: %2").arg(phrase, why));
    return false;
}

}  // namespace Xmpp
