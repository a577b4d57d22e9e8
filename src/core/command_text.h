#pragma once

#include <QString>

// Values of the single-instance records travel as plain ASCII: every UTF-16
// unit below 32, from 128 up, "%" itself and the record end ";" become "%" +
// four lowercase hex digits, so a value (a file path may hold ";") never
// ends its record early and the local 8-bit encoding of either side does
// not matter. Any decoder of the "%" form reads the escaped ";" back.
QString encodeCommandText(const QString& text);

// The reverse. A "%" followed by fewer than four characters is kept as it is.
QString decodeCommandText(const QString& text);
