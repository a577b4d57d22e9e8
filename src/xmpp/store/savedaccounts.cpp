#include "xmpp/store/savedaccounts.h"

#include "core/file_sync.h"
#include "core/logs.h"
#include "core/private_paths.h"
#include "storage/mapfile.h"
#include "storage/storagepaths.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <limits>

namespace Xmpp {
namespace {

constexpr int kKeptAccounts = 10;
constexpr int kRecentAccounts = 5;
constexpr qint64 kMigratedPasswordDuration = 3153600000000LL;  // 36 500 days

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

SavedAccounts* SavedAccounts::instance() {
    static SavedAccounts store(defaultPath());
    return &store;
}

QString SavedAccounts::defaultPath() {
    const QByteArray folder = QDir(Local::workingDir()).absolutePath().toUtf8();
    return Local::workingDir() + QStringLiteral("kdata/") +
           QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Md5).toHex());
}

LegacyLogin SavedAccounts::mapLegacyLogin() {
    return {Local::legacyLoginAccount(), Local::legacyLoginCredential(), Local::legacyLoginMechanism()};
}

SavedAccounts::SavedAccounts(const QString& path, Clock now, const LegacyLogin& legacy)
    : path_(path), now_(now ? std::move(now) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); })) {
    // Reading never writes: the file changes with the next change.
    const QByteArray bytes = readFile(path_);
    if (!readSavedAccountsFile(bytes, now_(), &content_)) {
        content_.accounts.clear();
        if (!bytes.isEmpty()) {
            LOG_WARNING(QStringLiteral("saved accounts file '%1' does not read (damaged, or another data key); "
                                       "it is kept as '%2' when replaced")
                            .arg(path_, asidePath()));
            keepAside_ = true;
        }
        return;
    }
    if (content_.version == 0) {
        applyLegacyLogin(legacy);
    }
}

void SavedAccounts::applyLegacyLogin(const LegacyLogin& legacy) {
    content_.lastAccount = legacy.account;
    const auto entry = content_.accounts.find(legacy.account);
    if (legacy.account.isEmpty() || legacy.mechanism.isEmpty() || entry == content_.accounts.end()) {
        return;
    }
    entry->loginType = legacy.mechanism;
    if (legacy.mechanism == passwordLoginType() && !legacy.credential.isEmpty()) {
        entry->password = legacy.credential;
        entry->lastManualLoginTime = entry->activeTime;
        entry->passwordSavedDuration = kMigratedPasswordDuration;
    }
}

void SavedAccounts::setLastAccount(const QString& name) {
    if (content_.lastAccount != name) {
        content_.lastAccount = name;
        write();
    }
}

void SavedAccounts::insertAccount(const QString& name, qint64 time) {
    const qint64 now = now_();
    const auto entry = content_.accounts.find(name);
    SavedAccount& account = entry != content_.accounts.end() ? *entry : content_.accounts[name];
    if (entry == content_.accounts.end()) {
        account.username = name;
        // Active from its first sign-in: with ten accounts saved, a new one
        // that counted as never active would be the one the write drops.
        account.activeTime = activityStamp();
    }
    account.lastManualLoginTime = time > 0 ? time : now;
}

void SavedAccounts::add(const QString& name) {
    insertAccount(name, 0);
    write();
}

QStringList SavedAccounts::sortedNames() {
    QList<const SavedAccount*> order;
    for (const SavedAccount& account : qAsConst(content_.accounts)) {
        order.append(&account);
    }
    // Equal times fall back to the name, so the same store always keeps
    // the same ten.
    std::sort(order.begin(), order.end(), [](const SavedAccount* a, const SavedAccount* b) {
        return a->activeTime != b->activeTime ? a->activeTime > b->activeTime : a->username < b->username;
    });
    QStringList names;
    for (const SavedAccount* account : qAsConst(order)) {
        names.append(account->username);
    }
    for (int i = kKeptAccounts; i < names.size(); ++i) {
        content_.accounts.remove(names.at(i));
    }
    return names.mid(0, kKeptAccounts);
}

QStringList SavedAccounts::recentAccounts() {
    return sortedNames().mid(0, kRecentAccounts);
}

void SavedAccounts::setPassword(const QString& name, const QString& credential) {
    const auto entry = content_.accounts.find(name);
    if (entry != content_.accounts.end() && entry->password != credential) {
        entry->password = credential;
        write();
    }
}

void SavedAccounts::updateKeptPassword(const QString& name, const QString& credential) {
    if (!content_.accounts.value(name).password.isEmpty()) {
        setPassword(name, credential);
    }
}

void SavedAccounts::setPasswordSavedDuration(const QString& name, qint64 milliseconds) {
    const auto entry = content_.accounts.find(name);
    if (entry != content_.accounts.end() && entry->passwordSavedDuration != milliseconds) {
        entry->passwordSavedDuration = milliseconds;
        write();
    }
}

void SavedAccounts::setLoginType(const QString& name, const QString& mechanism) {
    const auto entry = content_.accounts.find(name);
    if (entry != content_.accounts.end() && entry->loginType != mechanism) {
        entry->loginType = mechanism;
        write();
    }
}

void SavedAccounts::touchActive(const QString& name) {
    const auto entry = content_.accounts.find(name);
    if (entry != content_.accounts.end()) {
        entry->activeTime = activityStamp();
        write();
    }
}

qint64 SavedAccounts::activityStamp() const {
    // The times only order the accounts. With the clock set back, now lies
    // behind the activity saved before, and the account in use would count
    // as the oldest: out of the recent list, and a first sign-in with ten
    // others saved dropped by the very write that records it.
    qint64 newest = std::numeric_limits<qint64>::min();
    for (const SavedAccount& account : qAsConst(content_.accounts)) {
        newest = std::max(newest, account.activeTime);
    }
    const qint64 now = now_();
    return newest < now || newest == std::numeric_limits<qint64>::max() ? now : newest + 1;
}

QString SavedAccounts::password(const QString& name) const {
    return content_.accounts.value(name).password;
}

QString SavedAccounts::loginType(const QString& name) const {
    return content_.accounts.value(name).loginType;
}

qint64 SavedAccounts::passwordSavedDuration(const QString& name) const {
    return content_.accounts.value(name).passwordSavedDuration;
}

bool SavedAccounts::isPasswordValid(const QString& name) const {
    const auto entry = content_.accounts.constFind(name);
    if (entry == content_.accounts.constEnd()) {
        return false;
    }
    if (entry->loginType == tokenLoginType()) {
        return true;
    }
    if (entry->loginType != passwordLoginType() || entry->password.isEmpty()) {
        return false;
    }
    qint64 elapsed = 0;
    if (__builtin_sub_overflow(now_(), entry->lastManualLoginTime, &elapsed)) {
        return false;
    }
    return elapsed > 0 && elapsed <= entry->passwordSavedDuration;
}

QString SavedAccounts::asidePath() const {
    return path_ + QStringLiteral(".unreadable");
}

void SavedAccounts::write() {
    sortedNames();
    QByteArray bytes;
    if (!buildSavedAccountsFile(content_, &bytes)) {
        LOG_ERROR(QStringLiteral("App Error: saved accounts not written: the list could not be enciphered "
                                 "(no data key set?); the previous file stays"));
        return;
    }
    const QString folder = QFileInfo(path_).absolutePath();
    if (!PrivatePaths::makeFolder(folder)) {
        LOG_ERROR(QStringLiteral("App Error: saved accounts not written: no folder '%1'").arg(folder));
        return;
    }
    // The accounts of a file that did not read may read again under the
    // right data key: they are not written over.
    if (keepAside_) {
        QFile::remove(asidePath());
        if (!QFile::rename(path_, asidePath())) {
            LOG_ERROR(QStringLiteral("App Error: saved accounts not written: '%1' cannot be kept aside").arg(path_));
            return;
        }
        keepAside_ = false;
    }
    // QSaveFile writes through a link into the link's folder; a link at the
    // name is not ours, so it goes and our own file takes its place.
    if (QFileInfo(path_).isSymLink()) {
        QFile::remove(path_);
    }
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        LOG_ERROR(QStringLiteral("App Error: saved accounts not written: '%1' cannot be opened").arg(path_));
        return;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes);
    if (!FileSync::commitDurably(file)) {
        LOG_ERROR(QStringLiteral("App Error: saved accounts could not be written safely to '%1'").arg(path_));
    }
}

}  // namespace Xmpp
