#pragma once

struct PlayerHeldRecords;

// Starts the audio part once at start: the player with its fader and
// loader threads, the recorder with the probe of the default capture
// device, the playback device and context (left paused until something
// plays) and the new-message sound. Without a playback device the player
// and recorder still exist; nothing sounds. A failure after the device
// opened releases everything.
void audioInit();
// Releases everything audioInit made; audioPlayer and audioCapture are
// null afterwards. GUI thread.
void audioFinish();

// The records every voice and song slot holds, read under the player's
// lock; none without a player.
PlayerHeldRecords playerHeldRecords();
