/*
 * Turns a version number into its dotted text and into the version file's bytes, and reads the
 * number back from such bytes. The text in the file comes from the same number as its head, so
 * reading back needs just the first four bytes.
 */
#include "platform/updates/update_version_file.h"

#include <QtEndian>

namespace Platform {

QString updateVersionText(quint32 version) {
    // Two decimal digits each for minor and patch: 100305 gives 10, 3 and 5.
    const quint32 major = version / 10000;
    const quint32 minor = (version / 100) % 100;
    const quint32 patch = version % 100;
    if (patch == 0) {
        return QStringLiteral("%1.%2").arg(major).arg(minor);
    }
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

QByteArray updateVersionFileBytes(quint32 version) {
    const QString text = updateVersionText(version);
    // Two 32-bit fields, then two bytes a character: "2.2.14" makes 8 + 12 = 20 bytes.
    QByteArray bytes(8 + text.size() * 2, Qt::Uninitialized);
    uchar* out = reinterpret_cast<uchar*>(bytes.data());
    qToLittleEndian<quint32>(version, out);
    qToLittleEndian<quint32>(quint32(text.size() * 2), out + 4);
    for (int i = 0; i < text.size(); ++i) {
        qToLittleEndian<quint16>(text.at(i).unicode(), out + 8 + 2 * i);
    }
    return bytes;
}

bool readUpdateVersionNumber(const QByteArray& bytes, quint32* version) {
    if (bytes.size() < 4) {
        return false;
    }
    *version = qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData()));
    return true;
}

}  // namespace Platform
