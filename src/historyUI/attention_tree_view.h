#pragma once

#include <QPixmap>
#include <QPointer>
#include <QTreeView>

class HistoryTreeScrollerBar;

#include "historyUI/attention_text_node.h"

// The attention list: a flat, headerless, unindented tree scrolled per
// pixel over the chat background (with the group watermark while the
// server asks for it), an overlay scroll bar, and the pointer handed to the
// node under it: cursor shape, clicks, text selection and context menus.
// GUI thread.
class HistoryTreeView : public QTreeView {
    Q_OBJECT

public:
    explicit HistoryTreeView(QWidget* parent = nullptr);
    ~HistoryTreeView() override;

    HistoryTreeScrollerBar* scrollerBar() const { return scrollerBar_; }
    bool watermarkEnabled() const { return watermarkEnabled_; }
    const QString& watermarkText() const { return watermarkText_; }
    // The node under a viewport position; null over no row.
    HistoryItemBase* nodeAt(const QPoint& pos) const;

signals:
    void scrolled();
    void rangeChanged(int minimum, int maximum);
    void widthChanged(int width);
    // The owner repaints that node's row.
    void updateItemBase(HistoryItemBase* item);

public slots:
    // Reads the server's group-watermark switch again and repaints.
    void onSupportGroupWaterMarkChanged();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void rebuildBackground(const QRect& rect);
    // The selection position under the pointer in the selection node's
    // text; false outside it.
    bool selectionPositionAt(const QPoint& pos, quint16& position) const;

    HistoryTreeScrollerBar* scrollerBar_;
    QPointer<HistoryItemBase> hoverNode_;
    bool watermarkEnabled_ = false;
    QString watermarkText_;
    QPixmap watermark_;
    bool selecting_ = false;
    quint16 selectionAnchor_ = 0;
    quint16 selectionEnd_ = 0;
    QPointer<HistoryItemText> selectionNode_;
};
