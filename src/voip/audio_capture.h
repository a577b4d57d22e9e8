#pragma once

#include "voip/audio_backend.h"

#include <QByteArray>
#include <QObject>
#include <QThread>

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

class QTimer;

// What one recording holds while it runs.
struct AudioCaptureData {
    std::unique_ptr<Voip::CaptureDevice> device;
    uchar* ioBuffer = nullptr;
    AVIOContext* ioContext = nullptr;
    AVFormatContext* fmtContext = nullptr;
    AVStream* stream = nullptr;
    const AVCodec* codec = nullptr;
    AVCodecContext* codecContext = nullptr;
    bool opened = false;
    int srcSamples = 0;
    int dstSamples = 0;
    int maxDstSamples = 0;
    int dstSamplesSize = 0;
    int fullSamples = 0;
    uint8_t** dstSamplesData = nullptr;
    SwrContext* swrContext = nullptr;
    int lastReport = 0;
    qint64 levelSum = 0;
    QByteArray data;
    int dataPos = 0;
    // A step failed inside the stop, which then discards the recording.
    bool failed = false;
};

// Records one voice message at a time from the default capture device:
// 16-bit mono samples at 48000 Hz read every 50 ms, the first 0.4 s
// silenced and the next 0.3 s faded in, encoded as AAC (mono, 48000 Hz, bit
// rate 44100) into an MP4 file held in memory; the last 0.3 s fade out at
// the stop. A recording shorter than one second gives an empty result.
class AudioCaptureInner : public QObject {
    Q_OBJECT

public:
    // Moves itself and its timer to the thread, when one is given.
    explicit AudioCaptureInner(QThread* thread = nullptr);
    ~AudioCaptureInner() override;

signals:
    void error();
    // The level of the samples since the last report and the samples so far.
    void update(qint16 level, qint32 samples);
    void done(QByteArray data, qint32 samples);

public slots:
    void onInit();
    void onStart();
    void onStop(bool needResult);
    void onTimeout();

private:
    bool failStart(const QString& message);
    void failRunning(const QString& message);
    // Ends the recording without a result, or marks the stop under way as
    // failed, and emits error().
    void stopOnError();
    // The stop of onStop; without `collect` (the device has just failed)
    // nothing more is read or encoded and the recording is dropped.
    void stop(bool needResult, bool collect);
    bool writeFrame(int offset, int bytes);
    bool writePackets();
    void release();

    static int readData(void* opaque, uint8_t* buffer, int size);
#if LIBAVFORMAT_VERSION_MAJOR >= 61
    static int writeData(void* opaque, const uint8_t* buffer, int size);
#else
    static int writeData(void* opaque, uint8_t* buffer, int size);
#endif
    static int64_t seekData(void* opaque, int64_t offset, int whence);

    AudioCaptureData d_;
    QTimer* timer_;
    QByteArray captured_;
};

// The recorder the chat input bar drives through its queued signals; the
// recording runs on a thread of its own.
class AudioCapture : public QObject {
    Q_OBJECT

public:
    AudioCapture();
    ~AudioCapture() override;

signals:
    void captureOnStart();
    void captureOnStop(bool needResult);
    void onDone(QByteArray data, qint32 samples);
    void onUpdate(qint16 level, qint32 samples);
    void onError();
    void updateCapture();

private:
    QThread thread_;
    AudioCaptureInner* inner_;
};
