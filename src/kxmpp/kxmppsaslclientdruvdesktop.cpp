#include "kxmpp/kxmppsaslclientdruvdesktop.h"

#include "kxmpp/kxmppsasldigestmd5.h"

#include <QCryptographicHash>

KXmppSaslClientDruvDesktop::KXmppSaslClientDruvDesktop(QObject *parent)
    : KXmppSaslDruvClient(parent)
{
}

QString KXmppSaslClientDruvDesktop::mechanism() const
{
    return QStringLiteral("DRUV-DESKTOP");
}

QByteArray KXmppSaslClientDruvDesktop::passwordDigest() const
{
    return QCryptographicHash::hash(m_nonce + ':' + password().toUtf8() + ':' + m_cnonce, QCryptographicHash::Md5)
        .toHex();
}

QString KXmppSaslClientDruvDesktop::logName() const
{
    return QStringLiteral("KXmppSaslClientDruvDesktop");
}

QByteArray KXmppSaslClientDruvDesktop::answer(const QByteArray &realm)
{
    Q_UNUSED(realm)
    KXmppSaslDigestMd5::Pairs pairs;
    pairs.insert(QByteArrayLiteral("qop"), QByteArrayLiteral("auth"));
    pairs.insert(QByteArrayLiteral("sessionId"), sessionId().toUtf8());
    pairs.insert(QByteArrayLiteral("cnonce"), m_cnonce);
    pairs.insert(QByteArrayLiteral("nonce"), m_nonce);
    pairs.insert(QByteArrayLiteral("response"), passwordDigest());
    pairs.insert(QByteArrayLiteral("app_plt"), platform().toUtf8());
    // The key itself ends with "=": the server reads "version_code==V".
    pairs.insert(QByteArrayLiteral("version_code="), appVersion().toUtf8());

    createAccessToken();
    const QMap<QString, QString> parameters = serverParameters();
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        pairs.insert(it.key().toUtf8(), it.value().toUtf8());
    return KXmppSaslDigestMd5::serializeMessage(pairs);
}
