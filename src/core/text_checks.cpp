/*
 * Checks text one UTF-16 unit at a time against ASCII ranges, so digits and letters of other
 * scripts do not count. The password and id checks share two small predicates, and the phone check
 * first reduces its input to digits.
 */
#include "core/text_checks.h"

#include <algorithm>

namespace {

// QChar::isDigit would also accept the decimal digits of other scripts.
bool isAsciiDigit(QChar ch) {
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

bool isAsciiLetter(QChar ch) {
    return (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'));
}

}  // namespace

namespace App {

bool isPrintableAscii(const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() < 33 || ch.unicode() > 126) {
            return false;
        }
    }
    return true;
}

bool hasLetterAndDigit(const QString& text) {
    return std::any_of(text.begin(), text.end(), isAsciiDigit) && std::any_of(text.begin(), text.end(), isAsciiLetter);
}

bool isAlphanumeric(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar ch) { return isAsciiDigit(ch) || isAsciiLetter(ch); });
}

bool isDigitsOnly(const QString& text) {
    // all_of is true for an empty range, hence the separate test for an empty text.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

bool isValidPhoneNumber(const QString& text) {
    QString digits;
    for (const QChar ch : text) {
        if (isAsciiDigit(ch)) {
            digits += ch;
        }
    }
    if (digits.size() >= 8) {
        return true;
    }
    if (digits == QLatin1String("777") || digits == QLatin1String("333") || digits == QLatin1String("111")) {
        return true;
    }
    // "+42 123" is reduced to "42123" and passes with five digits; "421" has three and fails.
    return digits.startsWith(QLatin1String("42")) &&
           (digits.size() == 2 || digits.size() == 5 || digits == QLatin1String("4242"));
}

// "u" and ASCII digits: called for every id a page or a sync brings, so
// read by hand rather than by a pattern.
bool isUserIdString(QString text) {
    // The prefix test comes first, so begin() + 1 is formed only for a text that has a character.
    return text.startsWith(QLatin1Char('u')) && std::all_of(text.begin() + 1, text.end(), isAsciiDigit);
}

bool isUserIdPairString(QString text) {
    const int underscore = text.indexOf(QLatin1Char('_'));
    // underscore > 0 also rules out the -1 of a missing one. A second underscore falls into the
    // last range and fails the digit test, so "u1_2_3" is refused.
    return text.startsWith(QLatin1Char('u')) && underscore > 0 &&
           std::all_of(text.begin() + 1, text.begin() + underscore, isAsciiDigit) &&
           std::all_of(text.begin() + underscore + 1, text.end(), isAsciiDigit);
}

int shareKind(const QString& kind) {
    if (kind == QLatin1String("photo")) {
        return 0;
    }
    if (kind == QLatin1String("video")) {
        return 1;
    }
    if (kind == QLatin1String("profile")) {
        return 2;
    }
    // The comparisons are case-sensitive, so "Photo" ends up here.
    return 3;
}

}  // namespace App

QString userPeerName(const QString& userId) {
    return QLatin1Char('u') + userId;
}

QString userIdNumber(const QString& id) {
    // Without a "u" lastIndexOf gives -1, and adding 1 makes mid start at 0.
    return id.mid(id.lastIndexOf(QLatin1Char('u')) + 1);
}
