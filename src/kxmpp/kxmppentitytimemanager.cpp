/*
 * Recognises entity-time IQs, answers get requests from the local clock and passes each accepted
 * IQ on through timeReceived.
 */
#include "kxmpp/kxmppentitytimemanager.h"

#include "kxmpp/kxmppclient.h"

#include <QDateTime>
#include <QDomElement>

QStringList KXmppEntityTimeManager::discoveryFeatures() const
{
    return {QStringLiteral("urn:xmpp:time")};
}

bool KXmppEntityTimeManager::handleStanza(const QDomElement &element)
{
    if (element.tagName() != QLatin1String("iq") || !KXmppEntityTimeIq::isEntityTimeIq(element))
        return false;
    KXmppEntityTimeIq iq;
    iq.parse(element);
    // Nobody sets this client's clock; the stream refuses the request.
    if (iq.type() == KXmppIq::Set)
        return false;
    if (iq.type() == KXmppIq::Get) {
        KXmppEntityTimeIq answer(KXmppIq::Result);
        // Replaces the id generated at construction, so that the asker can match the answer to its
        // request.
        answer.setId(iq.id());
        answer.setTo(iq.from());
        // Read once, so that the offset and the UTC time belong to the same instant even around a
        // daylight-saving change.
        const QDateTime now = QDateTime::currentDateTime();
        answer.setUtc(now.toUTC());
        answer.setTzo(now.offsetFromUtc());
        client()->sendPacket(answer);
    }
    emit timeReceived(iq);
    return true;
}
