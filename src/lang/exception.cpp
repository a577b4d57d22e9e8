#include "lang/exception.h"

#include <QtGlobal>

Exception::Exception(const QString &message) : message_(message.toUtf8()) {
    qWarning("Exception: %s", message_.constData());
}

const char *Exception::what() const noexcept {
    return message_.constData();
}

QString Exception::message() const {
    return QString::fromUtf8(message_);
}
