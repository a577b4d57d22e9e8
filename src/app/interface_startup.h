#pragma once

#include <memory>

class QString;
class Translator;

// Points fontconfig at the font aliases shipped beside the program, unless
// the user chose a configuration of their own. Runs before the toolkit
// application exists, since the font database reads it once.
void useShippedFontAliases(const QString& programFolder);

// What has to be in place before the first window: the interface scale from
// the primary screen, the embedded fonts, the interface language with the
// toolkit translator, the pictures, the style tables and the emoji table.
// Runs on the GUI thread once the toolkit application exists; the
// translator stays installed while the caller keeps it.
std::unique_ptr<Translator> startInterfaceTables();
