#pragma once

#include "kxmpp/kxmppclientextension.h"
#include "kxmpp/kxmppdiscoveryiq.h"

class KXmppDiscoveryManagerPrivate;

// Service discovery with entity capabilities: answers information queries
// about this client (with no node, or a node of this software), sends
// information requests, and signals the answers it receives. The client
// stamps its presence with the verification string of capabilities().
class KXmppDiscoveryManager : public KXmppClientExtension
{
    Q_OBJECT

public:
    explicit KXmppDiscoveryManager(QObject *parent = nullptr);
    ~KXmppDiscoveryManager() override;

    QString clientCapabilitiesNode() const;
    QString clientCategory() const;
    QString clientType() const;
    QString clientName() const;

    // The information answer of this client: fixed features and identity,
    // then those of every installed extension, in the client's order.
    KXmppDiscoveryIq capabilities() const;

    // The request's id, or an empty text when it could not be sent.
    QString requestInfo(const QString &jid, const QString &node = QString());

    QStringList discoveryFeatures() const override;
    bool handleStanza(const QDomElement &element) override;

signals:
    void infoReceived(const KXmppDiscoveryIq &iq);
    void itemsReceived(const KXmppDiscoveryIq &iq);

private:
    KXmppDiscoveryManagerPrivate *const d;
};
