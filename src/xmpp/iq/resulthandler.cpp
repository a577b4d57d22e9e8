/*
 * Adapts a shared result handler to the receiver interface, so that a request's outcome reaches
 * its iqResult.
 */
#include "xmpp/iq/resulthandler.h"

namespace Xmpp {

namespace {

class AbstractHandlerReceiver : public XmppResultReceiver<int, const KXmppIq &>
{
public:
    explicit AbstractHandlerReceiver(QSharedPointer<XmppAbstractResultHandler> handler)
        : m_handler(std::move(handler))
    {
    }

    bool operator()(int kind, const KXmppIq &iq) const override
    {
        m_handler->iqResult(kind, iq);
        return true;
    }

private:
    // Shared ownership keeps the handler alive as long as the receiver, even after the caller lets
    // go of it.
    QSharedPointer<XmppAbstractResultHandler> m_handler;
};

}  // namespace

XmppIqReceiver iqReceiverFor(const QSharedPointer<XmppAbstractResultHandler> &handler)
{
    if (!handler)
        return XmppIqReceiver();
    return XmppIqReceiver(new AbstractHandlerReceiver(handler));
}

}  // namespace Xmpp
