// Decoding a 5-minute M4A and MP3 through the player's loader in 1 MiB
// requests, against a bare libavformat/libavcodec decode of the same bytes
// (target: at most 1.1 times the bare decode); and 60 s of 16-bit samples
// through the recorder's encoding into an in-memory MP4, fed every 50 ms as
// the capture device gives them, against a bare libavcodec AAC encode of the
// same samples (target: at most 1.2 times).

#include <benchmark/benchmark.h>

#include "audio_rig.h"
#include "voip/audio_capture.h"
#include "voip/ffmpeg_loader.h"
#include "voip/ffmpeg_setup.h"
#include "voip/media_io.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>

namespace {

// Encodes each song once and keeps the bytes for the whole run, so the loader and the bare decode
// get identical input. The cache key is the name alone: a second call with the same name and
// another codec list would return the first song. The returned reference stays valid because
// std::map does not move its values when others are added.
const QByteArray& song(const char* name, const QStringList& codec) {
    static std::map<std::string, QByteArray> made;
    QByteArray& bytes = made[name];
    if (bytes.isEmpty()) {
        setUpFfmpeg();
        // A tone and noise, both mono, are merged into one stereo track of 300 * 44100 =
        // 13,230,000 samples per channel.
        bytes = readFixture(makeFixture(
            name, QStringList{"-f", "lavfi", "-i", "sine=frequency=440:duration=300:sample_rate=44100", "-f", "lavfi",
                              "-i", "anoisesrc=duration=300:sample_rate=44100:amplitude=0.1", "-filter_complex",
                              "[0][1]amerge=inputs=2"} +
                      codec));
    }
    return bytes;
}

// The loader is made and opened inside the timed loop, just as bareDecode() sets up its contexts
// there, so both times include probing the file.
void decodeThroughLoader(benchmark::State& state, const QByteArray& bytes) {
    qint64 total = 0;
    for (auto _ : state) {
        FFMpegLoader loader(QString(), bytes);
        if (!loader.open(0)) {
            state.SkipWithError("the loader did not open the song");
            return;
        }
        // As the loaders read: a fresh buffer of 1 MiB and a little more
        // for each request.
        QByteArray request;
        // The size is checked only before a read, so a read can run past 1 MiB. The extra 262144
        // bytes let an append of up to that size finish without a reallocation in the middle of
        // the request.
        request.reserve(1048576 + 262144);
        qint64 samples = 0;
        while (true) {
            if (request.size() >= 1048576) {
                request = QByteArray();
                request.reserve(1048576 + 262144);
            }
            // Any negative result ends the loop, whatever its cause. The samples counter shows how
            // far the decode got, for comparison with the bare one.
            if (loader.readMore(request, samples) < 0) {
                break;
            }
        }
        total = samples;
    }
    state.counters["samples"] = double(total);
}

// Reading state handed to libavformat as its opaque pointer. It borrows the bytes, and both it and
// they must outlive the AVIOContext that points to it.
struct MemoryInput {
    const QByteArray* data;
    int position = 0;
};

int readInput(void* opaque, uint8_t* buffer, int size) {
    auto* input = static_cast<MemoryInput*>(opaque);
    return readFromMemory(*input->data, input->position, buffer, size);
}

// A target equal to the size is accepted, as it means the end of the data. For 100 bytes, 100 is
// valid, while 101 and -1 are refused and leave the position where it was.
int64_t seekInput(void* opaque, int64_t offset, int whence) {
    auto* input = static_cast<MemoryInput*>(opaque);
    const qint64 position = seekTarget(offset, whence, input->position, input->data->size());
    if (position < 0 || position > input->data->size()) {
        return -1;
    }
    input->position = int(position);
    return position;
}

void bareDecode(benchmark::State& state, const QByteArray& bytes) {
    qint64 total = 0;
    for (auto _ : state) {
        MemoryInput input{&bytes};
        // The buffer must come from av_malloc because libavformat may free it and put another in
        // its place. For the same reason the cleanup frees io->buffer and not this pointer.
        auto* buffer = static_cast<unsigned char*>(av_malloc(4096));
        AVIOContext* io = avio_alloc_context(buffer, 4096, 0, &input, &readInput, nullptr, &seekInput);
        AVFormatContext* format = avformat_alloc_context();
        // Setting pb before the open makes libavformat read through the callbacks, which is why no
        // file name is needed. It also leaves the AVIOContext ours to free.
        format->pb = io;
        avformat_open_input(&format, nullptr, nullptr, nullptr);
        avformat_find_stream_info(format, nullptr);
        const AVCodec* codec = nullptr;
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        AVCodecContext* context = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
        avcodec_open2(context, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        qint64 samples = 0;
        while (av_read_frame(format, packet) >= 0) {
            // Packets of other streams are skipped. One packet can yield no frame or several, so
            // the decoder is drained after every send.
            if (packet->stream_index == stream && avcodec_send_packet(context, packet) >= 0) {
                while (avcodec_receive_frame(context, frame) >= 0) {
                    samples += frame->nb_samples;
                    benchmark::DoNotOptimize(frame->extended_data[0][0]);
                }
            }
            // av_read_frame gives a new reference each time, so it is released for skipped packets
            // too.
            av_packet_unref(packet);
        }
        total = samples;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        // The format context is closed before its AVIOContext is freed, since the demuxer may
        // still use it while closing.
        avformat_close_input(&format);
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
    state.counters["samples"] = double(total);
}

// At 128 kbit/s, 300 s of sound comes to about 300 * 128000 / 8 = 4,800,000 bytes, before the
// container's own data.
const QStringList kM4a{"-c:a", "aac", "-b:a", "128k"};
const QStringList kMp3{"-c:a", "libmp3lame", "-b:a", "128k"};

void BM_BareDecodeM4a(benchmark::State& state) {
    // The song is made while the arguments are evaluated, before the timed loop starts, so
    // encoding it is not measured.
    bareDecode(state, song("song.m4a", kM4a));
}
BENCHMARK(BM_BareDecodeM4a)->Unit(benchmark::kMillisecond);

void BM_LoaderDecodeM4a(benchmark::State& state) {
    decodeThroughLoader(state, song("song.m4a", kM4a));
}
BENCHMARK(BM_LoaderDecodeM4a)->Unit(benchmark::kMillisecond);

void BM_BareDecodeMp3(benchmark::State& state) {
    bareDecode(state, song("song.mp3", kMp3));
}
BENCHMARK(BM_BareDecodeMp3)->Unit(benchmark::kMillisecond);

void BM_LoaderDecodeMp3(benchmark::State& state) {
    decodeThroughLoader(state, song("song.mp3", kMp3));
}
BENCHMARK(BM_LoaderDecodeMp3)->Unit(benchmark::kMillisecond);

// 2,880,000 samples, which is exactly 1200 chunks of 2400, so the recorder is never fed a short
// last chunk.
constexpr int kRecordedSamples = 60 * 48000;
constexpr int kChunk = 2400;  // 50 ms

const QVector<qint16>& voiceSamples() {
    static const QVector<qint16> samples = [] {
        QVector<qint16> made(kRecordedSamples);
        for (int i = 0; i < kRecordedSamples; ++i) {
            // A 300 Hz tone of up to 8000 plus a repeatable noise of -498 to 498, so the sum stays
            // within 8498 and fits 16 bits. For i = 1 the tone is about 314 and the noise 7919 %
            // 997 - 498 = 442, giving 756. The product needs 64 bits: near the end it passes 22
            // billion.
            made[i] = qint16(8000 * std::sin(2 * M_PI * 300 * i / 48000.0) + int(qint64(i) * 7919 % 997) - 498);
        }
        return made;
    }();
    return samples;
}

void BM_BareAacEncode(benchmark::State& state) {
    const QVector<qint16>& samples = voiceSamples();
    qint64 bytes = 0;
    for (auto _ : state) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        AVCodecContext* context = avcodec_alloc_context3(codec);
        context->sample_fmt = AV_SAMPLE_FMT_FLTP;
        context->bit_rate = 44100;
        context->sample_rate = 48000;
        const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        av_channel_layout_copy(&context->ch_layout, &mono);
        context->time_base = AVRational{1, 48000};
        avcodec_open2(context, codec, nullptr);
        AVFrame* frame = av_frame_alloc();
        // frame_size is set by the encoder in avcodec_open2, so it can be read only after that
        // call.
        frame->nb_samples = context->frame_size;
        frame->format = context->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
        av_frame_get_buffer(frame, 0);
        AVPacket* packet = av_packet_alloc();
        bytes = 0;
        // Only whole frames are sent, which keeps the reads inside the array. With 1024 samples a
        // frame that is 2812 frames, leaving the last 512 samples out.
        for (int at = 0; at + context->frame_size <= samples.size(); at += context->frame_size) {
            // The encoder may still hold the previous frame's buffer, in which case this call
            // gives the frame a new one. The plane pointer must therefore be taken afterwards.
            av_frame_make_writable(frame);
            auto* plane = reinterpret_cast<float*>(frame->data[0]);
            for (int i = 0; i < context->frame_size; ++i) {
                // Scales 16-bit values to the float range from -1 up to just under 1: -32768
                // becomes -1 and 16384 becomes 0.5.
                plane[i] = samples[at + i] / 32768.0f;
            }
            // The time base is 1/48000 s, so the sample index is itself the timestamp.
            frame->pts = at;
            avcodec_send_frame(context, frame);
            while (avcodec_receive_packet(context, packet) >= 0) {
                bytes += packet->size;
                av_packet_unref(packet);
            }
        }
        // A null frame tells the encoder that the input has ended; the loop below then collects
        // the packets it was still holding back.
        avcodec_send_frame(context, nullptr);
        while (avcodec_receive_packet(context, packet) >= 0) {
            bytes += packet->size;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_BareAacEncode)->Unit(benchmark::kMillisecond);

void BM_RecorderEncode(benchmark::State& state) {
    TestAudioBackend backend;
    // The backend is a local object, so it is installed before any recorder exists and uninstalled
    // below before it goes out of scope.
    Voip::setAudioBackend(&backend);
    const QVector<qint16>& samples = voiceSamples();
    qint64 bytes = 0;
    for (auto _ : state) {
        AudioCaptureInner inner;
        // With no receiver object given, the lambda runs directly inside the signal's emission, so
        // the size is stored without an event loop.
        QObject::connect(&inner, &AudioCaptureInner::done, [&](const QByteArray& data, qint32) { bytes = data.size(); });
        inner.onStart();
        for (int at = 0; at < samples.size(); at += kChunk) {
            backend.captureScript->feed(samples.mid(at, kChunk));
            // The timer's handler is called by hand after each chunk, so 60 s of sound goes
            // through without waiting in real time.
            inner.onTimeout();
        }
        inner.onStop(true);
    }
    Voip::setAudioBackend(nullptr);
    // If no data came out, the measured time would be that of an empty run, so it is reported as
    // an error.
    if (bytes == 0) {
        state.SkipWithError("the recorder gave nothing");
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_RecorderEncode)->Unit(benchmark::kMillisecond);

}  // namespace
