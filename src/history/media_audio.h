#pragma once

#include "history/history_item.h"

#include <memory>

class AudioCancelLink;
class AudioOpenLink;
class AudioRecord;
class AudioSaveLink;

// Starts the download of a voice message that is not here yet when the size
// its message gives is known and small (below HistoryAudio's limit): that
// size bounds the download. One that gives none could be of any length, so
// it waits until it is opened. A running or failed download is left alone.
void fetchSmallVoiceOnSight(AudioRecord* audio);

// A voice message as a file row: the play, pause or download icon, "Voice
// message" and its duration, played position or transfer state. Small
// voice messages download by themselves when first shown.
class HistoryAudio : public HistoryMedia {
public:
    // Voice messages of this size and more wait for a click.
    static constexpr qint64 kAutoDownloadLimit = 1048576;

    explicit HistoryAudio(Xmpp::Message* message);

    int type() const override { return Audio; }
    QString previewPhrase(const QString& senderName, bool out, bool withName) const override;
    QString previewText() const override;
    bool hasPoint(int x, int y, const HistoryItem* parent, int width = -1) const override;
    void measure(const HistoryItem* parent) override;
    void getState(TextLinkPtr& link, int& cursor, int x, int y, const HistoryItem* parent,
                  int width = -1) const override;
    void draw(QPainter& p, const HistoryItem* parent, bool selected, int width = -1) const override;
    bool isUploading() const override;
    void linkItem(HistoryItem* item) override;
    void unlinkItem(HistoryItem* item) override;
    void updateFrom(Xmpp::Message* message) override;

    AudioRecord* audio() const { return data_; }

    // What the row shows now: its status text and which icon.
    enum Icon { DownloadIcon, PlayIcon, PauseIcon };
    struct Status {
        QString text;
        Icon icon = DownloadIcon;
    };
    Status status() const;

private:
    AudioRecord* data_;
    std::shared_ptr<AudioOpenLink> openLink_;
    std::shared_ptr<AudioSaveLink> saveLink_;
    std::shared_ptr<AudioCancelLink> cancelLink_;
    QString sizeText_;
};
