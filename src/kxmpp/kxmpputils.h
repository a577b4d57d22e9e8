#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDomElement>
#include <QString>

// Date-time and zone-offset texts in the XEP-0082 forms, JID splitting and
// secure random bytes. Everything here is stateless and reentrant.
namespace KXmppUtils {

// Reads "yyyy-MM-ddThh:mm:ss[.fff...](Z|+hh:mm|-hh:mm)" into a UTC date-time;
// an invalid date-time when the text is too short or has no zone.
QDateTime datetimeFromString(const QString &text);
// UTC text, with ".zzz" only when the milliseconds are not 0; empty for an
// invalid date-time.
QString datetimeToString(const QDateTime &dateTime);

// Reads a UTC date-time written in a fixed-width digit pattern such as
// "yyyy-MM-ddThh:mm:ss" (y M d h m s stand for digits, anything else must
// match itself). The text is never taken as local time, so a moment that the
// local clock skips at a daylight-saving change still reads correctly.
// Invalid when the text does not fit the pattern.
QDateTime utcFromDigitPattern(const QString &text, const QString &pattern);

// "Z", "+hh:mm" or "-hh:mm" to seconds east of UTC; anything else gives 0.
int timezoneOffsetFromString(const QString &text);
// Seconds east of UTC to "Z" or "+hh:mm"/"-hh:mm" (a day or more wraps).
QString timezoneOffsetToString(int seconds);

// user@domain/resource, split on the first "@" and "/"; the domain is the
// last "@" part of the bare JID.
QString jidToUser(const QString &jid);
QString jidToDomain(const QString &jid);
QString jidToResource(const QString &jid);
QString jidToBareJid(const QString &jid);
// The JID with its local part and domain case-folded (the resource is kept
// as it is), so that two spellings of one address compare equal.
QString preparedJid(const QString &jid);
bool sameJid(const QString &a, const QString &b);

// The first child element with both this name and this namespace; a child
// of the same name in another namespace is something else.
QDomElement childElement(const QDomElement &parent, const QString &name, const char *ns);

// length bytes from the operating system's cryptographically secure source.
QByteArray generateRandomBytes(int length);

} // namespace KXmppUtils
