#include "platform/country_code.h"

#include <QLocale>

namespace {

bool isCountryCode(const QString& text) {
    if (text.size() != 2) {
        return false;
    }
    for (const QChar c : text) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z')) {
            return false;
        }
    }
    return true;
}

}  // namespace

QString countryCodeOfLocaleName(const QString& localeName) {
    const int underscore = localeName.indexOf(QLatin1Char('_'));
    if (underscore >= 0) {
        // The codeset after "." and the modifier after "@" are not part of it.
        const QString country = localeName.mid(underscore + 1).section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
        if (isCountryCode(country)) {
            return country;
        }
    }
    return QStringLiteral("CN");
}

QString psCountryCode() {
    return countryCodeOfLocaleName(QLocale::system().name());
}
