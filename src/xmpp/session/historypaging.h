#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Which stretch of a chat session's history to ask the server for. The
// server numbers each session's messages without gaps; "held" is the number
// of the newest message the client holds for the peer (0 for none), "last"
// the session's newest number as the server reports it, "first" the oldest
// it still keeps. Numbers are 64-bit throughout.
namespace Xmpp {

// A sessionmessage request: from seqNo, length messages towards newer ones
// (positive) or older ones (negative).
struct HistoryStretch {
    quint64 seqNo = 0;
    qint64 length = 0;
    bool operator==(const HistoryStretch &other) const { return seqNo == other.seqNo && length == other.length; }
};

// The most messages one pull fetches: a longer stretch is left as a gap in
// the chat's chain, which the older pages fill as the history pages into it.
constexpr quint64 kCatchUpLimit = 1000;
constexpr quint64 kOlderPageLength = 20;
// The server cuts an answer short at its size budget; a pull towards newer
// messages asks on from where the answer ended at most this often, and
// what is still missing then stays a gap for the older pages.
constexpr int kPullFollowUps = 16;

// A received message numbered more than one above the held newest asks for
// the numbers from held up; past the pull limit only the newest page below
// the received message is asked for. What is held always stays: the number
// comes from outside, and a secure message cannot be read a second time
// from the server's copy.
std::optional<HistoryStretch> gapFillStretch(quint64 held, quint64 received);
// What the changed-session sync asks for an updated session: the missing
// messages, at most the newest page of them.
std::optional<HistoryStretch> catchUpStretch(quint64 held, quint64 last, quint64 first);
// A session the sync reports as new: its newest message alone.
std::optional<HistoryStretch> newSessionStretch(quint64 last, quint64 first);

// What a pull towards newer messages asks next once its answer ended at
// newestReceived (0: it brought nothing) before the stretch asked for did:
// the rest of that stretch. None when the stretch is filled, nothing came,
// or for a pull towards older messages.
std::optional<HistoryStretch> continuedStretch(const HistoryStretch &asked, quint64 newestReceived);

// A page of up to count (20) older messages below the oldest one shown,
// down to the session's first number or to the newest one held below a
// gap (heldBelow, 0 for none); none while disconnected, at the session's
// start, with nothing missing below or while a page is pending.
std::optional<HistoryStretch> olderPageStretch(bool connected, quint64 oldestShown, quint64 first, quint64 heldBelow,
                                               bool pagePending, quint64 count = kOlderPageLength);

// "<own user>_<peer>": the session id of every request naming a session.
QString sessionIdOf(const QString &owner, const QString &peer);
// The peer of a session id: the second of two "_" parts, the last two of
// three joined again (bot names hold one "_"), else none (empty).
QString peerOfSessionId(const QString &sessionId);

}  // namespace Xmpp
