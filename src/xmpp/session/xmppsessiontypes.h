#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace Xmpp {

// A peer id passed as text: "u" and digits a user, "u", digits, "_" and
// digits a group, "bot_..." a bot, other names channels or the
// customer-service account.
using PeerName = QString;

// A message sequence number as carried in lists of them (cloud-notes filing,
// session presences); a message's own number is unsigned 64-bit.
using SeqNo = qint32;

// A pull of a chat session's messages that waits for the peer's key bundle.
struct PendingPull
{
    enum Kind { HistoryPage = 1, SessionPull = 2 };
    int kind = 0;
    QString sessionId;
    // Kept whole: a number past 32 bits would name another stretch.
    qint64 seqNo = 0;
    // Negative: counted back from seqNo.
    qint64 length = 0;
    // The stretch ends below a message the server numbered, so an answer
    // that ends before it was cut short.
    bool endNumbered = false;
};

// Parks the pull unless the same one waits already: each message that
// arrives before the keys, and each return of the connection while their
// query is unanswered, asks for the same stretch again.
inline void parkPullOnce(QList<PendingPull> &parked, const PendingPull &pull)
{
    for (const PendingPull &waiting : qAsConst(parked))
        if (waiting.kind == pull.kind && waiting.seqNo == pull.seqNo && waiting.length == pull.length
            && waiting.endNumbered == pull.endNumbered)
            return;
    parked.append(pull);
}

// Why a login failed, as the login screens show it.
enum XmppAuthFailCode : int {
    AuthFailUnknown = 0,
    AuthFailBadPassword = 401,
    AuthFailAccountLocked = 403,
    AuthFailConflict = 409,
    AuthFailTooManySessions = 998,
    AuthFailServerError = 1001,
    AuthFailPartnerLogin = 1002,
    AuthFailUnsupportedEdition = 1003,
    AuthFailConnection = 9999,
};

// What ended a stream.
enum XmppStreamError : int {
    StreamErrorSessionEnded = 1,
    StreamErrorAccountLocked = 2,
    StreamErrorOther = 999,
};

}  // namespace Xmpp
