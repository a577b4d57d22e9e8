// audio-probe FILE             plays FILE, one line per state or position
// audio-probe --record N OUT   records N seconds into OUT (MP4, AAC)
// Exit code 0 when the file played to its end or the recording was
// written; 1 with the reason on standard error otherwise.
#include "resources/art_resources.h"
#include "history/records/media_records.h"
#include "voip/audio_capture.h"
#include "voip/audio_init.h"
#include "voip/audio_player.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

int fail(const QString& reason) {
    std::fprintf(stderr, "audio-probe: %s\n", reason.toLocal8Bit().constData());
    audioFinish();
    return 1;
}

QString stateName(qint32 state) {
    switch (state) {
    case AudioPlayerStopped: return QStringLiteral("stopped");
    case AudioPlayerStoppedAtEnd: return QStringLiteral("stopped at end");
    case AudioPlayerStoppedOnError: return QStringLiteral("stopped on error");
    case AudioPlayerStoppedAtStart: return QStringLiteral("stopped at start");
    case AudioPlayerStarting: return QStringLiteral("starting");
    case AudioPlayerPlaying: return QStringLiteral("playing");
    case AudioPlayerFinishing: return QStringLiteral("finishing");
    case AudioPlayerPausing: return QStringLiteral("pausing");
    case AudioPlayerPaused: return QStringLiteral("paused");
    case AudioPlayerPausedAtEnd: return QStringLiteral("paused at end");
    case AudioPlayerResuming: return QStringLiteral("resuming");
    }
    // A state without a name above is shown as its number.
    return QString::number(state);
}

// Starts the sound, then polls the player from the event loop every 100 ms and prints changes
// until a stopped state ends the loop. The lambda's references to locals hold because app.exec()
// returns before this function does.
int play(QCoreApplication& app, const QString& path) {
    if (!QFile::exists(path)) {
        return fail(QStringLiteral("no file %1").arg(path));
    }
    audioInit();
    if (!audioDevice()) {
        return fail(QStringLiteral("no sound device: the default playback device could not be opened"));
    }
    AudioRecord record(QStringLiteral("audio-probe"));
    record.file.location = LocalFileRecord::fromPath(path);
    const AudioMsgUid key(&record, QStringLiteral("audio-probe"));
    int exitCode = 1;
    qint32 lastState = 0;
    // -1 differs from a position of 0, so the first poll prints a line even when the state is 0.
    qint64 lastPosition = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        qint32 state = 0, frequency = 0;
        qint64 position = 0, duration = 0;
        audioPlayer->currentState(static_cast<AudioMsgUid*>(nullptr), &state, &position, &duration, &frequency);
        if (state != lastState || position != lastPosition) {
            // Positions are in samples: 66150 at 44100 Hz prints as 1.50. While the frequency is 0
            // the times print as 0.00 instead of being divided by it.
            std::printf("%s %.2f / %.2f s\n", stateName(state).toUtf8().constData(),
                        frequency ? double(position) / frequency : 0.0,
                        frequency ? double(duration) / frequency : 0.0);
            // Output to a pipe is held in a buffer, so each line is flushed to appear as it
            // happens.
            std::fflush(stdout);
            lastState = state;
            lastPosition = position;
        }
        if (isStoppedState(state)) {
            // Only a stop at the end counts as success; an error or another kind of stop gives 1.
            exitCode = state == AudioPlayerStoppedAtEnd ? 0 : 1;
            app.quit();
        }
    });
    audioPlayer->play(key);
    poll.start(100);
    app.exec();
    audioFinish();
    return exitCode;
}

// The result arrives through signals, so the handlers are connected before the start is sent. The
// loop goes on after the stop request until onDone or onError quits it; the exit code stays 1
// unless the file was written.
int record(QCoreApplication& app, int seconds, const QString& out) {
    audioInit();
    if (!audioCapture || !captureAvailable) {
        return fail(QStringLiteral("no capture device: the default capture device could not be opened"));
    }
    int exitCode = 1;
    QObject::connect(audioCapture, &AudioCapture::onUpdate, [](qint16 level, qint32 samples) {
        std::printf("level %d at %.2f s\n", int(level), samples / 48000.0);
        std::fflush(stdout);
    });
    QObject::connect(audioCapture, &AudioCapture::onError, [&] {
        std::fprintf(stderr, "audio-probe: the recording failed; see the log\n");
        app.quit();
    });
    QObject::connect(audioCapture, &AudioCapture::onDone, [&](const QByteArray& data, qint32 samples) {
        // The tests run in order: the file is opened only when there is data, so a recording that
        // is too short leaves an existing file at that path untouched. The flush brings out write
        // errors that QFile's buffer would hide.
        QFile file(out);
        if (data.isEmpty()) {
            std::fprintf(stderr, "audio-probe: the recording was too short\n");
        } else if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.flush()) {
            std::fprintf(stderr, "audio-probe: could not write %s\n", out.toLocal8Bit().constData());
        } else {
            std::printf("%d samples, %d bytes\n", int(samples), int(data.size()));
            exitCode = 0;
        }
        app.quit();
    });
    emit audioCapture->captureOnStart();
    // The time runs from here, not from the first sample. The largest value main() lets through,
    // 3600 seconds, is 3600000 ms and fits an int.
    QTimer::singleShot(seconds * 1000, audioCapture, [] { emit audioCapture->captureOnStop(true); });
    app.exec();
    audioFinish();
    return exitCode;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    initArtResources();
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() == 3 && arguments[0] == QLatin1String("--record")) {
        bool ok = false;
        const int seconds = arguments[1].toInt(&ok);
        if (!ok || seconds <= 0 || seconds > 3600) {
            return fail(QStringLiteral("the seconds must be a number from 1 to 3600"));
        }
        return record(app, seconds, arguments[2]);
    }
    // A lone option such as --record falls through to the usage text; a file whose name begins
    // with two dashes can be given with its directory in front.
    if (arguments.size() == 1 && !arguments[0].startsWith(QLatin1String("--"))) {
        return play(app, arguments[0]);
    }
    std::fprintf(stderr, "usage: audio-probe FILE | audio-probe --record SECONDS OUT\n");
    return 1;
}
