#pragma once

#include <QByteArray>
#include <QString>

namespace Xmpp {

// The chat account a partner platform's sign-on answer names.
struct PartnerAccount
{
    QString name;
    QString password;
    // The partner's own id of the user (quorb only).
    QString partnerUserId;
    // A name of digits and a password (and for quorb the user id).
    bool valid = false;
};

enum class PartnerFormat { Korvandis = 1, Mersalo = 2, Quorb = 3 };

PartnerAccount readPartnerAccount(PartnerFormat format, const QByteArray &reply);

// What the desktop login request's answer says: the return code to emit
// (0 with the session id), or no signal at all is never the outcome.
struct DesktopLoginAnswer
{
    int returnCode = 0;
    QString text;
};

// A body that is no JSON object, or success without a session id, counts
// as a failed request (131476): the login screen must hear of it.
DesktopLoginAnswer readDesktopLoginAnswer(const QByteArray &reply);

}  // namespace Xmpp
