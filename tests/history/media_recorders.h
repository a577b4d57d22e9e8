/*
 * Test doubles for MediaShell and MediaPlayer: the methods that act append a line of text to
 * calls, so a test compares what happened, and in which order, as strings. The answers come from
 * fields that the test sets beforehand, such as chosen, menuShown or position. The shell can also
 * hold a confirmation back in pending, or run whileAsking in the middle of a dialog. The player
 * keeps a single state for voice and song alike, which play and clearStoppedAtStart change.
 */
#pragma once

#include "history/media_shell.h"

#include <QFileInfo>
#include <QStringList>

#include <functional>

// The desktop and the audio player as the media links see them, writing
// down what a click would have done.
struct RecordingShell final : MediaShell {
    QStringList calls;
    QString downloads;
    // The dialog's answer; empty cancels it.
    QString chosen;
    bool menuShown = false;
    bool confirmAll = true;
    // The confirmation left open when confirmAll is false, to answer later.
    std::function<void()> pending;
    // Runs while the dialog is open, as the event loop of a real one runs
    // whatever comes meanwhile.
    std::function<void()> whileAsking;

    void openFile(const QString& path, bool openWith) override {
        // Gives "open /a/b" or "openWith /a/b", depending on the flag.
        calls << QStringLiteral("open%1 %2").arg(openWith ? QStringLiteral("With") : QString(), path);
    }
    void showInFolder(const QString& path) override { calls << QStringLiteral("folder ") + path; }
    bool showOpenWithMenu(int, int, const QString& path) override {
        calls << QStringLiteral("menu ") + path;
        return menuShown;
    }
    QString downloadPath() override { return downloads; }
    bool askSaveFileName(QString& file, const QString& caption, const QString& filter,
                         const QString& proposedPath) override {
        calls << QStringLiteral("ask %1|%2|%3").arg(caption, filter, QFileInfo(proposedPath).fileName());
        // The hook runs before chosen is read, so it can still change the answer. On a cancel,
        // file is overwritten with the empty string too.
        if (whileAsking) {
            whileAsking();
        }
        file = chosen;
        return !chosen.isEmpty();
    }
    void openSharedLink(const QUrl& address) override {
        calls << QStringLiteral("shared ") + address.toString(QUrl::FullyEncoded);
    }
    void confirm(const QString& text, const std::function<void()>& confirmed) override {
        // Only the first 20 characters are kept, so a test compares the start of the text.
        calls << QStringLiteral("confirm ") + text.left(20);
        if (confirmAll) {
            confirmed();
        } else {
            // A later confirmation replaces the one still held here.
            pending = confirmed;
        }
    }
};

struct RecordingPlayer final : MediaPlayer {
    QStringList calls;
    AudioMsgUid voice;
    SongMsgUid song;
    qint32 state = AudioPlayerStopped;
    qint64 position = 0;

    bool exists() const override { return true; }
    Track currentVoice(AudioMsgUid* current) override {
        *current = voice;
        return Track{state, position, 48000};
    }
    Track currentSong(SongMsgUid* current) override {
        *current = song;
        return Track{state, position, 48000};
    }
    void play(const AudioMsgUid& played) override {
        calls << QStringLiteral("play voice ") + played.msgId;
        voice = played;
        state = AudioPlayerStarting;
    }
    void play(const SongMsgUid& played) override {
        calls << QStringLiteral("play song ") + played.msgId;
        song = played;
        state = AudioPlayerStarting;
    }
    // Only recorded: state stays as it was, so a test that needs a paused track sets it itself.
    void pauseResume(AudioTrackKind kind) override { calls << QStringLiteral("pauseResume %1").arg(int(kind)); }
    void clearStoppedAtStart(const AudioMsgUid& cleared) override {
        calls << QStringLiteral("clear voice ") + cleared.msgId;
        state = AudioPlayerStopped;
    }
    void clearStoppedAtStart(const SongMsgUid& cleared) override {
        calls << QStringLiteral("clear song ") + cleared.msgId;
        state = AudioPlayerStopped;
    }
};
