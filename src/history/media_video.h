#pragma once

#include "history/history_item.h"

#include <memory>

class VideoCancelLink;
class VideoOpenLink;
class VideoRecord;
class VideoSaveLink;

// A video message as a file row: the thumbnail or the video icon, "Video"
// and the size or transfer state, with the side button of received ones.
class HistoryVideo : public HistoryMedia {
public:
    HistoryVideo(Xmpp::Message* message, const QString& caption, const HistoryItem* parent);

    int type() const override { return Video; }
    QString previewPhrase(const QString& senderName, bool out, bool withName) const override;
    QString previewText() const override;
    bool hasPoint(int x, int y, const HistoryItem* parent, int width = -1) const override;
    int countHeight(const HistoryItem* parent, int width = -1) const override;
    void measure(const HistoryItem* parent) override;
    int resize(int width, const HistoryItem* parent) override;
    void getState(TextLinkPtr& link, int& cursor, int x, int y, const HistoryItem* parent,
                  int width = -1) const override;
    void draw(QPainter& p, const HistoryItem* parent, bool selected, int width = -1) const override;
    bool isUploading() const override;
    void linkItem(HistoryItem* item) override;
    void unlinkItem(HistoryItem* item) override;
    bool hasThumb() const override;
    Image* thumb() const override;

    VideoRecord* video() const { return data_; }
    // The status line as it reads now.
    QString statusText() const;

private:
    VideoRecord* data_;
    std::shared_ptr<VideoOpenLink> openLink_;
    std::shared_ptr<VideoSaveLink> saveLink_;
    std::shared_ptr<VideoCancelLink> cancelLink_;
    RichText captionText_;
    QString sizeText_;
    int thumbWidth_ = 0;
    mutable QString uploadProgressText_;
    mutable qint64 uploadProgressDone_ = -1;
};
