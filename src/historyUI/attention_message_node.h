#pragma once

#include "historyUI/attention_node.h"
#include "historyUI/context_actions.h"

#include <QRect>

#include <initializer_list>

namespace Xmpp {
class Message;
}  // namespace Xmpp

// What every message row of the attention panel shares: the sender's
// avatar and name in a group, the quoted reply, the bubble's geometry, the
// time corner with the delivery status, their hit areas and the context
// menu. The kinds lay out and paint their bubble's content. GUI thread.
class HistoryItemMessageBase : public HistoryItemBase {
    Q_OBJECT

public:
    // Delivery status kinds of an outgoing bubble.
    enum Status {
        NoStatus = 0,
        SendFailed,
        Sending,
        SingleSent,
        SingleReceived,
        SingleRead,
        SingleFileRead,
        GroupSent,
        GroupNotBurnt,
        GroupSomeoneRead,
        GroupSomeoneBurnt,
        GroupAllRead,
    };

    explicit HistoryItemMessageBase(const QString& id, QObject* parent = nullptr);

    qint64 sortTime() const override { return time_; }
    int layoutHeight(int width) override;
    bool cursorAt(QPoint pos, Qt::CursorShape& shape) override;
    bool clickAt(QPoint pos) override;
    PopupMenu* contextMenu(const QPoint& pos) override;

    // Filled by fillFromMessage.
    QString chatId, senderId;
    bool outgoing = false;
    bool read = false;
    bool security = false;
    bool attention = false;
    bool forwardable = false;

    void setReply(bool hasReply, const QString& replyText, const QString& replySenderId, int replyKind,
                  bool verified = true);
    void setTime(qint64 ms);
    void setStatusText(const QString& text);
    void setStatusKind(int kind) { statusKind_ = kind; }
    int statusKind() const { return statusKind_; }
    const QString& statusText() const { return statusText_; }
    void layoutInfoWidth();
    int infoWidth() const { return infoWidth_; }
    bool hasReply() const { return hasReply_; }
    int replyKind() const { return replyKind_; }

    int bubbleWidth() const { return bubbleWidth_; }
    int bubbleHeight() const { return bubbleHeight_; }
    const QRect& bubbleRect() const { return bubbleRect_; }
    // Hit areas from the last paint.
    const QRect& avatarRect() const { return avatarRect_; }
    const QRect& statusPillRect() const { return statusPillRect_; }
    const QRect& statusIconRect() const { return statusIconRect_; }
    void clearStatusRects();

    // The sender's name line's width in the bubble; 0 when not drawn.
    int senderNameWidth();
    QString replyPreviewText() const;
    int replyBlockWidth();
    int replyBlockHeight() const;
    virtual bool showsSenderName() const;
    virtual bool showsAvatar() const;
    // Fills the menu for the position; false for a null menu.
    bool fillContextMenu(PopupMenu* menu, const QPoint& pos);

protected:
    // Each kind lays its bubble out for lastWidth_, then for bubbleWidth_.
    virtual void layoutBubbleWidth() = 0;
    virtual void layoutBubbleHeight() = 0;
    // Both, then the row's height; heightChanged when it changed.
    virtual void relayout();
    void finishRelayout();

    // The room a row of lastWidth_ leaves for the bubble: less the margins,
    // the avatar's room for a received message in a group and the status
    // pill's room for an outgoing one.
    int availableBubbleWidth() const;
    // The name line's height when a received group message draws it.
    int senderNameHeight() const;

    // Each paints its element at the top of the bubble and moves it past.
    void paintAvatar(QPainter* painter, QRect& bubble);
    void paintSenderName(QPainter* painter, QRect& bubble);
    void paintReplyBlock(QPainter* painter, QRect& bubble);
    void paintBubbleBackground(QPainter* painter, const QRect& bubble);
    // The start every kind paints with: the text style by direction, the
    // chat view's highlight over the row and the avatar; the bubble's
    // rectangle, moved past the avatar.
    QRect paintRowStart(QPainter* painter, const NodePaintContext& context);
    // That start, then the bubble, the sender's name and the quoted block;
    // the bubble's rectangle from the content's top on.
    QRect paintBubbleFrame(QPainter* painter, const NodePaintContext& context);
    // The default text style again, then the time corner and the status.
    void paintRowEnd(QPainter* painter, const NodePaintContext& context);
    // The base's answer, else the pointing hand over any of the areas.
    bool cursorOverAreas(QPoint pos, Qt::CursorShape& shape, std::initializer_list<QRect> areas);
    void paintTimeAndStatus(QPainter* painter, QRect bubble, bool pointerOverBubble);
    // The bubble's first rectangle in the row: left for a received message,
    // right for an outgoing one.
    QRect bubbleStart(const QRect& row) const;

    // Menu entries; the kind hooks add nothing unless a kind says so.
    virtual bool addMentionEntry(PopupMenu* menu, const QPoint& pos);
    virtual void addStoreEntry(PopupMenu* menu, const QPoint& pos);
    virtual void addReplyEntry(PopupMenu* menu, const QPoint& pos);
    virtual void addForwardEntry(PopupMenu* menu, const QPoint& pos);
    virtual void addDeleteEntry(PopupMenu* menu, const QPoint& pos);
    virtual void addRemoteDestroyEntry(PopupMenu* menu, const QPoint& pos);
    virtual void addAttentionEntry(PopupMenu* menu, const QPoint& pos);
    virtual void addReadStatusEntry(PopupMenu* menu, const QPoint& pos);
    virtual void addOpenEntry(PopupMenu*, const QPoint&) {}
    virtual void addSaveEntry(PopupMenu*, const QPoint&) {}
    virtual void addCopyEntry(PopupMenu*, const QPoint&) {}
    virtual void addCancelDownloadEntry(PopupMenu*, const QPoint&) {}
    virtual void addShowInFolderEntry(PopupMenu*, const QPoint&) {}
    bool inBubble(const QPoint& pos) const { return bubbleRect_.contains(pos); }

    int lastWidth_ = 0;
    int height_ = 0;
    int bubbleWidth_ = 0;
    int bubbleHeight_ = 0;
    QRect bubbleRect_;

private:
    bool isGroupChat() const;

    bool hasReply_ = false;
    bool replyVerified_ = true;
    QString replyText_, replySenderId_;
    int replyKind_ = Text;
    QString senderNameCache_;
    int senderNameWidth_ = 0;
    QString replyNameCache_, replyPreviewCache_;
    RichText replyName_, replyPreview_;
    int replyNameWidth_ = 0;
    int replyPreviewWidth_ = 0;
    QString replyWidthName_, replyWidthPreview_;
    qint64 time_ = 0;
    bool timeSet_ = false;
    RichText timeText_;
    int timeWidth_ = 0;
    int infoWidth_ = 0;
    int statusKind_ = NoStatus;
    QString statusText_;
    RichText statusLabel_;
    int statusWidth_ = 0;
    QRect statusPillRect_, statusIconRect_, resendRect_, avatarRect_, senderNameRect_, replySenderRect_,
        replyPreviewRect_;
};

// The node kind a quoted message of that type shows as.
int replyKindOf(int messageType);
int statusKindOf(const Xmpp::Message* message);
QString statusTextOf(const Xmpp::Message* message);
// The fields every message kind takes from its message.
void fillFromMessage(Xmpp::Message* message, HistoryItemMessageBase* node);
// After a receipt or a state change; nothing when either is null.
void updateStatus(Xmpp::Message* message, HistoryItemMessageBase* node);
