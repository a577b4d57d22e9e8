#pragma once

#include "voip/audio_keys.h"

#include <QObject>

#include <memory>

class AudioPlayerLoader;
class QThread;
template <typename Key>
struct AudioPlayerTrack;

// Opens, decodes and queues the data of the current track of each kind, on
// the loader thread: up to 1 MiB of PCM per request, in a ring of three
// OpenAL buffers per track; it starts the source when the first data is
// queued. The player's lock is held only to set up, check and queue, never
// while decoding.
class AudioPlayerLoaders : public QObject {
    Q_OBJECT

public:
    explicit AudioPlayerLoaders(QThread* thread);
    ~AudioPlayerLoaders() override;

signals:
    void error(const AudioMsgUid& audio);
    void error(const SongMsgUid& song);
    void needToCheck();

public slots:
    void onInit();
    void onStart(const AudioMsgUid& audio, qint64 position);
    void onStart(const SongMsgUid& song, qint64 position);
    void onLoad(const AudioMsgUid& audio);
    void onLoad(const SongMsgUid& song);
    void onCancel(const AudioMsgUid& audio);
    void onCancel(const SongMsgUid& song);

private:
    template <typename Key>
    struct Held {
        Key key;
        std::unique_ptr<AudioPlayerLoader> loader;
    };
    enum SetupCode {
        SetupFailed = 0,
        SetupNotCurrent = 1,
        SetupLoadedToEnd = 2,
        SetupNewLoader = 3,
    };

    template <typename Key>
    Held<Key>& held();
    template <typename Key>
    void forget();
    template <typename Key>
    void raiseError();
    template <typename Key>
    void start(const Key& key, qint64 position);
    template <typename Key>
    void cancel(const Key& key);
    template <typename Key>
    AudioPlayerLoader* setupLoader(const Key& key, qint64 position, SetupCode& code);
    template <typename Key>
    AudioPlayerTrack<Key>* checkLoader();
    template <typename Key>
    void loadData(const Key& key, qint64 position);

    Held<AudioMsgUid> voice_;
    Held<SongMsgUid> song_;
};
