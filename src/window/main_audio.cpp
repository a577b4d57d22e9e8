#include "window/main_audio.h"

#include "core/logs.h"
#include "history/records/media_records.h"
#include "voip/audio_player.h"
#include "voip/audio_shared.h"

#include <QFile>
#include <QMutexLocker>

#include <mutex>

namespace {

// The one built-in voice item of the ring, made by its first caller and kept
// for the life of the process.
AudioRecord* ringRecord() {
    static std::once_flag once;
    static AudioRecord* record = nullptr;
    std::call_once(once, [] {
        record = new AudioRecord(QStringLiteral("ring"));
        QFile file(QStringLiteral(":/audio/art/ring.mp3"));
        if (file.open(QIODevice::ReadOnly)) {
            record->data = file.readAll();
            record->size = record->data.size();
            record->mimeType = QStringLiteral("audio/mpeg");
        } else {
            LOG_WARNING(QStringLiteral("the ring sound is missing from the resources"));
        }
    });
    return record;
}

// Stops the current track of one kind as a reload wants it; playerMutex()
// held.
template <typename Key>
void stopCurrent(AudioPlayer& player, AudioTrackKind kind) {
    AudioPlayerTrack<Key>& track = player.currentTrack<Key>();
    switch (track.state) {
    case AudioPlayerStarting:
    case AudioPlayerPlaying:
    case AudioPlayerResuming:
        player.updatePlayPosition(kind);
        track.state = AudioPlayerFinishing;
        break;
    case AudioPlayerPausing:
        track.state = AudioPlayerFinishing;
        break;
    case AudioPlayerPaused:
    case AudioPlayerPausedAtEnd:
        track.state = AudioPlayerStopped;
        track.position = 0;
        break;
    default:
        break;
    }
}

class ProcessAudio : public MainAudio {
public:
    QObject* player() override { return audioPlayer; }
    qint32 voiceState() override {
        if (!audioPlayer) {
            return AudioPlayerStopped;
        }
        AudioMsgUid current;
        qint32 state = AudioPlayerStopped;
        audioPlayer->currentState(&current, &state);
        return state;
    }
    void playRing() override {
        // Without a playback device every try fails at once and leaves the
        // slot free again, so a catch-up of a thousand messages would decode
        // the ring and log its failure for most of them; nothing is heard.
        if (audioPlayer && audioDevice()) {
            audioPlayer->play(AudioMsgUid(ringRecord(), QString()));
        }
    }
    void stopPlaying() override {
        if (!audioPlayer) {
            return;
        }
        QMutexLocker lock(&playerMutex());
        stopCurrent<AudioMsgUid>(*audioPlayer, AudioTrackVoice);
        stopCurrent<SongMsgUid>(*audioPlayer, AudioTrackSong);
    }
};

MainAudio* installed = nullptr;

}  // namespace

MainAudio& mainAudio() {
    static ProcessAudio process;
    return installed ? *installed : process;
}

void setMainAudio(MainAudio* audio) {
    installed = audio;
}

NewMessageNotice& newMessageNotice() {
    static NewMessageNotice notice;
    return notice;
}
