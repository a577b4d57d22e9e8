/*
 * Waits up to waitMs after each signal, so it can block for twice that.
 */
#include "support/ended_process.h"

#include <QProcess>

void endProcess(QProcess &process, int waitMs)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        process.waitForFinished(waitMs);
    }
}
