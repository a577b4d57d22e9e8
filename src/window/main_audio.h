#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class QObject;

// What the main widget asks of the audio player: whether one exists, the
// state of its current voice track, the new-message ring, and stopping what
// plays before the chat data reloads. The program's form reaches the
// process's AudioPlayer; a test installs its own. GUI thread.
class MainAudio {
public:
    virtual ~MainAudio() = default;
    // The player object whose updated/stopped signals report playback; null
    // when there is no player.
    virtual QObject* player() = 0;
    // An AudioPlayerState of the current voice slot; stopped when none.
    virtual qint32 voiceState() = 0;
    // Plays the ring sound in the next free voice slot.
    virtual void playRing() = 0;
    // The current voice item and song stop: a starting, playing or resuming
    // one fades out (finishing), a pausing one too, a paused one becomes
    // stopped at its start.
    virtual void stopPlaying() = 0;
};

// The installed one, else the form over the process's player.
MainAudio& mainAudio();
// Null puts the process's player back.
void setMainAudio(MainAudio* audio);

// The platform's notification hook: the line a new message would show and
// the message's id. This system raises no notification window, so the
// program leaves it empty.
using NewMessageNotice = std::function<void(const QString& line, const QString& messageId)>;
NewMessageNotice& newMessageNotice();
