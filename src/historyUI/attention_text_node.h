#pragma once

#include "historyUI/attention_message_node.h"

// A text message row: the text with its links, mentions and hashtags, laid
// out between 190 and 430 px (at 100 %), selectable by the view. GUI
// thread.
class HistoryItemText : public HistoryItemMessageBase {
    Q_OBJECT

public:
    explicit HistoryItemText(const QString& id, QObject* parent = nullptr);

    int type() const override { return Text; }
    void paint(QPainter* painter, const NodePaintContext& context) override;
    bool cursorAt(QPoint pos, Qt::CursorShape& shape) override;
    bool clickAt(QPoint pos) override;

    void setText(const QString& text);
    const QString& text() const { return text_; }
    // The body's symbol under the position; false outside the text.
    bool hitTestSymbol(QPoint pos, quint16& symbol, bool& pastMiddle, bool& onText) const;
    void setSelection(quint16 from, quint16 to);
    quint16 selectionFrom() const { return selectionFrom_; }
    quint16 selectionTo() const { return selectionTo_; }
    const QRect& textRect() const { return textRect_; }

protected:
    void layoutBubbleWidth() override;
    void layoutBubbleHeight() override;
    void relayout() override;
    void addOpenEntry(PopupMenu* menu, const QPoint& pos) override;
    void addCopyEntry(PopupMenu* menu, const QPoint& pos) override;

private:
    // This node's link is the one under the pointer program-wide.
    bool ownsHoveredLink() const;

    QString text_;
    RichText body_;
    int textWidth_ = 0;
    QRect textRect_;
    TextLinkPtr link_;
    quint16 selectionFrom_ = 0;
    quint16 selectionTo_ = 0;
};
