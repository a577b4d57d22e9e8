#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

// Reads one media, from its bytes in memory when there are any, else from
// its file, and decodes it to PCM that OpenAL takes.
class AudioPlayerLoader {
public:
    AudioPlayerLoader(const QString& file, const QByteArray& data);
    virtual ~AudioPlayerLoader();

    // True when the loader reads this file and content.
    bool reads(const QString& file, const QByteArray& data) const;

    virtual bool open(qint64 position = 0) = 0;
    // Samples at frequency(); OpenAL's format of the decoded data.
    virtual qint64 duration() = 0;
    virtual qint32 frequency() = 0;
    virtual qint32 format() = 0;
    // Appends decoded bytes and adds their sample count. Negative at the end
    // of the data or on an error, 0 for a packet that was skipped, positive
    // when a packet was handled.
    virtual int readMore(QByteArray& result, qint64& samplesAdded) = 0;

protected:
    bool openFile();

    QString file_;
    QByteArray data_;
    QFile f_;
    int dataPos_ = 0;
};

// The FFmpeg loader. Decoded data that OpenAL cannot take (a rate other
// than 44100 and 48000 Hz, more than two channels, a sample format other
// than unsigned 8-bit and signed 16-bit, planar stereo) is converted to
// packed 16-bit stereo. A stream whose rate or length passes the limits of
// audioLimits() is refused at open.
class FFMpegLoader : public AudioPlayerLoader {
public:
    FFMpegLoader(const QString& file, const QByteArray& data);
    ~FFMpegLoader() override;

    bool open(qint64 position = 0) override;
    qint64 duration() override { return len_; }
    qint32 frequency() override { return freq_; }
    qint32 format() override { return fmt_; }
    int readMore(QByteArray& result, qint64& samplesAdded) override;

private:
    QString describe() const;
    QString describe(int error) const;
    // Sets the conversion up from the given input to the loader's output.
    bool setupResampler(const AVChannelLayout& layout, AVSampleFormat format, int rate);
    bool matchesInput(const AVFrame* frame) const;
    int appendFrame(QByteArray& result, qint64& samplesAdded);
    int receiveFrames(QByteArray& result, qint64& samplesAdded);

    static int readData(void* opaque, uint8_t* buffer, int size);
    static int64_t seekData(void* opaque, int64_t offset, int whence);
    static int readFile(void* opaque, uint8_t* buffer, int size);
    static int64_t seekFile(void* opaque, int64_t offset, int whence);

    qint32 freq_ = 48000;
    qint32 fmt_ = 0;
    // Bytes of one output frame (all channels).
    qint32 sampleSize_ = 4;
    int outChannels_ = 2;
    AVSampleFormat outFormat_ = AV_SAMPLE_FMT_S16;
    qint32 srcRate_ = 48000;
    qint32 dstRate_ = 48000;
    qint32 maxResampleSamples_ = 1024;
    uint8_t** dstSamplesData_ = nullptr;
    qint64 len_ = 0;

    uchar* ioBuffer_ = nullptr;
    AVIOContext* ioContext_ = nullptr;
    AVFormatContext* fmtContext_ = nullptr;
    const AVCodec* codec_ = nullptr;
    AVCodecContext* codecContext_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwrContext* swrContext_ = nullptr;
    int streamId_ = 0;
    bool opened_ = false;
    bool drained_ = false;
    // What the direct path or the resampler was set up for.
    AVSampleFormat inputFormat_ = AV_SAMPLE_FMT_NONE;
    int inputRate_ = 0;
    int inputChannels_ = 0;
};
