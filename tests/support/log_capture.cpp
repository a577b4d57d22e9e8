/*
 * Notes the length of the log text at construction and later returns what follows that mark,
 * reading the files afresh on each call.
 */
#include "support/log_capture.h"

#include "core/logs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

LogCapture::LogCapture() {
    // Static, so that the folder outlives the capture that opened the log.
    static QTemporaryDir folder;
    if (!Logs::isOpen()) {
        Logs::startIn(folder.path());
    }
    start_ = allText().size();
}

QString LogCapture::text() const {
    return allText().mid(start_);
}

bool LogCapture::contains(const QString& text) const {
    return this->text().contains(text);
}

QString LogCapture::allText() {
    // Found through the current directory, so start_ holds only while that stays the same.
    QDir folder(QDir::current().filePath(QStringLiteral("DebugLogs")));
    QString text;
    for (const QString& name : folder.entryList({QStringLiteral("log_*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            text += QString::fromUtf8(file.readAll());
        }
    }
    return text;
}
