#pragma once

#include "kxmpp/kxmppclientextension.h"
#include "kxmpp/kxmppmessage.h"

#include <QList>

class KXmppMucRoom;
class KXmppMucManagerPrivate;

// The group-chat extension: keeps the rooms by JID, turns invitations into a
// signal and routes the answers of the admin and owner IQs to their room.
class KXmppMucManager : public KXmppClientExtension
{
    Q_OBJECT
    Q_PROPERTY(QList<KXmppMucRoom *> rooms READ rooms NOTIFY roomAdded)

public:
    explicit KXmppMucManager(QObject *parent = nullptr);
    ~KXmppMucManager() override;

    // The room for roomJid, created (as a child of the manager) on first
    // use. Needs the manager to be installed in a client.
    KXmppMucRoom *addRoom(const QString &roomJid);
    // In key order.
    QList<KXmppMucRoom *> rooms() const;

    QStringList discoveryFeatures() const override;
    bool handleStanza(const QDomElement &element) override;
    void setClient(KXmppClient *client) override;

signals:
    void invitationReceived(const QString &roomJid, const QString &inviter, const QString &reason);
    void roomAdded(KXmppMucRoom *room);

private slots:
    void _q_messageReceived(const KXmppMessage &message);
    void _q_roomDestroyed(QObject *object);

private:
    KXmppMucManagerPrivate *const d;
};
