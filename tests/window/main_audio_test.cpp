// The new-message ring as the program plays it: on a device it starts; with
// no playback device it is not tried at all.
#include "audio_rig.h"
#include "voip/audio_init.h"
#include "voip/audio_keys.h"
#include "window/main_audio.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// A machine with no sound output and no microphone.
class NoDeviceBackend : public Voip::AudioBackend {
public:
    ALCdevice* openPlayback() override { return nullptr; }
    QString defaultCaptureName() override { return QString(); }
};

TEST(MainAudio, TheRingPlaysOnADevice) {
    AudioRig rig(false);
    ASSERT_NE(audioDevice(), nullptr);
    mainAudio().playRing();
    EXPECT_FALSE(isStoppedState(mainAudio().voiceState()));
    ASSERT_TRUE(rig.waitLoaded<AudioMsgUid>());
    EXPECT_FALSE(isStoppedState(mainAudio().voiceState()));
}

TEST(MainAudio, WithoutADeviceTheRingIsNotTried) {
    NoDeviceBackend backend;
    Voip::setAudioBackend(&backend);
    audioInit();
    ASSERT_EQ(audioDevice(), nullptr);
    ASSERT_NE(mainAudio().player(), nullptr);
    QSignalSpy stops(audioPlayer, qOverload<const AudioMsgUid&>(&AudioPlayer::stopped));
    // Each message of a catch-up asks for the ring while the slot is free.
    for (int i = 0; i < 3; ++i) {
        mainAudio().playRing();
    }
    EXPECT_FALSE(stops.wait(500));
    EXPECT_EQ(mainAudio().voiceState(), qint32(AudioPlayerStopped));
    audioFinish();
    Voip::setAudioBackend(nullptr);
}

}  // namespace
