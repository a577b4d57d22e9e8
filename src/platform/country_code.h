#pragma once

#include <QString>

// The two-letter ISO 3166 country of the user's locale, for the login
// screen's country choice; "CN" when the locale names none ("C", "POSIX",
// a region number).
QString psCountryCode();

// The same for a locale name such as "de_DE.UTF-8@euro".
QString countryCodeOfLocaleName(const QString& localeName);
