#pragma once

namespace Xmpp {

// What reading a received body found out about it. Verified and
// VerifiedUnbound mean end to end: the latter was written under the older
// format, which proves its sender and text but binds neither the names of
// the chat nor the stanza's metadata, and is shown as secure but older. A
// body of an old sender under the deployment's block cipher, a plain one,
// or one that failed its checks is never shown as secure, whatever the
// stanza claims. MemberKeyMissing is a group body whose writing member's
// identity key is not held yet: it is read again once the key is fetched.
// The values are stored with the message: never renumber them.
enum class SecureOutcome { Plain = 0, BlockCipher = 1, Verified = 2, Failed = 3, VerifiedUnbound = 4,
                           MemberKeyMissing = 5 };

inline bool isEndToEnd(SecureOutcome outcome)
{
    return outcome == SecureOutcome::Verified || outcome == SecureOutcome::VerifiedUnbound;
}

}  // namespace Xmpp
