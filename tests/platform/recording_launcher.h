/*
 * Replaces process starts and log output of the platform layer with in-memory lists a test can
 * compare. The answer is set first, the code under test runs, then the recorded starts or lines
 * are read in the order they came. Both records only grow, so a test that wants a fresh view
 * clears them or makes a new object.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/launcher.h"
#include "platform/platform_log.h"

// Answers every start with a chosen number and keeps what it was asked.
class RecordingLauncher : public Platform::Launcher {
public:
    struct Start {
        QString program;
        QString parameters;
        QString verb;
        QString folder;
    };

    int start(const QString& program, const QString& parameters, const QString& verb, const QString& folder,
              qint64* processId = nullptr) override {
        starts.append({program, parameters, verb, folder});
        // An answer that launchSucceeded rejects writes 0 over whatever the caller held there; a
        // null pointer means the caller wants no id.
        if (processId) {
            *processId = Platform::launchSucceeded(answer) ? startedProcessId : 0;
        }
        return answer;
    }

    int answer = Platform::LaunchStarted;
    qint64 startedProcessId = 4242;
    QList<Start> starts;
};

// Catches the platform layer's log lines as "<level> <category> <text>" for
// the life of the object.
class PlatformLogRecorder {
public:
    PlatformLogRecorder() {
        // The sink captures this, so the object can't be copied, and its destructor swaps in an
        // empty sink before lines goes away.
        Platform::setLogSink([this](Platform::LogLevel level, Platform::LogCategory category, const QString& tag,
                                    const QString& text) {
            QString line = QStringLiteral("%1 %2 ").arg(int(level)).arg(int(category));
            if (!tag.isEmpty()) {
                line += QLatin1Char('[') + tag + QStringLiteral("] ");
            }
            lines << line + text;
        });
    }
    ~PlatformLogRecorder() { Platform::setLogSink({}); }
    PlatformLogRecorder(const PlatformLogRecorder&) = delete;
    PlatformLogRecorder& operator=(const PlatformLogRecorder&) = delete;

    QStringList lines;
};
