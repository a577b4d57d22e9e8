#include "kxmpp/kxmppsaslclientdruvdesktopsignaturepwd.h"

#include "kxmpp/kxmppsasldigestmd5.h"

#include <QCryptographicHash>

KXmppSaslClientDruvDesktopSignaturePwd::KXmppSaslClientDruvDesktopSignaturePwd(QObject *parent)
    : KXmppSaslDruvClient(parent)
{
}

QString KXmppSaslClientDruvDesktopSignaturePwd::mechanism() const
{
    return QStringLiteral("DRUV-DESKTOP-SIGNATURE-PWD");
}

QByteArray KXmppSaslClientDruvDesktopSignaturePwd::keyDigest() const
{
    return QCryptographicHash::hash(m_nonce + ':' + serverPublicKey().toUtf8() + ':' + m_cnonce,
                                    QCryptographicHash::Md5)
        .toHex();
}

QString KXmppSaslClientDruvDesktopSignaturePwd::logName() const
{
    return QStringLiteral("KXmppSaslClientDruvDesktopSignaturePwd");
}

QByteArray KXmppSaslClientDruvDesktopSignaturePwd::answer(const QByteArray &realm)
{
    using Md5 = KXmppSaslDigestMd5;
    m_secret = QCryptographicHash::hash(username().toUtf8() + ':' + realm + ':' + password().toUtf8(),
                                        QCryptographicHash::Md5);
    const QByteArray digestUri = "xmpp/" + host().toUtf8();
    const QByteArray response =
        Md5::calculateDigest(QByteArrayLiteral("AUTHENTICATE"), digestUri, m_secret, m_nonce, m_cnonce, m_nc);
    createAccessToken();

    QList<QByteArray> pairs = {
        Md5::quotedPair("username", username().toUtf8()),
        Md5::quotedPair("realm", realm),
        Md5::quotedPair("cnonce", m_cnonce),
        Md5::barePair("nc", m_nc),
        Md5::barePair("qop", "auth"),
        Md5::quotedPair("digest-uri", digestUri),
        Md5::barePair("response", response),
        Md5::barePair("charset", "utf-8"),
        Md5::quotedPair("nonce", m_nonce),
        Md5::barePair("druv-response", keyDigest()),
        Md5::barePair("platform", platform().toUtf8()),
        Md5::barePair("appVersion", appVersion().toUtf8()),
        Md5::barePair("resource", resource().toUtf8()),
        Md5::barePair("deviceName", "Desktop"),
    };
    if (useAlias())
        pairs.append(Md5::barePair("alias", password().toUtf8()));
    const QMap<QString, QString> parameters = serverParameters();
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        pairs.append(Md5::barePair(it.key().toUtf8(), it.value().toUtf8()));
    return pairs.join(',');
}
