#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

// The unambiguous byte forms that keys and MACs are derived over: every
// field of variable length goes with its length, so no two different field
// lists give the same bytes.

inline QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian<quint32>(value, bytes.data());
    return bytes;
}

inline QByteArray lengthPrefixed(const QByteArray &field)
{
    return bigEndian32(quint32(field.size())) + field;
}

inline QByteArray lengthPrefixed(const QString &field)
{
    return lengthPrefixed(field.toUtf8());
}
