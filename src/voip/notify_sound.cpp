/*
 * Accepts a WAV file only when its header fields agree with each other and with the file's size,
 * then builds what OpenAL plays from the fields it took. The later functions rely on those checks:
 * they divide by the block size and the rate and copy by offset without looking again.
 */
#include "voip/notify_sound.h"

#include <AL/al.h>

#include <QtEndian>

namespace {

quint32 read32(const QByteArray& file, int at) {
    return qFromLittleEndian<quint32>(file.constData() + at);
}

quint16 read16(const QByteArray& file, int at) {
    return qFromLittleEndian<quint16>(file.constData() + at);
}

bool hasId(const QByteArray& file, int at, const char* id) {
    return file.mid(at, 4) == QByteArray(id, 4);
}

}  // namespace

std::optional<NotifySound> checkNotifySound(const QByteArray& file) {
    const qint64 total = file.size();
    if (total < 44 || !hasId(file, 0, "RIFF") || read32(file, 4) != quint64(total) - 8 || !hasId(file, 8, "WAVE") ||
        !hasId(file, 12, "fmt ")) {
        return std::nullopt;
    }
    const quint32 formatSize = read32(file, 16);
    // A format chunk longer than 16 bytes must have room for the two-byte size of its extension,
    // so 17 is refused; format code 1 is PCM.
    if (formatSize < 16 || formatSize - 16 == 1 || read16(file, 20) != 1) {
        return std::nullopt;
    }
    NotifySound sound;
    sound.channels = read16(file, 22);
    const int bits = read16(file, 34);
    sound.bytesPerSample = bits / 8;
    const quint32 rate = read32(file, 24);
    // A rate too large for an int becomes 0, which the test below refuses.
    sound.rate = rate > 0x7fffffff ? 0 : int(rate);
    sound.blockSize = read16(file, 32);
    if ((sound.channels != 1 && sound.channels != 2) || bits % 8 != 0 ||
        (sound.bytesPerSample != 1 && sound.bytesPerSample != 2) || sound.rate == 0 ||
        sound.blockSize != sound.channels * sound.bytesPerSample ||
        read32(file, 28) != quint64(sound.blockSize) * read32(file, 24)) {
        return std::nullopt;
    }
    // The extension's size field plus its own two bytes must fill the rest of the chunk: for a
    // format size of 18 it holds 0, and the data chunk starts at 38.
    if (formatSize > 16 && (quint64(read16(file, 36)) + 2 != formatSize - 16 || total < qint64(formatSize) + 28)) {
        return std::nullopt;
    }
    // The data chunk's head lies inside the file whenever the checks above
    // passed: the extension's size bound covers it.
    if (qint64(formatSize) + 28 > total || !hasId(file, 20 + formatSize, "data")) {
        return std::nullopt;
    }
    const quint32 dataSize = read32(file, 24 + formatSize);
    if (dataSize % sound.blockSize != 0 || quint64(total) < quint64(dataSize) + formatSize + 28) {
        return std::nullopt;
    }
    sound.dataOffset = int(formatSize + 28);
    sound.dataSize = int(dataSize);
    return sound;
}

QByteArray notifySoundSamples(const QByteArray& file, const NotifySound& sound) {
    const qint64 silenceFrames = qint64(sound.rate) * 15 / 100;
    // Unsigned 8-bit samples rest at 0x80, 16-bit ones at 0; at 44100 Hz the silence is 6615
    // frames.
    QByteArray samples(int(sound.channels * silenceFrames * sound.bytesPerSample),
                       sound.bytesPerSample == 1 ? char(0x80) : char(0));
    samples.append(file.constData() + sound.dataOffset, sound.dataSize);
    return samples;
}

int notifySoundFormat(const NotifySound& sound) {
    if (sound.bytesPerSample == 1) {
        return sound.channels == 1 ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
    }
    return sound.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}

qint64 notifySoundLengthMs(const NotifySound& sound) {
    // 88200 bytes in blocks of 4 are 22050 frames, which at 44100 Hz last 500 ms.
    return qint64(quint64(sound.dataSize / sound.blockSize) * 1000 / quint64(sound.rate));
}
