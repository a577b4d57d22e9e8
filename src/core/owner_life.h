#pragma once

#include <QSharedPointer>
#include <QWeakPointer>

#include <utility>

// The mix-in of objects that receivers of later results bind to. A receiver
// holds only a weak reference to the owner's life, so a result that arrives
// after the owner was destroyed is dropped instead of reaching a freed
// object. Owners live on the thread where the receivers are called.
class OwnerLife
{
public:
    OwnerLife() : m_alive(QSharedPointer<int>::create(0)) {}
    virtual ~OwnerLife() = default;
    OwnerLife(const OwnerLife &) = delete;
    OwnerLife &operator=(const OwnerLife &) = delete;

    QWeakPointer<int> lifeToken() const { return m_alive; }

private:
    QSharedPointer<int> m_alive;
};

// A member function of an owner, called only while the owner lives.
template <typename Owner, typename... Args>
class OwnedMemberCall
{
public:
    using Member = void (Owner::*)(Args...);

    OwnedMemberCall(Owner *owner, Member member) : m_owner(owner), m_life(owner->lifeToken()), m_member(member) {}

    // False, calling nothing, once the owner is gone.
    bool operator()(Args... args) const
    {
        const QSharedPointer<int> alive = m_life.toStrongRef();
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
