#pragma once

#include <QString>

// Applies the start-up language: for any code but the built-in "en" it reads
// ":/langs/lang_<code>.strings" and then its cover file in feeding mode, and
// writes the loader's error text, or else its warning text, to the log.
// Call once at start-up, on the GUI thread, before any window exists and
// before the Translator is installed; it registers the resources itself.
void langApplyStartupLanguage(const QString &languageCode);
