/*
 * Decodes an audio file or bytes in memory through FFmpeg into 8- or 16-bit interleaved samples in
 * a format OpenAL plays. open() has to succeed before readMore() is called: it sets up the input,
 * picks the stream and output format, and seeks. Each readMore() takes one packet and passes its
 * frames through receiveFrames() to appendFrame(), which copies the samples or converts them with
 * the resampler. A result of 1 means go on, 0 means damaged data, and -1 means the end or a
 * failure. After a successful open(), freq_ and len_ describe the output, not the source.
 */
#include "voip/ffmpeg_loader.h"

#include "core/logs.h"
#include "voip/audio_shared.h"
#include "voip/media_io.h"

#include <AL/al.h>

extern "C" {
#include <libavutil/opt.h>
}


namespace {

constexpr int kIoBufferSize = 4096;

// A layout in other than the native order takes the native default of its
// channel count, so that mono and stereo compare as such; the result holds
// no allocation.
AVChannelLayout orderedLayout(const AVChannelLayout& layout) {
    AVChannelLayout ordered;
    if (layout.order == AV_CHANNEL_ORDER_NATIVE && av_channel_layout_check(&layout)) {
        // A plain struct copy is enough, since native order describes its channels by a mask and
        // not by an allocated map.
        ordered = layout;
    } else {
        // An unspecified layout of 2 channels becomes stereo here, and a count of 0 is taken as
        // mono.
        av_channel_layout_default(&ordered, layout.nb_channels > 0 ? layout.nb_channels : 1);
    }
    return ordered;
}

}  // namespace

AudioPlayerLoader::AudioPlayerLoader(const QString& file, const QByteArray& data) : file_(file), data_(data) {}

AudioPlayerLoader::~AudioPlayerLoader() = default;

// The bytes are compared by length, not by content.
bool AudioPlayerLoader::reads(const QString& file, const QByteArray& data) const {
    return file_ == file && data_.size() == data.size();
}

// With bytes in memory the file is left alone and just the read position is reset. Otherwise an
// open file is closed first, because QFile takes a new name only while closed.
bool AudioPlayerLoader::openFile() {
    if (data_.isEmpty()) {
        if (f_.isOpen()) {
            f_.close();
        }
        f_.setFileName(file_);
        if (!f_.open(QIODevice::ReadOnly)) {
            LOG_ERROR(QStringLiteral("Audio Error: could not open file '%1', data size '%2', error %3, %4")
                          .arg(file_)
                          .arg(data_.size())
                          .arg(int(f_.error()))
                          .arg(f_.errorString()));
            return false;
        }
    }
    dataPos_ = 0;
    return true;
}

FFMpegLoader::FFMpegLoader(const QString& file, const QByteArray& data)
    : AudioPlayerLoader(file, data), fmt_(AL_FORMAT_STEREO16), frame_(av_frame_alloc()) {}

FFMpegLoader::~FFMpegLoader() {
    if (codecContext_) {
        avcodec_free_context(&codecContext_);
    }
    if (swrContext_) {
        swr_free(&swrContext_);
    }
    // The first pointer owns the sample block and the array of pointers is a separate allocation,
    // so the block has to go before the array.
    if (dstSamplesData_) {
        av_freep(&dstSamplesData_[0]);
        av_freep(&dstSamplesData_);
    }
    // A context that was opened must be closed, while one that was merely allocated is freed.
    // After a failed avformat_open_input the pointer is null and neither branch runs.
    if (opened_) {
        avformat_close_input(&fmtContext_);
    } else if (fmtContext_) {
        avformat_free_context(fmtContext_);
    }
    // FFmpeg may replace the I/O buffer while it probes, so the pointer held by the context is the
    // one to free; ioBuffer_ may be stale by then. Without a context, ioBuffer_ still belongs to
    // the loader. The format context refers to this one through pb and is therefore released
    // earlier.
    if (ioContext_) {
        av_freep(&ioContext_->buffer);
        avio_context_free(&ioContext_);
    } else {
        av_freep(&ioBuffer_);
    }
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    if (f_.isOpen()) {
        f_.close();
    }
}

QString FFMpegLoader::describe() const {
    return QStringLiteral("file '%1', data size '%2'").arg(file_).arg(data_.size());
}

QString FFMpegLoader::describe(int error) const {
    return QStringLiteral("%1, error %2, %3").arg(describe()).arg(error).arg(ffmpegErrorText(error));
}

// position counts samples at the output rate. A false return may leave some members built; the
// destructor frees whatever is set, so the steps here need no cleanup of their own.
bool FFMpegLoader::open(qint64 position) {
    if (!openFile() || !frame_) {
        return false;
    }
    ioBuffer_ = static_cast<uchar*>(av_malloc(kIoBufferSize));
    packet_ = av_packet_alloc();
    if (!ioBuffer_ || !packet_) {
        return false;
    }
    const bool memory = !data_.isEmpty();
    // The callbacks receive this loader as their opaque pointer, so it has to stay at its address
    // while the context lives.
    ioContext_ = avio_alloc_context(ioBuffer_, kIoBufferSize, 0, this, memory ? &readData : &readFile, nullptr,
                                    memory ? &seekData : &seekFile);
    if (!ioContext_) {
        return false;
    }
    fmtContext_ = avformat_alloc_context();
    if (!fmtContext_) {
        LOG_ERROR(QStringLiteral("Audio Error: Unable to avformat_alloc_context for %1").arg(describe()));
        return false;
    }
    fmtContext_->pb = ioContext_;
    // The media come from other accounts and are read through the callbacks
    // only: a playlist or manifest among them must not make FFmpeg open the
    // addresses it names (a host of the sender's choice, local files).
    fmtContext_->protocol_whitelist = av_strdup("");
    // A null pointer means that the copy failed, and with a null list FFmpeg applies none, so
    // opening stops.
    if (!fmtContext_->protocol_whitelist) {
        return false;
    }
    int res = avformat_open_input(&fmtContext_, nullptr, nullptr, nullptr);
    if (res < 0) {
        // The format context is freed by the failed open; the I/O context
        // stays ours.
        LOG_ERROR(QStringLiteral("Audio Error: Unable to avformat_open_input for %1").arg(describe(res)));
        return false;
    }
    opened_ = true;

    if ((res = avformat_find_stream_info(fmtContext_, nullptr)) < 0) {
        LOG_ERROR(QStringLiteral("Audio Error: Unable to avformat_find_stream_info for %1").arg(describe(res)));
        return false;
    }
    // The call also chooses the decoder. A negative result is an error code, which is why it can
    // be passed to describe().
    streamId_ = av_find_best_stream(fmtContext_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec_, 0);
    if (streamId_ < 0) {
        LOG_ERROR(QStringLiteral("Audio Error: Unable to av_find_best_stream for %1").arg(describe(streamId_)));
        return false;
    }
    AVStream* stream = fmtContext_->streams[streamId_];
    codecContext_ = avcodec_alloc_context3(codec_);
    if (!codecContext_) {
        return false;
    }
    if ((res = avcodec_parameters_to_context(codecContext_, stream->codecpar)) < 0 ||
        (res = avcodec_open2(codecContext_, codec_, nullptr)) < 0) {
        LOG_ERROR(QStringLiteral("Audio Error: Unable to avcodec_open2 for %1").arg(describe(res)));
        return false;
    }

    freq_ = codecContext_->sample_rate;
    const AVRational timeBase = stream->time_base;
    if (stream->duration != AV_NOPTS_VALUE && timeBase.den > 0 && timeBase.num > 0) {
        // Converts time base units to samples at the source rate: a duration of 480000 at 1/48000
        // with a rate of 44100 gives 441000 samples, ten seconds. The fallback does the same from
        // the container's duration in microseconds.
        len_ = av_rescale(stream->duration, qint64(freq_) * timeBase.num, timeBase.den);
    } else if (fmtContext_->duration != AV_NOPTS_VALUE) {
        len_ = av_rescale(fmtContext_->duration, freq_, AV_TIME_BASE);
    }
    // The media come from other accounts: a rate or length past the limits
    // would overflow the sample arithmetic or hold the loader for hours.
    const AudioLimits& limits = audioLimits();
    // The rate is tested first, so a rate of 0 is refused before it can divide the length. The
    // division drops fractions: with the default limit, 21600 whole seconds pass and 21601 are
    // refused.
    if (freq_ < limits.minRate || freq_ > limits.maxRate || len_ <= 0 || len_ / freq_ > limits.maxSeconds) {
        LOG_ERROR(QStringLiteral("Audio Error: Refused a stream of %1 Hz and %2 samples for %3")
                      .arg(freq_)
                      .arg(len_)
                      .arg(describe()));
        len_ = 0;
        return false;
    }

    const AVChannelLayout layout = orderedLayout(codecContext_->ch_layout);
    const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    const AVSampleFormat inputFormat = codecContext_->sample_fmt;
    const bool isMono = av_channel_layout_compare(&layout, &mono) == 0;
    const bool isStereo = av_channel_layout_compare(&layout, &stereo) == 0;
    // A negative size marks that no direct format has been found yet.
    sampleSize_ = -1;
    // Picks the inputs whose bytes can go to OpenAL unchanged. Planar mono qualifies because its
    // single plane is laid out like packed data; planar stereo keeps its channels in separate
    // planes and needs the resampler. The sample size covers both channels, so 16-bit stereo takes
    // 4 bytes.
    if (freq_ == 44100 || freq_ == 48000) {
        if (isStereo && inputFormat == AV_SAMPLE_FMT_U8) {
            fmt_ = AL_FORMAT_STEREO8;
            sampleSize_ = 2;
        } else if (isStereo && inputFormat == AV_SAMPLE_FMT_S16) {
            fmt_ = AL_FORMAT_STEREO16;
            sampleSize_ = 4;
        } else if (isMono && (inputFormat == AV_SAMPLE_FMT_U8 || inputFormat == AV_SAMPLE_FMT_U8P)) {
            fmt_ = AL_FORMAT_MONO8;
            sampleSize_ = 1;
        } else if (isMono && (inputFormat == AV_SAMPLE_FMT_S16 || inputFormat == AV_SAMPLE_FMT_S16P)) {
            fmt_ = AL_FORMAT_MONO16;
            sampleSize_ = 2;
        }
    }
    if (sampleSize_ > 0) {
        // The output channels and format are recorded even though no resampler exists yet:
        // appendFrame() may create one later, and it must then produce the same fmt_.
        outChannels_ = (fmt_ == AL_FORMAT_MONO8 || fmt_ == AL_FORMAT_MONO16) ? 1 : 2;
        outFormat_ = (fmt_ == AL_FORMAT_MONO8 || fmt_ == AL_FORMAT_STEREO8) ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
        srcRate_ = dstRate_ = freq_;
        inputFormat_ = inputFormat;
        inputRate_ = freq_;
        inputChannels_ = layout.nb_channels;
    } else {
        srcRate_ = freq_;
        // A 44100 Hz float stream keeps its rate, while one of 22050 Hz is raised to 48000. These
        // output fields have to be set before setupResampler(), which reads them.
        dstRate_ = (freq_ == 44100 || freq_ == 48000) ? freq_ : 48000;
        outChannels_ = 2;
        outFormat_ = AV_SAMPLE_FMT_S16;
        sampleSize_ = 4;
        fmt_ = AL_FORMAT_STEREO16;
        if (!setupResampler(layout, inputFormat, srcRate_)) {
            return false;
        }
        // From here on both values are in output samples: 220500 samples at 22050 Hz become 480000
        // at 48000 Hz.
        freq_ = dstRate_;
        len_ = av_rescale_rnd(len_, dstRate_, srcRate_, AV_ROUND_UP);
    }

    if (position) {
        // Uses freq_ after its change to the output rate, to match the unit of position. With a
        // time base of 1/1000, position 96000 at 48000 Hz becomes timestamp 2000.
        const qint64 timestamp = av_rescale(position, timeBase.den, qint64(timeBase.num) * freq_);
        // The first try may land on any frame, the second on a keyframe. If both fail, a warning
        // is logged and opening still succeeds.
        if (av_seek_frame(fmtContext_, streamId_, timestamp, AVSEEK_FLAG_ANY) < 0 &&
            av_seek_frame(fmtContext_, streamId_, timestamp, 0) < 0) {
            LOG_WARNING(QStringLiteral("Audio Error: Unable to seek to %1 in %2").arg(position).arg(describe()));
        }
    }
    return true;
}

// Serves open() and also appendFrame() when the frames change. Only the input side is replaced;
// the output rate, channels and format stay, so the samples already produced and those to come
// share one format.
bool FFMpegLoader::setupResampler(const AVChannelLayout& layout, AVSampleFormat format, int rate) {
    if (swrContext_) {
        swr_free(&swrContext_);
    }
    swrContext_ = swr_alloc();
    if (!swrContext_) {
        LOG_ERROR(QStringLiteral("Audio Error: Unable to swr_alloc for %1").arg(describe()));
        return false;
    }
    AVChannelLayout out;
    av_channel_layout_default(&out, outChannels_);
    av_opt_set_chlayout(swrContext_, "in_chlayout", &layout, 0);
    av_opt_set_int(swrContext_, "in_sample_rate", rate, 0);
    av_opt_set_sample_fmt(swrContext_, "in_sample_fmt", format, 0);
    av_opt_set_chlayout(swrContext_, "out_chlayout", &out, 0);
    av_opt_set_int(swrContext_, "out_sample_rate", dstRate_, 0);
    av_opt_set_sample_fmt(swrContext_, "out_sample_fmt", outFormat_, 0);
    const int res = swr_init(swrContext_);
    if (res < 0) {
        LOG_ERROR(QStringLiteral("Audio Error: Unable to swr_init for %1").arg(describe(res)));
        return false;
    }
    // Recorded after swr_init has succeeded, so that matchesInput() compares frames with what the
    // resampler was really set up for.
    srcRate_ = rate;
    inputFormat_ = format;
    inputRate_ = rate;
    inputChannels_ = layout.nb_channels;
    // Room for one I/O buffer's worth of samples after conversion: 4096 / 4 = 1024 samples from
    // 22050 to 48000 Hz need 2230, rounded up. An existing buffer that is large enough is kept.
    const qint64 capacity = av_rescale_rnd(kIoBufferSize / sampleSize_, dstRate_, srcRate_, AV_ROUND_UP);
    if (!dstSamplesData_ || capacity > maxResampleSamples_) {
        maxResampleSamples_ = int(qMax<qint64>(capacity, maxResampleSamples_));
        if (dstSamplesData_) {
            av_freep(&dstSamplesData_[0]);
            av_freep(&dstSamplesData_);
        }
        const int allocated = av_samples_alloc_array_and_samples(&dstSamplesData_, nullptr, outChannels_,
                                                                 maxResampleSamples_, outFormat_, 0);
        if (allocated < 0) {
            // Leaves null for the destructor and for the checks that look for a buffer.
            dstSamplesData_ = nullptr;
            LOG_ERROR(QStringLiteral("Audio Error: Unable to av_samples_alloc for %1").arg(describe(allocated)));
            return false;
        }
    }
    return true;
}

// Compares the number of channels, not their arrangement, so a different layout with the same
// count does not rebuild the resampler.
bool FFMpegLoader::matchesInput(const AVFrame* frame) const {
    return frame->format == inputFormat_ && frame->sample_rate == inputRate_ &&
           frame->ch_layout.nb_channels == inputChannels_;
}

// Returns 1 to go on, also for an empty frame, and -1 when decoding has to stop.
int FFMpegLoader::appendFrame(QByteArray& result, qint64& samplesAdded) {
    if (frame_->nb_samples <= 0) {
        return 1;
    }
    // A decoder may change its output in mid-stream (or a damaged stream
    // claims to); the conversion then follows the frames.
    if (!matchesInput(frame_)) {
        // The limits checked in open() covered the stream's declared rate, so a changed frame is
        // held to them again before its rate is used to size buffers.
        if (frame_->sample_rate < audioLimits().minRate || frame_->sample_rate > audioLimits().maxRate ||
            !setupResampler(orderedLayout(frame_->ch_layout), AVSampleFormat(frame_->format), frame_->sample_rate)) {
            return -1;
        }
    }
    if (!swrContext_) {
        // The first plane holds the whole frame, since direct formats are packed or mono: 1024
        // samples of 16-bit stereo are 4096 bytes.
        result.append(reinterpret_cast<const char*>(frame_->extended_data[0]), frame_->nb_samples * sampleSize_);
        samplesAdded += frame_->nb_samples;
        return 1;
    }
    // Input still held in the resampler comes out along with the new frame, so both count. With 16
    // held and 1024 new samples, going from 24000 to 48000 Hz needs room for 2080.
    const qint64 dstSamples = av_rescale_rnd(swr_get_delay(swrContext_, srcRate_) + frame_->nb_samples, dstRate_,
                                             srcRate_, AV_ROUND_UP);
    if (dstSamples > maxResampleSamples_) {
        maxResampleSamples_ = int(dstSamples);
        // Replaces the sample block alone. The pointer array made in setupResampler() is reused
        // and receives the new address.
        av_freep(&dstSamplesData_[0]);
        const int allocated =
            av_samples_alloc(dstSamplesData_, nullptr, outChannels_, maxResampleSamples_, outFormat_, 1);
        if (allocated < 0) {
            // The pointer array survives, so a null first entry is what tells readMore() that
            // there is no block to flush into.
            dstSamplesData_[0] = nullptr;
            LOG_ERROR(QStringLiteral("Audio Error: Unable to av_samples_alloc for %1").arg(describe(allocated)));
            return -1;
        }
    }
    const int converted = swr_convert(swrContext_, dstSamplesData_, int(dstSamples),
                                      const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
    if (converted < 0) {
        LOG_ERROR(QStringLiteral("Audio Error: Unable to swr_convert for %1").arg(describe(converted)));
        return -1;
    }
    // The resampler may hold some samples back, so the count it returned sets the size, not the
    // room that was reserved.
    result.append(reinterpret_cast<const char*>(dstSamplesData_[0]), converted * sampleSize_);
    samplesAdded += converted;
    return 1;
}

// One packet can yield several frames, so the loop runs until the decoder asks for more input or
// reports its end; both count as success.
int FFMpegLoader::receiveFrames(QByteArray& result, qint64& samplesAdded) {
    while (true) {
        av_frame_unref(frame_);
        const int res = avcodec_receive_frame(codecContext_, frame_);
        if (res == AVERROR(EAGAIN) || res == AVERROR_EOF) {
            return 1;
        }
        if (res < 0) {
            LOG_ERROR(QStringLiteral("Audio Error: Unable to avcodec_decode_audio4() %1").arg(describe(res)));
            // Damaged data gives 0, which lets the caller go on with the next packet; other errors
            // end the decoding.
            return res == AVERROR_INVALIDDATA ? 0 : -1;
        }
        if (appendFrame(result, samplesAdded) < 0) {
            return -1;
        }
    }
}

int FFMpegLoader::readMore(QByteArray& result, qint64& samplesAdded) {
    // Once drained, the decoder accepts no further packets, so later calls end here.
    if (drained_) {
        return -1;
    }
    int res = av_read_frame(fmtContext_, packet_);
    if (res < 0) {
        if (res != AVERROR_EOF) {
            LOG_ERROR(QStringLiteral("Audio Error: Unable to av_read_frame() %1").arg(describe(res)));
            return -1;
        }
        // The decoder gives the frames it still holds.
        drained_ = true;
        const int before = result.size();
        // A null packet switches the decoder to draining. A 0 from receiveFrames() does not stop
        // this step, so the resampler is still flushed.
        if (avcodec_send_packet(codecContext_, nullptr) < 0 || receiveFrames(result, samplesAdded) < 0) {
            return -1;
        }
        // So does the resampler.
        if (swrContext_ && dstSamplesData_ && dstSamplesData_[0]) {
            // Null input asks the resampler for its remaining samples.
            const int flushed = swr_convert(swrContext_, dstSamplesData_, maxResampleSamples_, nullptr, 0);
            if (flushed > 0) {
                result.append(reinterpret_cast<const char*>(dstSamplesData_[0]), flushed * sampleSize_);
                samplesAdded += flushed;
            }
        }
        // If the drain added bytes, the result is 1 so that the caller takes them; the following
        // call then returns -1 through drained_.
        return result.size() > before ? 1 : -1;
    }
    // Packets of other streams, such as a cover picture, are dropped. The result 1 therefore does
    // not promise that samples were added.
    if (packet_->stream_index != streamId_) {
        av_packet_unref(packet_);
        return 1;
    }
    res = avcodec_send_packet(codecContext_, packet_);
    av_packet_unref(packet_);
    if (res < 0 && res != AVERROR(EAGAIN)) {
        LOG_ERROR(QStringLiteral("Audio Error: Unable to avcodec_decode_audio4() %1").arg(describe(res)));
        return res == AVERROR_INVALIDDATA ? 0 : -1;
    }
    return receiveFrames(result, samplesAdded);
}

int FFMpegLoader::readData(void* opaque, uint8_t* buffer, int size) {
    auto* loader = static_cast<FFMpegLoader*>(opaque);
    return readFromMemory(loader->data_, loader->dataPos_, buffer, size);
}

int64_t FFMpegLoader::seekData(void* opaque, int64_t offset, int whence) {
    auto* loader = static_cast<FFMpegLoader*>(opaque);
    const qint64 position = seekTarget(offset, whence, loader->dataPos_, loader->data_.size());
    // A position equal to the size is the end of the data and is accepted.
    if (position < 0 || position > loader->data_.size()) {
        return -1;
    }
    loader->dataPos_ = int(position);
    return position;
}

int FFMpegLoader::readFile(void* opaque, uint8_t* buffer, int size) {
    auto* loader = static_cast<FFMpegLoader*>(opaque);
    const qint64 count = loader->f_.read(reinterpret_cast<char*>(buffer), size);
    // FFmpeg expects an end-of-file code instead of 0. A failed read is reported the same way, so
    // it ends the stream too.
    return count > 0 ? int(count) : AVERROR_EOF;
}

int64_t FFMpegLoader::seekFile(void* opaque, int64_t offset, int whence) {
    auto* loader = static_cast<FFMpegLoader*>(opaque);
    const qint64 position = seekTarget(offset, whence, loader->f_.pos(), loader->f_.size());
    // Unlike the memory variant, this sets no upper bound itself and leaves that decision to the
    // file's seek.
    if (position < 0 || !loader->f_.seek(position)) {
        return -1;
    }
    return loader->f_.pos();
}
