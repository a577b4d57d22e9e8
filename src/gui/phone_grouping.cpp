/*
 * Rebuilds a typed number character by character, tracking which group the next digit belongs to,
 * and returns the new text with the cursor carried over.
 */
#include "gui/phone_grouping.h"

namespace {

constexpr int kMaxDigits = 18;

bool isSeparator(QChar ch) {
    return ch == QLatin1Char(' ') || ch == QLatin1Char('-') || ch == QLatin1Char('(') || ch == QLatin1Char(')');
}

} // namespace

PhoneGrouping groupPhoneNumber(const QString &now, int cursor, const QVector<int> &groups) {
    int digits = 0;
    for (const QChar ch : now) {
        digits += ch.isDigit() ? 1 : 0;
    }
    digits = qMin(digits, kMaxDigits);

    QString result;
    result.reserve(now.size() + groups.size());
    int newPos = -1;
    bool inPart = !groups.isEmpty();
    int part = -1;
    int leftInPart = 0;
    const auto nextPart = [&](int used) {
        ++part;
        inPart = part < groups.size();
        leftInPart = inPart ? groups[part] - used : 0;
    };
    for (int i = 0; i < now.size(); ++i) {
        if (i == cursor && newPos < 0) {
            // The length built so far, taken before a space is inserted: in " 1234" with cursor 4
            // and a first group of 3, the cursor stays right after the 3.
            newPos = result.size();
        }
        const QChar ch = now[i];
        if (ch.isDigit()) {
            if (!digits) {
                break;
            }
            --digits;
            if (inPart) {
                if (leftInPart) {
                    --leftInPart;
                } else {
                    // A digit beyond a full group opens the next one and counts as its first,
                    // hence nextPart(1): groups 3 and 3 turn "1234" into " 123 4".
                    result += QLatin1Char(' ');
                    nextPart(1);
                }
            }
            result += ch;
        } else if (isSeparator(ch)) {
            if (!inPart) {
                result += ch;
            } else if (!leftInPart) {
                result += ch;
                nextPart(0);
            }
        }
    }
    while (!result.isEmpty() && result.back().isSpace()) {
        result.chop(1);
    }
    if (newPos < 0 || newPos > result.size()) {
        newPos = result.size();
    }
    return {result, newPos};
}

QString phoneNumberMask(const QVector<int> &groups) {
    QString mask;
    for (const int length : groups) {
        // The same spacing as in groupPhoneNumber, so typed text and mask match position by
        // position.
        mask += QLatin1Char(' ') + QString(qMax(length, 0), QChar(0x2212));
    }
    return mask;
}
