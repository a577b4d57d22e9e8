#pragma once

#include "kxmpp/kxmppsasldruvclient.h"

// "DRUV-DESKTOP-SIGNATURE-PWD": an RFC 2831 DIGEST-MD5 answer (qop auth)
// with a second digest over the server's public key and the client's
// platform, version, resource and device name. With useAlias the server
// wants the password itself in the "alias" pair: the stream must be under
// TLS, and the answer is masked in the traffic log.
class KXmppSaslClientDruvDesktopSignaturePwd : public KXmppSaslDruvClient
{
public:
    explicit KXmppSaslClientDruvDesktopSignaturePwd(QObject *parent = nullptr);

    QString mechanism() const override;

    // MD5 of nonce:serverPublicKey:cnonce, 32 lower-case hex digits; the key
    // text enters byte for byte, white space included.
    QByteArray keyDigest() const;

protected:
    QString logName() const override;
    QByteArray answer(const QByteArray &realm) override;
};
