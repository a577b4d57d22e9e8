#pragma once

#include <QByteArray>
#include <QVariant>

// The QDataStream form (stream version 5.4) of a QVariant, the plain text of
// every stored value. Texts, byte arrays, text lists, booleans and numbers,
// nearly all that is stored, are written and read here directly, without a
// stream and device made for each value; every other value goes through
// QDataStream. Both give the same bytes and the same values.
namespace Local {

// Appends the stream form of value to out. False when the stream refuses
// the value or out would grow past what a QByteArray holds.
bool appendVariantStream(const QVariant& value, QByteArray& out);

// The value whose stream form starts the size bytes at data (bytes after it
// are ignored, as a stream ignores them); invalid when they hold none, as
// when the stream reports them damaged.
QVariant readVariantStream(const char* data, int size);

}  // namespace Local
