// Feeds arbitrary bytes to the language-file loader, in both modes, through a
// real file as the program reads one.
#include "lang/langkeys.h"
#include "lang/languagefileloader.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.strings"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return 0;
    }
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    LanguageFileLoader feeding(path, {}, path);
    feeding.errors();
    // Completing the warnings walks every key; doing it in one mode keeps runs fast.
    feeding.warnings();
    LanguageFileLoader requesting(path, {{lng_box_ok, true}, {lng_reconnecting__tagged, true}});
    requesting.foundValues();
    return 0;
}
