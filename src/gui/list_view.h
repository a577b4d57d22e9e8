#pragma once

#include "gui/kwidget.h"
#include "gui/scroll_area.h"

#include <QMutex>
#include <QVariant>
#include <QVector>

class ListView;

struct ListViewMargins {
    int left = 0, top = 0, right = 0, bottom = 0;
};

enum ListViewEventKind { Hover = 1, Press = 2, Click = 3, DoubleClick = 4, ContextMenu = 5 };

enum ListViewItemState {
    ItemStateHover = 2,
    ItemStateSelected = 4,
    ItemStateDoubleClicked = 8,
    ItemStateContextMenu = 16,
};

// Paints the rows and reacts to pointer events on them; its margins shift
// and narrow the scrolling part. cursorShape starts as the arrow for every
// event and the delegate may change it.
class ListViewDelegate : public ListViewMargins {
public:
    virtual void paintItem(QPainter &p, ListView *view, int index, int state) = 0;
    virtual bool isItemSelected(ListView *, int, int) { return false; }
    virtual QWidget *headerWidget(ListView *) { return nullptr; }
    virtual QWidget *footerWidget(ListView *) { return nullptr; }
    virtual int headerSpacing(ListView *) { return 0; }
    virtual int footerSpacing(ListView *) { return 0; }
    virtual void headerEvent(ListView *, int) {}
    virtual void headerCursor(ListView *, int, int &) {}
    virtual void footerEvent(ListView *, int) {}
    virtual void footerCursor(ListView *, int, int &) {}
    virtual void itemEvent(ListView *, int, int) {}
    virtual void itemCursor(ListView *, int, int, int &) {}
    virtual QColor backgroundColor(ListView *) { return Qt::white; }
    virtual void itemsLaidOut() {}

protected:
    ~ListViewDelegate() = default;
};

struct ListViewItem {
    ListViewMargins margins;
    int top = 0;
    int height = 0;
    int width = 0;
};

// Says how many rows there are and sets each row's margins and height. It
// must not call a locking operation of the same list (clear, reload,
// insertItem(s), removeItem, updateItem) from setupItem.
class ListViewDataSource {
public:
    virtual int itemCount(ListView *view) = 0;
    virtual void setupItem(ListView *view, int index, int width) = 0;

protected:
    ~ListViewDataSource() = default;
};

namespace Utils {

enum QVectorBinSearchHitResult { TargetBefore = -1, TargetHit = 0, TargetAfter = 1 };

// The index the probe answers TargetHit for, or -1.
template <typename T, typename Probe>
int qVectorBinSearch(const QVector<T> &items, Probe probe) {
    int low = 0, high = items.size() - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const QVectorBinSearchHitResult hit = probe(middle);
        if (hit == TargetBefore) {
            high = middle - 1;
        } else if (hit == TargetAfter) {
            low = middle + 1;
        } else {
            return middle;
        }
    }
    return -1;
}

} // namespace Utils

// The rows of a ListView inside its scroll area.
class ListViewScrollInner : public KWidget {
    Q_OBJECT

public:
    explicit ListViewScrollInner(ListView *view);
    ~ListViewScrollInner() override;

    void reload();
    void clear();
    void insertItem(int index) { insertItems(index, 1); }
    // count new rows from index on, laid out once.
    void insertItems(int index, int count);
    void removeItem(int index);
    void updateItem(int index);
    void select(int index);
    int itemAt(QPoint point) const;

    int count() const { return items_.size(); }
    ListViewItem *item(int index) const { return items_.value(index); }
    int hovered() const { return hover_; }
    int selected() const { return selected_; }
    int pressed() const { return pressed_; }
    int doubleClicked() const { return doubleClicked_; }
    int contextItem() const { return contextItem_; }
    QPoint mousePos() const { return mousePos_; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    void layoutItems(int width);
    void relayoutFrom(int index);
    void fitHeightToItems();
    void repaintRow(int index);
    // Sets a state row and repaints the old and new rows when it changed.
    void track(int &current, int &last, int index);
    void shiftStates(int from, int delta);
    // The row at pos gets the event and becomes the current row of a state.
    void pointerEvent(QPoint pos, int kind, int &current, int &last);
    void applyCursor(int shape);

    ListView *view_;
    QVector<ListViewItem *> items_;
    QMutex itemsMutex_;
    int lastHover_ = -1, lastPressed_ = -1, lastSelected_ = -1, lastDoubleClicked_ = -1, lastContextItem_ = -1;
    int hover_ = -1, pressed_ = -1, selected_ = -1, doubleClicked_ = -1, contextItem_ = -1;
    QPoint mousePos_{-1, -1};

    friend class ListView;
};

// An owner-drawn list of rows of varying heights. The data source gives the
// rows, the delegate paints them and may add a header above and a footer
// below the scrolling part (it keeps owning them). Empty until reload.
class ListView : public KWidget, public ListViewMargins {
    Q_OBJECT

public:
    ListView(QWidget *parent, ListViewDelegate *delegate, ListViewDataSource *dataSource);
    ~ListView() override;

    void reload();
    void select(int index);
    void setValue(const QString &name, const QVariant &value);
    QVariant value(const QString &name) const;
    int firstVisibleIndex() const;
    int lastVisibleIndex() const;
    void placeChildren();
    void resizeChildren();

    ScrollArea &scroll() { return scroll_; }
    ListViewScrollInner &inner() { return *inner_; }

    virtual void paintItem(QPainter &p, int index, int state);
    virtual bool isItemSelected(int index, int state);
    virtual QColor backgroundColor();
    virtual int itemCount();
    virtual void setupItem(int index, int width);
    virtual void onItemHover(int index);
    virtual void onItemPress(int index);
    virtual void onItemClick(int index);
    virtual void onItemDoubleClick(int index);
    virtual void onItemContextMenu(int index);
    virtual void onItemsLaidOut();

signals:
    void scrolled();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void itemEvent(int index, int kind);
    // Calls the onItem operation of the event kind.
    void dispatchItemEvent(int index, int kind);
    void edgeEvent(QPoint pos, int kind);

    ScrollArea scroll_;
    ListViewScrollInner *inner_;
    ListViewDelegate *delegate_;
    ListViewDataSource *dataSource_;
    QWidget *header_ = nullptr;
    int headerSpacing_ = 0;
    QWidget *footer_ = nullptr;
    int footerSpacing_ = 0;

    friend class ListViewScrollInner;
};
