#pragma once

#include <QByteArray>

#include <string>

// Wire bytes written the way captures show them: "0A 05 75 31".
inline QByteArray hexBytes(const char* text)
{
    return QByteArray::fromHex(text);
}

inline QByteArray toByteArray(const std::string& bytes)
{
    return QByteArray(bytes.data(), int(bytes.size()));
}
