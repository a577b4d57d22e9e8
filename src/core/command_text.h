#pragma once

#include <QString>

// Values of the single-instance records travel as plain ASCII: every UTF-16
// unit below 32, from 128 up, and "%" itself becomes "%" + four lowercase
// hex digits, so ";" never ends a value early and the local 8-bit encoding
// of either side does not matter.
QString encodeCommandText(const QString& text);

// The reverse. A "%" followed by fewer than four characters is kept as it is.
QString decodeCommandText(const QString& text);
