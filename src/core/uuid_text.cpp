/*
 * Makes UUID text either through Qt's createUuid or from 128 bits of the global generator.
 */
#include "core/uuid_text.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QUuid>

QString newUuidString() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString newQuickUuidString() {
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    QByteArray bytes(reinterpret_cast<const char*>(words), sizeof words);
    // Version 4, variant 1, as the system's UUIDs.
    bytes[6] = char((bytes[6] & 0x0f) | 0x40);
    // Sets the top two bits to 10 and keeps the rest: 0xff becomes 0xbf.
    bytes[8] = char((bytes[8] & 0x3f) | 0x80);
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}
