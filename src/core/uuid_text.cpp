#include "core/uuid_text.h"

#include <QUuid>

QString newUuidString() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
