#pragma once

#include <QHash>
#include <QString>

// One row of the country table: the English name (UTF-8), the ISO key and
// the calling code as digits without "+".
struct CountryInfo {
    const char *name;
    const char *iso;
    const char *code;
};

// The table in its order (generated from countries.txt).
const CountryInfo *countriesBegin();
const CountryInfo *countriesEnd();

// Built once on first use, filled in table order, so for a shared calling
// code the last row wins ("1" is the USA, "7" the Russian Federation).
const QHash<QString, const CountryInfo *> &countriesByCode();
const QHash<QString, const CountryInfo *> &countriesByISO();
