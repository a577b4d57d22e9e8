#include "kxmpp/kxmppsasldruvclient.h"

#include "kxmpp/kxmppsasldigestmd5.h"
#include "kxmpp/kxmpputils.h"

namespace {

const QByteArray failureText = QByteArrayLiteral("result=\"failed-servererror\"");

} // namespace

KXmppSaslDruvClient::KXmppSaslDruvClient(QObject *parent)
    : KXmppSaslClient(parent)
    , m_nc(QByteArrayLiteral("00000001"))
{
    QByteArray nonce = KXmppSaslDigestMd5::generateNonce();
    nonce.replace('+', QByteArray()).replace('/', QByteArray()).replace('=', QByteArray());
    m_cnonce = nonce;
}

bool KXmppSaslDruvClient::respond(const QByteArray &challenge, QByteArray &response)
{
    if (m_step == 0) {
        response.clear();
        m_step = 1;
        return true;
    }
    if (m_step > 1) {
        warning(logName() + QStringLiteral(" : Invalid step"));
        response = challenge;
        return false;
    }

    const KXmppSaslDigestMd5::Pairs input = KXmppSaslDigestMd5::parseMessage(challenge);
    if (!input.contains(QByteArrayLiteral("nonce"))) {
        warning(logName() + QStringLiteral(" : Invalid input on step 1 because of the lost of nonce"));
        response = failureText;
        return false;
    }
    const QByteArray realm = input.value(QByteArrayLiteral("realm"));
    const QList<QByteArray> qop = input.value(QByteArrayLiteral("qop"), QByteArrayLiteral("auth")).split(',');
    if (!qop.contains(QByteArrayLiteral("auth"))) {
        warning(logName() + QStringLiteral(" : Invalid quality of protection"));
        response = failureText;
        return false;
    }
    m_nonce = input.value(QByteArrayLiteral("nonce"));
    response = answer(realm);
    m_step = 2;
    return true;
}

QByteArray KXmppSaslDruvClient::createAccessToken()
{
    QByteArray uuid = KXmppUtils::generateRandomBytes(16);
    uuid[6] = char((uchar(uuid.at(6)) & 0x0f) | 0x40);
    uuid[8] = char((uchar(uuid.at(8)) & 0x3f) | 0x80);
    const QByteArray token = uuid.toHex();
    setServerParameter(QStringLiteral("access_token"), QString::fromLatin1(token));
    return token;
}
