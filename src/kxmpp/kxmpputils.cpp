#include "kxmpp/kxmpputils.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTime>

namespace {

const QRegularExpression &zoneExpression()
{
    static const QRegularExpression zone(QStringLiteral("(Z|([+-])([0-9]{2}):([0-9]{2}))"));
    return zone;
}

int zoneSeconds(const QRegularExpressionMatch &match)
{
    return match.captured(3).toInt() * 3600 + match.captured(4).toInt() * 60;
}

} // namespace

namespace KXmppUtils {

QDateTime datetimeFromString(const QString &text)
{
    if (text.size() < 20)
        return QDateTime();
    const QRegularExpressionMatch zone = zoneExpression().match(text, 19);
    if (!zone.hasMatch())
        return QDateTime();

    QDateTime dt = utcFromDigitPattern(text.left(19), QStringLiteral("yyyy-MM-ddThh:mm:ss"));

    const int zoneStart = zone.capturedStart(0);
    if (zoneStart > 20 && text.at(19) == QLatin1Char('.')) {
        const QString fraction = (text.mid(20, zoneStart - 20) + QStringLiteral("000")).left(3);
        dt = dt.addMSecs(fraction.toInt());
    }
    if (zone.captured(1) != QLatin1String("Z")) {
        const int offset = zoneSeconds(zone);
        dt = dt.addSecs(zone.captured(2) == QLatin1String("+") ? -offset : offset);
    }
    return dt;
}

QDateTime utcFromDigitPattern(const QString &text, const QString &pattern)
{
    if (text.size() != pattern.size())
        return QDateTime();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar p = pattern.at(i);
        const QChar c = text.at(i);
        int *field = nullptr;
        switch (p.unicode()) {
        case 'y': field = &year; break;
        case 'M': field = &month; break;
        case 'd': field = &day; break;
        case 'h': field = &hour; break;
        case 'm': field = &minute; break;
        case 's': field = &second; break;
        default:
            if (c != p)
                return QDateTime();
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QDateTime();
        *field = *field * 10 + (c.unicode() - '0');
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

QString datetimeToString(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    const QDateTime utc = dateTime.toUTC();
    if (utc.time().msec() != 0)
        return utc.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzzZ"));
    return utc.toString(QStringLiteral("yyyy-MM-ddThh:mm:ssZ"));
}

int timezoneOffsetFromString(const QString &text)
{
    const QRegularExpressionMatch match = zoneExpression().match(
        text, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
    if (!match.hasMatch() || match.capturedLength(0) != text.size())
        return 0;
    if (match.captured(1) == QLatin1String("Z"))
        return 0;
    const int offset = zoneSeconds(match);
    return match.captured(2) == QLatin1String("-") ? -offset : offset;
}

QString timezoneOffsetToString(int seconds)
{
    if (seconds == 0)
        return QStringLiteral("Z");
    const qint64 magnitude = seconds < 0 ? -qint64(seconds) : qint64(seconds);
    const QTime clock = QTime(0, 0, 0).addSecs(int(magnitude % 86400));
    return (seconds < 0 ? QStringLiteral("-") : QStringLiteral("+")) + clock.toString(QStringLiteral("hh:mm"));
}

QString jidToUser(const QString &jid)
{
    const int at = jid.indexOf(QLatin1Char('@'));
    return at < 0 ? QString() : jid.left(at);
}

QString jidToDomain(const QString &jid)
{
    return jidToBareJid(jid).split(QLatin1Char('@')).last();
}

QString jidToResource(const QString &jid)
{
    const int slash = jid.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : jid.mid(slash + 1);
}

QString jidToBareJid(const QString &jid)
{
    const int slash = jid.indexOf(QLatin1Char('/'));
    return slash < 0 ? jid : jid.left(slash);
}

QString preparedJid(const QString &jid)
{
    const int slash = jid.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return jid.toCaseFolded();
    return jid.left(slash).toCaseFolded() + jid.mid(slash);
}

bool sameJid(const QString &a, const QString &b)
{
    return preparedJid(a) == preparedJid(b);
}

QDomElement childElement(const QDomElement &parent, const QString &name, const char *ns)
{
    for (QDomElement child = parent.firstChildElement(name); !child.isNull(); child = child.nextSiblingElement(name)) {
        if (child.namespaceURI() == QLatin1String(ns))
            return child;
    }
    return QDomElement();
}

QByteArray generateRandomBytes(int length)
{
    QByteArray bytes(qMax(length, 0), Qt::Uninitialized);
    QRandomGenerator *source = QRandomGenerator::system();
    for (char &byte : bytes)
        byte = char(source->bounded(256));
    return bytes;
}

} // namespace KXmppUtils
