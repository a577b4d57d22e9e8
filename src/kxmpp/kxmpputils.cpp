/*
 * Converts XMPP timestamps and zone offsets to and from Qt's types, takes JIDs apart and compares
 * them, finds child elements by namespace and produces random bytes. A timestamp is read in two
 * parts: zoneAt finds the zone, utcFromDigitPattern reads the date and time as if they were UTC,
 * and the offset is then subtracted. Text that can't be read gives a null QDateTime, a zero offset
 * or an empty string rather than an error. The functions share no state and can be called in any
 * order.
 */
#include "kxmpp/kxmpputils.h"

#include <QRandomGenerator>
#include <QTime>

namespace {

int digitAt(const QString &text, int at)
{
    const QChar c = text.at(at);
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : -1;
}

// The zone designator starting at the position, "Z" or "+hh:mm" / "-hh:mm"
// (ASCII digits): its length, 0 without one. eastSeconds gets its offset.
// Every received message's stamp passes here, so it is read by hand rather
// than by a pattern.
int zoneAt(const QString &text, int at, int *eastSeconds)
{
    if (at < text.size() && text.at(at) == QLatin1Char('Z')) {
        *eastSeconds = 0;
        return 1;
    }
    // The sign, four digits and colon must all fit, since the reads below index the text without
    // further checks.
    if (at + 6 > text.size())
        return 0;
    const QChar sign = text.at(at);
    if (sign != QLatin1Char('+') && sign != QLatin1Char('-'))
        return 0;
    const int digits[] = {digitAt(text, at + 1), digitAt(text, at + 2), digitAt(text, at + 4), digitAt(text, at + 5)};
    if (text.at(at + 3) != QLatin1Char(':'))
        return 0;
    for (int digit : digits) {
        if (digit < 0)
            return 0;
    }
    // "+05:30" gives 5 * 3600 + 30 * 60 = 19800, and "-05:30" gives -19800.
    const int seconds = (digits[0] * 10 + digits[1]) * 3600 + (digits[2] * 10 + digits[3]) * 60;
    *eastSeconds = sign == QLatin1Char('+') ? seconds : -seconds;
    return 6;
}

} // namespace

namespace KXmppUtils {

QDateTime datetimeFromString(const QString &text)
{
    // Nineteen characters of date and time plus at least a one-character zone.
    if (text.size() < 20)
        return QDateTime();
    // The zone is the first designator after the seconds, wherever it starts.
    int zoneStart = 19;
    int eastSeconds = 0;
    int zoneLength = 0;
    for (; zoneStart < text.size(); ++zoneStart) {
        zoneLength = zoneAt(text, zoneStart, &eastSeconds);
        if (zoneLength > 0)
            break;
    }
    if (zoneLength == 0)
        return QDateTime();

    QDateTime dt = utcFromDigitPattern(text.left(19), QStringLiteral("yyyy-MM-ddThh:mm:ss"));

    // The fraction is padded and cut to three digits: ".5" becomes "500" and ".123456" becomes
    // "123", truncated rather than rounded.
    if (zoneStart > 20 && text.at(19) == QLatin1Char('.')) {
        const QString fraction = (text.mid(20, zoneStart - 20) + QStringLiteral("000")).left(3);
        dt = dt.addMSecs(fraction.toInt());
    }
    // East of UTC the local clock is ahead, so 03:04:05+02:00 becomes 01:04:05 UTC. "Z" has length
    // 1 and needs no shift.
    if (zoneLength > 1)
        dt = dt.addSecs(-eastSeconds);
    return dt;
}

// The letters y, M, d, h, m and s each stand for one ASCII digit; other pattern characters must
// match exactly. Time fields the pattern lacks stay 0, so a date alone means midnight.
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
    // Rejects well-formed digits that name no real moment, such as February 30 or second 60.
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
    int eastSeconds = 0;
    const int length = zoneAt(text, 0, &eastSeconds);
    // The designator must be the whole text; 0 means either UTC or unreadable.
    return length > 0 && length == text.size() ? eastSeconds : 0;
}

QString timezoneOffsetToString(int seconds)
{
    if (seconds == 0)
        return QStringLiteral("Z");
    // Widened before negating, because the smallest int has no positive counterpart.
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
    // The resource goes first, as it may itself contain "@". A JID without "@" is returned as its
    // own domain.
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

// Only the part before the first slash is case-folded, because resources are case-sensitive:
// "User@Host/Home" becomes "user@host/Home".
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

// Looks at direct children only and returns the first match, or a null element.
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
    // A negative length gives an empty array; the loop overwrites every uninitialized byte.
    QByteArray bytes(qMax(length, 0), Qt::Uninitialized);
    QRandomGenerator *source = QRandomGenerator::system();
    for (char &byte : bytes)
        byte = char(source->bounded(256));
    return bytes;
}

} // namespace KXmppUtils
