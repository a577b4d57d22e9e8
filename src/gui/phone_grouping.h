#pragma once

#include <QString>
#include <QVector>

// The national part of a phone number regrouped as it is typed.
struct PhoneGrouping {
    QString text;
    int cursor = 0;
};

// Keeps at most 18 decimal digits (everything from the 19th on is dropped)
// and the separators space, "-", "(" and ")". With group lengths, the number
// starts with a space and has one before every group, unless the user typed
// a separator at that boundary; separators inside a group are dropped and
// digits after the last group follow without separators. The cursor, given
// in `now`, stays after the same character it followed.
PhoneGrouping groupPhoneNumber(const QString &now, int cursor, const QVector<int> &groups);

// The placeholder mask of group lengths: per group a space and as many
// MINUS SIGN characters (U+2212) as the group has digits.
QString phoneNumberMask(const QVector<int> &groups);
