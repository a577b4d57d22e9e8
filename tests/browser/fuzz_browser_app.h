#pragma once

#include <QApplication>

#include "browser/browser_style.h"

// The browser program's widgets on the offscreen platform with the style
// store at 100 %, made once for a fuzz target's whole run.
inline void startBrowserFuzzApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    Q_UNUSED(app);
    BrowserStyle::initFor(96, 1.0);
}
