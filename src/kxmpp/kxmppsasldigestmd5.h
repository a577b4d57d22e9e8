#pragma once

#include <QByteArray>
#include <QMap>

// The key=value texts and the RFC 2831 digest shared by the own mechanisms.
class KXmppSaslDigestMd5
{
public:
    using Pairs = QMap<QByteArray, QByteArray>;

    // Reads key=value and key="quoted value" pairs separated by commas; inside
    // quotes \" stands for " and \\ for \. An unfinished quoted value ends
    // the parse with the pairs read before it.
    static Pairs parseMessage(const QByteArray &input);
    // Pairs in byte order of their keys, joined by commas. Ordinary values are
    // written bare with their exact bytes; a value holding a comma or a double
    // quote is quoted and escaped, so it cannot end its pair early or add
    // pairs.
    static QByteArray serializeMessage(const Pairs &pairs);

    // key="value" with the value escaped (backslash before '"' and '\').
    static QByteArray quotedPair(const QByteArray &key, const QByteArray &value);
    // key=value, quoted as by quotedPair only when the value needs it.
    static QByteArray barePair(const QByteArray &key, const QByteArray &value);

    // The RFC 2831 "response" value for qop auth, as 32 lower-case hex digits.
    // secret is the raw 16-byte MD5 of user:realm:password.
    static QByteArray calculateDigest(const QByteArray &method, const QByteArray &digestUri,
                                      const QByteArray &secret, const QByteArray &nonce,
                                      const QByteArray &cnonce, const QByteArray &nc);

    // base64 of 32 secure random bytes (44 characters).
    static QByteArray generateNonce();
};
