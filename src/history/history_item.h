#pragma once

#include "app/message_item.h"
#include "gui/text/rich_text.h"

#include <QDateTime>
#include <QRect>
#include <QString>

class History;
class HistoryItem;
class HistoryItemBlock;
class HistoryMessage;
class Image;
class QPainter;

namespace Xmpp {
class Message;
class Peer;
}  // namespace Xmpp

// What items and media parts share: sizes in pixels at the current scale.
class HistoryElem {
public:
    virtual ~HistoryElem() = default;

    int minHeight = 0;  // the height at the natural width
    int height = 0;     // the laid-out height
    int maxWidth = 0;   // the natural width
};

// The media part a message item owns. A width argument of -1 stands for
// the laid-out width.
class HistoryMedia : public HistoryElem {
public:
    enum Type {
        Photo = 0,
        Video = 1,
        Contact = 3,
        Audio = 4,
        Document = 5,
        WebPage = 8,
        Vote = 9,
        Review = 10,
        Articles = 11,
        Article = 12,
        Share = 13,
    };

    virtual int type() const = 0;
    virtual QString previewPhrase(const QString& senderName, bool out, bool withName) const = 0;
    virtual QString previewText() const { return QString(); }
    // out: the sent text; otherwise the name followed by the received text
    // when withName (a space between them when the text begins with a word),
    // else the received text alone.
    static QString composePhrase(const QString& name, const QString& sentText, const QString& receivedText, bool out,
                                 bool withName);
    virtual bool hasPoint(int x, int y, const HistoryItem* parent, int width = -1) const;
    virtual bool isDisplayed() const { return true; }
    virtual int countHeight(const HistoryItem* parent, int width = -1) const;
    virtual void measure(const HistoryItem* parent) = 0;
    virtual int resize(int width, const HistoryItem* parent);
    virtual void getState(TextLinkPtr& link, int& cursor, int x, int y, const HistoryItem* parent,
                          int width = -1) const = 0;
    virtual void draw(QPainter& p, const HistoryItem* parent, bool selected, int width = -1) const = 0;
    virtual bool isUploading() const { return false; }
    virtual void linkItem(HistoryItem* item) { (void)item; }
    virtual void unlinkItem(HistoryItem* item) { (void)item; }
    virtual void updateFrom(Xmpp::Message* message) { (void)message; }
    // While true the item keeps repainting (ItemAnimations).
    virtual bool mediaIsBusy() const { return false; }
    virtual bool hasThumb() const { return false; }
    virtual Image* thumb() const;
    virtual QString caption() const { return QString(); }
    virtual bool allowsForward() const { return true; }
    virtual bool allowsCopy() const { return true; }
    // An animated picture plays inside the item, or stops when it plays;
    // false when the part shows none.
    virtual bool toggleInlinePlayback() { return false; }
    // The overview list the part is filed in, or 6 for none; a document
    // tells a song apart itself.
    virtual int overviewType() const;

    int width = 0;  // the laid-out width
};

// Everything a chat shows inside a conversation. A selection is
// (first symbol << 16) | end symbol; FullSelection selects the whole item.
class HistoryItem : public HistoryElem, public App::MessageItem {
public:
    static constexpr quint32 FullSelection = 0xFFFFFFFF;
    // getState's cursor: nothing, over the text, over the time.
    enum Cursor { CursorNone = 0, CursorText = 1, CursorTime = 2 };

    // A message's item: the sender and the time come from the message; a
    // timestamp that is no number dates it at the epoch.
    HistoryItem(History* history, HistoryItemBlock* block, Xmpp::Message* message);
    // A service item or the unread bar: the message is the store's of that
    // id (none for an unknown id, which gets a fresh id of its own).
    HistoryItem(History* history, HistoryItemBlock* block, const QString& messageId, const QDateTime& date,
                const QString& userId);
    // Leaves the animations and the application's item registry.
    ~HistoryItem() override;

    HistoryItem(const HistoryItem&) = delete;
    HistoryItem& operator=(const HistoryItem&) = delete;

    virtual void measure() = 0;
    virtual int resize(int width) = 0;
    virtual void draw(QPainter& p, quint32 selection) const = 0;
    virtual bool isOutgoing() const;
    virtual bool hasPoint(int x, int y) const;
    virtual void getState(TextLinkPtr& link, int& cursor, int x, int y) const;
    virtual void getSymbol(quint16& symbol, bool& after, bool& upon, int x, int y) const;
    virtual quint32 adjustSelection(quint16 from, quint16 to, int type) const;
    virtual int itemType() const = 0;
    virtual bool isServiceItem() const { return false; }
    virtual void updateMedia(Xmpp::Message* message, bool emitResize) {
        (void)message;
        (void)emitResize;
    }
    virtual QString selectedText(quint32 selection) const;
    virtual QString previewText() const { return QStringLiteral("-"); }
    virtual RichText senderNameText() const;
    virtual void drawInfo(QPainter& p, int right, int bottom, bool selected, int type, bool overPicture) const;
    virtual void drawSenderName(QPainter& p, bool selected, int width) const;
    virtual void drawQuote(QPainter& p, const HistoryItem* item, int left, int top, int width) const;
    virtual void setReadCount(int count) { (void)count; }
    virtual int quoteHeight() const { return 0; }
    virtual void drawPreview(QPainter& p, const QRect& r, bool active, HistoryItem*& cachedFor,
                             RichText& cache) const = 0;
    virtual QString notificationHeader() const { return QString(); }
    virtual QString notificationText() const = 0;
    virtual bool allowsForward() const { return true; }
    virtual bool allowsCopy() const { return true; }
    virtual HistoryMedia* getMedia(bool inOverview = false) const {
        (void)inOverview;
        return nullptr;
    }
    virtual void setText(const QString& text, const TextEntities& entities) {
        (void)text;
        (void)entities;
    }
    virtual QString originalText() const { return QString(); }
    virtual TextEntities originalEntities() const { return {}; }
    virtual bool hasTextLinks() const { return false; }
    virtual int infoWidth() const { return 0; }
    virtual int readCountWidth() const { return 0; }
    virtual QString timeText() const { return QString(); }
    virtual int timeWidth() const { return 0; }
    virtual QString readCountText() const { return QString(); }
    virtual int readCountTextWidth() const { return 0; }
    virtual bool pointInTime(int right, int bottom, int x, int y, int type) const;
    virtual bool mediaIsBusy() const { return false; }
    virtual HistoryMessage* toHistoryMessage() { return nullptr; }
    virtual const HistoryMessage* toHistoryMessage() const { return nullptr; }

    // Out of the block and the history's unread pointers; an unread bar
    // left at the very end of the history goes too.
    void detach();
    // The conversation's peer as the message names it; null without one.
    Xmpp::Peer* chatPeer() const;
    Xmpp::Peer* sender() const { return peer_; }
    Xmpp::Message* message() const { return message_; }
    History* history() const { return history_; }
    HistoryItemBlock* block() const { return block_; }
    void setBlock(HistoryItemBlock* block) { block_ = block; }
    QDateTime date() const { return date_; }
    QString id() const { return id_; }
    qint64 msecs() const { return msecs_; }
    bool isBurnMessage() const;
    // Not outgoing, in a group's history.
    bool showsSenderName() const;
    // The media of the shown message has been seen: the store marks the
    // message read unless it is already or its state forbids it.
    void setMediaRead();

    // App::MessageItem
    QString uniqueId() const override { return id_; }
    int kind() const override { return itemType(); }
    bool attached() const override { return block_ != nullptr; }
    QString senderId() const override;
    App::MessageItem* historyLastItem() const override;
    void setHistoryLastItem(App::MessageItem* item) override;

    int y = 0;  // the top inside the block
    bool articleRequested = false;

protected:
    // A message item's date again, from its timestamp text.
    void setDate(const QDateTime& date);

private:
    friend HistoryItem* regItem(const QString& peerName, HistoryItem* item, bool returnExisting);

    Xmpp::Peer* peer_ = nullptr;
    Xmpp::Message* message_ = nullptr;
    History* history_ = nullptr;
    HistoryItemBlock* block_ = nullptr;
    QDateTime date_;
    QString id_;
    qint64 msecs_ = 0;
    // Only a registered item leaves the registry: a duplicate that regItem
    // drops never told anyone of itself.
    bool registered_ = false;
};

// Detaches the item, stops its voice message when that is playing, tells
// the main widget, moves the history's last message, cancels the media's
// transfer, takes it out of the overview lists and deletes it.
void destroyHistoryItem(HistoryItem* item);

// The item registered under the peer name and id, or null.
HistoryItem* historyItem(const QString& peerName, const QString& id);

// Registers a new item under the peer name. When one is registered under
// its id already the new item is deleted, and that one is returned when
// returnExisting, else null. Otherwise the new item is measured and
// returned. Null for an empty name or a null item.
HistoryItem* regItem(const QString& peerName, HistoryItem* item, bool returnExisting);

// A message timestamp (decimal milliseconds) as a local date-time; text
// that is no number gives the epoch.
QDateTime messageDate(const QString& timestamp);

// The chat view's fading highlight of the item over its whole row.
void paintItemHighlight(QPainter& p, const HistoryItem* item, int width);
