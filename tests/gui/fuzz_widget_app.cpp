/*
 * Creates the process's QApplication and starts the styles; the platform variable must be set
 * before Qt is constructed.
 */
#include "fuzz_widget_app.h"

#include "style/style_startup.h"

#include <QApplication>

void startFuzzWidgetApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(argc, argv);
    Q_UNUSED(app);
    startStyles();
}
