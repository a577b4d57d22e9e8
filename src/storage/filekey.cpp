/*
 * Converts between bytes, 64-bit keys and file names, with the lowest byte or nibble first.
 */
#include "storage/filekey.h"

#include <QCryptographicHash>

namespace Local {

QString toFilePart(FileKey key) {
    static const char digits[] = "0123456789ABCDEF";
    QString result(16, QChar('0'));
    for (int i = 0; i < 16; ++i) {
        result[i] = QChar(digits[(key >> (4 * i)) & 0x0F]);
    }
    return result;
}

FileKey md5Key(const QByteArray& bytes) {
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    FileKey key = 0;
    // Going down from digest[7] leaves digest[0] in the lowest byte, which gives the file part's
    // first two characters.
    for (int i = 7; i >= 0; --i) {
        key = (key << 8) | static_cast<uchar>(digest[i]);
    }
    return key;
}

FileKey dataNameKey() {
    return md5Key(QByteArrayLiteral("data"));
}

}  // namespace Local
