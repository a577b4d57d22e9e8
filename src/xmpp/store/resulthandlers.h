#pragma once

#include "core/owner_life.h"

#include <QSharedPointer>
#include <QString>

#include <utility>

class KXmppIq;

namespace Xmpp {

// The mix-in of objects that own result receivers (see OwnerLife).
class XmppCallBack : public OwnerLife
{
};

// A receiver of one request's outcome, held by shared pointer (may be null).
// Codes of the message and control results: 0 success, 1 send failed,
// 2 timed out.
class XmppAbstractResultHandler
{
public:
    virtual ~XmppAbstractResultHandler() = default;
    virtual void iqResult(int resultKind, const KXmppIq &iq) = 0;
    virtual void messageResult(int code, const QString &stanzaId) = 0;
    virtual void controlResult(int code, const QString &peerId, const QString &messageId) = 0;
};

// A receiver of a background result, as the task that produced it holds it:
// false when nothing was called.
template <typename... Args>
class XmppResultReceiver
{
public:
    virtual ~XmppResultReceiver() = default;
    virtual bool operator()(Args... args) const = 0;
};

template <typename... Args>
using XmppReceiverPtr = QSharedPointer<XmppResultReceiver<Args...>>;

// Forwards a result to a member function of its owner while the owner
// exists; once the owner is gone a call does nothing.
template <typename Owner, typename... Args>
class XmppResultHandlerOwnedReq : public XmppResultReceiver<Args...>
{
public:
    using Member = void (Owner::*)(Args...);

    XmppResultHandlerOwnedReq(Owner *owner, Member member) : m_call(owner, member) {}

    bool operator()(Args... args) const override { return m_call(std::forward<Args>(args)...); }

private:
    OwnedMemberCall<Owner, Args...> m_call;
};

template <typename Owner, typename... Args>
XmppReceiverPtr<Args...> makeOwnedReceiver(Owner *owner, void (Owner::*member)(Args...))
{
    return XmppReceiverPtr<Args...>(new XmppResultHandlerOwnedReq<Owner, Args...>(owner, member));
}

}  // namespace Xmpp
