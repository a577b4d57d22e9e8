#pragma once

#include "historyUI/attention_message_node.h"
#include "history/media_card.h"

#include <memory>

class Image;

// The attention rows whose message content is a JSON document: a contact
// card, a shared web page, a channel article, a group review and a group
// vote. Each reads its content once, lays it out in a bubble of a fixed
// width and opens what it shows through its link. GUI thread.
class HistoryItemContentBase : public HistoryItemMessageBase {
    Q_OBJECT

public:
    using HistoryItemMessageBase::HistoryItemMessageBase;
    bool cursorAt(QPoint pos, Qt::CursorShape& shape) override;
    bool clickAt(QPoint pos) override;
    const QRect& hitRect() const { return hitRect_; }

protected:
    // The sender's name line and the quoted block above the content.
    int nameAndReplyHeight() const;
    // The bubble with its name and reply block; returns the content's top.
    int paintFrame(QPainter* painter, const NodePaintContext& context);

    QRect hitRect_;
    TextLinkPtr link_;
};

// A contact card. Its fields show inside the card only: a subject the peer
// store does not know is asked of the server, never stored from the card.
class HistoryItemCard : public HistoryItemContentBase {
    Q_OBJECT

public:
    explicit HistoryItemCard(const QString& id, QObject* parent = nullptr);
    int type() const override { return Card; }
    void paint(QPainter* painter, const NodePaintContext& context) override;
    bool clickAt(QPoint pos) override;
    void setContent(const QString& content);
    const CardFields& fields() const { return fields_; }
    QString kindLabel() const { return kindLabel_.text(); }

protected:
    void layoutBubbleWidth() override;
    void layoutBubbleHeight() override;

private:
    CardFields fields_;
    RichText kindLabel_, idText_;
};

class HistoryItemShare : public HistoryItemContentBase {
    Q_OBJECT

public:
    explicit HistoryItemShare(const QString& id, QObject* parent = nullptr);
    ~HistoryItemShare() override;
    int type() const override { return Share; }
    void paint(QPainter* painter, const NodePaintContext& context) override;
    void setContent(const QString& content);
    const QString& webUrl() const { return webUrl_; }
    ::Image* thumbImage() const { return thumb_.get(); }
    ::Image* iconImage() const { return icon_.get(); }

protected:
    void layoutBubbleWidth() override;
    void layoutBubbleHeight() override;
    void addOpenEntry(PopupMenu* menu, const QPoint& pos) override;

private:
    QString webUrl_;
    std::unique_ptr<::Image> thumb_, icon_;
    RichText title_, description_, appName_;
    int titleHeight_ = 0;
};

class HistoryItemArticle : public HistoryItemContentBase {
    Q_OBJECT

public:
    explicit HistoryItemArticle(const QString& id, QObject* parent = nullptr);
    ~HistoryItemArticle() override;
    int type() const override { return Article; }
    void paint(QPainter* painter, const NodePaintContext& context) override;
    void setContent(const QString& content);
    const QString& articleJson() const { return articleJson_; }

protected:
    void layoutBubbleWidth() override;
    void layoutBubbleHeight() override;
    void addOpenEntry(PopupMenu* menu, const QPoint& pos) override;

private:
    QString articleJson_;
    std::unique_ptr<::Image> cover_;
    RichText title_, digest_;
};

// A group review or vote: the logo, the subject in at most three lines and,
// for a vote, as many options as the subject leaves room for.
class HistoryItemPoll : public HistoryItemContentBase {
    Q_OBJECT

public:
    using HistoryItemContentBase::HistoryItemContentBase;
    void paint(QPainter* painter, const NodePaintContext& context) override;
    const QString& subject() const { return subject_; }
    int subjectLines() const { return subjectLines_; }
    // The options shown below the subject.
    int shownOptions() const;

protected:
    void layoutBubbleWidth() override;
    void layoutBubbleHeight() override;
    void readPoll(const QString& content, const QString& groupId, bool vote);

    QString subject_;
    RichText subjectText_, option1_, option2_;
    int subjectHeight_ = 0;
    int subjectLines_ = 0;
    bool vote_ = false;
};

class HistoryItemReview : public HistoryItemPoll {
    Q_OBJECT

public:
    explicit HistoryItemReview(const QString& id, QObject* parent = nullptr);
    int type() const override { return Review; }
    void setContent(const QString& content, const QString& groupId);
};

class HistoryItemVote : public HistoryItemPoll {
    Q_OBJECT

public:
    explicit HistoryItemVote(const QString& id, QObject* parent = nullptr);
    int type() const override { return Vote; }
    void setContent(const QString& content, const QString& groupId);

protected:
    // The vote keeps 16 px below its bubble.
    void relayout() override;
};
