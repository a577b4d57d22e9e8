#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

namespace Xmpp {

// An account's privacy and security choices, kept in the information
// database under "user:settings:<bare address>".
struct UserSettings {
    bool passcodeAuthTouchID = false;
    bool securityModeAutoClose = false;
    // 0 off, 1 fingerprint, 2 hardware key, 3 pattern.
    int appLock = 0;
    QString appLockPattern;
    bool reservedFlag = false;
    bool screenshotPunish = false;
    bool secModeSwitchHidden = false;
    bool sendRecvReadReceipts = true;
    bool sendDestroyReceipts = true;
    bool showReceiptsLabel = true;
    bool showFriendPhoneNumber = true;
    bool publicSwitch = false;
    bool searchMeByPhoneNumber = true;
    bool searchMeByVelkId = true;
    // From the private configuration; never stored.
    QString privateConfigText;

    // The stored form: a big-endian QDataStream (version 16) of the stored
    // fields in their fixed order.
    QByteArray toStored() const;
    // Fields missing at the end of a shorter value read as false, 0 or
    // empty; empty bytes give the defaults.
    static UserSettings fromStored(const QByteArray &bytes);
    // The server's map: booleans as "on", the app lock by its mode name.
    void applyServerMap(const QVariantMap &map);
    static int appLockModeFromText(const QString &text);
};

// The signed-in user's bare address.
QString currentUserJid();
// The account's cached record, read from the database on first use or when
// reload is set; callers change it in place, then store it. GUI thread.
UserSettings &userSetting(const QString &address, bool reload = false);
void setUserSetting(const QString &address);

}  // namespace Xmpp
