#pragma once

#include "gui/text/rich_text.h"
#include "style/style_color.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

class PopupMenu;
class QPainter;

namespace App {
class MainWidgetSeam;
}  // namespace App

// Where a node paints: its row in the view's viewport and the pointer in
// the same coordinates. Every hit rectangle a node records while painting
// is in these coordinates, and so are the positions its pointer calls get.
// The main widget is whose chat view's highlight the message rows show
// (the delegate passes the window's); without one no row is highlighted.
struct NodePaintContext {
    QRect rect;
    QPoint mouse;
    App::MainWidgetSeam* mainWidget = nullptr;
};

// A row of the attention panel's list: it knows its place in time, lays
// itself out for a width, paints itself into its row, answers the pointer
// and builds its own context menu. The model owns the nodes it holds; a
// node's children are owned through it. GUI thread.
class HistoryItemBase : public QObject {
    Q_OBJECT

public:
    // The kind codes type() answers.
    enum Kind { Root = 0, Space, Time, Tip, Text, Image, Audio, Video, File, Card, Vote, Review, Article, Share };

    explicit HistoryItemBase(const QString& id, QObject* parent = nullptr);

    const QString& id() const { return id_; }
    const QList<HistoryItemBase*>& children() const { return children_; }
    // Null until the model inserted the node.
    HistoryItemBase* parentNode() const { return parentNode_; }
    // Set after the node's first paint, never cleared.
    bool shown = false;

    virtual int type() const = 0;
    // Milliseconds since the epoch.
    virtual qint64 sortTime() const = 0;
    // For a positive width other than the last one the node lays itself out
    // for it; -1 only answers the current height.
    virtual int layoutHeight(int width) = 0;
    virtual void paint(QPainter* painter, const NodePaintContext& context) = 0;
    // True over an active area; may set the shape.
    virtual bool cursorAt(QPoint pos, Qt::CursorShape& shape);
    // A left-button release; true when handled.
    virtual bool clickAt(QPoint pos);
    // The menu for the position, owned by the caller; null for none.
    virtual PopupMenu* contextMenu(const QPoint& pos);

    // 1, -1 or 0 as this node's time is later, earlier or the same, the
    // times compared as signed numbers so that times before 1970 sort first.
    int compareTime(const HistoryItemBase* other) const;
    // Where the item goes among the children, after any child of the same
    // time the bisection meets; -1 for a null item.
    int insertPosition(const HistoryItemBase* item) const;
    // Lays out this node and all below it for the width; the summed heights.
    int layoutSubtree(int width);

    // The model's edits of the tree.
    void insertChild(int row, HistoryItemBase* child);
    HistoryItemBase* takeChild(int row);
    int rowOf(const HistoryItemBase* child) const { return children_.indexOf(const_cast<HistoryItemBase*>(child)); }

signals:
    void heightChanged(HistoryItemBase* item);

private:
    QString id_;
    QList<HistoryItemBase*> children_;
    HistoryItemBase* parentNode_ = nullptr;
};

// The invisible top of the tree.
class HistoryItemRoot : public HistoryItemBase {
    Q_OBJECT

public:
    explicit HistoryItemRoot(QObject* parent = nullptr);
    int type() const override { return Root; }
    qint64 sortTime() const override { return 0; }
    int layoutHeight(int) override { return 0; }
    void paint(QPainter*, const NodePaintContext&) override {}
};

// An empty row of a fixed height: above the days, to keep short content at
// the bottom, and below them.
class HistoryItemSpace : public HistoryItemBase {
    Q_OBJECT

public:
    HistoryItemSpace(qint64 key, int height);
    int type() const override { return Space; }
    qint64 sortTime() const override { return key_; }
    int layoutHeight(int) override { return height_; }
    void paint(QPainter*, const NodePaintContext&) override {}
    // Emits heightChanged when the height changes.
    void setHeight(int height);

private:
    qint64 key_;
    int height_;
};

// The header of one calendar day: its label on a centred service plate.
class HistoryItemTime : public HistoryItemBase {
    Q_OBJECT

public:
    explicit HistoryItemTime(qint64 dayStartMs);
    int type() const override { return Time; }
    qint64 sortTime() const override { return dayStart_; }
    int layoutHeight(int width) override;
    void paint(QPainter* painter, const NodePaintContext& context) override;
    const QString& text() const { return text_; }

private:
    qint64 dayStart_;
    QString text_;
    RichText label_;
    int bubbleWidth_ = 0;
    int height_ = 0;
    int lastWidth_ = 0;
};

// A system notice of the group, centred like a day header.
class HistoryItemTip : public HistoryItemBase {
    Q_OBJECT

public:
    HistoryItemTip(const QString& text, const QString& id, qint64 time, QObject* parent = nullptr);
    int type() const override { return Tip; }
    qint64 sortTime() const override { return time_; }
    int layoutHeight(int width) override;
    void paint(QPainter* painter, const NodePaintContext& context) override;
    int bubbleWidth() const { return bubbleWidth_; }

private:
    QString text_;
    RichText body_;
    qint64 time_;
    int naturalWidth_ = 0;
    int lastWidth_ = 0;
    int height_ = 0;
    int bubbleWidth_ = 0;
    int bubbleHeight_ = 0;
};

// The chat background's service colour, the style's before a background
// was installed.
const StyleColor& serviceFillColor();

// The service plate both centred kinds paint: the text centred on a rounded
// rectangle of the chat background's service colour.
void paintServicePlate(QPainter* painter, const QRect& bubble, const RichText& text);
