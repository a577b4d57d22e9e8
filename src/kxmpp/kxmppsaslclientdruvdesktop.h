#pragma once

#include "kxmpp/kxmppsasldruvclient.h"

// "DRUV-DESKTOP": proves the password parameter through a digest bound to
// the server's nonce and sends the login session id from the application
// server. No user name is sent.
class KXmppSaslClientDruvDesktop : public KXmppSaslDruvClient
{
public:
    explicit KXmppSaslClientDruvDesktop(QObject *parent = nullptr);

    QString mechanism() const override;

    // MD5 of nonce:password:cnonce, 32 lower-case hex digits.
    QByteArray passwordDigest() const;

protected:
    QString logName() const override;
    QByteArray answer(const QByteArray &realm) override;
};
