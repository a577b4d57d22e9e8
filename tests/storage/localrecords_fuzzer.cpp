// Feeds arbitrary bytes to the readers of local files: the framed file
// reader, the record decipherer, the setting blocks and the map entries.
#include "core/crypto_random.h"
#include "storage/authkey.h"
#include "storage/encrypteddescriptor.h"
#include "storage/filereaddescriptor.h"
#include "storage/mapentries.h"
#include "storage/settingsblocks.h"
#include "storage/settingsvalues.h"
#include "storage/storagepaths.h"
#include "storage/usermap.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// Feeds one fuzz input to four local-storage readers in turn: a framed file on disk, a record to
// decipher, setting blocks and map entries. The setup, made once per process, silences Qt's
// messages, starts OpenSSL, moves the base path to a temporary folder and fixes the key, so an
// input meets the same key in each run.
struct Setup {
    Setup() {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        initOpenSsl();
        Local::setBasePath(folder.path() + QLatin1Char('/'));
        Local::setRunning(true);
        key.setKey(QByteArray(Local::AuthKey::kSize, '\x11'));
    }
    QTemporaryDir folder;
    Local::AuthKey key;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));

    {
        // The copy digit is part of the name on disk but not of the name handed to readFile().
        QFile file(Local::basePath() + QStringLiteral("fuzz0"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(bytes);
            file.close();
        }
        Local::FileReadDescriptor read;
        Local::readFile(read, QStringLiteral("fuzz"), Local::FileOptions());
    }
    {
        Local::EncryptedDescriptor record;
        Local::decryptLocal(record, bytes, setup.key);
    }
    {
        QDataStream stream(bytes);
        stream.setVersion(QDataStream::Qt_5_1);
        // Each block must consume its own data, since the next id is read from wherever the block
        // stopped.
        while (!stream.atEnd()) {
            quint32 id = 0;
            stream >> id;
            if (stream.status() != QDataStream::Ok || !Local::readSettingBlock(id, stream, 20214)) {
                break;
            }
        }
        // The settings are process-wide; without this reset one input could influence the next.
        Local::settings() = Local::SettingsValues();
    }
    {
        QDataStream stream(bytes);
        stream.setVersion(QDataStream::Qt_5_1);
        Local::UserMap map;
        Local::readMapEntries(stream, &map);
    }
    return 0;
}
