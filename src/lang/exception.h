#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// An error object carrying a message as UTF-8. Creating one writes the line
// "Exception: <message>" to the log as a warning, so every error made this
// way is on record even when its receiver only shows a summary. Local storage
// derives its own error type from it.
class Exception : public std::exception {
public:
    explicit Exception(const QString &message);

    // The message, zero-terminated UTF-8; lives as long as this object.
    const char *what() const noexcept override;

    QString message() const;

private:
    QByteArray message_;
};
