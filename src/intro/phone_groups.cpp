#include "intro/phone_groups.h"

#include "intro/phone_groups_table.h"

namespace Intro {

QVector<int> phoneGroupLengths(const QString& codeDigits) {
    QString digits;
    for (const QChar c : codeDigits) {
        if (c.isDigit() && c.unicode() < 128) {
            digits.append(c);
        }
    }
    // Calling codes are prefix-free, so the first match is the only one.
    for (int i = 0; i < kPhoneGroupRowCount; ++i) {
        const PhoneGroupRow& row = kPhoneGroupRows[i];
        const QString code = QLatin1String(row.code);
        if (!digits.startsWith(code)) {
            continue;
        }
        QVector<int> result{code.size()};
        for (int g = 0; g < 8 && row.groups[g] > 0; ++g) {
            result.append(row.groups[g]);
        }
        return result;
    }
    return {};
}

}  // namespace Intro
