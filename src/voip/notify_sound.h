#pragma once

#include <QByteArray>

#include <optional>

// The new-message sound: a PCM WAV file checked field by field, and the
// buffer contents that play it after 150 ms of silence.
struct NotifySound {
    int channels = 0;
    int bytesPerSample = 0;
    int rate = 0;
    int blockSize = 0;
    // Where the data chunk's samples start and how many bytes they take.
    int dataOffset = 0;
    int dataSize = 0;
};

// The fields of a WAV file that passes every check; none otherwise.
std::optional<NotifySound> checkNotifySound(const QByteArray& file);

// The 150 ms of silence followed by the data chunk.
QByteArray notifySoundSamples(const QByteArray& file, const NotifySound& sound);

// The OpenAL format of the sound's data.
int notifySoundFormat(const NotifySound& sound);

// The length of the data in milliseconds, the silence not counted.
qint64 notifySoundLengthMs(const NotifySound& sound);
