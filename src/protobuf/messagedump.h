#pragma once

#include <QByteArray>
#include <QString>

// Readable text of a captured payload, for a developer at a terminal: the
// parse outcome, then every field by name and every unknown field by number.
// Fields that carry passcodes, tokens, private keys or lock patterns show only
// their length. Goes through descriptors and reflection, so it is never used
// on the messenger's own paths, and never for logging.
namespace Protobuf {

// Fills *text and returns true when typeName names a message of the schema
// (even when the payload does not parse: what was read is shown); otherwise
// returns false with the reason in *text.
bool dumpMessage(const QByteArray& typeName, const QByteArray& base64Text, QString* text);

}  // namespace Protobuf
