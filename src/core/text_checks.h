#pragma once

#include <QString>

// Character rules of passwords, phone numbers and ids. Pure; any thread.
namespace App {

// Every character in 33..126 (no blank); true for an empty text.
bool isPrintableAscii(const QString& text);

// At least one ASCII digit and one ASCII letter.
bool hasLetterAndDigit(const QString& text);

// Every character 0-9, A-Z or a-z; true for an empty text.
bool isAlphanumeric(const QString& text);

// Not empty and every character 0-9.
bool isDigitsOnly(const QString& text);

// Eight or more digits once everything else is removed, or one of the short
// service numbers (777, 333, 111, 42, 4242, and five digits starting 42).
bool isValidPhoneNumber(const QString& text);

// "u" + digits: the id form of a user.
bool isUserIdString(QString text);

// "u" + digits + "_" + digits: the id form of a group.
bool isUserIdPairString(QString text);

// Kind of a shared web page: 0 "photo", 1 "video", 2 "profile", 3 other.
int shareKind(const QString& kind);

}  // namespace App

// The peer name of a user id: "u" + the id (the form isUserIdString accepts
// when the id is digits).
QString userPeerName(const QString& userId);

// The number of a user id: what follows its last "u" (case-sensitive), the
// whole id when it has none; "u1u2" gives "2".
QString userIdNumber(const QString& id);
