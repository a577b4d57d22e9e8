// Arbitrary bytes as a voice message held in memory: the loader opens them
// and reads to the end without crashing, leaking or looping; what it reports
// stays inside the limits and its output is whole sample frames.
#include "voip/audio_shared.h"
#include "voip/ffmpeg_loader.h"
#include "voip/ffmpeg_setup.h"

#include <AL/al.h>

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

// What one fuzz input may decode; the player takes 1 MiB per request.
constexpr int kMaxOutput = 32 * 1048576;

int frameBytes(int format) {
    switch (format) {
    case AL_FORMAT_MONO8: return 1;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8: return 2;
    case AL_FORMAT_STEREO16: return 4;
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        setUpFfmpeg();
        return true;
    }();
    (void)quiet;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    FFMpegLoader loader(QString(), bytes);
    if (!loader.open(size % 3 == 0 ? 0 : qint64(size) * 7)) {
        return 0;
    }
    const AudioLimits limits;
    if (loader.duration() <= 0 || loader.frequency() < limits.minRate || loader.frequency() > limits.maxRate ||
        frameBytes(loader.format()) == 0) {
        __builtin_trap();
    }
    QByteArray output;
    qint64 samples = 0;
    while (output.size() < kMaxOutput) {
        const int chunkStart = output.size();
        const qint64 samplesBefore = samples;
        if (loader.readMore(output, samples) < 0) {
            break;
        }
        if ((output.size() - chunkStart) != (samples - samplesBefore) * frameBytes(loader.format())) {
            __builtin_trap();
        }
        // Only what was decoded is kept between reads.
        output.clear();
    }
    return 0;
}
