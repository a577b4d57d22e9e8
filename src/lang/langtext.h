#pragma once

#include "lang/langkeys.h"

#include <QString>

// The two text tables. The current table holds the text of every key; it is
// filled with the built-in texts before main and may then be changed only by
// the language-file loader during start-up, on the GUI thread, before any
// window exists. After that both tables are read-only, so langText may be
// called from any thread without a lock.

// The current text of key; empty for a key outside the table. Tag
// placeholders stay unfilled: texts with tags are read through the per-key
// text functions (lang/langfunctions.h).
QString langText(int key);

// The text key had before any language file replaced it; empty for a key
// outside the table.
QString langBuiltinText(int key);

// Makes value the current text of key, saving the built-in text at the first
// replacement. False, with nothing changed, for a key outside the table.
bool langFeedValue(int key, const QString &value);

// Puts value into the current table; only the start-up filling calls it.
void langSetBuiltinValue(int key, const QString &value);
