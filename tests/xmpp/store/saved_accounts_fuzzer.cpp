// The saved-accounts reader over any file, and over any deciphered list of a
// well-formed file of either format (the first byte picks which); whatever
// reads must write and read back the same.
#include "xmpp/e2e/datablockcipher.h"
#include "xmpp/store/savedaccountsfile.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>

namespace {

// The version is left out, because a file of the older format is written back as the current one.
bool sameAccounts(const Xmpp::SavedAccountsContent &a, const Xmpp::SavedAccountsContent &b)
{
    if (a.accounts.size() != b.accounts.size() || a.lastAccount != b.lastAccount)
        return false;
    for (const Xmpp::SavedAccount &account : a.accounts) {
        // value() gives a default account for a missing name, which the username comparison then
        // catches.
        const Xmpp::SavedAccount other = b.accounts.value(account.username);
        if (other.username != account.username || other.password != account.password
            || other.loginType != account.loginType || other.activeTime != account.activeTime
            || other.lastManualLoginTime != account.lastManualLoginTime
            || other.passwordSavedDuration != account.passwordSavedDuration)
            return false;
    }
    return true;
}

QByteArray wellFormedFile(const QByteArray &list, bool current)
{
    QByteArray cipher;
    dataBlockEncrypt(list, cipher);
    QJsonObject file{{QStringLiteral("data"), QString::fromLatin1(cipher.toBase64())},
                     {QStringLiteral("size"), list.size()},
                     {QStringLiteral("tmpl"), QStringLiteral("last")}};
    // Without this member the file counts as the older format.
    if (current)
        file.insert(QStringLiteral("ver"), 1);
    return QJsonDocument(file).toJson(QJsonDocument::Compact);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Static, so the key is set once for the whole run and each input meets the same one.
    static const bool keyed = setDataBlockKey(QByteArray(32, 'k'), QByteArray(16, 'i'));
    if (!keyed || size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    // A first byte of 100 passes the rest on raw; 130 wraps it in a current file, 131 in an older
    // one.
    const QByteArray file = data[0] < 128 ? bytes : wellFormedFile(bytes, data[0] % 2 == 0);
    Xmpp::SavedAccountsContent content;
    // Refusing input is a normal outcome; only accepted content goes on to the round trip.
    if (!Xmpp::readSavedAccountsFile(file, 1700000000000, &content))
        return 0;
    QByteArray written;
    if (!Xmpp::buildSavedAccountsFile(content, &written))
        __builtin_trap();
    Xmpp::SavedAccountsContent again;
    // Reading back at time 1 instead of the first time exposes any stamp taken from the clock
    // rather than from the file.
    if (!Xmpp::readSavedAccountsFile(written, 1, &again) || again.version != 1 || !sameAccounts(content, again))
        __builtin_trap();
    return 0;
}
