#pragma once

#include <QString>
#include <QStringList>

// Makes the copy of sent or received XML that may go into the traffic log.
//
// Always removed: the character data of SASL elements, the text and
// attribute values of anything named like a secret (password, digest, token,
// secret, key, key bundle, key data), the payloads of the custom IQs whose
// answers hold private key bundles, the value of the property that pushes
// the account's private settings, and whatever the chunk does not show
// the context of (a chunk that starts inside a stanza: its leading text and
// the elements it opens before its first stanza of its own). Removed unless
// keepPayloads is set: message bodies and other message payloads, custom IQ
// and presence payloads. Element names, ids and addressing stay, so the log
// still shows what travelled.
//
// Works on arbitrary chunks of the stream: truncated or ill-formed text never
// makes it keep more than it would for well-formed input.
namespace KXmppTrafficMask {

QString maskedCopy(const QString &xml, bool keepPayloads);

// The brief form for the log's lines: one piece per top-level element (a
// stanza, the stream's header, the part of a stanza a chunk began or ended
// inside), white space between them dropped; every kept text or attribute
// value longer than textLimit characters cut to its first textLimit, its
// full length noted ("...(N chars)"); of a dropped payload only its
// outermost element's name and namespace, a long namespace by its last part
// ("../properties"); attributes whose values are dropped left out, and the
// language and the stream's own namespace too. A message that only carries a
// receipt is the line "received <id> from|to <address>", one the server
// copies back to the resource that sent it "copy of own <id>" (not errors).
QStringList maskedStanzas(const QString &xml, bool keepPayloads, int textLimit);

} // namespace KXmppTrafficMask
