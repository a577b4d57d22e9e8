#pragma once

#include "gui/scroll_bar.h"
#include "style/style_records.h"

#include <QScrollArea>
#include <QTimer>

#include <functional>

class QTouchEvent;
class SplittedWidgetOther;

// A shadow strip at the top or bottom edge of a ScrollArea, shown while
// content lies beyond that edge.
class ScrollShadow : public QWidget {
    Q_OBJECT

public:
    ScrollShadow(QWidget *parent, const ScrollAreaStyle *st);

public slots:
    void changeVisibility(bool shown);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    const ScrollAreaStyle *st_;
};

// The toolkit's scrolling container: native bars off, two overlay bars and
// two edge shadows of its own, kinetic touch scrolling when asked for, and
// room for a SplittedWidget whose strip continues under the vertical bar.
//
// The area never deletes its inner widget: its destructor takes the widget
// out first, so owners keep the inner widget as a member beside the area.
class ScrollArea : public QScrollArea {
    Q_OBJECT

public:
    enum class TouchScrollState { Manual = 0, Auto = 1, Acceleration = 2 };
    // The millisecond clock of touch speeds and flings; empty for the
    // process clock.
    using TouchClock = std::function<qint64()>;
    static void setTouchClock(TouchClock clock);

    ScrollArea(QWidget *parent, const ScrollAreaStyle &st, bool handleTouch = true);
    ~ScrollArea() override;

    void setWidget(QWidget *w);
    int maxScrollTop() const;
    int maxScrollLeft() const;
    int scrollTop() const { return verticalValue_; }
    int scrollLeft() const { return horizontalValue_; }
    bool scrollDisabled() const { return scrollDisabled_; }
    const ScrollAreaStyle &areaStyle() const { return st_; }
    ScrollBar *verticalBar() { return &verticalBar_; }
    ScrollBar *horizontalBar() { return &horizontalBar_; }
    ScrollShadow *topShadow() { return &topShadow_; }
    ScrollShadow *bottomShadow() { return &bottomShadow_; }
    QWidget *companion() const;
    TouchScrollState touchState() const { return touchState_; }
    QPoint touchSpeed() const { return touchSpeed_; }

signals:
    void scrolled();
    void scrollStarted();
    void scrollFinished();
    void geometryChanged();

public slots:
    void scrollToY(int toTop, int toBottom = -1);
    void disableScroll(bool dis);
    void onScrolled();
    void onTouchTimer();
    void onTouchScrollTimer();
    void onResizeOther();
    void onUpdateOther(const QRect &r);
    void onUpdateOther(const QRegion &r);
    void onVerticalScroll();

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool focusNextPrevChild(bool next) override;
    bool viewportEvent(QEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class ScrollBar;

    void sendPendingResize();
    // Touch scrolling.
    bool takesTouch(QEvent *e) const;
    void handleTouch(QTouchEvent *e);
    void updateTouchSpeed();
    void applyTouchMove(QPoint pos);
    bool scrollByTouch(QPoint delta);
    void decelerateTouch(int elapsed);
    void sendTapClick();

    bool scrollDisabled_ = false;
    ScrollAreaStyle st_;
    ScrollBar horizontalBar_, verticalBar_;
    ScrollShadow topShadow_, bottomShadow_;
    int horizontalValue_ = 0, verticalValue_ = 0;
    bool touchEnabled_;

    QTimer tapTimer_;
    bool touchScrolling_ = false, touchPressed_ = false, touchRightButton_ = false;
    QPoint touchStart_, touchPrevPos_, touchPos_;
    TouchScrollState touchState_ = TouchScrollState::Manual;
    bool touchPrevPosValid_ = false, touchWaitingAcceleration_ = false;
    QPoint touchSpeed_;
    qint64 touchSpeedTime_ = 0, touchAccelerationTime_ = 0, touchTime_ = 0;
    QTimer touchScrollTimer_;

    bool widgetAcceptsTouch_ = false;
    SplittedWidgetOther *other_ = nullptr;
};
