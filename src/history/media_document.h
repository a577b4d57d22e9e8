#pragma once

#include "history/history_item.h"
#include "history/media_common.h"

#include <memory>

class DocumentCancelLink;
class DocumentOpenInFolderLink;
class DocumentOpenLink;
class DocumentRecord;
class DocumentSaveAsLink;
class DocumentSaveLink;

// A file message as a file row with its name, size or transfer state and,
// once the file is here, "Save As..." and "Show in Folder"; a song plays
// like a voice message; the document that is the playing inline GIF shows
// just its frames.
class HistoryDocument : public HistoryMedia {
public:
    explicit HistoryDocument(Xmpp::Message* message);

    int type() const override { return Document; }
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
    void updateFrom(Xmpp::Message* message) override;
    bool hasThumb() const override;
    Image* thumb() const override;
    bool toggleInlinePlayback() override;
    int overviewType() const override { return filedAsSong_ ? 2 : 3; }

    DocumentRecord* document() const { return data_; }
    QString name() const { return name_; }
    int nameWidth() const { return nameWidth_; }
    // The status line as it reads now.
    QString statusText() const;
    // What the side button of a received one says now.
    MediaCommon::SideLabel sideLabel() const;
    // The row's bottom part with "Save As..." and "Show in Folder".
    int actionRowHeight() const;

private:
    bool isSong() const;
    // The parent is the item of the playing inline GIF.
    bool gifMode(const HistoryItem* parent) const;
    QSize gifFrameSize() const;
    // W less the side button of a received one.
    int bubbleWidth(const HistoryItem* parent, int w) const;
    QRect saveAsRect(const HistoryItem* parent, int W) const;
    QRect openInFolderRect(const HistoryItem* parent, int W) const;

    DocumentRecord* data_;
    HistoryItem* item_ = nullptr;
    std::shared_ptr<DocumentOpenLink> openLink_;
    std::shared_ptr<DocumentSaveLink> saveLink_;
    std::shared_ptr<DocumentCancelLink> cancelLink_;
    std::shared_ptr<DocumentOpenInFolderLink> openInFolderLink_;
    std::shared_ptr<DocumentSaveAsLink> saveAsLink_;
    int nameWidth_ = 0;
    QString name_;
    QString sizeText_;
    int thumbWidth_ = 0;
    // Settled when made: the record may learn its song tags later, while
    // the item must leave the same shared-media list it went into.
    bool filedAsSong_ = false;
};

// The shown name of a song: performer " – " title ("Unknown Track" for no
// title), the title alone, or empty when it tells neither.
QString songName(const QString& performer, const QString& title);
