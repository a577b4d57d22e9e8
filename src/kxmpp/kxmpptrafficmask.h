#pragma once

#include <QString>

// Makes the copy of sent or received XML that may go into the traffic log.
//
// Always removed: the character data of SASL elements, and the text and
// attribute values of anything named like a secret (password, digest, token,
// secret, key, key bundle). Removed unless keepPayloads is set: message bodies and other
// message payloads, custom IQ payloads, and text whose context the chunk does
// not show (a chunk that starts inside an element). Element names, ids and
// addressing stay, so the log still shows what travelled.
//
// Works on arbitrary chunks of the stream: truncated or ill-formed text never
// makes it keep more than it would for well-formed input.
namespace KXmppTrafficMask {

QString maskedCopy(const QString &xml, bool keepPayloads);

} // namespace KXmppTrafficMask
