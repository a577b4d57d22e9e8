// Any bytes read through the stored-value reader give what QDataStream gives;
// a value read back writes the bytes the stream writes for it.
#include "storage/variantstream.h"

#include <QByteArray>
#include <QDataStream>
#include <QGuiApplication>
#include <QVariant>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <cstdint>

namespace {

QByteArray streamed(const QVariant& value) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_4);
    stream << value;
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The stream reads pictures and cursors too, which need the application.
    static int argc = 1;
    static char name[] = "fuzz_storage_variantstream";
    static char* argv[] = {name, nullptr};
    static const QGuiApplication* application = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return new QGuiApplication(argc, argv);
    }();
    (void)application;
    if (size > 4096) {
        return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    // Values of other types are the stream's alone, and the stream's own
    // faults are not under test: it makes room for any count it reads, so a
    // list counting (up to 4 G) past its end aborts it.
    quint32 type = 0;
    quint32 count = 0;
    QDataStream header(bytes);
    header >> type;
    header.skipRawData(1);
    header >> count;
    const int direct[] = {QMetaType::Bool, QMetaType::Int, QMetaType::UInt, QMetaType::LongLong,
                          QMetaType::ULongLong, QMetaType::Double, QMetaType::QString,
                          QMetaType::QByteArray, QMetaType::QStringList};
    if (std::find(std::begin(direct), std::end(direct), int(type)) == std::end(direct)) {
        return 0;
    }
    const QVariant ours = Local::readVariantStream(bytes.constData(), bytes.size());
    QByteArray written;
    if (!Local::appendVariantStream(ours, written) || written != streamed(ours)) {
        qFatal("the stored-value writer and the stream disagree");
    }
    if (type == QMetaType::QStringList && count > quint32(size) / 4) {
        if (ours.isValid()) {
            qFatal("a list counting past its end was read");
        }
        return 0;
    }
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_4);
    QVariant theirs;
    stream >> theirs;
    if (stream.status() != QDataStream::Ok) {
        theirs = QVariant();
    }
    if (ours.isValid() != theirs.isValid() || streamed(ours) != streamed(theirs)) {
        qFatal("the stored-value reader and the stream disagree");
    }
    return 0;
}
