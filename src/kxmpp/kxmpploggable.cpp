/*
 * Connects log signals of a child object to the same signals of its parent, so that a message
 * climbs one level per link. A link is made in the constructor, or in childEvent() when a finished
 * object gets a new parent, and is cut when the child is removed.
 */
#include "kxmpp/kxmpploggable.h"

#include <QChildEvent>

namespace {

using CounterBy = void (KXmppLoggable::*)(const QString &, qint64);
using CounterOne = void (KXmppLoggable::*)(const QString &);

void relay(KXmppLoggable *from, KXmppLoggable *to)
{
    QObject::connect(from, &KXmppLoggable::logMessage, to, &KXmppLoggable::logMessage);
    QObject::connect(from, &KXmppLoggable::setGauge, to, &KXmppLoggable::setGauge);
    // updateCounter is overloaded, so the cast picks the two-argument form.
    QObject::connect(from, CounterBy(&KXmppLoggable::updateCounter), to, CounterBy(&KXmppLoggable::updateCounter));
}

// Must mirror relay(): a connection left standing would keep feeding the former parent.
void stopRelay(KXmppLoggable *from, KXmppLoggable *to)
{
    QObject::disconnect(from, &KXmppLoggable::logMessage, to, &KXmppLoggable::logMessage);
    QObject::disconnect(from, &KXmppLoggable::setGauge, to, &KXmppLoggable::setGauge);
    QObject::disconnect(from, CounterBy(&KXmppLoggable::updateCounter), to,
                        CounterBy(&KXmppLoggable::updateCounter));
}

} // namespace

KXmppLoggable::KXmppLoggable(QObject *parent)
    : QObject(parent)
{
    // The parent saw this child being added while it was still a plain
    // QObject, so the link is made here.
    if (auto *loggableParent = qobject_cast<KXmppLoggable *>(parent))
        relay(this, loggableParent);
}

void KXmppLoggable::childEvent(QChildEvent *event)
{
    auto *child = qobject_cast<KXmppLoggable *>(event->child());
    // The cast also fails for a child still in its QObject constructor, which keeps the link from
    // being made twice, and for one in its QObject destructor, which drops the connections itself.
    if (!child)
        return;
    if (event->type() == QEvent::ChildAdded)
        relay(child, this);
    else if (event->type() == QEvent::ChildRemoved)
        stopRelay(child, this);
}
