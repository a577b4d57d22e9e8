#pragma once

#include "lang/langkeys.h"

#include <QString>

// Where the parser of a language file puts what it reads: the loader in
// feeding mode (values become current texts) or in request mode (values of a
// few keys are collected).
class LanguageFileTarget {
public:
    virtual ~LanguageFileTarget() = default;

    // Whether only requested keys are read; other entries are skipped quietly.
    virtual bool requestMode() const = 0;

    // Whether the entries of key are read (always true in feeding mode).
    virtual bool wants(LanguageKey key) const = 0;

    // A whole value of key; false when it could not be kept.
    virtual bool takeValue(LanguageKey key, const QString &text) = 0;

    // A plural form of a counted tag, stored under its form key; false when
    // it could not be kept.
    virtual bool takeForm(LanguageKey formKey, const QString &text) = 0;

    // A problem that drops one entry's value; reading goes on.
    virtual void warn(const QString &text) = 0;
};
