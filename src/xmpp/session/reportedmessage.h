#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace Xmpp {

// A chat message stanza as the changed-session answer reports a session's
// newest or pinned message: its id and the sequence number it carries.
// valid is false for text that is not well-formed XML.
struct ReportedMessage {
    bool valid = false;
    QString id;
    quint64 seqNo = 0;
};

ReportedMessage readReportedMessage(const QByteArray &xml);

}  // namespace Xmpp
