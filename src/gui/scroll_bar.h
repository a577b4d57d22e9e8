#pragma once

#include "gui/animation.h"
#include "style/style_records.h"

#include <QTimer>
#include <QWidget>

class QScrollBar;
class ScrollArea;

// One overlay bar of a ScrollArea: drawn over the content in the area's
// style, fading in and out, optionally hidden after a delay, draggable. The
// area's native bar (never shown) still holds the range and the value.
class ScrollBar : public QWidget, public Animated {
    Q_OBJECT

public:
    ScrollBar(ScrollArea *parent, bool vertical, const ScrollAreaStyle *st);

    void placeInArea();
    // Fades the bar in when it was hidden, then hides it after delayMs (not
    // while dragging); a negative delay keeps it shown.
    void scheduleHide(qint64 delayMs);
    bool step(double ms) override;

    QRect barRect() const { return barRect_; }
    bool moving() const { return moving_; }
    const QColor &barColor() const { return barAnim_.current(); }
    const QColor &trackColor() const { return bgAnim_.current(); }

signals:
    void topShadowVisibility(bool shown);
    void bottomShadowVisibility(bool shown);

public slots:
    void onValueChanged();
    void updateBar(bool force = false);
    void onHideTimer();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    ScrollArea *area() const;
    void fadeTo(const StyleColor &track, const StyleColor &bar);
    void fadeTo(const QColor &track, const QColor &bar);
    void updateShadows(bool top, bool bottom, bool force);
    int maximum() const;

    const ScrollAreaStyle *st_;
    bool vertical_;
    bool over_ = false, overBar_ = false, moving_ = false;
    bool topShadowShown_ = false, bottomShadowShown_ = false;
    QPoint dragStart_;
    int startValue_ = 0;
    QScrollBar *connected_;
    qint64 hideIn_ = -1;
    QTimer hideTimer_;
    AnimatedColor bgAnim_, barAnim_;
    QRect barRect_;
};
