#include "kxmpp/kxmppmucmanager.h"

#include "kxmpp/kxmppclient.h"
#include "kxmpp/kxmppmuciqs.h"
#include "kxmpp/kxmppmucroom.h"
#include "kxmpp/kxmpputils.h"

#include <QDomElement>
#include <QMap>

class KXmppMucManagerPrivate
{
public:
    // Keyed by the prepared address, so any spelling of a room finds it.
    QMap<QString, KXmppMucRoom *> rooms;

    KXmppMucRoom *room(const QString &jid) const
    {
        return rooms.value(KXmppUtils::preparedJid(KXmppUtils::jidToBareJid(jid)));
    }

    // The room whose own address sent an answer. An occupant's address
    // shares the room's bare part and the service passes IQs between
    // occupants, so an answer from any of them is not the room's.
    KXmppMucRoom *answeringRoom(const QString &from) const
    {
        return from.contains(QLatin1Char('/')) ? nullptr : rooms.value(KXmppUtils::preparedJid(from));
    }
};

KXmppMucManager::KXmppMucManager(QObject *parent)
    : KXmppClientExtension(parent)
    , d(new KXmppMucManagerPrivate)
{
}

KXmppMucManager::~KXmppMucManager()
{
    // The rooms are children and report their destruction to a manager that
    // is going away.
    for (KXmppMucRoom *room : qAsConst(d->rooms))
        room->disconnect(this);
    delete d;
}

KXmppMucRoom *KXmppMucManager::addRoom(const QString &roomJid)
{
    if (KXmppMucRoom *room = d->room(roomJid))
        return room;
    auto *room = new KXmppMucRoom(client(), roomJid, this);
    d->rooms.insert(KXmppUtils::preparedJid(roomJid), room);
    connect(room, &QObject::destroyed, this, &KXmppMucManager::_q_roomDestroyed);
    emit roomAdded(room);
    return room;
}

QList<KXmppMucRoom *> KXmppMucManager::rooms() const
{
    return d->rooms.values();
}

QStringList KXmppMucManager::discoveryFeatures() const
{
    return {QStringLiteral("http://jabber.org/protocol/muc"), QStringLiteral("http://jabber.org/protocol/muc#admin"),
            QStringLiteral("http://jabber.org/protocol/muc#owner"), QStringLiteral("http://jabber.org/protocol/muc#user"),
            QStringLiteral("jabber:x:conference")};
}

void KXmppMucManager::setClient(KXmppClient *client)
{
    KXmppClientExtension::setClient(client);
    connect(client, &KXmppClient::messageReceived, this, &KXmppMucManager::_q_messageReceived);
}

bool KXmppMucManager::handleStanza(const QDomElement &element)
{
    if (element.tagName() != QLatin1String("iq"))
        return false;
    const bool admin = KXmppMucAdminIq::isMucAdminIq(element);
    if (!admin && !KXmppMucOwnerIq::isMucOwnerIq(element))
        return false;
    // Requests are not this client's to serve; the stream refuses them.
    const QString type = element.attribute(QStringLiteral("type"));
    if (type != QLatin1String("result") && type != QLatin1String("error"))
        return false;
    KXmppMucRoom *room = d->answeringRoom(element.attribute(QStringLiteral("from")));
    if (admin) {
        KXmppMucAdminIq iq;
        iq.parse(element);
        if (room && iq.type() == KXmppIq::Result)
            room->permissionsAnswered(iq.id(), iq.items());
        else if (room)
            emit room->error(iq.error());
    } else {
        KXmppMucOwnerIq iq;
        iq.parse(element);
        if (room && iq.type() == KXmppIq::Result && !iq.form().isNull())
            emit room->configurationReceived(iq.form());
        else if (room && iq.type() == KXmppIq::Error)
            emit room->error(iq.error());
    }
    return true;
}

void KXmppMucManager::_q_messageReceived(const KXmppMessage &message)
{
    if (message.type() != KXmppMessage::Normal)
        return;
    const QString roomJid = message.mucInvitationJid();
    if (roomJid.isEmpty())
        return;
    const KXmppMucRoom *room = d->room(roomJid);
    if (room && room->isJoined())
        return;
    emit invitationReceived(roomJid, message.from(), message.mucInvitationReason());
}

void KXmppMucManager::_q_roomDestroyed(QObject *object)
{
    for (auto it = d->rooms.begin(); it != d->rooms.end(); ++it) {
        if (it.value() == object) {
            d->rooms.erase(it);
            return;
        }
    }
}
