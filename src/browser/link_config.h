#pragma once

#include <QByteArray>

// Applies one config record of the messenger to the style store: the record's
// name and its decoded payload. Unknown names, and values the setting ignores
// (an empty text, a number that is 0 or not one, a list too short), change
// nothing. Picture payloads are image-file bytes; undecodable ones are stored
// as an empty picture all the same.
void applyLinkConfig(const QByteArray& name, const QByteArray& payload);

// Applies one event's flag to the style store; false for names without one.
bool applyLinkFlag(const QByteArray& name, bool flag);
