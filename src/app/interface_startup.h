#pragma once

class QApplication;
class QString;

// Points fontconfig at the font aliases shipped beside the program, unless
// the user chose a configuration of their own. Runs before the toolkit
// application exists, since the font database reads it once.
void useShippedFontAliases(const QString& programFolder);

// What has to be in place before the first window: the interface scale from
// the primary screen, the embedded fonts, the interface language with the
// toolkit translator, the pictures and the style tables. Runs once on the
// GUI thread right after the toolkit application exists; the translator is
// owned by the application.
void startInterfaceTables(QApplication& application);
