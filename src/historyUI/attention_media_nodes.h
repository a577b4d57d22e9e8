#pragma once

#include "historyUI/attention_message_node.h"
#include "xmpp/model/attachment.h"

#include <memory>

class AudioRecord;
class AudioOpenLink;
class DocumentOpenInFolderLink;
class DocumentOpenLink;
class DocumentRecord;
class DocumentSaveAsLink;
class DocumentSaveLink;
class Image;
class PhotoRecord;
class VideoOpenLink;
class VideoRecord;
class VideoSaveLink;

// The attention rows of media messages: a picture, a video, a voice
// message and any other file. Each takes the program-wide record of its
// attachment and shows the record's state at every paint; downloads,
// playing and saving are the record's and its links' work. GUI thread.

// A picture: without a quote drawn bare with a shadow, with one inside a
// bubble under the quoted block.
class HistoryItemImage : public HistoryItemMessageBase {
    Q_OBJECT

public:
    explicit HistoryItemImage(const QString& id, QObject* parent = nullptr);
    int type() const override { return Image; }
    void paint(QPainter* painter, const NodePaintContext& context) override;
    bool cursorAt(QPoint pos, Qt::CursorShape& shape) override;
    bool clickAt(QPoint pos) override;
    bool showsSenderName() const override;

    void setAttachment(const Xmpp::Attachment& attachment);
    // The picture's size and the bubble's widest for lastWidth.
    void fitPicture();
    QSize displaySize() const { return QSize(displayWidth_, displayHeight_); }
    const QRect& pictureRect() const { return pictureRect_; }
    PhotoRecord* photo() const { return photo_; }

protected:
    void layoutBubbleWidth() override;
    void layoutBubbleHeight() override;
    void relayout() override;
    void addOpenEntry(PopupMenu* menu, const QPoint& pos) override;
    void addSaveEntry(PopupMenu* menu, const QPoint& pos) override;
    void addCopyEntry(PopupMenu* menu, const QPoint& pos) override;

private:
    bool showsSenderOverlay() const;
    void paintSenderOverlay(QPainter* painter, const QRect& bubble);
    // The full picture's size, else the thumbnail's or the attachment's,
    // at least 1 x 1.
    QSize naturalSize() const;

    Xmpp::Attachment attachment_;
    PhotoRecord* photo_ = nullptr;
    int displayWidth_ = 1;
    int displayHeight_ = 1;
    int maxWidth_ = 0;
    QRect pictureRect_;
};

// What the video, voice message and file rows share: the 48 px row with the
// icon, the title and the status line, and the received video's and file's
// download button right of the bubble.
class HistoryItemFileBase : public HistoryItemMessageBase {
    Q_OBJECT

public:
    using HistoryItemMessageBase::HistoryItemMessageBase;
    bool cursorAt(QPoint pos, Qt::CursorShape& shape) override;
    const QRect& contentRect() const { return contentRect_; }
    const QRect& buttonRect() const { return buttonRect_; }
    // What the status line shows now.
    virtual QString statusLine() = 0;

protected:
    void layoutBubbleWidth() override;
    void layoutBubbleHeight() override;
    // The bubble up to the content's top; returns the content's top.
    int paintFrame(QPainter* painter, const NodePaintContext& context);
    void paintIcon(QPainter* painter, ::Image* thumbnail, int left, int top);
    void paintTitleAndStatus(QPainter* painter, const QString& title, int left, int top, bool unreadDot,
                             const StyleColor& statusColor);
    // The download button of received rows: "Cancel", "Open With" or
    // "Download".
    void paintButton(QPainter* painter, const NodePaintContext& context, bool downloading, bool onDisk);
    virtual int stripHeight() const { return 0; }
    // The download progress of a record: 0 received bytes for the whole
    // download, or the bytes received so far.
    QString progressText(qint64 done, qint64 total, QString& cache, qint64& cacheKey);

    QRect contentRect_;
    QRect buttonRect_;
    QString downloadText_, transferText_;
    qint64 downloadKey_ = -1, transferKey_ = -1;
};

class HistoryItemVideo : public HistoryItemFileBase {
    Q_OBJECT

public:
    explicit HistoryItemVideo(const QString& id, QObject* parent = nullptr);
    ~HistoryItemVideo() override;
    int type() const override { return Video; }
    void paint(QPainter* painter, const NodePaintContext& context) override;
    bool clickAt(QPoint pos) override;
    void setAttachment(const Xmpp::Attachment& attachment);
    QString statusLine() override;
    VideoRecord* video() const { return video_; }

protected:
    void addOpenEntry(PopupMenu* menu, const QPoint& pos) override;
    void addSaveEntry(PopupMenu* menu, const QPoint& pos) override;
    void addCancelDownloadEntry(PopupMenu* menu, const QPoint& pos) override;
    void addShowInFolderEntry(PopupMenu* menu, const QPoint& pos) override;

private:
    Xmpp::Attachment attachment_;
    VideoRecord* video_ = nullptr;
    QString sizeText_;
    std::unique_ptr<VideoSaveLink> saveLink_;
    std::unique_ptr<VideoOpenLink> openLink_;
};

class HistoryItemAudio : public HistoryItemFileBase {
    Q_OBJECT

public:
    explicit HistoryItemAudio(const QString& id, QObject* parent = nullptr);
    ~HistoryItemAudio() override;
    int type() const override { return Audio; }
    void paint(QPainter* painter, const NodePaintContext& context) override;
    bool clickAt(QPoint pos) override;
    void setAttachment(const Xmpp::Attachment& attachment);
    QString statusLine() override;
    AudioRecord* audio() const { return audio_; }

protected:
    void addOpenEntry(PopupMenu* menu, const QPoint& pos) override;
    void addSaveEntry(PopupMenu* menu, const QPoint& pos) override;
    void addCancelDownloadEntry(PopupMenu* menu, const QPoint& pos) override;
    void addShowInFolderEntry(PopupMenu* menu, const QPoint& pos) override;

private:
    enum class Icon { NotReady, Idle, Playing };
    Icon icon_ = Icon::NotReady;
    Xmpp::Attachment attachment_;
    AudioRecord* audio_ = nullptr;
    QString infoText_;
    std::unique_ptr<AudioOpenLink> openLink_;
};

class HistoryItemFile : public HistoryItemFileBase {
    Q_OBJECT

public:
    explicit HistoryItemFile(const QString& id, QObject* parent = nullptr);
    ~HistoryItemFile() override;
    int type() const override { return File; }
    void paint(QPainter* painter, const NodePaintContext& context) override;
    bool cursorAt(QPoint pos, Qt::CursorShape& shape) override;
    bool clickAt(QPoint pos) override;
    void setAttachment(const Xmpp::Attachment& attachment);
    QString statusLine() override;
    DocumentRecord* document() const { return document_; }
    const QString& name() const { return name_; }
    const QRect& showInFolderRect() const { return showInFolderRect_; }
    const QRect& saveAsRect() const { return saveAsRect_; }

protected:
    void layoutBubbleWidth() override;
    int stripHeight() const override;
    void addOpenEntry(PopupMenu* menu, const QPoint& pos) override;
    void addSaveEntry(PopupMenu* menu, const QPoint& pos) override;
    void addCancelDownloadEntry(PopupMenu* menu, const QPoint& pos) override;
    void addShowInFolderEntry(PopupMenu* menu, const QPoint& pos) override;

private:
    bool onDisk() const;

    Xmpp::Attachment attachment_;
    DocumentRecord* document_ = nullptr;
    QString name_;
    int nameWidth_ = 0;
    QString sizeText_;
    QRect showInFolderRect_, saveAsRect_;
    std::unique_ptr<DocumentSaveLink> saveLink_;
    std::unique_ptr<DocumentOpenLink> openLink_;
    std::unique_ptr<DocumentOpenInFolderLink> openInFolderLink_;
    std::unique_ptr<DocumentSaveAsLink> saveAsLink_;
};
