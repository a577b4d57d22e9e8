#pragma once

#include "lang/langkeys.h"

#include <QString>

#include <initializer_list>

// One value for one tag of a text.
struct LangTagValue {
    LanguageTag tag;
    const QString &value;
};

// The text with the first placeholder of each listed tag replaced by its
// value, in one pass over text: inserted values are never scanned again, and
// the text-command opener is dropped from them, so a value (a nickname, a
// message) shows as plain text and cannot carry commands or links. Anything
// inside a well-formed text command of text itself is passed over. Returns
// text itself, shared, when nothing was replaced.
QString langFillTags(const QString &text, std::initializer_list<LangTagValue> values);

// langFillTags with a single tag.
QString langFillTag(const QString &text, LanguageTag tag, const QString &value);

// The current text of the plural form that fits number, starting from the
// zero form key firstForm (the one and many forms follow it), with the tag
// filled by the number. An empty form falls back to the lower forms. Numbers
// that are not finite or whose whole part is beyond 32 bits take the many
// form and are written like fractions ('g', six digits).
QString langPlural(LanguageKey firstForm, LanguageTag tag, double number);

// The text for a failed server request by its two result codes.
QString serverErrorText(int first, int second);
