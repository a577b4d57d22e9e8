/*
 * Starts xdotool and checks its state between rounds of event handling, killing it if it still
 * runs at the limit.
 */
#include "support/xdotool.h"

#include <QProcess>
#include <QTest>

bool xdotool(const QStringList &arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000)) {
        process.kill();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
