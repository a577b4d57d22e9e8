#include "core/path_helpers.h"

#include <QDir>
#include <QDomElement>
#include <QFileInfo>
#include <QTextStream>

#include "core/hashing.h"
#include "platform/process_info.h"

namespace App {

QString uniqueFilePath(const QString& folder, const QString& name) {
    const QDir dir(folder);
    if (!dir.exists()) {
        return name;
    }
    const QString base = dir.absolutePath() + QLatin1Char('/');
    QString candidate = name;
    for (int copy = 2; QFileInfo::exists(base + candidate); ++copy) {
        candidate = name + QStringLiteral(" (%1)").arg(copy);
    }
    return candidate;
}

QByteArray nativePathBytes(const QString& path) {
    return Platform::local8BitCodec()->fromUnicode(path);
}

QString hexBase64(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toBase64().toHex());
}

QByteArray xmlBytes(const QDomElement& element) {
    QByteArray bytes;
    QTextStream stream(&bytes);
    stream.setCodec("UTF-8");
    element.save(stream, -1);
    stream.flush();
    return bytes;
}

}  // namespace App

QString hashMd5HexOfText(const QString& text) {
    return QString::fromLatin1(hashMd5Hex(Platform::local8BitCodec()->fromUnicode(text)));
}
