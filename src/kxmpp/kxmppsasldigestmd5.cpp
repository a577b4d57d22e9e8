#include "kxmpp/kxmppsasldigestmd5.h"

#include "kxmpp/kxmpputils.h"

#include <QCryptographicHash>
#include <QtGlobal>

namespace {

QByteArray md5Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

// A comma would end the pair early and a double quote could open a quoted
// value; a backslash alone cannot, so such a value keeps its exact bytes.
bool needsQuoting(const QByteArray &value)
{
    return value.contains(',') || value.contains('"');
}

QByteArray escaped(QByteArray value)
{
    return value.replace("\\", "\\\\").replace("\"", "\\\"");
}

} // namespace

KXmppSaslDigestMd5::Pairs KXmppSaslDigestMd5::parseMessage(const QByteArray &input)
{
    Pairs pairs;
    int start = 0;
    while (true) {
        const int pos = input.indexOf('=', start);
        if (pos < 0)
            return pairs;
        const QByteArray key = input.mid(start, pos - start).trimmed();

        if (pos + 1 < input.size() && input.at(pos + 1) == '"') {
            // A backslash escapes a double quote or a backslash after it, so
            // an escaped backslash before a quote does not hide the quote.
            // Before any other byte it is an ordinary byte of the value.
            QByteArray value;
            int i = pos + 2;
            while (i < input.size() && input.at(i) != '"') {
                if (input.at(i) == '\\' && i + 1 < input.size()
                    && (input.at(i + 1) == '"' || input.at(i + 1) == '\\'))
                    ++i;
                value += input.at(i);
                ++i;
            }
            if (i >= input.size()) {
                qWarning("Unfinished quoted string");
                return pairs;
            }
            pairs.insert(key, value);
            start = i + 2;
        } else {
            int end = input.indexOf(',', pos + 1);
            if (end < 0)
                end = input.size();
            pairs.insert(key, input.mid(pos + 1, end - pos - 1));
            start = end + 1;
        }
    }
}

QByteArray KXmppSaslDigestMd5::serializeMessage(const Pairs &pairs)
{
    QByteArray out;
    for (auto it = pairs.constBegin(); it != pairs.constEnd(); ++it) {
        if (!out.isEmpty())
            out += ',';
        out += barePair(it.key(), it.value());
    }
    return out;
}

QByteArray KXmppSaslDigestMd5::quotedPair(const QByteArray &key, const QByteArray &value)
{
    return key + "=\"" + escaped(value) + '"';
}

QByteArray KXmppSaslDigestMd5::barePair(const QByteArray &key, const QByteArray &value)
{
    if (needsQuoting(value))
        return quotedPair(key, value);
    return key + '=' + value;
}

QByteArray KXmppSaslDigestMd5::calculateDigest(const QByteArray &method, const QByteArray &digestUri,
                                               const QByteArray &secret, const QByteArray &nonce,
                                               const QByteArray &cnonce, const QByteArray &nc)
{
    const QByteArray ha1 = md5Hex(secret + ':' + nonce + ':' + cnonce);
    const QByteArray ha2 = md5Hex(method + ':' + digestUri);
    return md5Hex(ha1 + ':' + nonce + ':' + nc + ':' + cnonce + ":auth:" + ha2);
}

QByteArray KXmppSaslDigestMd5::generateNonce()
{
    return KXmppUtils::generateRandomBytes(32).toBase64();
}
