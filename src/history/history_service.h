#pragma once

#include "history/history_item.h"

#include <QDate>

// A line of text centred on a rounded plate, with an optional media part
// under it (owned).
class HistoryServiceMsg : public HistoryItem {
public:
    HistoryServiceMsg(History* history, HistoryItemBlock* block, const QString& messageId, const QDateTime& date,
                      const QString& text, HistoryMedia* media, const QString& userId);
    ~HistoryServiceMsg() override;

    void measure() override;
    int resize(int width) override;
    void draw(QPainter& p, quint32 selection) const override;
    bool hasPoint(int x, int y) const override;
    void getState(TextLinkPtr& link, int& cursor, int x, int y) const override;
    void getSymbol(quint16& symbol, bool& after, bool& upon, int x, int y) const override;
    quint32 adjustSelection(quint16 from, quint16 to, int type) const override;
    bool isServiceItem() const override { return true; }
    QString selectedText(quint32 selection) const override;
    QString previewText() const override;
    void drawPreview(QPainter& p, const QRect& r, bool active, HistoryItem*& cachedFor,
                     RichText& cache) const override;
    QString notificationText() const override;
    HistoryMedia* getMedia(bool inOverview = false) const override { return inOverview ? nullptr : media_; }
    bool mediaIsBusy() const override { return media_ && media_->mediaIsBusy(); }

protected:
    // The width inside the service margins; nothing is drawn while it is
    // not positive.
    int bandWidth() const;
    int plateHeight() const;

    RichText text_;

private:
    HistoryMedia* media_;
    int cachedWidth_ = -1;
    int cachedHeight_ = 0;
};

// The day separator.
class HistoryDateMsg : public HistoryServiceMsg {
public:
    HistoryDateMsg(History* history, HistoryItemBlock* block, const QDate& day);

    void getState(TextLinkPtr& link, int& cursor, int x, int y) const override;
    void getSymbol(quint16& symbol, bool& after, bool& upon, int x, int y) const override;
    int itemType() const override { return App::MessageItem::DateSeparator; }
    QString selectedText(quint32 selection) const override;
};

// A system tips message of the conversation, in the store's words.
class HistoryTipsMsg : public HistoryServiceMsg {
public:
    HistoryTipsMsg(History* history, HistoryItemBlock* block, Xmpp::Message* message);

    void getState(TextLinkPtr& link, int& cursor, int x, int y) const override;
    void getSymbol(quint16& symbol, bool& after, bool& upon, int x, int y) const override;
    int itemType() const override { return App::MessageItem::Tip; }
    QString selectedText(quint32 selection) const override;
};

// The bar above the first unread message. A count of 0 freezes its text.
class HistoryUnreadBar : public HistoryItem {
public:
    HistoryUnreadBar(History* history, HistoryItemBlock* block, int count, const QDateTime& date);

    void setCount(int count);
    QString text() const { return text_; }
    bool frozen() const { return frozen_; }

    void measure() override;
    int resize(int width) override;
    void draw(QPainter& p, quint32 selection) const override;
    int itemType() const override { return App::MessageItem::UnreadBar; }
    QString selectedText(quint32 selection) const override;
    void drawPreview(QPainter& p, const QRect& r, bool active, HistoryItem*& cachedFor,
                     RichText& cache) const override;
    QString notificationText() const override { return QString(); }

private:
    QString text_;
    bool frozen_ = false;
};

// A new day separator for the calendar day of date, registered.
HistoryItem* createDateItem(History* history, HistoryItemBlock* block, const QDateTime& date);
