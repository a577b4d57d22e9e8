#include "voip/audio_capture.h"

#include "core/logs.h"
#include "voip/audio_shared.h"
#include "voip/media_io.h"

#include <QTimer>

extern "C" {
#include <libavutil/opt.h>
}

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kRate = 48000;
constexpr int kBufferSamples = 9600;
constexpr int kTimerMs = 50;
constexpr int kSilenceSamples = 19200;
constexpr int kFadeSamples = 14400;
constexpr int kKeptBackBytes = kFadeSamples * 2;
constexpr int kReportSamples = 4800;
constexpr int kMinimumSamples = 48000;
constexpr int kBlockBytes = 1048576;
constexpr int kIoBufferSize = 4096;
constexpr int kBitRate = 44100;

QString withError(const char* message, int error) {
    return QString::fromUtf8(message).arg(error).arg(ffmpegErrorText(error));
}

// value × numerator / denominator, rounded to the nearest integer with
// halves upward.
qint16 scaled(qint16 value, qint64 numerator, qint64 denominator) {
    const qint64 top = 2 * qint64(value) * numerator + denominator;
    const qint64 bottom = 2 * denominator;
    qint64 quotient = top / bottom;
    if (top % bottom != 0 && top < 0) {
        --quotient;
    }
    return qint16(quotient);
}

}  // namespace

AudioCaptureInner::AudioCaptureInner(QThread* thread) : timer_(new QTimer(this)) {
    timer_->setInterval(kTimerMs);
    connect(timer_, &QTimer::timeout, this, &AudioCaptureInner::onTimeout);
    if (thread) {
        moveToThread(thread);
    }
}

AudioCaptureInner::~AudioCaptureInner() {
    onStop(false);
    release();
}

void AudioCaptureInner::onInit() {}

void AudioCaptureInner::onStart() {
    if (d_.device) {
        return;
    }
    Voip::AudioBackend& backend = Voip::audioBackend();
    const QString name = backend.defaultCaptureName();
    LOG_INFO(QStringLiteral("Audio Info: Capture device name '%1'").arg(name));
    d_.device = backend.openCapture(name, kRate, AL_FORMAT_MONO16, kBufferSamples);
    if (!d_.device) {
        LOG_WARNING(QStringLiteral("Audio Error: capture device not present!"));
        emit error();
        return;
    }
    d_.device->start();
    if (!checkCaptureError(d_.device.get())) {
        d_.device.reset();
        emit error();
        return;
    }

    d_.ioBuffer = static_cast<uchar*>(av_malloc(kIoBufferSize));
    d_.ioContext = d_.ioBuffer ? avio_alloc_context(d_.ioBuffer, kIoBufferSize, 1, this, &readData, &writeData,
                                                    &seekData)
                               : nullptr;
    if (!d_.ioContext) {
        failStart(QStringLiteral("Audio Error: Unable to avio_alloc_context for capture"));
        return;
    }

    const AVOutputFormat* format = nullptr;
    void* iterator = nullptr;
    while (const AVOutputFormat* each = av_muxer_iterate(&iterator)) {
        LOG_INFO(QStringLiteral("av out format registered %1  codec %2")
                     .arg(QString::fromUtf8(each->name))
                     .arg(int(each->audio_codec)));
        if (!format && qstrcmp(each->name, "mp4") == 0) {
            format = each;
        }
    }
    if (!format) {
        failStart(QStringLiteral("Audio Error: Unable to find opus AVOutputFormat for capture"));
        return;
    }
    int res = avformat_alloc_output_context2(&d_.fmtContext, format, nullptr, nullptr);
    if (res < 0 || !d_.fmtContext) {
        failStart(withError("Audio Error: Unable to avformat_alloc_output_context2 for capture, error %1, %2", res));
        return;
    }
    d_.fmtContext->pb = d_.ioContext;
    d_.fmtContext->flags |= AVFMT_FLAG_CUSTOM_IO;
    d_.opened = true;

    d_.codec = avcodec_find_encoder(format->audio_codec);
    if (!d_.codec) {
        failStart(QStringLiteral("Audio Error: Unable to avcodec_find_encoder for capture"));
        return;
    }
    LOG_INFO(QStringLiteral("av muxer %1, encoder %2")
                 .arg(QString::fromUtf8(format->name), QString::fromUtf8(d_.codec->long_name)));

    d_.stream = avformat_new_stream(d_.fmtContext, d_.codec);
    d_.codecContext = d_.stream ? avcodec_alloc_context3(d_.codec) : nullptr;
    if (!d_.codecContext) {
        failStart(QStringLiteral("Audio Error: Unable to avformat_new_stream for capture"));
        return;
    }
    d_.stream->id = int(d_.fmtContext->nb_streams) - 1;
    AVCodecContext* c = d_.codecContext;
    c->codec_id = format->audio_codec;
    c->codec_type = AVMEDIA_TYPE_AUDIO;
    // The encoder's own first sample format: the native AAC encoder takes
    // planar float only, and the resampler converts to whatever it is.
    c->sample_fmt = d_.codec->sample_fmts ? d_.codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    c->bit_rate = kBitRate;
    const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    av_channel_layout_copy(&c->ch_layout, &mono);
    c->sample_rate = kRate;
    c->time_base = AVRational{1, kRate};
    if (d_.fmtContext->oformat->flags & AVFMT_GLOBALHEADER) {
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if ((res = avcodec_open2(c, d_.codec, nullptr)) < 0) {
        failStart(withError("Audio Error: Unable to avcodec_open2 for capture, error %1, %2", res));
        return;
    }
    if ((res = avcodec_parameters_from_context(d_.stream->codecpar, c)) < 0) {
        failStart(withError("Audio Error: Unable to avcodec_parameters_from_context for capture, error %1, %2", res));
        return;
    }
    d_.stream->time_base = c->time_base;

    d_.srcSamples = (d_.codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) ? 10000 : c->frame_size;
    if (d_.srcSamples <= 0) {
        failStart(QStringLiteral("Audio Error: Unable to find the frame size for capture"));
        return;
    }

    d_.swrContext = swr_alloc();
    if (!d_.swrContext) {
        // Logged and failed like every other step: the recorder never ends
        // the process.
        failStart(QStringLiteral("Audio Error: Could not allocate resampler context for capture"));
        return;
    }
    av_opt_set_chlayout(d_.swrContext, "in_chlayout", &c->ch_layout, 0);
    av_opt_set_chlayout(d_.swrContext, "out_chlayout", &c->ch_layout, 0);
    av_opt_set_int(d_.swrContext, "in_sample_rate", c->sample_rate, 0);
    av_opt_set_int(d_.swrContext, "out_sample_rate", c->sample_rate, 0);
    av_opt_set_sample_fmt(d_.swrContext, "in_sample_fmt", AV_SAMPLE_FMT_S16, 0);
    av_opt_set_sample_fmt(d_.swrContext, "out_sample_fmt", c->sample_fmt, 0);
    if ((res = swr_init(d_.swrContext)) < 0) {
        failStart(withError("Audio Error: Unable to swr_init for capture, error %1, %2", res));
        return;
    }

    d_.maxDstSamples = d_.srcSamples;
    res = av_samples_alloc_array_and_samples(&d_.dstSamplesData, nullptr, c->ch_layout.nb_channels,
                                             d_.maxDstSamples, c->sample_fmt, 0);
    if (res < 0) {
        d_.dstSamplesData = nullptr;
        failStart(withError("Audio Error: Unable to av_samples_alloc_array_and_samples for capture, error %1, %2",
                            res));
        return;
    }
    d_.dstSamplesSize =
        av_samples_get_buffer_size(nullptr, c->ch_layout.nb_channels, d_.maxDstSamples, c->sample_fmt, 0);

    if ((res = avformat_write_header(d_.fmtContext, nullptr)) < 0) {
        failStart(withError("Audio Error: Unable to avformat_write_header for capture, error %1, %2", res));
        return;
    }

    timer_->start();
    captured_.clear();
    captured_.reserve(kBlockBytes);
    LOG_INFO(QStringLiteral("Audio Capture: started!"));
}

bool AudioCaptureInner::failStart(const QString& message) {
    LOG_ERROR(message);
    release();
    emit error();
    return false;
}

void AudioCaptureInner::failRunning(const QString& message) {
    LOG_ERROR(message);
    stopOnError();
}

void AudioCaptureInner::stopOnError() {
    d_.failed = true;
    if (timer_->isActive()) {
        stop(false, false);
    }
    emit error();
}

void AudioCaptureInner::onTimeout() {
    if (!d_.device) {
        timer_->stop();
        return;
    }
    const int available = d_.device->available();
    if (!checkCaptureError(d_.device.get())) {
        stopOnError();
        return;
    }
    if (available < 1) {
        LOG_WARNING(QStringLiteral("Audio Capture: no samples to capture."));
        return;
    }
    const int oldBytes = captured_.size();
    const int newBytes = oldBytes + available * 2;
    if (newBytes / kBlockBytes != oldBytes / kBlockBytes || captured_.capacity() < newBytes) {
        captured_.reserve((newBytes / kBlockBytes + 1) * kBlockBytes);
    }
    captured_.resize(newBytes);
    d_.device->read(reinterpret_cast<qint16*>(captured_.data() + oldBytes), available);
    if (!checkCaptureError(d_.device.get())) {
        stopOnError();
        return;
    }

    const qint16* samples = reinterpret_cast<const qint16*>(captured_.constData());
    const int firstNew = oldBytes / 2;
    for (int k = firstNew; k < newBytes / 2; ++k) {
        const qint64 i = qint64(d_.fullSamples) + k;
        const qint64 value = std::abs(qint32(samples[k]));
        if (i <= kSilenceSamples) {
            continue;
        }
        if (i < kSilenceSamples + kFadeSamples) {
            d_.levelSum += (2 * (i - kSilenceSamples) * value + kFadeSamples) / (2 * kFadeSamples);
        } else {
            d_.levelSum += value;
        }
    }
    const qint32 total = d_.fullSamples + newBytes / 2;
    if (total - d_.lastReport > kReportSamples) {
        emit update(qint16(d_.levelSum / (total - d_.lastReport)), total);
        d_.lastReport = total;
        d_.levelSum = 0;
    }

    const int frameBytes = d_.codecContext->ch_layout.nb_channels * d_.srcSamples * 2;
    int taken = 0;
    while (d_.device && captured_.size() >= taken + frameBytes + kKeptBackBytes) {
        if (!writeFrame(taken, frameBytes)) {
            return;
        }
        taken += frameBytes;
    }
    if (taken > 0 && d_.device) {
        captured_.remove(0, taken);
    }
}

bool AudioCaptureInner::writeFrame(int offset, int bytes) {
    if (bytes % 2 != 0) {
        failRunning(QStringLiteral("Audio Error: Bad framesize in writeFrame() for capture, framesize %1, %2")
                        .arg(bytes)
                        .arg(d_.srcSamples));
        return false;
    }
    qint16* samples = reinterpret_cast<qint16*>(captured_.data() + offset);
    const int count = bytes / 2;
    for (int k = 0; k < count; ++k) {
        const qint64 i = qint64(d_.fullSamples) + k;
        if (i < kSilenceSamples) {
            samples[k] = 0;
        } else if (i < kSilenceSamples + kFadeSamples) {
            samples[k] = scaled(samples[k], i - kSilenceSamples, kFadeSamples);
        } else {
            break;
        }
    }

    AVCodecContext* c = d_.codecContext;
    d_.dstSamples = int(swr_get_delay(d_.swrContext, c->sample_rate)) + d_.srcSamples;
    if (d_.dstSamples > d_.maxDstSamples) {
        d_.maxDstSamples = d_.dstSamples;
        av_freep(&d_.dstSamplesData[0]);
        const int res = av_samples_alloc(d_.dstSamplesData, nullptr, c->ch_layout.nb_channels, d_.maxDstSamples,
                                         c->sample_fmt, 1);
        if (res < 0) {
            d_.dstSamplesData[0] = nullptr;
            failRunning(withError("Audio Error: Unable to av_samples_alloc for capture, error %1, %2", res));
            return false;
        }
        d_.dstSamplesSize =
            av_samples_get_buffer_size(nullptr, c->ch_layout.nb_channels, d_.maxDstSamples, c->sample_fmt, 0);
    }
    const uint8_t* input = reinterpret_cast<const uint8_t*>(samples);
    const int converted = swr_convert(d_.swrContext, d_.dstSamplesData, d_.dstSamples, &input, d_.srcSamples);
    if (converted < 0) {
        failRunning(withError("Audio Error: Unable to swr_convert for capture, error %1, %2", converted));
        return false;
    }

    AVFrame* frame = av_frame_alloc();
    if (!frame) {
        failRunning(QStringLiteral("Audio Error: Unable to av_frame_alloc for capture"));
        return false;
    }
    frame->nb_samples = converted;
    frame->format = c->sample_fmt;
    frame->sample_rate = c->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &c->ch_layout);
    frame->pts = d_.fullSamples;
    int res = avcodec_fill_audio_frame(frame, c->ch_layout.nb_channels, c->sample_fmt, d_.dstSamplesData[0],
                                       d_.dstSamplesSize, 0);
    if (res >= 0) {
        res = avcodec_send_frame(c, frame);
    }
    av_frame_free(&frame);
    if (res < 0) {
        failRunning(withError("Audio Error: Unable to avcodec_encode_audio2 for capture, error %1, %2", res));
        return false;
    }
    if (!writePackets()) {
        return false;
    }
    d_.fullSamples += count;
    return true;
}

bool AudioCaptureInner::writePackets() {
    AVPacket* packet = av_packet_alloc();
    if (!packet) {
        failRunning(QStringLiteral("Audio Error: Unable to av_packet_alloc for capture"));
        return false;
    }
    int res = 0;
    while ((res = avcodec_receive_packet(d_.codecContext, packet)) >= 0) {
        packet->stream_index = d_.stream->index;
        av_packet_rescale_ts(packet, d_.codecContext->time_base, d_.stream->time_base);
        res = av_interleaved_write_frame(d_.fmtContext, packet);
        if (res < 0) {
            av_packet_free(&packet);
            failRunning(withError("Audio Error: Unable to av_interleaved_write_frame for capture, error %1, %2", res));
            return false;
        }
    }
    av_packet_free(&packet);
    if (res != AVERROR(EAGAIN) && res != AVERROR_EOF) {
        failRunning(withError("Audio Error: Unable to avcodec_encode_audio2 for capture, error %1, %2", res));
        return false;
    }
    return true;
}

void AudioCaptureInner::onStop(bool needResult) {
    stop(needResult, true);
}

void AudioCaptureInner::stop(bool needResult, bool collect) {
    if (!timer_->isActive()) {
        return;
    }
    timer_->stop();
    d_.failed = false;
    if (d_.device && collect) {
        d_.device->stop();
        onTimeout();
    }
    bool keep = collect && d_.device && !d_.failed;
    if (keep && !captured_.isEmpty()) {
        const int n = captured_.size() / 2;
        keep = captured_.size() % 2 == 0 && d_.fullSamples + n >= kMinimumSamples && n >= kFadeSamples;
        if (keep) {
            qint16* samples = reinterpret_cast<qint16*>(captured_.data());
            for (int k = 1; k <= kFadeSamples; ++k) {
                samples[n - k] = scaled(samples[n - k], k - 1, kFadeSamples);
            }
            const int frameSamples = d_.srcSamples * d_.codecContext->ch_layout.nb_channels;
            const int padded = (n + frameSamples - 1) / frameSamples * frameSamples;
            captured_.append(QByteArray((padded - n) * 2, 0));
            for (int offset = 0; keep && offset < captured_.size(); offset += frameSamples * 2) {
                keep = writeFrame(offset, frameSamples * 2) && !d_.failed;
            }
        }
    }
    // The encoder's delayed frames go out before the trailer.
    if (keep && d_.fullSamples >= kMinimumSamples) {
        keep = avcodec_send_frame(d_.codecContext, nullptr) >= 0 && writePackets() && !d_.failed;
    } else {
        keep = false;
    }
    if (!keep) {
        d_.fullSamples = 0;
        d_.dataPos = 0;
        d_.data.clear();
    }
    LOG_INFO(QStringLiteral("Audio Capture: stopping (need result: %1), size: %2, samples: %3")
                 .arg(needResult ? 1 : 0)
                 .arg(d_.data.size())
                 .arg(d_.fullSamples));
    captured_.clear();
    if (keep) {
        const int res = av_write_trailer(d_.fmtContext);
        if (res < 0) {
            LOG_ERROR(withError("Audio Error: Unable to av_write_trailer for capture, error %1, %2", res));
            d_.fullSamples = 0;
            d_.data.clear();
        }
    }
    const QByteArray result = d_.fullSamples ? d_.data : QByteArray();
    const qint32 samples = d_.fullSamples;
    release();
    if (needResult) {
        emit done(result, samples);
    }
}

void AudioCaptureInner::release() {
    if (d_.device) {
        d_.device->stop();
        d_.device.reset();
    }
    if (d_.codecContext) {
        avcodec_free_context(&d_.codecContext);
    }
    if (d_.dstSamplesData) {
        av_freep(&d_.dstSamplesData[0]);
        av_freep(&d_.dstSamplesData);
    }
    if (d_.swrContext) {
        swr_free(&d_.swrContext);
    }
    if (d_.fmtContext) {
        avformat_free_context(d_.fmtContext);
        d_.fmtContext = nullptr;
    }
    if (d_.ioContext) {
        av_freep(&d_.ioContext->buffer);
        avio_context_free(&d_.ioContext);
    } else {
        av_freep(&d_.ioBuffer);
    }
    d_ = AudioCaptureData();
}

int AudioCaptureInner::readData(void* opaque, uint8_t* buffer, int size) {
    auto* inner = static_cast<AudioCaptureInner*>(opaque);
    return readFromMemory(inner->d_.data, inner->d_.dataPos, buffer, size);
}

#if LIBAVFORMAT_VERSION_MAJOR >= 61
int AudioCaptureInner::writeData(void* opaque, const uint8_t* buffer, int size) {
#else
int AudioCaptureInner::writeData(void* opaque, uint8_t* buffer, int size) {
#endif
    auto* inner = static_cast<AudioCaptureInner*>(opaque);
    if (size <= 0) {
        return 0;
    }
    AudioCaptureData& d = inner->d_;
    const int oldSize = d.data.size();
    if (d.dataPos + size > oldSize) {
        d.data.resize(d.dataPos + size);
        if (d.dataPos > oldSize) {
            std::memset(d.data.data() + oldSize, 0, size_t(d.dataPos - oldSize));
        }
    }
    std::memcpy(d.data.data() + d.dataPos, buffer, size_t(size));
    d.dataPos += size;
    return size;
}

int64_t AudioCaptureInner::seekData(void* opaque, int64_t offset, int whence) {
    AudioCaptureData& d = static_cast<AudioCaptureInner*>(opaque)->d_;
    // A position past the end is allowed: the next write fills the gap.
    const qint64 position = seekTarget(offset, whence, d.dataPos, d.data.size());
    if (position < 0 || position > INT32_MAX / 2) {
        return -1;
    }
    d.dataPos = int(position);
    return position;
}

AudioCapture::AudioCapture() : inner_(new AudioCaptureInner(&thread_)) {
    connect(this, &AudioCapture::captureOnStart, inner_, &AudioCaptureInner::onStart);
    connect(this, &AudioCapture::captureOnStop, inner_, &AudioCaptureInner::onStop);
    connect(inner_, &AudioCaptureInner::done, this, &AudioCapture::onDone);
    connect(inner_, &AudioCaptureInner::update, this, &AudioCapture::onUpdate);
    connect(inner_, &AudioCaptureInner::error, this, &AudioCapture::onError);
    connect(&thread_, &QThread::started, inner_, &AudioCaptureInner::onInit);
    connect(&thread_, &QThread::finished, inner_, &QObject::deleteLater);
    thread_.start();
}

AudioCapture::~AudioCapture() {
    if (audioCapture == this) {
        audioCapture = nullptr;
    }
    thread_.quit();
    thread_.wait();
}
