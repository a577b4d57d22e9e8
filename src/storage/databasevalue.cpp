#include "storage/databasevalue.h"

#include "crypto/sm4.h"

#include <QBuffer>
#include <QDataStream>

namespace Local {
namespace {

constexpr QDataStream::Version kValueStreamVersion = QDataStream::Qt_5_4;

}  // namespace

bool encodeDbValue(const QVariant& value, Sm4KeyedCipher& encipher, QByteArray* stored) {
    if (!encipher.isValid()) {
        return false;
    }
    QByteArray plain;
    {
        QBuffer buffer(&plain);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        stream.setVersion(kValueStreamVersion);
        stream << value;
        if (stream.status() != QDataStream::Ok) {
            return false;
        }
    }
    QByteArray cipher;
    if (!encipher.run(plain, cipher)) {
        return false;
    }
    *stored = cipher;
    return true;
}

QVariant decodeDbValue(const QByteArray& stored, Sm4KeyedCipher& decipher) {
    QByteArray plain;
    if (!decipher.run(stored, plain)) {
        return QVariant();
    }
    QBuffer buffer(&plain);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    stream.setVersion(kValueStreamVersion);
    QVariant value;
    stream >> value;
    if (stream.status() != QDataStream::Ok) {
        return QVariant();
    }
    return value;
}

}  // namespace Local
