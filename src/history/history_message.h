#pragma once

#include "history/history_item.h"

#include <memory>

class FailedMsgResendLink;
class GroupReadStateLink;

// The item of one ordinary chat message: a text, a media message, a card,
// a vote, a review, an article, a share or a self-destroying message. It
// owns its laid-out text and at most one media part, lays out a bubble for
// a history width and paints it with the sender's avatar and name in
// groups, the quoted message, the time and the delivery status.
class HistoryMessage : public HistoryItem {
public:
    HistoryMessage(History* history, HistoryItemBlock* block, Xmpp::Message* message);
    ~HistoryMessage() override;

    void measure() override;
    int resize(int width) override;
    void draw(QPainter& p, quint32 selection) const override;
    bool hasPoint(int x, int y) const override;
    void getState(TextLinkPtr& link, int& cursor, int x, int y) const override;
    void getSymbol(quint16& symbol, bool& after, bool& upon, int x, int y) const override;
    quint32 adjustSelection(quint16 from, quint16 to, int type) const override;
    int itemType() const override { return App::MessageItem::Message; }
    void updateMedia(Xmpp::Message* message, bool emitResize) override;
    QString selectedText(quint32 selection) const override;
    QString previewText() const override;
    void drawInfo(QPainter& p, int right, int bottom, bool selected, int type, bool overPicture) const override;
    void drawSenderName(QPainter& p, bool selected, int width) const override;
    void drawQuote(QPainter& p, const HistoryItem* item, int left, int top, int width) const override;
    void setReadCount(int count) override;
    int quoteHeight() const override;
    void drawPreview(QPainter& p, const QRect& r, bool active, HistoryItem*& cachedFor,
                     RichText& cache) const override;
    QString notificationHeader() const override;
    QString notificationText() const override;
    bool allowsForward() const override;
    bool allowsCopy() const override;
    HistoryMedia* getMedia(bool inOverview = false) const override;
    void setText(const QString& text, const TextEntities& entities) override;
    QString originalText() const override;
    TextEntities originalEntities() const override;
    bool hasTextLinks() const override;
    int infoWidth() const override;
    int readCountWidth() const override;
    QString timeText() const override { return timeLabel_; }
    int timeWidth() const override { return timeLabelWidth_; }
    QString readCountText() const override { return readCountLabel_; }
    int readCountTextWidth() const override { return readCountLabelWidth_; }
    bool pointInTime(int right, int bottom, int x, int y, int type) const override;
    bool mediaIsBusy() const override;
    HistoryMessage* toHistoryMessage() override { return this; }
    const HistoryMessage* toHistoryMessage() const override { return this; }

    void drawText(QPainter& p, const QRect& r, quint32 selection) const;
    // The self-destroy placeholder, with the painter at the bubble origin.
    void drawBubble(QPainter& p, bool selected) const;
    void getStateInRect(TextLinkPtr& link, int& cursor, int x, int y, const QRect& r) const;
    QDateTime dateTime() const { return date(); }
    Xmpp::Peer* senderPeer() const { return sender(); }

    // The time texts again from the message's timestamp.
    void updateTime();
    // Widens the natural width for the sender name line; the second form
    // takes the name's width as measured by the caller (who measures each
    // sender of a chat once).
    void fitNameWidth();
    void fitNameWidth(int nameWidth);
    // Whether the item shows a name line that its natural width must fit.
    bool fitsNameLine() const;
    void initMedia(Xmpp::Message* message);
    void recreateMedia(Xmpp::Message* message, bool emitResize);
    // Asks the application server once for the article behind the text's
    // links (never for secure or self-destroying messages).
    void requestArticleInfo();
    // The rich-text skip block that keeps the time corner free at the end
    // of the text.
    QString infoSkipBlock() const;
    const std::vector<TextLinkPtr>& textLinks() const { return text_.links(); }

    // The whole item's geometry for the history width: the bubble's left
    // edge and width, with bubbleWidth < 1 for nothing to show.
    struct Bubble {
        int left = 0;
        int width = 0;
        // The left edge before the avatar column was added.
        int avatarLeft = 0;
    };
    Bubble bubble() const;
    QRect statusIconRect() const { return statusIconRect_; }
    int statusLabelWidth() const { return statusLabelWidth_; }

    // The quoted message's sender and text as shown: the stored message's
    // when the quote names a message this store holds, else the quote's
    // own words, marked unverified.
    struct Quote {
        QString sender;  // a user id
        QString text;
        bool verified = false;
    };
    Quote quote() const;

private:
    bool isReply() const;
    bool carriesMedia() const;
    void setTextFromMessage();
    RichText nameLine(int width) const;
    QString senderDisplayName() const;
    // The rectangle of the text inside the bubble, as painted.
    QRect textRect(const Bubble& b) const;
    QRect failedIconRect(const Bubble& b) const;
    void drawStatus(QPainter& p, int right, int bottom, bool selected, int type, bool overPicture) const;

    std::shared_ptr<FailedMsgResendLink> resendLink_;
    std::shared_ptr<GroupReadStateLink> readStateLink_;
    RichText text_;
    // The message text text_ was last laid out from.
    QString laidOutContent_;
    mutable int textWidth_ = 0;
    mutable int textHeight_ = 0;
    RichText quoteText_;
    HistoryMedia* media_ = nullptr;
    QString timeLabel_;
    int timeLabelWidth_ = 0;
    QString readCountLabel_;
    int readCount_ = -1;
    int readCountLabelWidth_ = 0;
    mutable int statusLabelWidth_ = 0;
    mutable QRect statusIconRect_;
};

// A group read count as shown: 1 for 0 and less, then 9999, 10.5K, 1.2M.
QString formatReadCount(int count);

// The delivery status an outgoing message shows: its icon and label.
struct DeliveryStatus {
    enum Icon { NoIcon, Sending, Received, ReadIcon };
    Icon icon = NoIcon;
    QString label;
};
// ownChat: the chat with oneself; receipts: the account shows receipts.
DeliveryStatus deliveryStatus(const Xmpp::Message* message, bool ownChat, bool receipts);

// The signed-in account shows delivery receipts.
bool showReceiptsLabel();

// What the link article request sends for the item: its links' targets.
QString articleRequestText(const HistoryMessage* item);

// The application server's answer to the link article request: the
// article's fields, or the failure's log text (codes only, never the body).
struct ArticleReply {
    QString failure;
    QString title;
    QString url;
    QString description;
    QString imageUrl;
};
ArticleReply parseArticleReply(const QByteArray& body);
