#pragma once

#include "kxmpp/kxmpploggable.h"

#include <QList>
#include <QStringList>

class QDomElement;
class KXmppClient;
class KXmppDiscoveryIdentity;

// Base of the client's stanza-handling plug-ins. The client offers every
// received element to its extensions in the order they were added; the
// first that returns true from handleStanza consumes it.
class KXmppClientExtension : public KXmppLoggable
{
    Q_OBJECT

public:
    explicit KXmppClientExtension(QObject *parent = nullptr);
    ~KXmppClientExtension() override;

    // Features and identities this extension adds to the client's
    // capabilities; none by default.
    virtual QStringList discoveryFeatures() const;
    virtual QList<KXmppDiscoveryIdentity> discoveryIdentities() const;

    // True when the element was consumed.
    virtual bool handleStanza(const QDomElement &element) = 0;

    // Called once by KXmppClient::insertExtension; overrides store the client
    // through this base and may connect to the client's signals.
    virtual void setClient(KXmppClient *client);

    KXmppClient *client() const;

private:
    KXmppClient *m_client = nullptr;
};
