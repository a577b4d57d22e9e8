#pragma once

#include <QMetaType>
#include <QString>

class AudioRecord;
class DocumentRecord;

// The keys of the player's tracks: the media record and the id of the
// message that carries it. They travel by value through queued signals
// between the GUI, fader and loader threads.
struct AudioMsgUid {
    AudioMsgUid() = default;
    AudioMsgUid(AudioRecord* audio, const QString& msgId) : audio(audio), msgId(msgId) {}

    bool isNull() const { return !audio && msgId.isEmpty(); }
    bool operator==(const AudioMsgUid& other) const { return audio == other.audio && msgId == other.msgId; }
    bool operator!=(const AudioMsgUid& other) const { return !(*this == other); }

    AudioRecord* audio = nullptr;
    QString msgId;
};

struct SongMsgUid {
    SongMsgUid() = default;
    SongMsgUid(DocumentRecord* song, const QString& msgId) : song(song), msgId(msgId) {}

    bool isNull() const { return !song && msgId.isEmpty(); }
    bool operator==(const SongMsgUid& other) const { return song == other.song && msgId == other.msgId; }
    bool operator!=(const SongMsgUid& other) const { return !(*this == other); }

    DocumentRecord* song = nullptr;
    QString msgId;
};

Q_DECLARE_METATYPE(AudioMsgUid)
Q_DECLARE_METATYPE(SongMsgUid)

// The state of one track. The four stopped states are exactly those with a
// bit set in the low three bits.
enum AudioPlayerState : qint32 {
    AudioPlayerStopped = 1,
    AudioPlayerStoppedAtEnd = 2,
    AudioPlayerStoppedOnError = 3,
    AudioPlayerStoppedAtStart = 4,
    AudioPlayerStoppedMask = 7,

    AudioPlayerStarting = 8,
    AudioPlayerPlaying = 16,
    AudioPlayerFinishing = 24,
    AudioPlayerPausing = 32,
    AudioPlayerPaused = 40,
    AudioPlayerPausedAtEnd = 48,
    AudioPlayerResuming = 56,
};

inline bool isStoppedState(qint32 state) {
    return (state & AudioPlayerStoppedMask) != 0;
}

// Which group of slots an operation addresses.
enum AudioTrackKind : int {
    AudioTrackSong = 3,
    AudioTrackVoice = 4,
};

// Registers both keys under their names; once per process, any thread.
void registerAudioKeyTypes();
