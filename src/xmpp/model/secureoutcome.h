#pragma once

namespace Xmpp {

// What reading a received body found out about it. Only Verified means end
// to end: a body of an old sender under the deployment's block cipher, a
// plain one, or one that failed its checks is never shown as secure,
// whatever the stanza claims.
enum class SecureOutcome { Plain, BlockCipher, Verified, Failed };

}  // namespace Xmpp
