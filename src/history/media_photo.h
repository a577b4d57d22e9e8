#pragma once

#include "history/history_item.h"

#include <memory>

class PhotoLink;
class PhotoRecord;

// The picture of an image message, painted at its own size within the
// 100..420 px bounds, bare or in a bubble when it quotes a message, with
// the time over it.
class HistoryPhoto : public HistoryMedia {
public:
    HistoryPhoto(Xmpp::Message* message, const QString& caption, const HistoryItem* parent);

    int type() const override { return Photo; }
    QString previewPhrase(const QString& senderName, bool out, bool withName) const override;
    QString previewText() const override;
    bool hasPoint(int x, int y, const HistoryItem* parent, int width = -1) const override;
    void measure(const HistoryItem* parent) override;
    int resize(int width, const HistoryItem* parent) override;
    void getState(TextLinkPtr& link, int& cursor, int x, int y, const HistoryItem* parent,
                  int width = -1) const override;
    void draw(QPainter& p, const HistoryItem* parent, bool selected, int width = -1) const override;
    bool mediaIsBusy() const override;
    bool hasThumb() const override;
    Image* thumb() const override;
    QString caption() const override;

    PhotoRecord* photo() const { return data_; }
    int pixWidth() const { return pixWidth_; }
    int pixHeight() const { return pixHeight_; }

private:
    // The full picture's size at the interface scale, 1 × 1 for none.
    QSize naturalSize() const;
    // The picture's box inside the part; painted and hit slightly apart.
    QRect box(const HistoryItem* parent, int w, bool forHit) const;

    qint16 pixWidth_ = 1;
    qint16 pixHeight_ = 1;
    PhotoRecord* data_;
    RichText captionText_;
    std::shared_ptr<PhotoLink> openLink_;
};

// The box of the photo's loading indicator at phase ms: three dots that
// light up one after the other.
void paintPhotoLoading(QPainter& p, const QRect& box, qint64 ms);
