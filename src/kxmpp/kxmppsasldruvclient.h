#pragma once

#include "kxmpp/kxmppsaslclient.h"

// The two-step frame both own mechanisms share: an empty initial response,
// one answer to the server's challenge, and a refusal of any further
// challenge (which is how the server reports a refused sign-in). Each answer
// also creates the session's access token.
class KXmppSaslDruvClient : public KXmppSaslClient
{
public:
    bool respond(const QByteArray &challenge, QByteArray &response) override;
    bool isComplete() const override { return m_step >= 2; }

    QByteArray cnonce() const { return m_cnonce; }
    QByteArray nonce() const { return m_nonce; }

protected:
    explicit KXmppSaslDruvClient(QObject *parent);

    // The class name that starts the mechanism's warnings.
    virtual QString logName() const = 0;
    // The answer to a valid challenge; the nonce is already stored.
    virtual QByteArray answer(const QByteArray &realm) = 0;

    // A fresh version 4 UUID from the secure source, stored as
    // "access_token" and returned as 32 lower-case hex digits.
    QByteArray createAccessToken();

    QByteArray m_cnonce;
    QByteArray m_nc;
    QByteArray m_nonce;
    QByteArray m_secret;
    int m_step = 0;
};
