#pragma once

class QApplication;

// What has to be in place before the first window: the interface scale from
// the primary screen, the embedded fonts, the interface language with the
// toolkit translator, the pictures and the style tables. Runs once on the
// GUI thread right after the toolkit application exists; the translator is
// owned by the application.
void startInterfaceTables(QApplication& application);
