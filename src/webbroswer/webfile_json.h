#pragma once

#include <QByteArray>
#include <QString>

// Writes the web-file entries' compact JSON straight into bytes, exactly as
// the toolkit's JSON document writes them (members in key order, numbers as
// doubles in their shortest form, the same escapes), without building JSON
// objects for every entry of a long list.
namespace WebFileJson {

// A string value with its quotes.
void appendString(QByteArray& out, const QString& text);
// A whole number as the toolkit writes it (it keeps numbers as doubles).
void appendNumber(QByteArray& out, qint64 number);
void appendBool(QByteArray& out, bool value);
// The member name, quoted, and its colon, after a comma unless first.
void appendMemberName(QByteArray& out, const char* name, bool first = false);

}  // namespace WebFileJson
