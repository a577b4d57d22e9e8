#pragma once

#include <QSharedPointer>
#include <QString>
#include <QWeakPointer>

#include <utility>

class KXmppIq;

namespace Xmpp {

// The mix-in of objects that own result receivers. A receiver bound to it
// holds only a weak reference to its life, so a result that arrives after
// the owner was destroyed is dropped instead of reaching a freed object.
// Owners live on the GUI thread, where the receivers are called.
class XmppCallBack
{
public:
    XmppCallBack() : m_alive(QSharedPointer<int>::create(0)) {}
    virtual ~XmppCallBack() = default;
    XmppCallBack(const XmppCallBack &) = delete;
    XmppCallBack &operator=(const XmppCallBack &) = delete;

    QWeakPointer<int> lifeToken() const { return m_alive; }

private:
    QSharedPointer<int> m_alive;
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

    XmppResultHandlerOwnedReq(Owner *owner, Member member)
        : m_owner(owner), m_life(owner->lifeToken()), m_member(member)
    {
    }

    bool operator()(Args... args) const override
    {
        QSharedPointer<int> alive = m_life.toStrongRef();
        if (!alive)
            return false;
        (m_owner->*m_member)(std::forward<Args>(args)...);
        return true;
    }

private:
    Owner *m_owner;
    QWeakPointer<int> m_life;
    Member m_member;
};

template <typename Owner, typename... Args>
XmppReceiverPtr<Args...> makeOwnedReceiver(Owner *owner, void (Owner::*member)(Args...))
{
    return XmppReceiverPtr<Args...>(new XmppResultHandlerOwnedReq<Owner, Args...>(owner, member));
}

}  // namespace Xmpp
