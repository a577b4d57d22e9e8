// Arbitrary bytes played as a GIF: start, a few hundred steps, the frame.
#include "fuzz_app.h"
#include "gui/animated_gif.h"

#include <QFile>
#include <QTemporaryDir>

// libFuzzer calls this once before the first input, so the application exists before any pixmap is
// made.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    startFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!fuzzPictureSizeFits(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)))) {
        return 0;
    }
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.gif"));
    {
        // The inner scope closes the file, flushing it before the player reads it; WriteOnly
        // truncates, so a longer previous input leaves no tail.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return 0;
        }
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    AnimatedGif player;
    player.start(nullptr, path);
    // Time runs from 0 to 2093 ms, with the frame fetched at six of the steps.
    for (int i = 0; i < 300; ++i) {
        player.step(i * 7.);
        if (i % 50 == 0) {
            player.current();
        }
    }
    player.current(7, 5);
    player.stop();
    return 0;
}
