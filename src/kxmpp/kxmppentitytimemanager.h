#pragma once

#include "kxmpp/kxmppclientextension.h"
#include "kxmpp/kxmppentitytimeiq.h"

// Answers entity-time requests addressed to this client and signals every
// time IQ it sees (requests, results and errors alike). It never asks.
class KXmppEntityTimeManager : public KXmppClientExtension
{
    Q_OBJECT

public:
    using KXmppClientExtension::KXmppClientExtension;

    QStringList discoveryFeatures() const override;
    bool handleStanza(const QDomElement &element) override;

signals:
    void timeReceived(const KXmppEntityTimeIq &iq);
};
