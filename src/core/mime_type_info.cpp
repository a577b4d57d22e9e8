/*
 * Answers for WebP from fixed strings and for every other MIME name from Qt's database, a choice
 * made once in the constructor.
 */
#include "core/mime_type_info.h"

#include <QMimeDatabase>

MimeTypeInfo::MimeTypeInfo(const QString& name) : webp_(name == QLatin1String("image/webp")) {
    if (!webp_) {
        // A name the database lacks leaves an invalid type.
        type_ = QMimeDatabase().mimeTypeForName(name);
    }
}

QStringList MimeTypeInfo::globPatterns() const {
    return webp_ ? QStringList{QStringLiteral("*.webp")} : type_.globPatterns();
}

QString MimeTypeInfo::filterString() const {
    return webp_ ? QStringLiteral("WebP image (*.webp)") : type_.filterString();
}

MimeTypeInfo webpImageFilters(const QString& name) {
    return MimeTypeInfo(name);
}
