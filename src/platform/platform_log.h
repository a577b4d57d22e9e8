#pragma once

#include <QString>

#include <functional>

// The platform layer sits below the program's log; the few lines it writes
// (failed starts, refused registrations) go to the sink the program installs
// once at start-up. Without a sink they are dropped.
namespace Platform {

// The same numbers as the program's log levels and categories.
enum class LogLevel : int { Info = 20, Warning = 30, Error = 40 };
enum class LogCategory : int { None = 0, WebBrowser = 4 };

using LogSink = std::function<void(LogLevel level, LogCategory category, const QString& tag, const QString& text)>;

// Set on the main thread before other threads start; an empty sink drops lines.
void setLogSink(LogSink sink);

// Any thread.
void writeLog(LogLevel level, LogCategory category, const QString& text, const QString& tag = QString());

}  // namespace Platform
