#pragma once

#include <QSharedPointer>
#include <QString>

namespace Xmpp {

// Receives the results of tracked sends: 0 confirmed by the server, 1 not
// written (or refused by the server), 2 timed out.
class XmppAbstractResultHandler
{
public:
    virtual ~XmppAbstractResultHandler() = default;
    // One call per message id of a control message.
    virtual void controlResult(int code, const QString &peer, const QString &messageId) = 0;
    virtual void messageResult(int code, const QString &stanzaId) = 0;
};

using ResultHandlerPtr = QSharedPointer<XmppAbstractResultHandler>;

}  // namespace Xmpp
