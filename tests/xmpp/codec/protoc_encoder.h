#pragma once

#include <QByteArray>
#include <QString>

// The wire bytes that protoc makes of a schema message written in protobuf
// text form: an encoder that shares nothing with the builders under test.
// Fails the running test when protoc cannot be run or refuses the text.
QByteArray protocEncode(const char *messageName, const QString &text);
