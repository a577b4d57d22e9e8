#pragma once

#include "protoc_encoder.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

// Bytes as "0a 05 75 31", which is how failures print them.
inline std::string hexOf(const QByteArray &bytes)
{
    return bytes.toHex(' ').toStdString();
}

// The raw bytes behind a builder's base64 text.
inline QByteArray wireBytes(const QByteArray &base64)
{
    return QByteArray::fromBase64(base64);
}

inline std::string wireHex(const QByteArray &base64)
{
    return hexOf(wireBytes(base64));
}

// One builder call beside the message it must produce, in protobuf text form.
struct CodecCase {
    const char *name;
    QByteArray base64;  // what the builder returned
    const char *message;
    const char *text;
};

// Each builder's text is plain base64 and decodes to exactly protoc's bytes.
inline void expectEncodedAsProtocDoes(std::initializer_list<CodecCase> cases)
{
    for (const CodecCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = QByteArray::fromBase64Encoding(c.base64, QByteArray::AbortOnBase64DecodingErrors);
        ASSERT_TRUE(decoded) << c.base64.constData();
        EXPECT_EQ(hexOf(decoded.decoded), hexOf(protocEncode(c.message, QString::fromUtf8(c.text))));
    }
}
