#pragma once

// Makes the web engine start in a test program: shared GL contexts before the
// application object, no GPU, software drawing of the page view (the
// offscreen platform has no OpenGL), and Chromium's sandbox off only when the
// test runs as root (which the sandbox refuses). Include in one file of the
// program; it acts before main.
#include <QCoreApplication>

#include <unistd.h>

namespace {

const bool engineSetUp = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        qputenv("QT_QUICK_BACKEND", "software");
    }
    if (geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    return true;
}();

}  // namespace
