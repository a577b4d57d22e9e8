/*
 * Keeps one settings record per account in a table in memory, backed by the information database.
 * A look-up decodes the stored bytes on first use; callers change the record in place, and storing
 * encodes the whole record again. Values from the server are laid over a record key by key. The
 * encoder and the decoder must go through the fields in the same order, as the bytes carry no
 * field names.
 */
#include "xmpp/store/usersettings.h"

#include "storage/localdatabase.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/xmppserverinfo.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>

namespace Xmpp {

namespace {

// Stored records are found only by this text, so changing it would bring every account back to its
// defaults.
const QString kSettingsKey = QStringLiteral("user:settings:%1");

// A static inside the function is built on first use, so it does not depend on the start-up order
// of other static objects.
QHash<QString, UserSettings> &cache()
{
    static QHash<QString, UserSettings> settings;
    return settings;
}

// A missing byte at the end of a shorter value reads as false.
bool readFlag(QDataStream &in)
{
    // Once a read has run past the end, the stream's status stays bad, so the flags after it read
    // as false too.
    quint8 byte = 0;
    in >> byte;
    return in.status() == QDataStream::Ok && byte != 0;
}

void writeFlag(QDataStream &out, bool flag) { out << quint8(flag ? 1 : 0); }

// Only the exact text "on" counts; "ON", "true" or 1 read as off.
bool isOn(const QVariant &value) { return value.toString() == QLatin1String("on"); }

}  // namespace

// With an empty pattern the value takes 20 bytes: two flags, four bytes of lock mode, four of text
// length and ten flags. Each character of the pattern adds two.
QByteArray UserSettings::toStored() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Fixed version and byte order keep the bytes the same whatever Qt release or processor writes
    // them.
    out.setVersion(QDataStream::Qt_5_4);
    out.setByteOrder(QDataStream::BigEndian);
    writeFlag(out, passcodeAuthTouchID);
    writeFlag(out, securityModeAutoClose);
    out << qint32(appLock) << appLockPattern;
    // This is the stored order, not the declaration order: sendDestroyReceipts comes before
    // sendRecvReadReceipts here. A new flag belongs at the end of both lists, or older values
    // would be read shifted.
    for (bool flag : {reservedFlag, screenshotPunish, secModeSwitchHidden, sendDestroyReceipts,
                      sendRecvReadReceipts, showReceiptsLabel, showFriendPhoneNumber, publicSwitch,
                      searchMeByPhoneNumber, searchMeByVelkId})
        writeFlag(out, flag);
    return bytes;
}

UserSettings UserSettings::fromStored(const QByteArray &bytes)
{
    UserSettings settings;
    // Several defaults are true, so an account with nothing stored must not go through the reads
    // below, which would turn them off.
    if (bytes.isEmpty())
        return settings;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_4);
    in.setByteOrder(QDataStream::BigEndian);
    settings.passcodeAuthTouchID = readFlag(in);
    settings.securityModeAutoClose = readFlag(in);
    qint32 appLock = 0;
    in >> appLock;
    // A number or text that was cut short is thrown away instead of being kept in part.
    settings.appLock = in.status() == QDataStream::Ok ? appLock : 0;
    QString pattern;
    in >> pattern;
    settings.appLockPattern = in.status() == QDataStream::Ok ? pattern : QString();
    // Must match the list in toStored; two names swapped here would exchange two settings without
    // any error.
    for (bool *flag : {&settings.reservedFlag, &settings.screenshotPunish, &settings.secModeSwitchHidden,
                       &settings.sendDestroyReceipts, &settings.sendRecvReadReceipts, &settings.showReceiptsLabel,
                       &settings.showFriendPhoneNumber, &settings.publicSwitch, &settings.searchMeByPhoneNumber,
                       &settings.searchMeByVelkId})
        *flag = readFlag(in);
    return settings;
}

// A key that is absent leaves its field as it was, so a partial map changes only what it names.
void UserSettings::applyServerMap(const QVariantMap &map)
{
    if (map.contains(QStringLiteral("appLock")))
        appLock = appLockModeFromText(map.value(QStringLiteral("appLock")).toString());
    if (map.contains(QStringLiteral("appLockPattern")))
        appLockPattern = map.value(QStringLiteral("appLockPattern")).toString();
    // Pairs each key with a pointer to its member, so one loop handles all the flags.
    const struct {
        const char *key;
        bool UserSettings::*field;
    } flags[] = {{"passcodeAuthTouchID", &UserSettings::passcodeAuthTouchID},
                 {"securityModeAutoClose", &UserSettings::securityModeAutoClose},
                 {"secModeSwitchHidden", &UserSettings::secModeSwitchHidden},
                 {"sendRecvReadReceipts", &UserSettings::sendRecvReadReceipts},
                 {"sendDestroyReceipts", &UserSettings::sendDestroyReceipts},
                 {"showReceiptsLabel", &UserSettings::showReceiptsLabel},
                 {"publicSwitch", &UserSettings::publicSwitch}};
    for (const auto &flag : flags) {
        const QString key = QString::fromLatin1(flag.key);
        if (map.contains(key))
            this->*flag.field = isOn(map.value(key));
    }
}

int UserSettings::appLockModeFromText(const QString &text)
{
    if (text == QLatin1String("vbkey"))
        return 2;
    if (text == QLatin1String("pattern"))
        return 3;
    if (text == QLatin1String("touchid"))
        return 1;
    // Any other text, the empty one included, turns the lock off.
    return 0;
}

QString currentUserJid()
{
    return Session::currentUsername() + QLatin1Char('@') + XmppServerInfo::instance()->xmppDomain;
}

// A reload overwrites the cached record, so changes not yet stored are lost.
UserSettings &userSetting(const QString &address, bool reload)
{
    QHash<QString, UserSettings> &settings = cache();
    auto found = settings.find(address);
    if (found != settings.end() && !reload)
        return found.value();
    const QByteArray stored = Local::infoDbGet(kSettingsKey.arg(address), false).toByteArray();
    // Defaults made from an empty value are cached as well, so the next call does not ask the
    // database again.
    return settings[address] = UserSettings::fromStored(stored);
}

// If the account has no cached record yet, it is read first and then written back.
void setUserSetting(const QString &address)
{
    Local::infoDbPut(kSettingsKey.arg(address), userSetting(address, false).toStored());
}

}  // namespace Xmpp
