#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace Xmpp {

// The login mechanisms an account may have used.
inline QString tokenLoginType() { return QStringLiteral("DRUV-DESKTOP"); }
inline QString passwordLoginType() { return QStringLiteral("DRUV-DESKTOP-SIGNATURE-PWD"); }

// One account that signed in on this machine. Times are milliseconds since
// the epoch, the duration milliseconds.
struct SavedAccount {
    QString username;
    QString password;
    QString loginType;
    qint64 activeTime = 0;
    qint64 lastManualLoginTime = 0;
    qint64 passwordSavedDuration = 0;
};

struct SavedAccountsContent {
    QHash<QString, SavedAccount> accounts;
    QString lastAccount;
    // 1, or 0 for a file of the first format (names and times only).
    int version = 1;
};

// The saved-accounts file: a compact JSON object whose "data" is the
// account list under the block cipher, "size" the list's plain length.
//
// Reads the file's bytes into an empty content. False, with no accounts,
// for a file that does not parse, a "size" below 1 or beyond what the
// cipher text holds, or a list that does not decipher to a JSON array; the
// last account is taken once "size" is at least 1. The first format's
// entries take "timestamp" as their last manual login, now when it is not
// positive. Entries without a name are passed over.
bool readSavedAccountsFile(const QByteArray& bytes, qint64 now, SavedAccountsContent* content);

// The file's bytes for the accounts, in the current format. False (and no
// bytes) when the list cannot be enciphered: it is never written in the clear.
bool buildSavedAccountsFile(const SavedAccountsContent& content, QByteArray* bytes);

}  // namespace Xmpp
