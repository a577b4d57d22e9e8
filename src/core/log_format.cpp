#include "core/log_format.h"

#include "core/log_text.h"

#include <cstdio>
#include <cstring>

namespace LogFormat {

QString levelLetter(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return QStringLiteral("D");
    case LogLevel::Info: return QStringLiteral("I");
    case LogLevel::Warning: return QStringLiteral("W");
    case LogLevel::Error: return QStringLiteral("E");
    }
    return QString();
}

QString categoryTag(LogCategory category) {
    switch (category) {
    case LogCategory::None: return QString();
    case LogCategory::FileTransfer: return QStringLiteral(" [FileUpload][FileDownLoad]");
    case LogCategory::FileDownload: return QStringLiteral("[FileDownLoad]");
    case LogCategory::FileUpload: return QStringLiteral("[FileUpload]");
    case LogCategory::WebBrowser: return QStringLiteral("[WebBroswer]");
    case LogCategory::Database: return QStringLiteral("[DB]");
    case LogCategory::SecretKey: return QStringLiteral("[SecretKey]");
    case LogCategory::DataEncrypt: return QStringLiteral("[DataEncrypt]");
    }
    return QString();
}

QString tagField(const QString& tag) {
    return tag.isEmpty() ? QString() : QStringLiteral(" [") + tag + QLatin1Char(']');
}

QByteArray baseName(const char* sourcePath) {
    if (!sourcePath) {
        return QByteArray();
    }
    const char* name = std::strrchr(sourcePath, '\\');
    if (!name) {
        name = std::strrchr(sourcePath, '/');
    }
    return QByteArray(name ? name + 1 : sourcePath);
}

QString linePrefix(const QTime& time, qint64 threadId, quint32 counter) {
    // Formatted by hand: this runs for every line, under the log's lock.
    char buffer[80];
    const int length = std::snprintf(buffer, sizeof(buffer), "[%02d:%02d:%02d.%03d %02lld-%07u]", time.hour(),
                                     time.minute(), time.second(), time.msec(), static_cast<long long>(threadId),
                                     static_cast<unsigned>(counter));
    return QString::fromLatin1(buffer, qBound(0, length, static_cast<int>(sizeof(buffer)) - 1));
}

QString line(const QString& prefix, LogLevel level, const QString& tag, LogCategory category,
             const QString& message, const QByteArray& baseName, int lineNumber) {
    const QString blank = QStringLiteral(" ");
    QString text;
    text.reserve(prefix.size() + message.size() + baseName.size() + 48);
    text += prefix;
    text += blank + levelLetter(level);
    text += blank + tagField(Logs::escapeControls(tag));
    text += blank + categoryTag(category);
    text += blank + Logs::escapeControls(message);
    text += QStringLiteral(" (") + QString::fromUtf8(baseName) + QStringLiteral(" : ") +
            QString::number(lineNumber) + QLatin1Char(')');
    return text;
}

int slotOfDay(const QTime& time) {
    return (time.hour() * 60 + time.minute()) / 15;
}

int dateKey(const QDate& date) {
    return date.year() * 10000 + date.month() * 100 + date.day();
}

QString fileName(const QDate& date, const QTime& time) {
    const int slotMinutes = slotOfDay(time) * 15;
    return QStringLiteral("log_%1_%2_%3_%4_%5.txt")
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(slotMinutes / 60, 2, 10, QLatin1Char('0'))
        .arg(slotMinutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace LogFormat
