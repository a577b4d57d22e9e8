#pragma once

#include "kxmpp/kxmppstanza.h"

#include <QStringList>

// The "stream:features" element the server sends at the start of every
// stream (RFC 6120 section 4.3.2). The stanza fields are not used.
class KXmppStreamFeatures : public KXmppStanza
{
public:
    enum Mode {
        Disabled = 0,  // not offered
        Enabled,       // offered
        Required,      // offered with a "required" child
    };

    static bool isStreamFeatures(const QDomElement &element);

    Mode bindMode() const { return m_bindMode; }
    void setBindMode(Mode mode) { m_bindMode = mode; }
    Mode sessionMode() const { return m_sessionMode; }
    void setSessionMode(Mode mode) { m_sessionMode = mode; }
    Mode nonSaslAuthMode() const { return m_nonSaslAuthMode; }
    void setNonSaslAuthMode(Mode mode) { m_nonSaslAuthMode = mode; }
    Mode tlsMode() const { return m_tlsMode; }
    void setTlsMode(Mode mode) { m_tlsMode = mode; }
    // In the server's order.
    QStringList authMechanisms() const { return m_authMechanisms; }
    void setAuthMechanisms(const QStringList &mechanisms) { m_authMechanisms = mechanisms; }
    QStringList compressionMethods() const { return m_compressionMethods; }
    void setCompressionMethods(const QStringList &methods) { m_compressionMethods = methods; }

    void parse(const QDomElement &element) override;
    void toXml(QXmlStreamWriter *writer) const override;

private:
    Mode m_bindMode = Disabled;
    Mode m_sessionMode = Disabled;
    Mode m_nonSaslAuthMode = Disabled;
    Mode m_tlsMode = Disabled;
    QStringList m_authMechanisms;
    QStringList m_compressionMethods;
};
