#pragma once

#include <QString>
#include <QVector>

// The grouping of phone numbers of a calling code: empty when no calling
// code is recognised at the start of the digits; else the length of the
// recognised code, then the digit-group lengths of the national number (for
// the code 1: 1, 3, 3, 4). Characters other than digits are not read.
namespace Intro {

QVector<int> phoneGroupLengths(const QString& codeDigits);

}  // namespace Intro
