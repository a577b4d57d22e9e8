#include "xmpp/store/savedaccountsfile.h"

#include "xmpp/e2e/datablockcipher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace Xmpp {
namespace {

// The member's value as a whole number of milliseconds; 0 for anything
// else, including numbers no 64-bit value holds.
qint64 millisOf(const QJsonValue& value) {
    const double number = value.toDouble();
    constexpr double kLimit = 9.2e18;
    return std::isfinite(number) && std::fabs(number) < kLimit ? qint64(number) : 0;
}

SavedAccount& entryFor(SavedAccountsContent* content, const QString& name) {
    SavedAccount& account = content->accounts[name];
    account.username = name;
    return account;
}

}  // namespace

bool readSavedAccountsFile(const QByteArray& bytes, qint64 now, SavedAccountsContent* content) {
    const QJsonObject file = QJsonDocument::fromJson(bytes).object();
    const double size = file.value(QLatin1String("size")).toDouble();
    if (!(size >= 1) || size > std::numeric_limits<int>::max()) {
        return false;
    }
    content->lastAccount = file.value(QLatin1String("tmpl")).toString();
    const QByteArray cipher = QByteArray::fromBase64(file.value(QLatin1String("data")).toString().toLatin1());
    QByteArray plain;
    if (!dataBlockDecrypt(cipher, plain, int(size))) {
        return false;
    }
    QJsonParseError error{};
    const QJsonDocument list = QJsonDocument::fromJson(plain, &error);
    if (error.error != QJsonParseError::NoError || !list.isArray()) {
        return false;
    }
    content->version = file.value(QLatin1String("ver")).toDouble() > 0 ? 1 : 0;
    for (const QJsonValue& element : list.array()) {
        const QJsonObject record = element.toObject();
        const QString name = record.value(QLatin1String("username")).toString();
        if (name.isEmpty()) {
            continue;
        }
        SavedAccount& account = entryFor(content, name);
        if (content->version > 0) {
            account.password = record.value(QLatin1String("password")).toString();
            account.loginType = record.value(QLatin1String("loginType")).toString();
            account.activeTime = millisOf(record.value(QLatin1String("activeTime")));
            account.lastManualLoginTime = millisOf(record.value(QLatin1String("lastManualLoginTime")));
            account.passwordSavedDuration = millisOf(record.value(QLatin1String("passwrodSavedDuration")));
        } else {
            const qint64 stamp = millisOf(record.value(QLatin1String("timestamp")));
            account.lastManualLoginTime = stamp > 0 ? stamp : now;
        }
    }
    return true;
}

bool buildSavedAccountsFile(const SavedAccountsContent& content, QByteArray* bytes) {
    QJsonArray list;
    for (const SavedAccount& account : content.accounts) {
        list.append(QJsonObject{
            {QStringLiteral("username"), account.username},
            {QStringLiteral("password"), account.password},
            {QStringLiteral("loginType"), account.loginType},
            {QStringLiteral("activeTime"), double(account.activeTime)},
            {QStringLiteral("lastManualLoginTime"), double(account.lastManualLoginTime)},
            {QStringLiteral("passwrodSavedDuration"), double(account.passwordSavedDuration)},
        });
    }
    const QByteArray plain = QJsonDocument(list).toJson(QJsonDocument::Compact);
    QByteArray cipher;
    if (!dataBlockEncrypt(plain, cipher)) {
        return false;
    }
    const QJsonObject file{
        {QStringLiteral("data"), QString::fromLatin1(cipher.toBase64())},
        {QStringLiteral("size"), plain.size()},
        {QStringLiteral("ver"), 1},
        {QStringLiteral("tmpl"), content.lastAccount},
    };
    *bytes = QJsonDocument(file).toJson(QJsonDocument::Compact);
    return true;
}

}  // namespace Xmpp
