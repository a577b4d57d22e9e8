#include "lang/exception.h"

#include "core/logs.h"

Exception::Exception(const QString &message) : message_(message.toUtf8()) {
    LOG_WARNING(QStringLiteral("Exception: %1").arg(message));
}

const char *Exception::what() const noexcept {
    return message_.constData();
}

QString Exception::message() const {
    return QString::fromUtf8(message_);
}
