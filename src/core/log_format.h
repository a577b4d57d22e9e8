#pragma once

#include <QByteArray>
#include <QDate>
#include <QTime>
#include <QString>

#include "core/logs.h"

// The fields of a log line and of a log file's name. Pure functions, shared
// by the writer and its tests.
namespace LogFormat {

// "D", "I", "W", "E", or empty for any other level.
QString levelLetter(LogLevel level);

// The category field ("[DB]", ...), empty for None and unknown values.
QString categoryTag(LogCategory category);

// " [tag]" for a non-empty tag, else empty.
QString tagField(const QString& tag);

// Text after the last backslash, else after the last slash, else the path.
QByteArray baseName(const char* sourcePath);

// "[hh:mm:ss.zzz tid-counter]" with at least 2 and 7 digits.
QString linePrefix(const QTime& time, qint64 threadId, quint32 counter);

// The whole line without its line break. The fields are joined verbatim, so
// placeholders such as "%1" inside the message or tag stay as they are;
// control characters in them are escaped, so one call is one line.
QString line(const QString& prefix, LogLevel level, const QString& tag, LogCategory category,
             const QString& message, const QByteArray& baseName, int lineNumber);

// Quarter hour of the day, 0 to 95.
int slotOfDay(const QTime& time);

// year * 10000 + month * 100 + day: the first line of every log file.
int dateKey(const QDate& date);

// "log_<y>_<m>_<d>_<HH>_<MM>.txt" for the quarter hour holding date and time.
QString fileName(const QDate& date, const QTime& time);

}  // namespace LogFormat
