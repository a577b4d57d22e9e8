#pragma once

#include "xmpp/store/savedaccountsfile.h"

#include <QStringList>

#include <functional>

namespace Xmpp {

// The login record an old per-user map carried: read only to move it here.
struct LegacyLogin {
    QString account;
    QString credential;
    QString mechanism;
};

// The accounts that signed in on this machine, for the login screens and
// the automatic sign-in: their mechanism, the saved password and how long it
// may be used, when each was last active, and the last account. Kept in one
// file in the data folder whose list is under the block cipher; with no
// cipher key set, or when enciphering fails, nothing is written and the
// file stays as it was. Written after every change, through a new file that
// replaces the old one whole; one that did not read is first moved aside.
// GUI thread.
class SavedAccounts {
public:
    using Clock = std::function<qint64()>;

    // Made and read on first use, from the data folder of the working folder.
    static SavedAccounts* instance();
    // The data folder + MD5 hex of the working folder's absolute path.
    static QString defaultPath();

    // Reads the file at path (a first-format file also takes the legacy
    // login record). now gives milliseconds since the epoch.
    explicit SavedAccounts(const QString& path, Clock now = Clock(), const LegacyLogin& legacy = mapLegacyLogin());

    QString lastAccount() const { return content_.lastAccount; }
    void setLastAccount(const QString& name);

    // Creates the entry when absent and stamps its manual sign-in now.
    void add(const QString& name);
    // The first five of sortedNames.
    QStringList recentAccounts();
    // Up to ten names, newest activity first; the others are dropped.
    QStringList sortedNames();

    // For an existing entry; the file is written when the value changes.
    void setPassword(const QString& name, const QString& credential);
    // The session's new password for an account that keeps one; one whose
    // password was not to be remembered stays without it.
    void updateKeptPassword(const QString& name, const QString& credential);
    void setPasswordSavedDuration(const QString& name, qint64 milliseconds);
    void setLoginType(const QString& name, const QString& mechanism);
    void touchActive(const QString& name);

    // Empty or 0 for a name without an entry.
    QString password(const QString& name) const;
    QString loginType(const QString& name) const;
    qint64 passwordSavedDuration(const QString& name) const;

    // Whether the account may sign in without asking: a token account, or a
    // saved password whose time since the manual sign-in is more than 0
    // and at most the saved duration.
    bool isPasswordValid(const QString& name) const;

    // Moves an old map's login record into the store.
    void applyLegacyLogin(const LegacyLogin& legacy);

    // The legacy record of the per-user map read last.
    static LegacyLogin mapLegacyLogin();

private:
    void insertAccount(const QString& name, qint64 time);
    // Now, or just after the newest saved activity when the clock stands
    // behind it.
    qint64 activityStamp() const;
    void write();
    // Where a file that did not read goes when the first write replaces it.
    QString asidePath() const;

    QString path_;
    Clock now_;
    SavedAccountsContent content_;
    bool keepAside_ = false;
};

}  // namespace Xmpp
